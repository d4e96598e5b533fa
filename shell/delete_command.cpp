#include "shell/delete_command.h"

#include "fileio/clipboard.h"
#include "layers/channel_list.h"
#include "layers/floater_attribute_commands.h"
#include "layers/floater_drops.h"
#include "layers/floater_tree.h"
#include "layers/layer_services.h"
#include "layers/operation_scope.h"
#include "layers/selection_floating.h"
#include "layers/selection_state.h"
#include "media/digital_wet.h"
#include "platform/okt_geometry.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/enable_rule_selection.h"
#include "script/recording.h"
#include "shell/alerts.h"
#include "shell/docwin_services.h"
#include "shell/general_prefs.h"
#include "shell/menu_state.h"
#include "toolkit/user_abort.h"

namespace {

// Undo labels (entries of string list 17).
constexpr int16_t kLabelClear = 41;
constexpr int16_t kLabelDelete = 49;
// The colour a layer's deleted pixels take without preserve transparency.
constexpr uint32_t kTransparentPixel = 0xFF000000;
// Channel kinds: the current floater's layer mask, and the mask channels.
constexpr int32_t kLayerMaskChannel = 1;
constexpr int32_t kFirstMaskChannel = 2, kLastMaskChannel = 4;

// Keeps the command's own operations out of every recording, whichever
// way it ends.
class RecordingPaused {
  public:
    RecordingPaused() : saved_(suppress_recording()) {}
    ~RecordingPaused() { set_recording_suppressed(saved_); }
    RecordingPaused(const RecordingPaused&) = delete;
    RecordingPaused& operator=(const RecordingPaused&) = delete;

  private:
    uint8_t saved_;
};

// An undo step opened by the command, closed whichever way it ends.
class OpenStep {
  public:
    explicit OpenStep(bool opened) : opened_(opened) {}
    ~OpenStep()
    {
        if (opened_)
            undo_close_step();
    }
    OpenStep(const OpenStep&) = delete;
    OpenStep& operator=(const OpenStep&) = delete;

  private:
    bool opened_;
};

struct DeleteScope {
    DocumentRecord* document;
    FloaterRecord* floater; // the current floater, null for the canvas
    ChannelNode* channel;
    bool rectangular;
};

int32_t channel_kind(const ChannelNode* channel)
{
    return channel != nullptr ? channel->kind : 0;
}

void invalidate_in_window(DocumentRecord* document, const OktRect& rect)
{
    if (document->window == nullptr)
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(document->window);
    OktInvalRect(&rect);
    OktSetPort(saved);
}

// The end of every pixel deletion: the selection goes and the change shows.
void finish_pixel_delete(DocumentRecord* document)
{
    const OktRect shown = document->selection_window_rect;
    deselect(document);
    invalidate_in_window(document, shown);
    document->changed = 1;
}

bool delete_selected_layers(DocumentRecord* document)
{
    delete_floating_selection(document);
    rebuild_channel_list();
    update_ui_for_current_floater(1);
    return true;
}

// A mask channel is current: its selected part is cleared.
bool delete_in_mask_channel(const DeleteScope& scope)
{
    DocumentRecord* document = scope.document;
    OpenStep step(undo_begin_canvas(document, 0, kLabelClear, scope.channel));
    if (scope.rectangular) {
        clear_channel_rect(scope.channel, document->operation_rect);
    } else {
        delete_channel_selection(scope.channel, document->operation_rect, 1);
    }
    finish_pixel_delete(document);
    return true;
}

// The selected part of the current floater's layer mask is cleared.
bool delete_in_layer_mask(const DeleteScope& scope, const OktRect& area)
{
    OpenStep step(undo_begin_layer_area(scope.document, &area, kLabelClear));
    if (scope.rectangular) {
        delete_canvas_selection(scope.floater, scope.floater->operation_rect, 1);
    } else {
        clear_selected_area_in_floater(scope.floater, scope.floater->operation_rect, 1);
    }
    layer_update_bounds(scope.floater, 0);
    finish_pixel_delete(scope.document);
    return true;
}

// The selected pixels of an image-like layer or of the canvas are cleared:
// to the paper colour on the canvas and under preserve transparency, to
// transparent otherwise.
bool delete_selected_pixels(const DeleteScope& scope, const OktRect& area)
{
    DocumentRecord* document = scope.document;
    FloaterRecord* target = scope.floater != nullptr ? scope.floater : document;
    const bool keep_transparency = scope.floater == nullptr || get_preserve_transparency() != 0;
    const uint32_t color = keep_transparency ? document->paper_color : kTransparentPixel;
    {
        OpenStep step(scope.floater != nullptr ? undo_begin_layer_area(document, &area, kLabelDelete)
                                               : undo_begin_canvas_area(document, &area, kLabelDelete));
        if (scope.rectangular) {
            // Keeping the top byte keeps a layer's transparency and the canvas's selection mask.
            layer_fill_rect(target, target->operation_rect, color, keep_transparency ? 0 : 1, 0);
        } else {
            // Through the canvas's selection mask on a layer; by the selection's blend on the canvas.
            clear_canvas_area(target, target->operation_rect, color, scope.floater != nullptr ? 1 : 0, 1);
        }
        if (!keep_transparency)
            layer_update_bounds(target, 0);
        finish_pixel_delete(document);
    }
    return true;
}

// The area the pixel undo steps save, in picture coordinates.
OktRect target_area(const DeleteScope& scope)
{
    if (scope.floater == nullptr)
        return scope.document->operation_rect;
    OktRect area = scope.floater->operation_rect;
    OktOffsetRect(&area, scope.floater->h, scope.floater->v);
    return area;
}

// The selected layers, when there are some and none is locked.
bool delete_layers_if_allowed(DocumentRecord* document)
{
    FloaterSelectionSummary summary;
    const bool any = summarize_selected_floaters(&summary) &&
                     (summary.images + summary.groups + summary.shapes > 0 || summary.any_plugin);
    return any && summary.none_locked && delete_selected_layers(document);
}

bool delete_what_is_selected(DocumentRecord* document, bool with_button, bool from_script)
{
    uint8_t rect_only = 0, on_floater = 0, on_mask = 0;
    (void)compute_operation_area(document, &rect_only, &on_floater, &on_mask, nullptr, 0);
    uint8_t rectangular = 0;
    DeleteScope scope{document, document->current_floater, get_current_channel(document), false};
    if ((from_script && scope.floater != nullptr) || with_button) {
        return scope.floater != nullptr && delete_layers_if_allowed(document);
    }
    const int32_t kind = channel_kind(scope.channel);
    const bool has_selection = doc_has_selection(document, &rectangular);
    scope.rectangular = rectangular != 0;
    if (kind >= kFirstMaskChannel && kind <= kLastMaskChannel) {
        return has_selection && delete_in_mask_channel(scope);
    }
    if (has_selection && (scope.floater == nullptr || floater_is_image_like(scope.floater))) {
        user_cancelled = 0;
        const OktRect area = target_area(scope);
        const bool done = kind == kLayerMaskChannel && scope.floater != nullptr
                              ? delete_in_layer_mask(scope, area)
                              : delete_selected_pixels(scope, area);
        if (!done)
            return false;
        rebuild_channel_list();
        update_ui_for_current_floater(1);
        dry_wet_layer(document);
        return true;
    }
    return scope.floater != nullptr && delete_layers_if_allowed(document);
}

} // namespace

bool edit_delete(DocumentRecord* document, bool with_button, bool from_script)
{
    if (document == nullptr)
        return false;
    bool done = false;
    {
        RecordingPaused paused;
        done = delete_what_is_selected(document, with_button, from_script);
    }
    update_menus();
    return done;
}

void record_delete(bool with_button)
{
    record_token_aux(kTokenDelete, with_button ? 1 : 0);
}

void record_delay(int16_t seconds)
{
    record_param16(kExtParamDelay, seconds);
}
