// layers/fill_flip_dialog.cpp: the Fill dialog (222): the source among four
// radio buttons and the opacity on a slider. Choosing a source takes effect
// at once; Cancel puts the source and the opacity back.
#include "layers/fill_flip.h"

#include <cmath>

#include "layers/fill_flip_internal.h"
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
#include "shell/frontview_services.h"
#include "shell/menu_state.h"
#include "toolkit/counted_string.h"

namespace {

enum : int16_t {
    kItemFirstSource = 3, // sources 0 to 3 on items 3 to 6
    kItemCloneSource = 5,
    kItemLastSource = 6,
    kItemOpacity = 7,
};

constexpr int16_t kSliderLabelsList = 2;
constexpr int16_t kOpacityLabel = 59;
constexpr int16_t kPatternCloneTitle = 358;
constexpr OktFixed kOpacityMaximum = 0x10000;
constexpr OktFixed kOpacityStep = 655; // 1/100

// The slider of the open dialog, for its user item's drawing.
DialogSlider* g_opacity_slider = nullptr;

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
    return slider_new(box, 0, kOpacityMaximum, value, dialog, nullptr, pstr_to_cstr(label, text),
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

// The dialog and its slider, closed on every way out.
class FillDialog {
  public:
    FillDialog() : dialog_(open_and_show_dialog(kDialogFill, nullptr, kOktDialogInFront)) {}
    ~FillDialog()
    {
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

bool fill_flip_detail::run_fill_dialog()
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
    show_clone_source(dialog);
    show_source(dialog, fill_source);
    int16_t item = 0;
    for (;;) {
        OktModalDialog(standard_dialog_filter, &item);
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
        } else if (item == kItemOpacity) {
            track_opacity(dialog);
        }
    }
}
