// brush/rake.h: rake strokes: a variant of stroke type Rake paints several
// parallel tines spread across the direction of travel, each a small stroke
// of its own placing static dabs. The stroke driver hands every point of
// such a stroke here.
//
// The tines sit on a ring: tine i of n at angle i x 2 pi / n, turned by the
// ring rotation (which follows the stroke's turns by the variant's `turn`).
// A tine whose angle lies within the contact angle of the direction of
// travel touches the paper; its offset across the stroke grows with that
// angle. Each tine keeps its own colour, contact, spacing carry and channel
// values, and lays its dabs through the dab deposit with the refresh
// weighted by the tine count, so a rake refreshes per step as often as a
// single brush per dab.
//
// The tine table is one 4080-byte block allocated at start-up; its 30 tine
// records are laid in it 136 bytes apart. The tine count (the variant's
// `njitter`, from brush files and tokens) is limited to those 30.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "brush/stroke_state.h"

// The tine table holds at most this many tines.
constexpr int kMaxRakeTines = 30;
constexpr int32_t kRakeAngleTableBytes = 4080;
constexpr int32_t kRakeTineBytes = 136; // one record's room in the table

// One state of a tine: where it is and the values it paints with.
struct TineState {
    StrokePoint point;      // position (16.16 target pixels), time and the pen channels
    uint8_t in_contact = 0; // touches the paper
    // 16.16 pixels: 1.0 at each rake step, then the size of each dab laid
    // from this state; a step's spacing is measured from the previous state's.
    int32_t dab_size = 0;
    int32_t grain = 0;         // 16.16 factor of the variant's grain
    int32_t opacity = 0;       // 16.16 factor of the variant's opacity
    int32_t speed = 0;         // 16.16 pixels per time unit
    uint32_t pickup_color = 0; // 0x00RRGGBB, moved on by each dab's bleed
};

struct RakeTine {
    // The chain through the table (indices), made once when it is filled.
    int16_t next_link = 0;
    int16_t previous_link = 0;
    uint8_t drawn = 0;    // the tine painted at the previous step
    float ring_angle = 0; // radians in [0, 2 pi)
    TineState current;    // at this step
    TineState previous;   // at the tine's last dab or step
    uint32_t color = 0;   // the tine's paint colour, 0x00RRGGBB
    uint8_t first_segment = 0;
    float carry = 0; // 16.16 distance still to travel to the next dab
};
static_assert(sizeof(RakeTine) <= kRakeTineBytes, "a tine record fits its room in the table");
static_assert(kMaxRakeTines * kRakeTineBytes <= kRakeAngleTableBytes);

// The rake stroke in progress.
struct RakeState {
    StrokePoint last_point;         // the last point handed to the rake
    int32_t previous_direction = 0; // 16.16 radians
    int32_t ring_rotation = 0;      // 16.16 radians in [-pi, pi]
    bool hsv_jitter = false;        // the tine colours are jittered in HLS form
};
RakeState& rake_state();

// What a tine dab needs: the tine (its pick-up colour), the state whose
// point the dab goes to (its dab size becomes the dab's), the motion, and
// the tine's grain and opacity factors as 16-bit fractions (0xFFFF for 1.0).
struct TineDabContext {
    RakeTine* tine = nullptr;
    TineState* state = nullptr;
    int32_t velocity = 0;    // 16.16
    int32_t direction_x = 0; // 16.16 unit vector, (0, 0) for none
    int32_t direction_y = 0;
    uint16_t grain = 0;
    uint16_t opacity = 0;
};

// Allocates the tine table once (start-up) and chains its records; false
// when out of memory.
bool alloc_angle_table();
// The table, or null before alloc_angle_table succeeded.
uint8_t* rake_angle_table();
// Tine `index` (0 to 29) of the table; null outside it or before allocation.
RakeTine* rake_tine(int32_t index);
// The tines in use: the variant's njitter, limited to 0..30 (0 without a table).
int32_t rake_tine_count();

// Fills the ring angles of the tines in use.
void build_tine_ring();
// Starts a rake stroke at `point` (target coordinates).
void rake_begin(const StrokePoint& point);
// Moves the rake to `point` travelling at `angle` (16.16 radians).
void rake_continue(const StrokePoint& point, int32_t angle);

// A tine's own stroke steps: a fresh dab where the tine (re)starts, from its
// previous state; the spacing loop from its previous to its current state;
// one dab.
void tine_begin(RakeTine* tine);
void tine_continue(RakeTine* tine);
void deposit_tine_dab(const TineDabContext& context);
