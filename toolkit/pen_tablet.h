// toolkit/pen_tablet.h: the abstract pen tablet and the samples it gives.
//
// A tablet turns the stream of a pen (position, pressure, tilt, wheel,
// buttons) and of the mouse into one queue of timed samples that the brush
// engine reads while a stroke is painted. TQZTablet owns the scaling from
// raw device units to screen pixels and to 0..1 ranges; its concrete kind
// (TWIN_QZTablet, polled_tablet.h) fills the queue.
//
// User-interface thread only, unless a member says otherwise.
#pragma once
#include <cstdint>

struct TabletSample;

// One ring entry.
struct TabletPacket {
    uint16_t flags = 0; // kTabletEntry... bits below; bits 12-15 the pen's buttons 0-3
    uint16_t cursor = 0;
    // Tablet counts (tablet entry) or global screen pixels (mouse entry).
    // 32 bits, so positions left of or above the screen and tablets of more
    // than 65536 counts survive.
    int32_t x = 0, y = 0;
    uint16_t z = 0;
    int16_t pressure = 0;
    int16_t tangentPressure = 0;
    int16_t twist = 0;
    int32_t altitude = 0, azimuth = 0;
    uint32_t time = 0;  // milliseconds
    uint32_t ticks = 0; // about a sixtieth of a second, compared with event times
};

enum : uint16_t {
    kTabletEntry = 0x0001, // clear: a mouse entry, position in screen pixels
    kTabletDown = 0x0002,  // the tip or a mouse button is down
    kTabletInverted = 0x0004,
    kTabletHasPressure = 0x0008,
    kTabletHasTangentPressure = 0x0010,
    kTabletHasOrientation = 0x0020,
    kTabletHasZ = 0x0040,
    kTabletHasTwist = 0x0080,
};

// The part of a sample that NextPacket fills from one entry.
struct TabletRawSample {
    int32_t kind = 0; // 1 mouse, 2 tablet
    uint8_t down = 0, inverted = 0, hasPressure = 0, hasTangentPressure = 0, hasOrientation = 0, hasZ = 0,
            hasTwist = 0;
    uint16_t buttons = 0; // buttons 0 to 3
    uint16_t reserved = 0;
    int32_t cursorKind = 0; // TWIN_QZTablet::CursorKind
    int32_t rawX = 0, rawY = 0, rawZ = 0;
    uint32_t ticks = 0, time = 0;
    int16_t rawPressure = 0, rawTangentPressure = 0, rawTwist = 0;
    int32_t rawAltitude = 0, rawAzimuth = 0;
};

// A sample converted by GetSample.
struct TabletSample : TabletRawSample {
    double x = 0, y = 0; // global screen pixels
    double z = 0;
    double pressure = 0;        // 0..1 (no lower clamp)
    double tangentPressure = 0; // 0..1 (no lower clamp)
    double tilt = 0;            // 0 upright .. 1 flat
    double bearing = 0;         // fraction of a turn, 0..1
    double twist = 0;
};

// What a proximity message names: the cursor that came near or went away.
struct TabletProximity {
    uint16_t cursor = 0;
    int32_t event = 0;      // 1 the cursor entered the context, 2 it left
    int32_t cursorKind = 7; // TWIN_QZTablet::CursorKind; 7 unknown
    uint32_t physicalId = 0;
    uint32_t cursorType = 0; // the low 16 bits of the cursor's type
};

class TQZTablet {
  public:
    TQZTablet();
    virtual ~TQZTablet() = default;
    TQZTablet(const TQZTablet&) = delete;
    TQZTablet& operator=(const TQZTablet&) = delete;

    // The next sample, converted: false when NextPacket gives none.
    bool GetSample(TabletSample& sample);

    virtual bool NextPacket(TabletSample& sample) = 0;
    // Sets tilt and bearing from the raw orientation. This default reads two
    // signed tilts, -100..100 with 7 units to 5 degrees, from the low bytes
    // of the altitude (x tilt) and azimuth (y tilt) fields.
    virtual void ConvertOrientation(TabletSample& sample);
    virtual bool FindPacket(uint32_t eventTicks, int32_t x, int32_t y) = 0;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual void SetActive(bool on) = 0;
    virtual void ResetRing() = 0;

    uint8_t active = 0;
    uint8_t enabled = 0;
    uint8_t open = 0; // a context is open: a tablet is present
    uint8_t typedCursors = 0;
    uint16_t pressureLevels = 0; // maximum + 1; 0 without a pressure axis
    double pressureScale = 1.0;
    double tangentScale = 1.0;
    double xScale = 1.0, yScale = 1.0;
    double zScale = 1.0;
    double xOffset = 0, yOffset = 0;
    double twistScale = 1.0;
    int32_t screenRect[4] = {}; // left, top, right, bottom
    int32_t tabletRect[4] = {};
    // The default orientation conversion's tables: magnitude (high byte) and
    // direction (low byte) at 5-degree steps of the x and y tilt, and the
    // cell, row offset and 16.16 fraction of each input -100..100.
    uint16_t tiltTable[31 * 31] = {};
    uint16_t tiltColumn[201] = {};
    uint16_t tiltRowOffset[201] = {};
    uint16_t tiltFraction[201] = {};
};
