// Dialogs: drawing the items.
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs_internal.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_pictures.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_textedit.h"
#include "platform/okt_theme.h"

namespace {

// An 'ICON' is 32 rows of 32 one-bit pixels, 4 bytes a row.
constexpr int16_t kIconItemSide = 32;
constexpr int32_t kIconItemBytes = kIconItemSide * kIconItemSide / 8;

// A static text as a text box: the parameter texts put in, wrapped at spaces
// inside the rectangle and cut at its edges. An edit record lays it out and
// draws it, as it would draw the same text typed into a field.
void draw_static_text(const OktDialogItem& item)
{
    const OktRect r = item.rect;
    OktEditRecord* te = OktTENew(&r, &r, kOktTEMultiLine);
    if (!te)
        return;
    const auto* text = reinterpret_cast<const uint8_t*>(item.text ? *item.text : nullptr);
    const size_t length = text ? size_t(OktGetHandleSize(item.text)) : 0;
    const std::vector<uint8_t> shown = substitute_param_text(text, length, size_t(kOktTEMaxText));
    if (OktTESetText(shown.data(), int32_t(shown.size()), te))
        OktTEUpdate(&r, te);
    OktTEDispose(te);
}

void draw_edit_text(const OktDialogItem& item)
{
    OktRect frame = item.rect;
    OktInsetRect(&frame, -3, -3);
    OktDrawThemePart(kOktThemeEditClass, kOktThemeEditFieldPart, kOktThemeNormal, &frame);
    OktTEUpdate(&item.rect, item.edit);
}

// The icon scaled onto the item's rectangle, its set bits in the port's
// foreground colour and the others in its background colour.
void draw_icon_item(OktDialogRecord* dialog, const OktDialogItem& item)
{
    const OktHandle icon = item.resource;
    if (!icon || !*icon || OktGetHandleSize(icon) < kIconItemBytes)
        return;
    OktPixMap bits;
    bits.baseAddr = *icon;
    bits.rowBytes = kIconItemSide / 8; // no pixel-map flag: a one-bit bitmap
    bits.bounds = OktRect{0, 0, kIconItemSide, kIconItemSide};
    bits.pixelSize = 1;
    bits.cmpCount = 1;
    bits.cmpSize = 1;
    const OktRect source = bits.bounds;
    OktCopyBits(&bits, OktGetPortPixMap(dialog), &source, &item.rect, kOktSrcCopy, nullptr);
}

bool is_control_kind(int16_t kind)
{
    return kind == kOktButtonItem || kind == kOktCheckBoxItem || kind == kOktRadioButtonItem ||
           kind == kOktControlItem;
}

void draw_item_content(OktDialogRecord* dialog, int16_t number, const OktDialogItem& item)
{
    switch (dialog_item_kind(item)) {
    case kOktUserItem:
        if (item.proc)
            item.proc(dialog, number);
        return;
    case kOktButtonItem:
    case kOktCheckBoxItem:
    case kOktRadioButtonItem:
    case kOktControlItem:
        OktDraw1Control(item.control);
        return;
    case kOktStaticTextItem:
        draw_static_text(item);
        return;
    case kOktEditTextItem:
        if (dialog_item_is_edit(item))
            draw_edit_text(item);
        else
            draw_static_text(item);
        return;
    case kOktIconItem:
        draw_icon_item(dialog, item);
        return;
    case kOktPictureItem:
        OktDrawPicture(item.resource, &item.rect);
        return;
    default:
        return;
    }
}

// The layer's items stand above the dialog's surface, as windows of their
// own would: a user item is the program's drawing on the surface itself.
// Items are drawn surface first, so a user item that erases its area (a
// group box round its fields, a pop-up's box) never wipes the items inside.
bool on_surface(const OktDialogItem& item)
{
    return dialog_item_kind(item) == kOktUserItem;
}

// Draws the items that `wanted` accepts: those on the surface, then the
// controls, then the other items.
template <class Wanted> void draw_items(OktDialogRecord* dialog, Wanted wanted)
{
    DialogPortScope port(dialog);
    const auto& list = dialog->items->list;
    const auto draw_layer = [&](bool surface) {
        for (size_t i = 0; i < list.size(); ++i) {
            const OktDialogItem& item = list[i];
            if (!dialog_item_hidden(item) && on_surface(item) == surface &&
                !is_control_kind(dialog_item_kind(item)) && wanted(item))
                draw_item_content(dialog, int16_t(i + 1), item);
        }
    };
    draw_layer(true);
    OktDrawControls(dialog);
    draw_layer(false);
}

// The items above the surface that meet `area`.
void draw_items_over(OktDialogRecord* dialog, const OktRect& area)
{
    DialogPortScope port(dialog);
    const auto& list = dialog->items->list;
    for (size_t i = 0; i < list.size(); ++i) {
        const OktDialogItem& item = list[i];
        const OktRect other = dialog_item_area(item);
        OktRect common;
        if (!dialog_item_hidden(item) && !on_surface(item) && OktSectRect(&other, &area, &common))
            draw_item_content(dialog, int16_t(i + 1), item);
    }
}

} // namespace

void draw_dialog_item(OktDialogRecord* dialog, int16_t item)
{
    const OktDialogItem* it = dialog_item(dialog, item);
    if (!it || dialog_item_hidden(*it))
        return;
    {
        DialogPortScope port(dialog);
        draw_item_content(dialog, item, *it);
    }
    if (on_surface(*it))
        draw_items_over(dialog, dialog_item_area(*it));
}

void redraw_dialog_item(OktDialogRecord* dialog, int16_t item)
{
    const OktDialogItem* it = dialog_item(dialog, item);
    if (!it || dialog_item_hidden(*it))
        return;
    {
        DialogPortScope port(dialog);
        const OktRect area = dialog_item_area(*it);
        OktEraseRect(&area);
    }
    draw_dialog_item(dialog, item);
}

void OktDrawDialog(OktDialogRecord* dialog)
{
    if (!live_dialog(dialog))
        return;
    draw_items(dialog, [](const OktDialogItem&) { return true; });
}

void OktUpdateDialog(OktDialogRecord* dialog, const OktRegion* rgn)
{
    if (!live_dialog(dialog) || !rgn)
        return;
    draw_items(dialog, [rgn](const OktDialogItem& item) {
        const OktRect area = dialog_item_area(item);
        return OktRectInRgn(&area, rgn);
    });
}
