/*
 * Runs a palette's editable text field, with an optional slider that drops down from an arrow at
 * its right. A field read from a palette or made from a slider object first gets its payload, then
 * the drop-down, then the edit record, and last its state binding. Values come in through the
 * setters, become text by the slider's formatter or a plain number format, and reach the edit
 * record through Show. Reading goes the other way: the typed text is parsed on request, so the
 * text in the edit record is the field's value.
 */
#include "palettes/edit_text_object.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_content_port.h"
#include "palettes/palette_layer_source.h"

#include "palettes/drop_down_services.h"
#include "palettes/slider_object.h"
#include "palettes/value_field.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_textedit.h"
#include "platform/okt_theme.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "script/palette_callbacks.h"
#include "script/state_binding.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_slider.h"
#include "toolkit/number_text.h"
#include "toolkit/ui_fonts.h"

#include <cstdio>
#include <new>

namespace {

// The drop-down's slider shows only inside the drop-down.
constexpr OktRect kDropDownSliderBox{1, 0, 13, 100};
constexpr int16_t kArrowWidth = 10;
// The drop-down opens once the mouse has moved this far sideways.
constexpr int16_t kDropDownSlop = 3;
// The frame of the arrow area with visual styles.
constexpr uint32_t kArrowFrameColor = 0x7F9DB9;

// The shift rounds down: 1.5 (0x00018000) gives 1 and -0.5 gives -1.
int16_t whole_part(OktFixed v)
{
    return static_cast<int16_t>(v >> 16);
}

} // namespace

edit_text_object::edit_text_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    // A stored slider is read in the slider's layout and then lives on as an edit text with a
    // drop-down.
    if (type == kSliderObject) {
        ReadSliderPayload(cursor);
        type = kEditTextObject;
        BuildDropDown();
    } else {
        ReadFieldPayload(cursor);
    }
    // Must follow BuildDropDown, which narrows bounds; otherwise the text would run under the
    // arrow.
    BuildEditRecord();
    BindState(true);
}

// Copies the base part only: no payload is read, and no edit record, drop-down or state binding is
// made here.
edit_text_object::edit_text_object(const PaletteLayerSource& source) : palette_obj(source) {}

edit_text_object::edit_text_object(const slider_object& slider, PaletteRecord* new_owner,
                                   PaletteStateRecord* new_state)
    : palette_obj(static_cast<const palette_obj&>(slider))
{
    // Set before the build steps, which ask OwnerWindow() for the window of the slider and the
    // edit record.
    owner = new_owner;
    state_record = new_state;
    type = kEditTextObject;
    flags |= kObjEditDropDown;
    TakeSliderFields(slider);
    BuildDropDown();
    BuildEditRecord();
    BindState(true);
    // Shows the slider's starting value: the minimum set in BuildDropDown, unless an attach
    // procedure or the state binding has changed it since.
    if (control_ != nullptr && control_->variable != nullptr)
        SetFixedValue(*control_->variable, true);
}

edit_text_object::~edit_text_object()
{
    // The drop-down control points at the slider without owning it, so it goes first.
    delete drop_down_;
    slider_dispose(control_);
    OktTEDispose(edit_);
}

// The order must match WritePayload. The limits are stored as whole numbers and become 16.16 fixed
// point here: 100 turns into 0x00640000.
void edit_text_object::ReadFieldPayload(PaletteReadCursor& cursor)
{
    font_id = cursor.s16();
    text_size = cursor.s16();
    minimum = OktFixed(cursor.s16()) * 65536;
    maximum = OktFixed(cursor.s16()) * 65536;
    cursor.counted(text, sizeof text);
    cursor.counted(command_name, sizeof command_name);
    cursor.counted(state_name, sizeof state_name);
}

void edit_text_object::ReadSliderPayload(PaletteReadCursor& cursor)
{
    SliderPayload stored;
    stored.ReadPayload(cursor);
    TakeSliderFields(stored);
    kept_word_4 = stored.kept_word_4;
}

void edit_text_object::TakeSliderFields(const SliderPayload& slider)
{
    font_id = slider.font_id;
    text_size = slider.text_size;
    minimum = slider.minimum;
    maximum = slider.maximum;
    step = slider.step;
    display_kind = slider.display_kind;
    pstr_copy_to_str63(text, slider.label_text);
    pstr_copy_to_str63(command_name, slider.command_name);
    pstr_copy_to_str63(state_name, slider.state_name);
}

// Writes the edit-text layout even for an object read as a slider; the step, display kind and any
// fraction of the limits are not part of it.
void edit_text_object::WritePayload(PaletteWriteCursor& out) const
{
    out.s16(font_id);
    out.s16(text_size);
    out.s16(whole_part(minimum));
    out.s16(whole_part(maximum));
    out.counted(text, sizeof text);
    out.counted(command_name, sizeof command_name);
    out.counted(state_name, sizeof state_name);
}

// Splits the bounds into a text part and an arrow: a field from 0 to 60 becomes text from 0 to 50
// and an arrow from 50 to 60, while draw_rect covers both.
void edit_text_object::BuildDropDown()
{
    extra_hit_rect = OktRect{bounds.top, int16_t(bounds.right - kArrowWidth), bounds.bottom, bounds.right};
    bounds.right = int16_t(bounds.right - kArrowWidth);
    OktUnionRect(&bounds, &extra_hit_rect, &draw_rect);

    // The slider works through a pointer to this member, so it needs its value before slider_new
    // and the object must stay at the same address while the slider lives.
    drop_down_value_ = minimum;
    control_ = slider_new(kDropDownSliderBox, minimum, maximum, &drop_down_value_, OwnerWindow(),
                          slider_change_proc_for_command(command_name), "",
                          slider_proc_for_kind(display_kind), step, false);
    // Without a slider the arrow area remains, but OpenDropDown finds no drop-down to open.
    if (control_ == nullptr)
        return;
    if (const SliderAttachProc attach = slider_attach_proc_for_command(command_name))
        attach(control_);
    drop_down_ = new (std::nothrow) CDropDownSliderControl(control_);
}

void edit_text_object::BuildEditRecord()
{
    int16_t font = font_id;
    int16_t size = text_size;
    // A font id of -1 means the user-interface font; its configured size is read but replaced by
    // 10.
    if (font_id == -1) {
        int16_t ui_size = 0;
        load_ui_font_setting(font, ui_size);
        size = 10;
    }
    // The edit record is made with the owner's window as the port, and the caller's port is put
    // back afterwards. With no window, the current port is used.
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    if (OktWindowRecord* window = OwnerWindow())
        OktSetPort(window);
    edit_ = new_value_edit_record(FieldView(), 0, font, size);
    OktSetPort(saved);
}

OktRect edit_text_object::FieldView() const
{
    OktRect view = bounds;
    OktInsetRect(&view, 2, 2);
    return view;
}

// Answers false for another pass or when the clip misses the field, and true without drawing when
// there is no window.
bool edit_text_object::Draw(PixelMapHandle /*offscreen*/, const OktRect& clip, int16_t pass)
{
    OktRect meet{};
    if (pass != kPassWindow || !OktSectRect(&draw_rect, &clip, &meet))
        return false;
    OktWindowRecord* window = OwnerWindow();
    if (window == nullptr)
        return true;
    PalettePortScope scope(window, &meet);
    // White fills the background under the themed frame; the colour is then set to black before
    // the text is drawn.
    set_field_colors(0xFFFFFF);
    OktPaintRect(&bounds);
    OktDrawThemePart(kOktThemeEditClass, kOktThemeEditFieldPart, kOktThemeNormal, &bounds);
    if (edit_ != nullptr) {
        set_field_colors(0x000000);
        OktTEUpdate(&edit_->viewRect, edit_);
    }
    if (drop_down()) {
        OktRect arrow = extra_hit_rect;
        const bool styled = OktIsThemeActive();
        // With visual styles the arrow moves down by one and overlaps the field's edge by one
        // pixel: (10, 50, 30, 60) becomes (11, 49, 31, 60), and the inset below frames (12, 49,
        // 30, 60).
        if (styled)
            arrow = OktRect{int16_t(arrow.top + 1), int16_t(arrow.left - 1), int16_t(arrow.bottom + 1),
                            arrow.right};
        OktDrawThemePart(kOktThemeComboBoxClass, kOktThemeDropDownPart, kOktThemeNormal, &arrow);
        if (styled) {
            OktInsetRect(&arrow, 0, 1);
            set_field_colors(kArrowFrameColor);
            OktFrameRect(&arrow);
        }
    }
    return true;
}

void edit_text_object::OpenDropDown(OktPoint click)
{
    // It opens on the release, on a sideways move past the slop, or when a
    // double click can no longer come, whichever is first.
    OktWindowRecord* window = OwnerWindow();
    // The double-click time is in ticks of 1/60 second: 30 ticks give 0.5 seconds.
    const double wait_seconds = OktGetDblTime() / 60.0;
    for (;;) {
        OktPoint at{};
        uint16_t modifiers = 0;
        int16_t kind = 0;
        wait_mouse_move_or_up_timed(window, 0, wait_seconds, &at, &modifiers, &kind);
        // Only sideways movement counts, and it must be more than 3 pixels; other moves just
        // continue the wait.
        if (kind != kTrackMouseMoved || at.h - click.h > kDropDownSlop || click.h - at.h > kDropDownSlop)
            break;
    }
    // Four pixels below the field and level with its left edge, in window coordinates until the
    // conversion below.
    OktPoint place{int16_t(bounds.bottom + 4), bounds.left};
    if (window != nullptr) {
        PalettePortScope scope(window, &window->portRect);
        OktLocalToGlobal(&place);
    }
    if (drop_down_ != nullptr)
        drop_down_->Open(place);
}

bool edit_text_object::TrackClick(const OktEventRecord& event)
{
    palette_obj* focused = get_focused_edit_text();
    // Another field's edit is sent before this one takes over, so its typed text is not left
    // pending.
    if (focused != nullptr && focused != this)
        palette_object_send_command();
    OktWindowRecord* window = OwnerWindow();
    const OktPoint local = window != nullptr ? OktGlobalToLocalIn(window, event.where) : event.where;
    if (drop_down() && OktPtInRect(local, &extra_hit_rect)) {
        // Sends the focused field's edit before the drop-down opens; this path does not move the
        // focus to this field.
        palette_object_send_command();
        OpenDropDown(local);
        return true;
    }
    if (get_focused_edit_text() != this)
        set_focused_edit_text(this);
    if (edit_ == nullptr)
        return true;
    PalettePortScope scope(window, &bounds);
    set_field_colors(0x000000);
    // On the first click the record is activated before OktTEClick, so the click places the caret
    // in an active record.
    if (!edit_->active) {
        if (window != nullptr)
            OktBringToFront(window);
        OktTEActivate(edit_);
    }
    OktTEClick(local, false, edit_);
    OktTEUpdate(&edit_->viewRect, edit_);
    return true;
}

// Up and down step the value only with a drop-down; otherwise they reach the edit record like
// other keys. The key counts as taken either way.
bool edit_text_object::HandleKey(const OktEventRecord& event)
{
    const uint32_t key = event.message & 0xFFFF;
    if (drop_down() && (key == kUpArrowMessage || key == kDownArrowMessage)) {
        const OktFixed next = stepped_value(GetFixedValue(), step, key == kUpArrowMessage, minimum, maximum);
        CountedString shown{};
        FixedText(next, shown);
        // Shows the stepped value with all its text selected, so typing replaces it; no command is
        // sent here.
        Show(shown, true, true);
        return true;
    }
    if (edit_ != nullptr) {
        PalettePortScope scope(OwnerWindow(), &bounds);
        set_field_colors(0x000000);
        OktTEKey(uint8_t(event.message & 0xFF), event.modifiers, edit_);
    }
    return true;
}

// Parses the text afresh on each call, using the display kind and the limits.
OktFixed edit_text_object::GetFixedValue()
{
    CountedString typed{};
    edit_record_text(edit_, typed);
    return edit_text_typed_value(display_kind, typed, minimum, maximum);
}

int16_t edit_text_object::GetIndexValue()
{
    // Adding a half before the shift rounds to the nearest whole number: 2.5 gives 3 and -2.5
    // gives -2. The 64-bit sum cannot overflow for values near the top of the fixed-point range.
    return static_cast<int16_t>((int64_t(GetFixedValue()) + 0x8000) >> 16);
}

void edit_text_object::GetText(uint8_t* out)
{
    edit_record_text(edit_, out);
}

void edit_text_object::BindState(bool bind)
{
    bind_state_object_by_name(bind, state_name, this);
}

// The mode chooses between drawing at once and invalidating for a later update.
void edit_text_object::Show(const uint8_t* shown, bool select_all, bool mode)
{
    set_edit_record_text(edit_, shown, select_all);
    if (!drop_down()) {
        Redraw(mode);
        return;
    }
    // With a drop-down only the inside of the text part is redrawn; the one-pixel inset leaves the
    // frame and the arrow untouched.
    OktRect inside = bounds;
    OktInsetRect(&inside, 1, 1);
    if (mode)
        draw_palette_objects(owner, &inside, 0);
    else
        palette_invalidate_rect(OwnerWindow(), inside);
}

void edit_text_object::SetText(const uint8_t* shown, bool mode)
{
    Show(shown, false, mode);
}

// The slider's formatter comes first, so the field and its drop-down show a value alike. Without
// one, 0x00018000 becomes 1.500, with the locale's decimal point.
void edit_text_object::FixedText(OktFixed value, uint8_t* out) const
{
    if (control_ != nullptr && control_->formatter != nullptr) {
        control_->formatter(value, out, true);
        return;
    }
    char number[32] = {};
    std::snprintf(number, sizeof number, "%4.3f", value / 65536.0);
    decimal_point_to_locale(number);
    cstr_to_pstr(number, out);
    dialog_trim_leading_spaces(out);
}

void edit_text_object::SetFixedValue(OktFixed value, bool mode)
{
    CountedString shown{};
    FixedText(value, shown);
    SetText(shown, mode);
}

// Unlike FixedText, the fallback prints a plain integer: 5 shows as 5, not 5.000. A formatter
// takes fixed point, hence the multiplication.
void edit_text_object::SetIndexValue(int16_t value, bool mode)
{
    CountedString shown{};
    if (control_ != nullptr && control_->formatter != nullptr) {
        control_->formatter(OktFixed(value) * 65536, shown, true);
    } else {
        // Room for the longest case, -32768, with its terminator: 7 bytes.
        char number[8] = {};
        short_to_cstr(number, value);
        cstr_to_pstr(number, shown);
    }
    SetText(shown, mode);
}

void edit_text_object::SetOnOff(bool on, bool mode)
{
    SetIndexValue(on ? 1 : 0, mode);
}

// Sizes the field to the widest expected number in its own font, 20 pixels high. Without an edit
// record the width is 0.
void edit_text_object::FitToContent()
{
    int16_t width = 0;
    if (edit_ != nullptr) {
        PalettePortScope scope(OwnerWindow(), &draw_rect);
        OktTextFont(edit_->txFont);
        OktTextSize(edit_->txSize);
        // A counted string: the leading octal 006 is the length of the six characters after it.
        static const uint8_t kWidest[] = "\00699.999";
        width = OktStringWidth(kWidest);
    }
    draw_rect.bottom = int16_t(draw_rect.top + 20);
    draw_rect.right = int16_t(draw_rect.left + width);
    bounds = draw_rect;
    // Placed while bounds is still the text part alone. The arrow's 10 pixels are then added on
    // the right: text from 10 to 50 gives an arrow from 50 to 60.
    place_edit_record(edit_, FieldView(), 0);
    if (!drop_down())
        return;
    draw_rect.right = int16_t(draw_rect.right + kArrowWidth);
    extra_hit_rect =
        OktRect{draw_rect.top, int16_t(draw_rect.right - kArrowWidth), draw_rect.bottom, draw_rect.right};
}

void edit_text_object::MoveContentBy(int16_t dh, int16_t dv)
{
    offset_edit_record(edit_, dh, dv);
}

void edit_text_object::Resize(int16_t dh, int16_t dv)
{
    palette_obj::Resize(dh, dv);
    if (edit_ == nullptr)
        return;
    // The edit record keeps its own rectangles. Both must follow the resize, or the text would be
    // laid out for one area and clipped to another.
    AnchorRect(edit_->viewRect, dh, dv);
    AnchorRect(edit_->destRect, dh, dv);
}

void edit_text_object::SetOwner(PaletteRecord* new_owner)
{
    palette_obj::SetOwner(new_owner);
    OktWindowRecord* window = OwnerWindow();
    // The edit record and the slider each hold their own window pointer, so both must be moved to
    // the new owner's window.
    if (edit_ != nullptr)
        edit_->inPort = window;
    if (control_ != nullptr)
        slider_set_window(control_, window);
}
