// brush/stroke_driver_internal.h: what the files of the stroke driver and the
// recorded-stroke replay share: the driver's own per-stroke values, the
// target choice as a pure rule, coordinate and rectangle helpers; and the
// spacing and bearing rules the rake's tines follow too.
#pragma once
#include <cstdint>
#include <vector>

#include "brush/engine_table.h"
#include "brush/stroke_state.h"
#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"

struct DocumentRecord;
struct FloaterRecord;
struct OktPort;
struct OktWindowRecord;

// The driver's values beside the shared stroke state.
struct StrokeDriverState {
    bool active = false;             // between stroke_start and stroke_end
    bool placing = false;            // the stroke started placing dabs (not a collect-only or refused start)
    int32_t travelled = 0;           // 16.16 distance of the resaturation taper
    uint32_t clone_color = 0;        // the clone colour of a Multi stroke
    int32_t clone_offset_radius = 0; // pressure x 10.0 in the pressure-offset cloning mode
    bool marker_first = true;        // no feedback dot drawn yet (marker bounds unset)
    // A Multi stroke's collected points (target coordinates): the whole
    // stroke, however long, while recorded_stroke keeps at most its first
    // kRecordedStrokeCapacity.
    std::vector<StrokePoint> collected;
    // The dab engine's previous and current points and cursors.
    StrokePoint engine_previous;
    StrokePoint engine_current;
    StrokeCursor engine_from;
};
extern StrokeDriverState stroke_driver;

// The general-preferences flags (byte 1) the stroke reads.
constexpr uint8_t kPrefsFlagCloningHooks = 0x01;
constexpr uint8_t kPrefsFlagSelectionWarning = 0x10;

constexpr int16_t kStrokeTargetMessage = 606;
// The variant's z-drawing-mask bit of a stroke that paints impasto depth.
constexpr int16_t kDrawDepth = 0x02;
constexpr uint32_t kOptionKeyBit = 0x800;

// ---- The target choice

// The layer a stroke paints for the document and its current channel node
// (null: none): the document for a document mask (kind 2); the current
// floater for its own mask (kind 3); for its layer mask (kind 4) the current
// floater, or its rendered copy for a group, shape or text layer; otherwise
// the current floater, or the document without one.
FloaterRecord* stroke_target_for(DocumentRecord* document, const ChannelNode* channel);
// A channel node of kinds 2 to 4: a mask is painted.
bool channel_is_mask(const ChannelNode* channel);

// ---- Coordinates

// A point in picture coordinates moved to the stroke's target.
StrokePoint to_target_point(const StrokePoint& point);

// ---- Drawing

// Draws into a window with its port current, then puts the previous port back.
class WindowPortScope {
  public:
    explicit WindowPortScope(OktWindowRecord* window);
    ~WindowPortScope();
    WindowPortScope(const WindowPortScope&) = delete;
    WindowPortScope& operator=(const WindowPortScope&) = delete;

  private:
    OktPort* saved_ = nullptr;
};

// ---- The stroke's values

// A cloning brush (method category 5) that copies the source's selection:
// the stroke's end adds what it refreshed to the selection.
bool stroke_copies_source_selection();

// The clone colour of a Multi stroke from the clone source under the target
// point, mapped through the clone transform; false without a clone source.
bool sample_multi_clone_color(FixedPoint point);

// Ticks from stroke_tick_source.
uint32_t stroke_ticks();
// A script is playing.
bool script_playing();
// The per-stroke values stroke_start resets; the procedures installed for the
// variant and the recorded stroke are kept.
void reset_stroke_for_start();
// The click's option-key bit, as the engines take it.
uint8_t stroke_option_bit();

// ---- Spacing and bearings (the stroke's dabs and the rake's tines)

// g of the spacing rule: the variant's advance x the extent of the dab shape
// along the unit direction (ux, uy).
int32_t stroke_spacing_factor(int32_t ux, int32_t uy);
// The distance between dabs for g and a dab size (16.16): g x size, never
// below the variant's minimum advance nor a sixteenth of a pixel (a spacing
// of nothing would place dabs without end).
int32_t stroke_spacing(int32_t g, int32_t dab_size);
// Moves `from` by a whole turn when that takes it to `to` the short way round
// the circle, so an interpolated bearing never goes the long way.
void bearing_short_way(int32_t* from, int32_t to);
// An interpolated bearing (at most a turn past either end) back in 0..1.0.
int32_t wrapped_bearing(int32_t bearing);
