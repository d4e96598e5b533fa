// layers/fill_flip_dialog.cpp: the Fill dialog (222): the source among four
// radio buttons, the opacity on a slider and a live preview of the area.
// Choosing a source takes effect at once; Cancel puts the source and the
// opacity back.
#include "layers/fill_flip.h"

#include <cmath>

#include "layers/fill_flip_internal.h"
#include "layers/floater_lifecycle.h"
#include "mosaic/clone_source.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/effect_preview.h"
#include "shell/frontview_services.h"
#include "shell/general_prefs.h"
#include "shell/menu_state.h"
#include "toolkit/counted_string.h"

namespace {

enum : int16_t {
    kItemFirstSource = 3, // sources 0 to 3 on items 3 to 6
    kItemCloneSource = 5,
    kItemLastSource = 6,
    kItemOpacity = 7,
    kItemPreview = 8,
};

constexpr int16_t kSliderLabelsList = 2;
constexpr int16_t kOpacityLabel = 59;
constexpr int16_t kPatternCloneTitle = 358;
constexpr OktFixed kOpacityMaximum = 0x10000;
constexpr OktFixed kOpacityStep = 655; // 1/100

// The slider of the open dialog, for its user item's drawing.
DialogSlider* g_opacity_slider = nullptr;
// The opacity the slider moves, which the preview fills with.
OktFixed* g_preview_opacity = nullptr;
// The area the dialog fills: the preview lays the fill over all of it (the
// frame draws only the part under the pane), so a source laid from the
// area's corner shows in the pane as OK lays it.
OktRect g_fill_area{};

// The fill over the part of the area under the pane; when it cannot be laid
// the pane shows the area as it is.
void render_fill_preview()
{
    FloaterRecord* target = nullptr;
    OktRect visible{};
    effect_preview_visible_rect(&target, &visible);
    if (target == nullptr)
        return;
    const double saved_opacity = fill_opacity;
    if (g_preview_opacity != nullptr)
        fill_opacity = double(*g_preview_opacity) / 65536.0;
    const bool filled = perform_fill(target, g_fill_area, 1);
    fill_opacity = saved_opacity;
    if (filled)
        return;
    uint32_t* pixels = effect_preview_load_source();
    const int32_t rows = visible.bottom - visible.top;
    const int32_t step = effect_preview_finish_row(pixels, visible.right - visible.left);
    for (int32_t r = 1; r < rows; ++r)
        (void)effect_preview_finish_row(pixels + int64_t(r) * step, visible.right - visible.left);
    effect_preview_compose(pixels + int64_t(rows) * step, rows);
}

void draw_fill_dialog_pane(OktDialogRecord*, int16_t)
{
    render_fill_preview();
    effect_preview_draw();
}

void redraw_fill_preview(DialogSlider*)
{
    render_fill_preview();
    effect_preview_draw();
}

// The pane takes its cursor and drags; the keys are the dialog's.
bool fill_dialog_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    return effect_preview_filter(dialog, event, item) || standard_dialog_filter(dialog, event, item);
}

void draw_opacity_slider(OktDialogRecord*, int16_t)
{
    if (g_opacity_slider != nullptr)
        slider_draw(g_opacity_slider, nullptr, g_opacity_slider->position);
}

void show_source(OktDialogRecord* dialog, int16_t source)
{
    for (int16_t item = kItemFirstSource; item <= kItemLastSource; ++item)
        if (OktControl* button = dialog_item_control(dialog, item))
            OktSetControlValue(button, item - kItemFirstSource == source ? 1 : 0);
}

// Without a clone source document the clone source cannot be chosen; a
// clone source that wraps as a pattern is named so.
void show_clone_source(OktDialogRecord* dialog)
{
    OktControl* button = dialog_item_control(dialog, kItemCloneSource);
    const DocumentRecord* clone = clone_source_document();
    if (clone == nullptr) {
        if (fill_source == kFillSourceClone)
            fill_source = kFillSourceColor;
        if (button != nullptr)
            OktHiliteControl(button, kOktControlInactive);
        return;
    }
    if (clone->wrap_on && button != nullptr) {
        uint8_t title[256];
        OktGetIndString(title, kGeneralMessagesList, kPatternCloneTitle);
        OktSetControlTitle(button, title);
    }
}

DialogSlider* make_opacity_slider(OktDialogRecord* dialog, OktFixed* value)
{
    OktRect box{};
    OktGetDialogItem(dialog, kItemOpacity, nullptr, nullptr, &box);
    OktSetDialogItem(dialog, kItemOpacity, kOktUserItem, &draw_opacity_slider, &box);
    uint8_t label[256];
    OktGetIndString(label, kSliderLabelsList, kOpacityLabel);
    char text[256];
    return slider_new(box, 0, kOpacityMaximum, value, dialog, &redraw_fill_preview, pstr_to_cstr(label, text),
                      format_percent_value, kOpacityStep, true);
}

void track_opacity(OktDialogRecord* dialog)
{
    OktEventRecord event;
    event.what = kOktMouseDown;
    OktSetPort(OktGetDialogPort(dialog));
    OktGetMouse(&event.where);
    OktLocalToGlobal(&event.where);
    if (slider_hit(OktGlobalToLocalIn(dialog, event.where), g_opacity_slider))
        slider_track_click(g_opacity_slider, &event);
}

// Opens the pane over the area, with the item's own drawing: false when its
// pixel maps cannot be had.
bool open_fill_preview(OktDialogRecord* dialog, FloaterRecord* target, const OktRect& area)
{
    OktRect pane{};
    OktGetDialogItem(dialog, kItemPreview, nullptr, nullptr, &pane);
    const uint8_t flags = general_prefs().preserve_transparency != 0 ? 0 : 1;
    if (!effect_preview_open(dialog, target, area, pane, flags, 0))
        return false;
    g_fill_area = area;
    OktSetDialogItem(dialog, kItemPreview, kOktUserItem | kOktItemDisable, &draw_fill_dialog_pane, &pane);
    return true;
}

// The dialog, its slider and its preview, closed on every way out.
class FillDialog {
  public:
    FillDialog() : dialog_(open_and_show_dialog(kDialogFill, nullptr, kOktDialogInFront)) {}
    ~FillDialog()
    {
        effect_preview_close();
        g_preview_opacity = nullptr;
        slider_dispose(g_opacity_slider);
        g_opacity_slider = nullptr;
        if (dialog_ != nullptr) {
            OktDisposeDialog(dialog_);
            disable_menus_for_modal(false);
        }
    }
    FillDialog(const FillDialog&) = delete;
    FillDialog& operator=(const FillDialog&) = delete;

    OktDialogRecord* dialog() const { return dialog_; }

  private:
    OktDialogRecord* dialog_;
};

} // namespace

bool fill_flip_detail::run_fill_dialog(FloaterRecord* target, const OktRect& area)
{
    const int16_t start_source = fill_source;
    const double start_opacity = fill_opacity;
    FillDialog frame;
    OktDialogRecord* dialog = frame.dialog();
    if (dialog == nullptr)
        return false;
    disable_menus_for_modal(true);
    OktFixed opacity = OktFixed(std::lround(fill_opacity * 65536.0));
    g_opacity_slider = make_opacity_slider(dialog, &opacity);
    if (g_opacity_slider == nullptr)
        return false;
    g_preview_opacity = &opacity;
    if (!open_fill_preview(dialog, target, area)) {
        (void)alert_message(kAlertOutOfMemory);
        return false;
    }
    show_clone_source(dialog);
    show_source(dialog, fill_source);
    int16_t item = 0;
    for (;;) {
        OktModalDialog(fill_dialog_filter, &item);
        if (item == kItemOk) {
            fill_opacity = double(opacity) / 65536.0;
            return true;
        }
        if (item == kItemCancel) {
            fill_source = start_source;
            fill_opacity = start_opacity;
            return false;
        }
        if (item >= kItemFirstSource && item <= kItemLastSource) {
            fill_source = int16_t(item - kItemFirstSource);
            show_source(dialog, fill_source);
            effect_preview_invalidate();
        } else if (item == kItemOpacity) {
            track_opacity(dialog);
        }
    }
}
