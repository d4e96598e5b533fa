// shell/effect_preview.h: the live preview pane of effect dialogs.
//
// An effect dialog shows its effect on a pane-sized window onto a source
// rectangle of the layer being changed (a floater, or the document itself
// for the canvas). The user drags the pane to look elsewhere; the effect runs
// on the source pixels of that window only, and its result is composited
// with the rest of the document as it would appear and drawn into the pane.
//
// Calling order in an effect dialog: open the dialog, effect_preview_open;
// whenever the parameters change or the pane needs drawing:
// effect_preview_load_source, run the effect over the rows (in place, row
// length = pane width), effect_preview_finish_row per row,
// effect_preview_compose, effect_preview_draw. The dialog's modal loop uses
// effect_preview_filter (or calls the cursor and drag routines from its own
// filter); modal_event_dispatch forwards the dialog's cursor, drag and redraw
// events here. effect_preview_close when the dialog ends.
//
// One preview exists at a time: a dialog closes its preview before another
// opens one. Pixels are 0x00RRGGBB words with the top byte free for masks;
// padding is white (0xFFFFFF). User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct OktDialogRecord;
struct OktEventRecord;
struct OktPixMap;

// The pad of rows and columns the effect left unfilled, and of the source
// beyond the layer.
constexpr uint32_t kEffectPreviewPad = 0x00FFFFFF;
// The pane without a preview.
constexpr uint32_t kEffectPreviewNoPreviewGrey = 0x00808080;
// The byte lane a mask channel is shown in unless the dialog chooses another.
constexpr int16_t kEffectPreviewDefaultChannel = 3;
// Keys the pane's filter answers.
constexpr uint8_t kEffectPreviewKeyEnter = 3;
constexpr uint8_t kEffectPreviewKeyReturn = 13;
constexpr uint8_t kEffectPreviewKeyEscape = 27;
// The selector an output-preview plug-in receives for each processed row.
inline constexpr char kRunPixelsThroughOutputPreview[] = "Run pixels through Output Preview";

// The single active preview.
struct EffectPreviewState {
    OktDialogRecord* dialog = nullptr; // the dialog that holds the pane
    FloaterRecord* layer = nullptr;    // whose pixels the effect changes; null = no preview
    OktRect pane{};                    // dialog coordinates
    OktRect source{};                  // the area that may be previewed, layer coordinates
    int16_t h_offset = 0;              // scroll of the pane's window inside the source
    int16_t v_offset = 0;
    uint8_t composite_flags = 0;                    // passed to the compositor with the effect's result
    uint8_t mask_mode = 0;                          // the effect works on a mask: the pane shows mask values
    int16_t channel = kEffectPreviewDefaultChannel; // byte lane of a shown mask channel
    uint8_t color_picking_allowed = 0;              // the user may pick a colour from the pane
    OktPixMap* display_map = nullptr;               // pane-sized: what is drawn
    OktPixMap* source_map = nullptr;                // pane-sized: what the effect reads and changes
    int32_t row_length = 0;                         // pixels per row of the source map
};

// The preview's state, for dialogs that read or set its fields (the woodcut
// dialog sets color_picking_allowed after opening).
EffectPreviewState& effect_preview_state();
// True while a preview is open (its layer is set).
bool effect_preview_active();

// Opens the pane for `dialog`: `layer` (null: no preview, the pane is grey),
// `source` the previewable area of the layer, `pane` the pane in dialog
// coordinates. The pane's window starts centred on the source. A preview
// still open is closed first. False, with no preview, when a pixel map
// cannot be had or the pane is empty.
[[nodiscard]] bool effect_preview_open(OktDialogRecord* dialog, FloaterRecord* layer, const OktRect& source,
                                       const OktRect& pane, uint8_t composite_flags, uint8_t mask_mode);
// Makes dialog item `item` the pane, drawn by `draw`, and opens the preview
// on it as effect_preview_open does; without the pixel maps the pane stays
// grey and the dialog goes on without a preview.
void effect_preview_open_in_item(OktDialogRecord* dialog, int16_t item,
                                 void (*draw)(OktDialogRecord*, int16_t), FloaterRecord* layer,
                                 const OktRect& source, uint8_t composite_flags, uint8_t mask_mode);
// The byte lane (0 lowest .. 3 top) a shown mask channel goes into; another
// value reads no mask.
void effect_preview_set_channel(int16_t channel);

// The part of the source the pane shows now (layer coordinates), the
// offsets clamped so that it stays inside the source. `layer` (may be null)
// receives the preview's layer.
OktRect effect_preview_visible_rect();
void effect_preview_visible_rect(FloaterRecord** layer, OktRect* rect);

// Fills the source map from the rows under the pane (layer rows, a shown
// mask channel in its byte lane, or composited rows in mask mode; white
// beyond) and returns its first pixel for the effect to process in place.
// Null without a preview.
uint32_t* effect_preview_load_source();
// Each processed row: passes it through the selected output-preview plug-in
// when the front document shows output preview, then pads the row from
// `used` to the row length with white. The step to the next row (the row
// length; 0 without a preview).
int32_t effect_preview_finish_row(uint32_t* row, int32_t used);
// After the effect: pads the source map from `first_unfilled_row` (the row
// after the last one filled, `rows_filled` rows in) to its end with white,
// then copies it into the display map (a shown mask channel, mask mode) or
// composites the document with it standing in for the layer.
void effect_preview_compose(uint32_t* first_unfilled_row, int32_t rows_filled);
// Draws the display map into the pane (grey without a preview).
void effect_preview_draw();
// The pane with its source as it is (nothing processed): loaded, every row
// finished and composed. Nothing without a preview.
void effect_preview_show_source();
// True with the displayed pixel under `point` (dialog coordinates) when it
// lies in the pane.
bool effect_preview_pick(OktPoint point, uint32_t* pixel);
// Asks the dialog to redraw the pane; the caller's port is kept.
void effect_preview_invalidate();

// The cursor over the dialog (the event's global point): grab over the pane,
// the colour picker there when picking is allowed and the command key is
// held, else the arrow; then one waiting collaboration event is served.
void effect_preview_track_cursor(OktEventRecord* event);
// A mouse-down in the pane (global point): the picture follows the hand,
// unprocessed, until the button is released; then the pane is invalidated
// so that the dialog recomputes the effect.
void effect_preview_drag(OktEventRecord* event);
// A modal filter: null and update events track the cursor, a mouse-down
// drags; Enter and Return select item 1, Escape item 2. True when handled.
bool effect_preview_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item);

// Frees both pixel maps and forgets the layer.
void effect_preview_close();

// An effect dialog, opened in front of every window, for as long as this
// lives; on every way out the preview is closed, `release` (the dialog's own
// parts: sliders, pop-ups; may be null) is called, and, when the dialog
// opened, the menus are enabled again and the dialog is disposed.
class EffectDialogFrame {
  public:
    EffectDialogFrame(int16_t dialog_id, void (*release)());
    ~EffectDialogFrame();
    EffectDialogFrame(const EffectDialogFrame&) = delete;
    EffectDialogFrame& operator=(const EffectDialogFrame&) = delete;
    OktDialogRecord* get() const { return dialog_; }

  private:
    OktDialogRecord* dialog_;
    void (*release_)();
};

// The document composited over `rect` (picture coordinates) into `out`
// (`height` rows of `width` pixels) with `processed` (laid out like out)
// standing in for `layer`; `flags` is the preview's composite flags. Inside
// a compositor pass (composite_reset_row_cache .. composite_end).
void composite_rows_for_effect_preview(DocumentRecord* document, uint32_t* out, int32_t width, int32_t height,
                                       const OktRect& rect, const uint32_t* processed, uint8_t flags,
                                       FloaterRecord* layer);
