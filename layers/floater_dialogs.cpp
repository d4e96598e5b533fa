// layers/floater_dialogs.cpp: dialog 128, the attributes of an image floater
// or group: name, position, web link and its area, and the item masking.
#include "layers/floater_dialogs.h"

#include "layers/floater_attribute_commands.h"
#include "layers/floater_dialogs_internal.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "shell/dialog_controls.h"

namespace {

// Runs the attributes dialog for a floater's web link, link area and item masking.
// floater_attributes_dialog copies the present settings into a LinkChoice, then loops: the frame
// handles each item first, choose applies it to the choice, and show_choice sets the controls from
// the result. The link flags and masking are written back only after Accept, so Cancel drops the
// choice. The three area items have consecutive numbers, which lets the code compute an item from
// an area and back.
enum : int16_t {
    kWebLinkBox = 7,
    kAreaRectangle = 8, // 9 circle, 10 polygon
    kFirstLabel = 11,
    kLinkLabel = 14,
    kMaskingOff = 18,          // mode 0
    kMaskingTransparency = 19, // mode 2
    kMaskingCoverage = 20,     // mode 1
};

constexpr int16_t kLinkLabelsList = 25;
constexpr int16_t kLinkLabelOff = 9;
constexpr int16_t kLinkLabelOn = 10;
// Indexed by area minus 1, so the order must match areas 1 to 3.
constexpr uint32_t kAreaBits[] = {kFloaterLinkRectangle, kFloaterLinkCircle, kFloaterLinkPolygon};

struct LinkChoice {
    bool web_link;
    int16_t area;    // 1..3
    int16_t masking; // mode 0..2
    bool polygon_ok; // shape floaters only
};

void set_control(OktDialogRecord* dialog, int16_t item, bool on)
{
    if (OktControl* control = dialog_item_control(dialog, item))
        OktSetControlValue(control, on ? 1 : 0);
}

void enable_control(OktDialogRecord* dialog, int16_t item, bool on)
{
    if (OktControl* control = dialog_item_control(dialog, item))
        OktHiliteControl(control, on ? kOktControlActive : kOktControlInactive);
}

int16_t masking_item(int16_t mode)
{
    // Modes 1 and 2 sit in the reverse order of their items, so the item cannot be found by adding
    // the mode.
    return mode == 2 ? kMaskingTransparency : mode == 1 ? kMaskingCoverage : kMaskingOff;
}

void show_choice(OktDialogRecord* dialog, const LinkChoice& c)
{
    set_control(dialog, kWebLinkBox, c.web_link);
    // Area 3 is item 10, enabled only with the web link on and a shape floater.
    for (int16_t area = 1; area <= 3; ++area) {
        set_control(dialog, int16_t(kAreaRectangle + area - 1), c.area == area);
        enable_control(dialog, int16_t(kAreaRectangle + area - 1), c.web_link && (area < 3 || c.polygon_ok));
    }
    uint8_t label[256];
    OktGetIndString(label, kLinkLabelsList, c.web_link ? kLinkLabelOn : kLinkLabelOff);
    OktSetDialogItemText(dialog_item_handle(dialog, kLinkLabel), label);
    for (int16_t mode = 0; mode <= 2; ++mode)
        set_control(dialog, masking_item(mode), c.masking == mode);
}

void choose(LinkChoice& c, int16_t item)
{
    // The area test repeats the enabling rule of show_choice, so a disabled area item changes
    // nothing.
    if (item == kWebLinkBox)
        c.web_link = !c.web_link;
    else if (item >= kAreaRectangle && item < kAreaRectangle + 3 && c.web_link &&
             (item < kAreaRectangle + 2 || c.polygon_ok))
        c.area = int16_t(item - kAreaRectangle + 1);
    else if (item == kMaskingOff)
        c.masking = 0;
    else if (item == kMaskingTransparency)
        c.masking = 2;
    else if (item == kMaskingCoverage)
        c.masking = 1;
}

} // namespace

int16_t floater_link_area(uint32_t flags)
{
    if (flags & kFloaterLinkRectangle)
        return 1;
    if (flags & kFloaterLinkCircle)
        return 2;
    // Flags without an area bit give the rectangle, so the dialog has an area to show.
    return (flags & kFloaterLinkPolygon) ? 3 : 1;
}

uint32_t floater_web_link_flags(uint32_t flags, bool web_link, int16_t area)
{
    // The area bits stay when the link is switched off, so switching it on again later finds the
    // former area.
    if (!web_link)
        return flags & ~kFloaterWebLink;
    // Old area bits go first so that exactly one remains; an area outside 1 to 3 becomes the
    // rectangle.
    flags &= ~(kFloaterLinkRectangle | kFloaterLinkCircle | kFloaterLinkPolygon);
    return flags | kFloaterWebLink | kAreaBits[area >= 1 && area <= 3 ? area - 1 : 0];
}

bool floater_attributes_dialog(FloaterRecord* floater)
{
    if (floater == nullptr)
        return false;
    FloaterDialogFrame frame(kDialogFloaterAttributes, floater, kFirstLabel);
    if (!frame.open())
        return false;
    // This reads the current floater, so the floater passed in has to be the current one for the
    // masking to match.
    const int16_t initial_masking = get_current_floater_item_masking();
    LinkChoice choice{(floater->flags & kFloaterWebLink) != 0, floater_link_area(floater->flags),
                      initial_masking, floater->type == kFloaterShape};
    show_choice(frame.dialog(), choice);
    for (;;) {
        const int16_t item = frame.next_item();
        const FloaterDialogStep step = frame.handle(item);
        if (step == FloaterDialogStep::Cancel)
            return false;
        if (step == FloaterDialogStep::Accept)
            break;
        choose(choice, item);
        show_choice(frame.dialog(), choice);
    }
    floater->flags = floater_web_link_flags(floater->flags, choice.web_link, choice.area);
    // The setter is called only for a real change of mode.
    if (choice.masking != initial_masking)
        set_floater_item_masking(choice.masking);
    frame.commit(floater_dialog_method(floater));
    return true;
}
