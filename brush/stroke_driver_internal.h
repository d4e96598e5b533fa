// brush/stroke_driver_internal.h: what the files of the stroke driver and the
// recorded-stroke replay share: the driver's own per-stroke values, the
// target choice as a pure rule, coordinate and rectangle helpers.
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
    float resaturation = 0;          // the stroke's resaturation
    uint32_t start_color = 0;        // the pick-up colour fetched at the start
    uint32_t clone_color = 0;        // the clone colour of a Multi stroke
    uint32_t clone_hls = 0;          // and its packed HLS form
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

// ---- Rectangles

// Unites `rect` into `into`; the first rectangle (with `*first` set) replaces it.
void unite_rect(OktRect* into, const OktRect& rect, bool* first);

// ---- The stroke's values

// A cloning brush (method category 5) that copies the source's selection:
// the stroke's end adds what it refreshed to the selection.
bool stroke_copies_source_selection();

// The clone colour of a Multi stroke (and its HLS form) from the clone source
// under the target point, mapped through the clone transform; false without
// a clone source.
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
