// brush/brush_tracking.h: the brush tracking settings: four numbers that
// shape how pen pressure maps to the pressure expression and stroke speed to
// the velocity expression, kept as 'BTST' 0 in the preferences file, and
// their preferences page. User-interface thread only.
#pragma once
#include <cstdint>
#include <span>

#include "platform/okt_resources.h"

struct OktDialogRecord;

// Four 16.16 values, in the stored order.
struct BrushTracking {
    int32_t velocity_scale = 0x240000; // 36.0
    int32_t velocity_power = 0x5800;   // 0.34375
    int32_t pressure_scale = 0x10000;  // 1.0
    int32_t pressure_power = 0x20000;  // 2.0
    friend constexpr bool operator==(const BrushTracking&, const BrushTracking&) = default;
};

// Copies the current values; nothing for a null record.
void get_brush_tracking(BrushTracking* record);
// Makes the values current, rebuilds the pressure curve and saves 'BTST' 0
// (replacing the stored one); nothing for a null record. Without memory or
// a preferences file the values are current but not stored.
void set_brush_tracking(const BrushTracking* record);
// Reads 'BTST' 0 from the preferences file, or sets the defaults (start-up).
// A resource that is not exactly 16 bytes, or holds a value outside its
// slider's range, is ignored: the defaults are used.
void load_brush_tracking();

// ---- The stored form: 'BTST' 0, the four values as big-endian 32-bit words.

constexpr OktResType kBrushTrackingType = OktFourCC("BTST");
constexpr int16_t kBrushTrackingId = 0;
constexpr int kBrushTrackingBytes = 16;

void encode_brush_tracking(const BrushTracking& tracking, uint8_t (&out)[kBrushTrackingBytes]);
// True, with *out set, for exactly 16 bytes whose values all lie within
// their sliders' ranges; false leaves *out alone.
[[nodiscard]] bool decode_brush_tracking(std::span<const uint8_t> stored, BrushTracking* out);

// ---- The sliders of the page, in the record's order.

struct BrushTrackingRange {
    int32_t minimum; // 16.16
    int32_t maximum;
    int32_t step;
};
constexpr BrushTrackingRange kVelocityScaleRange{6553, 100 << 16, 1 << 16}; // 0.1 .. 100.0 by 1.0
constexpr BrushTrackingRange kPowerRange{-4 << 16, 4 << 16, 6553};          // -4.0 .. 4.0 by 0.1
constexpr BrushTrackingRange kPressureScaleRange{655, 1 << 16, 655};        // 0.01 .. 1.0 by 0.01
constexpr BrushTrackingRange kBrushTrackingRanges[4] = {kVelocityScaleRange, kPowerRange, kPressureScaleRange,
                                                        kPowerRange};
constexpr int32_t BrushTracking::*const kBrushTrackingFields[4] = {
    &BrushTracking::velocity_scale, &BrushTracking::velocity_power, &BrushTracking::pressure_scale,
    &BrushTracking::pressure_power};

// The value held within the range, as the slider holds it.
int32_t clamp_to_range(int32_t value, const BrushTrackingRange& range);

// ---- The scribble: measuring the artist's speed and pressure.

// One pen sample in the pad: position 16.16 pixels, pressure 16.16 through
// a linear pressure curve, the tablet's packet time.
struct ScribbleSample {
    int32_t x = 0;
    int32_t y = 0;
    int32_t pressure = 0;
    int32_t time = 0;
};

// What a scribble measured so far.
struct ScribbleMeasure {
    bool has_previous = false;
    ScribbleSample previous;
    int32_t max_speed = 0; // 16.16 pixels per time unit
    int32_t max_pressure = 0;
    double speed_sum = 0;
    double pressure_sum = 0;
    int32_t count = 0;
};

// Takes the next sample. The first only becomes the previous one; a sample
// at the previous one's time is skipped; one whose speed comes out negative
// (a time that ran backwards) only becomes the previous one. Otherwise the
// sample counts: true, with *speed its 16.16 speed from the previous sample.
bool scribble_add_sample(ScribbleMeasure& measure, const ScribbleSample& sample, int32_t* speed);
// The page's values after the scribble: for each of speed and pressure with
// at least one counted sample, a mean that differs from a maximum above 0
// sets the scale to the maximum and the power to ln 0.5 / ln(mean / maximum),
// each held within its slider's range; otherwise that pair stays.
BrushTracking fit_brush_tracking(const ScribbleMeasure& measure, const BrushTracking& current);
// The hue byte of a scribble dot: speed / 75.0 of the hue circle, 0 where
// that reaches the full turn.
uint8_t scribble_dot_hue(int32_t speed);

// ---- The page (dialog 20 of the localized library)

// Items of dialog 20.
enum : int16_t {
    kTrackingItemOk = 1,
    kTrackingItemCancel = 2,
    kTrackingItemPad = 3,
    kTrackingItemFirstSlider = 4, // 4 to 7, the record's fields in order
    kTrackingItemLastSlider = 7,
    kTrackingItemSliderFrame = 10,
    kTrackingItemPagePopup = 11,
    kTrackingItemPadFrame = 12,
};
constexpr int16_t kBrushTrackingDialog = 20;
constexpr int16_t kBrushTrackingPage = 2;

// Page 2 of the preferences: edits the record in place. 10 when the user
// confirms, 11 when the user cancels (or the dialog cannot be opened, or the
// record is null), or the number of another page chosen in the page pop-up.
int16_t brush_tracking_dialog(BrushTracking* record);
// The user-item procedure of the page: the pad (3) and the sliders (4 to 7).
void brush_tracking_draw_item(OktDialogRecord* dialog, int16_t item);
