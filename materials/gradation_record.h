// materials/gradation_record.h: the stored form of one gradation.
//
// A 32-byte head followed by its colours (kinds 1 and 2) or the gradation
// editor's control points (kind 3). Files and library resources hold it
// big-endian; in memory it is in machine order. Pure functions on caller
// buffers: safe on any thread.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int16_t kGradationEvenColors = 1;   // evenly spaced colours (also the two-point gradation)
constexpr int16_t kGradationCaptured = 2;     // a captured colour list
constexpr int16_t kGradationEditedPoints = 3; // the gradation editor's control points

constexpr int16_t kGradationLinear = 0;
constexpr int16_t kGradationAngular = 1;
constexpr int16_t kGradationRadial = 2;
constexpr int16_t kGradationSpiral = 3;

// The colour count of the two-point gradation between the current colours.
constexpr int16_t kTwoPointCount = -1;

struct GradationHead {
    int16_t kind = kGradationEvenColors;
    int16_t type = kGradationLinear; // a negative value reads as linear
    int16_t count = 0;               // colours, or kTwoPointCount
    int16_t order = 0;               // 0..5
    int32_t angle = 0;               // 16.16 radians
    int32_t spirality = 0x10000;     // 16.16; 0 reads as 1.0
    int32_t reserved[4] = {};        // 0 in every gradation the system makes
};
static_assert(sizeof(GradationHead) == 32);

constexpr size_t kGradationHeadSize = sizeof(GradationHead);
// The two-point record: the head, the secondary colour, then the primary.
constexpr size_t kTwoPointRecordSize = kGradationHeadSize + 8;

// True when `size` bytes hold a whole record of the kind the head names:
// kinds 1 and 2 need their colours (count 1 or more, or the two-point
// record's two), kind 3 from 2 to 24 nodes with their segments (24 + 24n
// bytes). The head must be in machine order.
bool gradation_record_fits(const GradationHead& head, size_t size);

// Converts a record between its stored (big-endian) and machine order in
// place: the head and, for kinds 1 and 2, every colour the size holds. The
// same call serves both directions; `head_is_stored` tells which order the
// head is in now (its count decides how many colours follow).
void swap_gradation_record(uint8_t* record, size_t size, bool head_is_stored);

// The colours of a kind 1 or 2 record in machine order, or null.
const uint32_t* gradation_colors(const uint8_t* record);
