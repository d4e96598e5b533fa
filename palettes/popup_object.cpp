// palettes/popup_object.cpp: the pop-up menu field.
#include "palettes/popup_object.h"
#include "platform/okt_fonts.h"

#include <algorithm>
#include <cstring>

#include "palettes/palette_area_internal.h"
#include "palettes/palette_colors.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_layer_source.h"
#include "palettes/palette_records.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_theme.h"
#include "platform/okt_windows.h"
#include "script/dynamic_menu.h"
#include "script/palette_callbacks.h"
#include "script/state_binding.h"
#include "shell/app_startup.h"
#include "shell/label_drawing.h"

namespace {

constexpr int16_t kLabelSizeKind = 6;

// The binding draws and pops up through its dialog only as a port; a palette
// window is a port of the same kind.
OktDialogRecord* binding_port(OktWindowRecord* window)
{
    return static_cast<OktDialogRecord*>(window);
}

// A label or the item's text, greyed while the field is disabled.
void draw_field_text(const uint8_t* text, const OktRect& rect, int16_t alignment, bool disabled)
{
    draw_label_text_color(text, rect, kLabelSizeKind, alignment, disabled ? kPaletteGreyTextColor : 0x000000);
}

} // namespace

popup_object::popup_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    cursor.s16(); // dialog item number: a palette pop-up is never a dialog item
    cursor.s16(); // label item number, likewise
    const OktRect box = cursor.rect();
    const OktRect label = cursor.rect();
    menu_id = cursor.s16();
    cursor.u8(); // enabled: always made 1
    cursor.u8(); // control flags: always made 0, never a framework control
    handler_word = cursor.s16();
    label_flag = cursor.u8();
    disabled = cursor.u8();
    cursor.counted(text, sizeof text);
    cursor.counted(command_name, sizeof command_name);
    cursor.counted(state_name, sizeof state_name);

    SetUpBinding();
    binding.item_rect = box;
    binding.label_rect = label;
    if (label_flag) {
        const int16_t width = measure_label_text(name, kLabelSizeKind).width;
        binding.label_rect.left = int16_t(binding.label_rect.right - width - 2);
        draw_rect.left = std::min(draw_rect.left, binding.label_rect.left);
    }
    if (handler_word == kStateHandlerWord)
        RunStateHandler();
    BindState(true);
    flags |= kObjHotTracking;
}

namespace {

// The width of a counted name in the application font at 9 points, in the
// current port, whose font is put back.
int16_t label_width_at_9_points(const uint8_t* text)
{
    OktPort* port = nullptr;
    OktGetPort(&port);
    const int16_t font = port->txFont, size = port->txSize;
    OktTextFont(1);
    OktTextSize(9);
    const int16_t width = OktStringWidth(text);
    OktTextFont(font);
    OktTextSize(size);
    return width;
}

} // namespace

popup_object::popup_object(const PaletteLayerSource& source) : palette_obj(source)
{
    // arg1 asks for the name as a label, measured in the application font
    // at 9 points, before the box.
    label_flag = source.arg1 != 0 ? 1 : 0;
    OktRect box = bounds;
    if (label_flag) {
        const int16_t width = label_width_at_9_points(name);
        binding.label_rect = bounds;
        binding.label_rect.right = int16_t(bounds.left + width + 2);
        box.left = int16_t(bounds.left + width + 4);
    }
    binding.item_rect = box;
    binding.value = &current_item;
}

popup_object::popup_object(const popup_object& other)
    : palette_obj(other), current_item(other.current_item), menu_id(other.menu_id),
      handler_word(other.handler_word), label_flag(other.label_flag), disabled(other.disabled)
{
    std::memcpy(text, other.text, sizeof text);
    std::memcpy(command_name, other.command_name, sizeof command_name);
    std::memcpy(state_name, other.state_name, sizeof state_name);
    SetUpBinding();
    binding.item_rect = other.binding.item_rect;
    binding.label_rect = other.binding.label_rect;
    RunStateHandler();
    BindState(true);
}

popup_object::~popup_object()
{
    popup_binding_dispose(&binding);
}

void popup_object::SetUpBinding()
{
    // The binding loads (and owns) the menu of a positive id; -1 tells it
    // there is none.
    dialog_popup_bind(&binding, interface_res_file, binding_port(OwnerWindow()), 0, -1, -1,
                      menu_id > 0 ? menu_id : int16_t(-1), nullptr, &current_item, nullptr, true, false);
    // The object sends its own command: its items show only their labels.
    strip_menu_item_commands(binding.menu);
}

void popup_object::RunStateHandler()
{
    if (MenuStateHandler handler = popup_state_handler(state_name))
        handler(&binding);
}

void popup_object::WritePayload(PaletteWriteCursor& out) const
{
    out.s16(-1);
    out.s16(-1);
    out.rect(binding.item_rect);
    out.rect(binding.label_rect);
    out.s16(menu_id);
    out.u8(1);
    out.u8(0);
    out.s16(handler_word);
    out.u8(label_flag);
    out.u8(disabled);
    out.counted(text, sizeof text);
    out.counted(command_name, sizeof command_name);
    out.counted(state_name, sizeof state_name);
}

bool popup_object::Draw(PixelMapHandle /*offscreen*/, const OktRect& clip, int16_t pass)
{
    if (pass != kPassWindow || !palette_rects_meet(draw_rect, clip) || OwnerWindow() == nullptr)
        return false;
    OktSetPort(OwnerWindow());
    const OktRect& box = binding.item_rect;
    if (label_flag) {
        const OktRect label{box.top, binding.label_rect.left, box.bottom, binding.label_rect.right};
        draw_field_text(name, label, kLabelAlignRight, disabled != 0);
    }
    OktDrawThemePart(kOktThemeEditClass, kOktThemeEditFieldPart, kOktThemeNormal, &box);
    const OktRect arrow{int16_t(box.top + 2), int16_t(box.right - (box.bottom - box.top) + 2),
                        int16_t(box.bottom - 1), int16_t(box.right - 1)};
    const int16_t arrow_state = disabled               ? kOktThemeDisabled
                                : hot_object() == this ? kOktThemeHot
                                                       : kOktThemeNormal;
    OktDrawThemePart(kOktThemeComboBoxClass, kOktThemeDropDownPart, arrow_state, &arrow);
    const OktRect text_rect{int16_t(box.top + 1), int16_t(box.left + 2), int16_t(box.bottom - 1),
                            int16_t(arrow.left - 2)};
    CountedString item{};
    GetText(item);
    draw_field_text(item, text_rect, kLabelAlignCenter, disabled != 0);
    return true;
}

bool popup_object::TrackClick(const OktEventRecord& event)
{
    if (disabled || menu_capture_mode)
        return false;
    palette_object_send_command();
    if (OwnerWindow() == nullptr)
        return false;
    OktSetPort(OwnerWindow());
    OktSetMenuFont(binding.menu, kPaletteMenuFont, kPaletteMenuFontSize);
    // A changed choice invalidates the box; the field draws itself there.
    if (popup_item_click(&binding))
        dispatch_named_command(command_name, this, 0, event.modifiers);
    popup_item_mark(&binding);
    return true;
}

void popup_object::GetText(uint8_t* out)
{
    out[0] = 0;
    if (binding.menu == nullptr || current_item < 1)
        return;
    // Past the last item the menu gives the empty text.
    OktGetMenuItemText(binding.menu, current_item, out);
}

void popup_object::BindState(bool bind)
{
    bind_state_object_by_name(bind, state_name, this);
}

void popup_object::SetEnabled(bool enabled, bool mode)
{
    if (store_disabled(disabled, enabled))
        Redraw(mode);
}

void popup_object::SetIndexValue(int16_t value, bool mode)
{
    // Nothing changed: no reason to draw at once, only to repair.
    if (current_item == value + 1)
        mode = false;
    else
        current_item = int16_t(value + 1);
    popup_item_mark(&binding);
    Redraw(mode);
}

void popup_object::SetOwner(PaletteRecord* new_owner)
{
    palette_obj::SetOwner(new_owner);
    binding.dialog = binding_port(OwnerWindow());
}

void popup_object::FitToContent()
{
    const int16_t width = measure_label_text(name, kLabelSizeKind).width;
    if (width > 0)
        bounds.right = int16_t(bounds.left + width + 24);
    bounds.bottom = int16_t(bounds.top + 20);
    draw_rect = bounds;
    binding.item_rect = bounds;
}

void popup_object::Resize(int16_t dh, int16_t dv)
{
    palette_obj::Resize(dh, dv);
    AnchorRect(binding.item_rect, dh, dv);
    AnchorRect(binding.label_rect, dh, dv);
}

void popup_object::MoveContentBy(int16_t dh, int16_t dv)
{
    OktOffsetRect(&binding.item_rect, dh, dv);
    OktOffsetRect(&binding.label_rect, dh, dv);
}
