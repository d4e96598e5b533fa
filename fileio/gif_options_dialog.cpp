// fileio/gif_options_dialog.cpp: GIF Options (dialog 194), in its still
// form before a GIF is saved and in full for an animated GIF. The preview
// shows the picture in the colours of the current choices and follows every
// change; nothing is stored until OK.
#include "fileio/gif_options.h"

#include <cstdio>

#include "fileio/gif_preview_ctrl.h"
#include "layers/selection_state.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"

namespace {

// Runs the options dialog on a working copy of the caller's choices. The two public functions fill
// a GifDialogChoices, hand it to a GifOptionsDialog by reference and copy it back when run()
// returns true. After open() has built the window, run() loops over events: hit() changes the copy
// and the matching controls, and render() passes the copy to the preview control. The slider
// pointer and the preview flag sit at file level because the item draw routine is given no more
// than a dialog and an item number, so one such dialog can be open at a time.
constexpr OktFixed kGifSliderMaximum = 65536;
// One step is 256, which moves the threshold's top byte by exactly one, because
// gif_threshold_of_slider takes that byte from value >> 8.
constexpr OktFixed kGifSliderStep = 65536 / 256;
// The still form ends this far above the animation heading.
constexpr int16_t kGifStillBottomMargin = 8;
// The text shown in place of the preview of a large picture.
constexpr int16_t kGifItemNoPreview = 39;

// The choices while the dialog runs.
struct GifDialogChoices {
    int16_t bits = 6;
    bool use_color_set = false;
    bool dither = false;
    bool transparency = false;
    bool grey = true;
    bool interlace = false;
    bool ncsa = false, cern = false, client_side = false;
    // Derived from threshold in open() and turned back into it in hit(). The slider is given this
    // field's address, so the record must outlive the slider.
    OktFixed slider = 0;
    uint32_t threshold = kGifDefaultMaskThreshold;
    int16_t delay = 0;
    uint8_t disposal = 0;
    bool loop = false;
    int16_t loop_count = 0;
};

// The open dialog's slider and whether its preview is drawn, for the
// user-item routine.
DialogSlider* g_gif_threshold_slider = nullptr;
bool g_gif_preview_bound = false;

void gif_options_draw_item(OktDialogRecord* dialog, int16_t item)
{
    if (item == kGifItemPreview) {
        // The window may ask for its items before open() has attached the control and given it the
        // picture; until then nothing is drawn here.
        if (!g_gif_preview_bound)
            return;
        OktRect box{};
        OktGetDialogItem(dialog, kGifItemPreview, nullptr, nullptr, &box);
        // The frame lies one pixel outside the item: a box with top and left 10 and bottom and
        // right 110 is framed at 9 and 111, leaving the whole box to the image.
        OktRect frame{int16_t(box.top - 1), int16_t(box.left - 1), int16_t(box.bottom + 1),
                      int16_t(box.right + 1)};
        OktFrameRect(&frame);
        gif_preview_control().DrawImage();
        return;
    }
    // The routine is installed on two items, so whatever is not the preview is the slider. The
    // pointer is still null between installing the routine in open() and the return of slider_new.
    if (g_gif_threshold_slider != nullptr) {
        slider_sync(g_gif_threshold_slider);
        slider_draw(g_gif_threshold_slider, nullptr, g_gif_threshold_slider->position);
    }
}

OktControl* control_of(OktDialogRecord* dialog, int16_t item)
{
    return dialog_item_control(dialog, item);
}

// An item without a control is skipped silently, as in set_enabled.
void set_value(OktDialogRecord* dialog, int16_t item, bool on)
{
    if (OktControl* c = control_of(dialog, item))
        OktSetControlValue(c, on ? 1 : 0);
}

void set_enabled(OktDialogRecord* dialog, int16_t item, bool on)
{
    if (OktControl* c = control_of(dialog, item))
        OktHiliteControl(c, on ? kOktControlActive : kOktControlInactive);
}

void set_number(OktDialogRecord* dialog, int16_t item, int16_t value)
{
    // The longest int16_t, -32768, takes seven bytes with its terminator, so the buffer cannot cut
    // a number short.
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(value));
    uint8_t counted[256];
    cstr_to_pstr(text, counted);
    OktSetDialogItemText(dialog_item_handle(dialog, item), counted);
}

// Owns the window, the slider and the disabled state of the menus for one run. The destructor
// calls close(), so run() may return from any point without cleaning up. Edits go straight into
// the caller's GifDialogChoices, even when the user then cancels; the public functions discard
// that copy.
class GifOptionsDialog {
  public:
    GifOptionsDialog(DocumentRecord* picture, bool animated, GifDialogChoices& choices)
        : picture_(picture), animated_(animated), c_(choices)
    {
    }
    ~GifOptionsDialog() { close(); }
    GifOptionsDialog(const GifOptionsDialog&) = delete;
    GifOptionsDialog& operator=(const GifOptionsDialog&) = delete;

    // True on OK with the choices updated.
    bool run();

  private:
    bool open();
    void close();
    void show_choices();
    void select_count(int16_t item);
    void render();
    bool in_preview(const OktEventRecord& event) const;
    bool accept();
    void hit(int16_t item);

    DocumentRecord* picture_;
    bool animated_;
    GifDialogChoices& c_;
    OktDialogRecord* dialog_ = nullptr;
    bool preview_ = false;         // the preview is shown
    bool transparency_ok_ = false; // the check box may be used
    bool menus_ = false;
};

// Builds everything while the window is still hidden, then shows it and renders. A false return
// may leave the window open and the menus disabled; close() undoes both from the destructor.
bool GifOptionsDialog::open()
{
    OktInitCursor();
    dialog_ = open_dialog(kGifOptionsDialog, nullptr, kOktDialogInFront);
    if (dialog_ == nullptr)
        return false;
    disable_menus_for_modal(true);
    menus_ = true;
    // The animated form previews a picture of any size. The still form stops at the limit: 3000 by
    // 2500 is exactly 7,500,000 pixels, and as the test is "less than", it gets no preview.
    preview_ = animated_ || gif_preview_allowed(picture_->width, picture_->height);
    transparency_ok_ = animated_ || doc_has_selection(picture_, nullptr);
    // Without a selection the still form also clears the choice, not just the check box, so OK
    // stores transparency as off.
    if (!transparency_ok_)
        c_.transparency = false;
    show_choices();

    OktRect box{};
    uint8_t label[256];
    OktGetIndString(label, kGifThresholdLabelList, kGifThresholdLabelIndex);
    char text[256];
    OktGetDialogItem(dialog_, kGifItemThreshold, nullptr, nullptr, &box);
    OktSetDialogItem(dialog_, kGifItemThreshold, kOktUserItem, &gif_options_draw_item, &box);
    // The default 0x40000000 has top byte 64, giving 64 x 257 = 16448, and 16448 >> 8 is 64 again.
    // The threshold itself is left alone here, so its lower 24 bits survive unless the slider is
    // pressed.
    c_.slider = gif_slider_of_threshold(c_.threshold);
    g_gif_threshold_slider =
        slider_new(box, 0, kGifSliderMaximum, &c_.slider, dialog_, nullptr, pstr_to_cstr(label, text),
                   format_percent_value, kGifSliderStep, true);
    if (g_gif_threshold_slider == nullptr)
        return false;
    if (preview_) {
        OktGetDialogItem(dialog_, kGifItemPreview, nullptr, nullptr, &box);
        OktSetDialogItem(dialog_, kGifItemPreview, kOktUserItem, &gif_options_draw_item, &box);
    }

    if (!animated_) {
        for (int16_t item = kGifItemFirstAnimation; item <= kGifItemLastAnimation; ++item)
            OktHideDialogItem(dialog_, item);
        OktHideDialogItem(dialog_, kGifItemAnimationExtraA);
        OktHideDialogItem(dialog_, kGifItemAnimationExtraB);
        // The still form ends above the animation items it hides, centred
        // as the full form was.
        OktGetDialogItem(dialog_, kGifItemFirstAnimation, nullptr, nullptr, &box);
        const int16_t width = int16_t(dialog_->portRect.right - dialog_->portRect.left);
        // The new height comes from where the animation heading starts: a heading at 300 gives a
        // window 292 high. The width stays as it was.
        const int16_t height = int16_t(box.top - kGifStillBottomMargin);
        OktSizeWindow(dialog_, width, height, false);
        const OktPoint where =
            dialog_position_at(OktGetMainDevice()->gdRect, OktGetMBarHeight(), width, height, 50);
        OktMoveWindow(dialog_, where.h, where.v, true);
    }
    if (preview_)
        OktHideDialogItem(dialog_, kGifItemNoPreview);
    else
        OktHideDialogItem(dialog_, kGifItemPreview);
    OktShowWindow(dialog_);
    OktSetPort(OktGetDialogPort(dialog_));
    draw_default_button_ring(dialog_);
    // The picture must be set before the first render(), since the control's Render leaves no
    // image when it has no document. The flag is raised last, which lets the draw routine use the
    // control from then on.
    if (preview_) {
        CGIFPreviewCtrl& control = gif_preview_control();
        control.Attach(dialog_, kGifItemPreview);
        control.SetDocument(picture_);
        g_gif_preview_bound = true;
    }
    render();
    if (animated_)
        OktSelectDialogItemText(dialog_, kGifItemDelay, 0, 32767);
    return true;
}

// Lets go of the slider and the preview before the window they are bound to. Each step resets its
// own pointer or flag, so the destructor can call this again after run() has closed on OK.
void GifOptionsDialog::close()
{
    slider_dispose(g_gif_threshold_slider);
    g_gif_threshold_slider = nullptr;
    if (g_gif_preview_bound) {
        gif_preview_control().Release();
        g_gif_preview_bound = false;
    }
    if (dialog_ != nullptr) {
        OktDisposeDialog(dialog_);
        dialog_ = nullptr;
    }
    if (menus_) {
        disable_menus_for_modal(false);
        menus_ = false;
    }
}

// Writes the whole working copy to the controls once, from open(). Later changes update just the
// controls they touch.
void GifOptionsDialog::show_choices()
{
    // Bits 1 (2 colours) has no radio button of its own: then none is on.
    const int16_t selected = c_.use_color_set ? int16_t(kGifItemColorSet) : gif_item_of_bits(c_.bits);
    // Comparing each item with the selected one keeps the group exclusive: 6 bits select item 8,
    // and the loop turns the others off.
    for (int16_t item = kGifItemFirstCount; item <= kGifItemColorSet; ++item)
        set_value(dialog_, item, item == selected);
    set_value(dialog_, kGifItemNoDither, !c_.dither);
    set_value(dialog_, kGifItemDither, c_.dither);
    set_value(dialog_, kGifItemTransparency, c_.transparency);
    set_enabled(dialog_, kGifItemTransparency, transparency_ok_);
    set_value(dialog_, kGifItemGrey, c_.grey);
    set_value(dialog_, kGifItemSecondary, !c_.grey);
    // The two transparent colours matter only with transparency on, so both radio buttons follow
    // that check box here and in hit().
    set_enabled(dialog_, kGifItemGrey, c_.transparency);
    set_enabled(dialog_, kGifItemSecondary, c_.transparency);
    set_value(dialog_, kGifItemInterlace, c_.interlace);
    set_value(dialog_, kGifItemNcsa, c_.ncsa);
    set_value(dialog_, kGifItemCern, c_.cern);
    set_value(dialog_, kGifItemClientSide, c_.client_side);
    if (!animated_)
        return;
    set_number(dialog_, kGifItemDelay, c_.delay);
    // The disposal method is the distance from the first radio item, so method 2 lights item 27.
    for (int16_t item = kGifItemFirstDisposal; item <= kGifItemLastDisposal; ++item)
        set_value(dialog_, item, item - kGifItemFirstDisposal == c_.disposal);
    set_value(dialog_, kGifItemLoop, c_.loop);
    set_number(dialog_, kGifItemLoopCount, c_.loop_count);
}

// Keeps the flag and the bits in agreement: item 10 gives 8 bits with the flag off, while item 11
// gives 9, which is kGifColorSetBits, with the flag on.
void GifOptionsDialog::select_count(int16_t item)
{
    for (int16_t other = kGifItemFirstCount; other <= kGifItemColorSet; ++other)
        set_value(dialog_, other, other == item);
    c_.use_color_set = item == kGifItemColorSet;
    c_.bits = gif_bits_of_item(item);
}

// SetOptions renders the whole picture again before DrawImage shows it, so each call costs a full
// pass. It is called for choices that change pixels; interlace, image maps, disposal and looping
// do not reach the preview.
void GifOptionsDialog::render()
{
    if (!preview_)
        return;
    OktSetPort(OktGetDialogPort(dialog_));
    CGIFPreviewCtrl& control = gif_preview_control();
    control.SetOptions(c_.bits, c_.use_color_set, kGifHistogramBits, c_.dither, c_.transparency, c_.grey,
                       c_.threshold);
    control.DrawImage();
}

// Accepts a mouse-down in the content of this dialog's own window. The point is global in the
// event, so it is converted before the comparison with the item box, whose right and bottom edges
// count as inside.
bool GifOptionsDialog::in_preview(const OktEventRecord& event) const
{
    if (!preview_ || event.what != kOktMouseDown)
        return false;
    OktWindowRecord* window = nullptr;
    if (OktFindWindow(event.where, &window) != kOktInContent || window != dialog_)
        return false;
    const OktPoint local = OktGlobalToLocalIn(OktGetDialogPort(dialog_), event.where);
    OktRect box{};
    OktGetDialogItem(dialog_, kGifItemPreview, nullptr, nullptr, &box);
    return local.h >= box.left && local.h <= box.right && local.v >= box.top && local.v <= box.bottom;
}

// The number fields are read here and not in hit(), so typed text reaches the choices on OK alone.
// Both numbers go into locals first: if either is refused, its field is selected, the choices keep
// their old numbers and run() carries on.
bool GifOptionsDialog::accept()
{
    if (!animated_)
        return true;
    int16_t delay = 0;
    if (!dialog_item_get_short(dialog_item_handle(dialog_, kGifItemDelay), &delay, 0, 32767)) {
        OktSelectDialogItemText(dialog_, kGifItemDelay, 0, 32767);
        return false;
    }
    int16_t loop_count = 0;
    // The loop count is checked only with looping on. With it off, unusable text in the field does
    // not block OK, and 0 is stored.
    if (c_.loop &&
        !dialog_item_get_short(dialog_item_handle(dialog_, kGifItemLoopCount), &loop_count, 0, 32767)) {
        OktSelectDialogItemText(dialog_, kGifItemLoopCount, 0, 32767);
        return false;
    }
    c_.delay = delay;
    c_.loop_count = c_.loop ? loop_count : 0;
    return true;
}

// Applies one item press to the choices and the controls. OK and Cancel are taken by run() before
// this is called, and items without a case are ignored.
void GifOptionsDialog::hit(int16_t item)
{
    if (item >= kGifItemFirstCount && item <= kGifItemColorSet) {
        select_count(item);
        render();
        return;
    }
    if (animated_ && item >= kGifItemFirstDisposal && item <= kGifItemLastDisposal) {
        for (int16_t other = kGifItemFirstDisposal; other <= kGifItemLastDisposal; ++other)
            set_value(dialog_, other, other == item);
        c_.disposal = uint8_t(item - kGifItemFirstDisposal);
        return;
    }
    switch (item) {
    // Both radio buttons share one path: the flag is flipped and the pair rewritten from it, which
    // keeps exactly one of them on.
    case kGifItemNoDither:
    case kGifItemDither:
        c_.dither = !c_.dither;
        set_value(dialog_, kGifItemNoDither, !c_.dither);
        set_value(dialog_, kGifItemDither, c_.dither);
        render();
        return;
    case kGifItemTransparency:
        if (!transparency_ok_)
            return;
        c_.transparency = !c_.transparency;
        set_value(dialog_, kGifItemTransparency, c_.transparency);
        set_enabled(dialog_, kGifItemGrey, c_.transparency);
        set_enabled(dialog_, kGifItemSecondary, c_.transparency);
        render();
        return;
    case kGifItemGrey:
    case kGifItemSecondary:
        c_.grey = !c_.grey;
        set_value(dialog_, kGifItemGrey, c_.grey);
        set_value(dialog_, kGifItemSecondary, !c_.grey);
        render();
        return;
    case kGifItemThreshold:
        // The slider works on c_.slider through the address it got in open(), so the threshold is
        // read after tracking ends. A value of 32768 gives byte 128 and threshold 0x80000000. The
        // picture is rendered once per press, not during the drag.
        slider_track_item_press(g_gif_threshold_slider);
        c_.threshold = gif_threshold_of_slider(c_.slider);
        render();
        return;
    case kGifItemInterlace:
        c_.interlace = !c_.interlace;
        set_value(dialog_, item, c_.interlace);
        return;
    case kGifItemNcsa:
        c_.ncsa = !c_.ncsa;
        set_value(dialog_, item, c_.ncsa);
        return;
    case kGifItemCern:
        c_.cern = !c_.cern;
        set_value(dialog_, item, c_.cern);
        return;
    case kGifItemClientSide:
        c_.client_side = !c_.client_side;
        set_value(dialog_, item, c_.client_side);
        return;
    case kGifItemLoop:
        if (!animated_)
            return;
        c_.loop = !c_.loop;
        set_value(dialog_, item, c_.loop);
        if (c_.loop)
            OktSelectDialogItemText(dialog_, kGifItemLoopCount, 0, 32767);
        return;
    default:
        return;
    }
}

// A null picture is refused before open(), which reads its size. False covers Cancel, a failed
// open and an idle stop; in these cases the destructor closes the window.
bool GifOptionsDialog::run()
{
    if (picture_ == nullptr || !open())
        return false;
    for (;;) {
        OktSetPort(OktGetDialogPort(dialog_));
        OktEventRecord event;
        if (!get_next_event(kOktEveryEvent, &event)) {
            // Nothing pending: sleep a tick; an idle hook that says stop cancels.
            if (!OktWaitForInput(1))
                return false;
            continue;
        }
        if (!OktIsDialogEvent(&event)) {
            modal_event_dispatch(&event, dialog_, nullptr, nullptr);
            continue;
        }
        // Tested before the dialog's own item handling, so a press in the preview starts a drag of
        // the image; hit() has no case for that item.
        if (in_preview(event)) {
            gif_preview_control().TrackDrag(event);
            continue;
        }
        const int16_t item = modal_dialog_item_hit(dialog_, &event);
        if (item == kGifItemOk) {
            if (!accept())
                continue;
            close();
            return true;
        }
        if (item == kGifItemCancel)
            return false;
        hit(item);
    }
}

// The caller's variables the still items edit.
struct GifStillRefs {
    // The members are references, so store_choices can write to the caller's variables through a
    // const GifStillRefs.
    int16_t& bits;
    bool& use_color_set;
    bool& dither;
    bool& transparency;
    bool& grey;
    bool& interlace;
    bool& ncsa;
    bool& cern;
    bool& client_side;
    uint32_t& threshold;
};

GifDialogChoices choices_from(const GifStillRefs& r)
{
    GifDialogChoices c;
    // Either the flag or 9 bits selects the colour set, and both are then made to agree. Otherwise
    // bits outside 1..8, such as 0 or 12, fall back to the default of 6.
    c.use_color_set = r.use_color_set || r.bits == kGifColorSetBits;
    c.bits = c.use_color_set              ? kGifColorSetBits
             : r.bits >= 1 && r.bits <= 8 ? r.bits
                                          : GifExportOptions{}.color_bits;
    c.dither = r.dither;
    c.transparency = r.transparency;
    c.grey = r.grey;
    c.interlace = r.interlace;
    c.ncsa = r.ncsa;
    c.cern = r.cern;
    c.client_side = r.client_side;
    c.threshold = r.threshold;
    return c;
}

void store_choices(const GifDialogChoices& c, const GifStillRefs& r)
{
    r.bits = c.bits;
    r.use_color_set = c.use_color_set;
    r.dither = c.dither;
    r.transparency = c.transparency;
    r.grey = c.grey;
    r.interlace = c.interlace;
    r.ncsa = c.ncsa;
    r.cern = c.cern;
    r.client_side = c.client_side;
    r.threshold = c.threshold;
}

} // namespace

bool gif_export_dialog(DocumentRecord* picture, int16_t& color_bits, bool& use_color_set, bool& dither,
                       bool& transparency, bool& grey_transparent, bool& interlace, bool& ncsa, bool& cern,
                       bool& client_side, uint32_t& threshold)
{
    const GifStillRefs refs{color_bits, use_color_set, dither, transparency, grey_transparent,
                            interlace,  ncsa,          cern,   client_side,  threshold};
    GifDialogChoices c = choices_from(refs);
    // The choices are declared before the dialog and so destroyed after it; the dialog's
    // destructor disposes of a slider that still holds a pointer into them.
    GifOptionsDialog dialog(picture, false, c);
    if (!dialog.run())
        return false;
    store_choices(c, refs);
    return true;
}

bool animated_gif_options_dialog(DocumentRecord* picture, int16_t& color_bits, bool& use_color_set,
                                 bool& dither, bool& transparency, bool& grey_transparent, bool& interlace,
                                 bool& ncsa, bool& cern, bool& client_side, uint32_t& threshold,
                                 int16_t& delay, uint8_t& disposal, bool& loop, int16_t& loop_count)
{
    const GifStillRefs refs{color_bits, use_color_set, dither, transparency, grey_transparent,
                            interlace,  ncsa,          cern,   client_side,  threshold};
    GifDialogChoices c = choices_from(refs);
    c.delay = delay;
    // A method above 3 has no radio button and would leave the group with none lit, so it becomes
    // 0.
    c.disposal = disposal <= 3 ? disposal : 0;
    c.loop = loop;
    c.loop_count = loop_count;
    GifOptionsDialog dialog(picture, true, c);
    if (!dialog.run())
        return false;
    store_choices(c, refs);
    delay = c.delay;
    disposal = c.disposal;
    loop = c.loop;
    // Already 0 when looping is off, because accept() clears it.
    loop_count = c.loop_count;
    return true;
}
