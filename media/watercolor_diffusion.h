// media/watercolor_diffusion.h: one diffusion step of a water-colour layer.
//
// A step lets every wet pixel take settled pigment back into its water,
// evaporates part of the water and settles part of the suspended pigment into
// the paper; then it shrinks the wet rectangle to the pixels that still hold
// water (marking the layer dry when none do); then it lets water flow from
// wetter to drier neighbours, carrying a share of the suspended pigment. The
// flow direction of a pixel is the best of a score mixing a random draw (the
// rendering engine's generator), the water difference, the paper grain and the
// wind of the current variant.
//
// Planes (media/watercolor_layer.h): water in the second plane (floats),
// dry pigment in the third and wet pigment in the fourth (10-bit density
// words). All rectangles here are layer coordinates, bottom and right
// exclusive. Settings come from the current brush variant at the moment the
// step runs. User-interface thread only: the rows, the wind weights and the
// random generator are process-wide and not guarded.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct WaterColorLayer;

// Planes a row writer can address (the head's plane slots 2 to 4).
constexpr int16_t kWaterColorWaterPlane = 2;
constexpr int16_t kWaterColorDryPigmentPlane = 3;
constexpr int16_t kWaterColorWetPigmentPlane = 4;

// The token every step records.
constexpr int16_t kTokenDiffuseWaterColorLayer = 324;

// The undo labels of the pixel steps after which the event loop keeps a wet
// layer diffusing (a stroke's step, and the step of wetting the layer).
constexpr int16_t kLiveDiffusionLabelStroke = 1;
constexpr int16_t kLiveDiffusionLabelWet = 151;

// ---- The step

// One step. A dry layer: `out` becomes (0, 0, 0, 0), nothing is recorded, and
// the result is false. Otherwise records token 324, settles, rescans the wet
// area, diffuses (8 directions when the variant's diffuse-accurate is set,
// else 16), refreshes the layer's icon and returns true with `out` the
// rectangle that may have changed: the wet rectangle before the step united
// with the one after it while the layer is still wet, else the one before.
bool watercolor_diffuse_step(WaterColorLayer* layer, OktRect* out);

// Pickup, evaporation and settling of every wet pixel of the wet rectangle.
void watercolor_settle_pigment(WaterColorLayer* layer);
// Shrinks the wet rectangle to the pixels whose water is above 0; without
// any, sets the dry flag and leaves the rectangle as it was.
void watercolor_update_wet_area(WaterColorLayer* layer);
// The flow passes: to the 16 pixels at distance 2, or to the 8 adjacent
// ones. Each does nothing on a dry layer, and grows the wet rectangle by 2
// (or 1) on every side, clipped to the layer.
void watercolor_diffuse_16(WaterColorLayer* layer);
void watercolor_diffuse_8(WaterColorLayer* layer);

// Flow from a source pixel to a target: f = (old source water - old target
// water) x diffusion-amount; nothing when f is not above 0. Moves the share
// f / old source water of the old source pigment (a 16.16 fraction rounded to
// nearest, clamped to 0..1) from the new source to the new target pigment
// (clamped at 1023), and f of water.
void watercolor_flow_to_neighbour(uint32_t old_source_pigment, float old_source_water,
                                  uint32_t* new_source_pigment, float* new_source_water,
                                  float old_target_water, uint32_t* new_target_pigment,
                                  float* new_target_water);

// ---- Wind

// The weights of the 16 directions for the current variant's wind: at most
// two adjacent directions (even ones only in accurate mode) share 1 between
// them by the angle. Kept with the settings they were made for.
struct WaterColorWind {
    float weights[16] = {};
    float angle = 0.0f;
    float amount = 0.0f;
    uint8_t accurate = 0;
    uint8_t computed = 0;
};
WaterColorWind& watercolor_wind();

// Brings the weights up to date with the current variant. The angle is first
// made finite (0 otherwise) and brought into [0, 2 pi); when no pair of
// directions brackets it the weights stay 0.
void watercolor_wind_weights();
// The wind angle a stored or recorded value stands for: a non-finite value
// gives 0, any other is brought into [0, 2 pi).
float watercolor_wind_angle(float angle);

// The unit vector of direction `d` (0 to 15, counter-clockwise from the
// right, q counting upwards); any other number gives (0, 0).
void watercolor_direction(int16_t d, float* dx, float* q);
// The integer offset (dx, q) of direction `d` on the 5 x 5 border; (0, 0)
// outside 0 to 15.
void watercolor_direction_offset(int16_t d, int16_t* dx, int16_t* q);

// ---- Rows

// The twenty process-wide diffusion rows (five each of old and new pigment,
// old and new water), grown to at least `length` elements. False, with every
// row freed, the capacity 0 and alert 11 shown, when one cannot be had.
bool watercolor_diffusion_rows_alloc(int16_t length);
// The rows' current capacity (elements; 0 at start).
int16_t watercolor_diffusion_rows_capacity();

// Write `count` elements of `data` into row `row` of a plane of the layer
// from column `first`, clipped to the layer: a row outside it is skipped,
// the columns cut to 0 .. width-1.
void watercolor_put_row_clipped(WaterColorLayer* layer, int16_t plane, int16_t row, int16_t first,
                                int16_t count, const uint32_t* data);
void watercolor_put_wet_pigment_row(WaterColorLayer* layer, int16_t row, int16_t first, int16_t count,
                                    const uint32_t* data);
void watercolor_put_water_row(WaterColorLayer* layer, int16_t row, int16_t first, int16_t count,
                              const float* data);

// ---- Callers

// A dab of a wet variant on a water-colour layer: a dry layer becomes wet
// with the dab's rectangle (layer coordinates, clipped to the layer) as its
// wet rectangle; a wet layer's wet rectangle grows to include it.
void watercolor_add_pending_wet_area(FloaterRecord* layer, const OktRect& rect);
// The front document's current layer when the event loop keeps it diffusing
// on idle: a wet water-colour layer whose document's newest undo step is a
// pixel step (kind 1) on it with label 1 or 151; else null. Null also while
// a script plays: a played session steps where its recording did.
WaterColorLayer* live_diffusion_layer(DocumentRecord* document);
// The event loop's idle work: one step of the live layer, its changed area
// rendered and invalidated in the document's window. False when nothing ran.
bool watercolor_idle_step(DocumentRecord* document);
