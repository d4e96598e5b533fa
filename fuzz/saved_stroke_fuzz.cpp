// fuzz/saved_stroke_fuzz.cpp: the data of a 'STRK' resource as the input,
// read straight and through a framework handle as loading a saved stroke
// does; and the same bytes taken as a 'BTST' record. Whatever the bytes, a
// stroke is taken only when its count lies in 0..1200 and its points fit
// the data, nothing is written past the count, a taken stroke writes back
// as the bytes it was read from, and a refused one leaves the outputs alone.
// A 'BTST' record is taken only at exactly 16 bytes with every value in its
// slider's range, and writes back as those 16 bytes.
#include <cstring>
#include <span>
#include <vector>

#include "brush/brush_tracking.h"
#include "brush/saved_strokes.h"
#include "fuzz/fuzz_support.h"
#include "platform/okt_memory.h"

namespace {

constexpr int kGuardPoints = 1;
const StrokePoint kUnread{0x5A5A5A5A, -1, 0x12345678, 7, 8, 9, 10};

// A recorded_stroke-sized buffer with one guard point after it.
struct PointBuffer {
    StrokePoint points[kRecordedStrokeCapacity + kGuardPoints];
    PointBuffer()
    {
        for (StrokePoint& p : points)
            p = kUnread;
    }
    bool unread_from(int first) const
    {
        for (int i = first; i < kRecordedStrokeCapacity + kGuardPoints; ++i)
            if (!(points[i] == kUnread))
                return false;
        return true;
    }
};

void check_stroke(std::span<const uint8_t> bytes)
{
    static PointBuffer buffer;
    buffer = PointBuffer();
    int16_t count = -7;
    const bool whole = check_saved_stroke(bytes) == SavedStrokeCheck::Whole;
    const bool taken = read_saved_stroke(bytes, &count, buffer.points);
    fuzz_check(taken == whole, "a stroke is read exactly when the check finds it whole");
    if (!taken) {
        fuzz_check(count == -7 && buffer.unread_from(0), "a refused stroke leaves the outputs alone");
        return;
    }
    fuzz_check(count >= 0 && count <= kRecordedStrokeCapacity, "a taken count fits recorded_stroke");
    const size_t used = size_t(saved_stroke_bytes(count));
    fuzz_check(used <= bytes.size(), "a taken stroke lies within its data");
    fuzz_check(buffer.unread_from(count), "nothing is written past the count");
    std::vector<uint8_t> again(used);
    pack_saved_stroke(std::span<const StrokePoint>(buffer.points, size_t(count)), again);
    fuzz_check(std::memcmp(again.data(), bytes.data(), used) == 0, "a taken stroke writes back as it was");

    // The handle path gives the same answer and the same points.
    OktHandle h = OktNewHandle(int32_t(bytes.size()));
    if (h == nullptr)
        return;
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    static PointBuffer from_handle;
    from_handle = PointBuffer();
    int16_t handle_count = -7;
    fuzz_check(unpack_saved_stroke(h, &handle_count, from_handle.points), "the handle path takes it too");
    fuzz_check(handle_count == count &&
                   std::memcmp(from_handle.points, buffer.points, sizeof(StrokePoint) * size_t(count)) == 0,
               "the handle path reads the same points");
    OktDisposeHandle(h);
}

void check_tracking(std::span<const uint8_t> bytes)
{
    const BrushTracking unread{1, 2, 3, 4};
    BrushTracking t = unread;
    if (!decode_brush_tracking(bytes, &t)) {
        fuzz_check(t == unread, "a refused 'BTST' leaves the record alone");
        return;
    }
    fuzz_check(bytes.size() == size_t(kBrushTrackingBytes), "only 16 bytes are taken");
    for (int i = 0; i < 4; ++i) {
        const int32_t value = t.*kBrushTrackingFields[i];
        fuzz_check(value == clamp_to_range(value, kBrushTrackingRanges[i]),
                   "a taken value lies in its range");
    }
    uint8_t again[kBrushTrackingBytes];
    encode_brush_tracking(t, again);
    fuzz_check(std::memcmp(again, bytes.data(), sizeof again) == 0, "a taken 'BTST' writes back as it was");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    check_stroke(bytes);
    check_tracking(bytes);
    return 0;
}
