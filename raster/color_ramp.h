// raster/color_ramp.h: colour ramps (a position 0..1 mapped to a colour) and
// random colour variation.
//
// A ramp is built from evenly spaced colours or from knots, each knot with
// its own slope, easing and blend for the segment that starts at it, and is
// shaped by one of six mappings of the position. Lookups go through a cached
// table of 8193 colours. Ramps are stored as gradation resources 'QWRA' of a
// toolkit resource file (big-endian, 32-byte header). Both objects are plain
// records whose blocks come from the engine allocator. User-interface thread
// only.
#pragma once
#include <cstdint>
#include <span>

#include "toolkit/result_codes.h"

class QZResourceFile;
class TQZString;

constexpr uint32_t kColorRampResourceType = 0x51575241; // 'QWRA'
constexpr int32_t kColorRampTableSize = 8193;

enum : int32_t {
    kRampEvenColors = 0,
    kRampKnots = 1,
};

enum : int32_t {
    kRampBlendRgb = 0,
    kRampBlendHslRising = 1,
    kRampBlendHslFalling = 2,
};

// Shapes: 0 straight, 1 up and down, 2 twice over, 3 reversed, 4 down and
// up, 5 reversed twice over.
enum : int32_t {
    kRampShapeStraight = 0,
    kRampShapeUpDown = 1,
    kRampShapeTwice = 2,
    kRampShapeReversed = 3,
    kRampShapeDownUp = 4,
    kRampShapeReversedTwice = 5,
};

struct RampKnot {
    float position = 0.0f; // 0..1
    uint32_t color = 0;    // packed
    float slope = 0.0f;
    int32_t smooth = 0; // 1: the segment starting here is eased
    int32_t blend = 0;  // kRampBlend*
};

struct ColorRamp {
    int32_t kind;
    int32_t count;
    RampKnot* knots;  // count knots (kind 1), else null
    uint32_t* colors; // count colours (kind 0), else null
    int32_t shape;
    uint32_t* table; // kColorRampTableSize colours, or null until built

    // The two-colour ramp from black to white (blocks of a previous ramp are
    // not freed: call Free first).
    void Init();
    void Free();

    // t = 0 gives a, t = 1 gives b; otherwise each channel moves by the
    // rounded fraction of the difference. Top byte 0.
    static uint32_t MixRgb(uint32_t a, uint32_t b, float t);
    // Hue (blue 0, may be negative), saturation and lightness in 0..1.
    static void RgbToHsl(uint32_t color, float* hue, float* saturation, float* lightness);
    static uint32_t HslToRgb(float hue, float saturation, float lightness);
    // The mix in hue, saturation and lightness, the hue going up (falling
    // false) or down around the circle.
    static uint32_t MixHsl(uint32_t a, uint32_t b, float t, bool falling);

    // The colour at a position in 0..1 (the shapes keep it there).
    uint32_t Evaluate(float position) const;
    // False when the table cannot be allocated (it stays null).
    bool BuildTable();
    // The colour from the table (built first when missing; black when it
    // cannot be).
    uint32_t Lookup(float position);

    // The 'QWRA' resource of that name, its table built. Leaves the ramp
    // unchanged on any failure: kQZNoSuchResource when absent,
    // kQZFileSystemFailed when the counts do not fit the data,
    // kQZOutOfMemory. A header of another kind keeps the ramp as it was and
    // only builds its table.
    QZResult Read(const TQZString& name, QZResourceFile* file);
    // The same from the resource's bytes.
    QZResult ReadData(std::span<const uint8_t> data);
    // Replaces any 'QWRA' resource of that name in the file and updates it.
    QZResult Write(const TQZString& name, QZResourceFile* file) const;
    // The size of the resource's bytes, and the bytes themselves into a
    // buffer of exactly that size (false when it is not).
    uint32_t FileSize() const;
    bool WriteData(std::span<uint8_t> out) const;
};

// Variation modes.
enum : int32_t {
    kVaryHsl = 1,
    kVaryRgb = 2,
    kVaryFromList = 3,
    kVaryFromRamp = 4,
};

struct ColorVariation {
    int32_t mode;
    float amount[3];
    float inv256, inv255, f256, f255;
    int32_t* random; // the Park-Miller state the draws advance
    uint32_t* list;  // engine block, or null
    int32_t listCount;
    ColorRamp* ramp; // borrowed, or null

    // A variation without list or ramp drawing from `generator`, a
    // Park-Miller state in 1 .. 2^31 - 2.
    void Init(int32_t variationMode, const float amounts[3], int32_t* generator);
    // Copies the list (count 0 when the copy cannot be allocated).
    void SetList(int32_t count, const uint32_t* colors);
    void FreeList();
    void Apply(uint32_t* out, uint32_t color);
};
