// bench/stroke_tokens_bench.cpp: stroke points packed into runs of 20 (the
// delta coding alone, then the recorder writing into one recording session),
// decoded back, and beside them the limit: a copy of the same points' bytes.
// Items are points.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "brush/stroke_tokens.h"
#include "script/recording.h"
#include "script/session.h"
#include "toolkit/circular_list.h"

namespace {

// A multiple of the 20-point run, so one pass makes exactly 1,000 full runs and the tokens carry
// no short tail.
constexpr int kStrokePoints = 20000;

// A pen stroke: steps of 2.5 pixels across the canvas and back to its left
// side every 4000 points, slowly changing pressure, a steady tilt and a
// turning bearing, so every run carries its bearing words.
std::vector<StrokePoint> pen_points()
{
    std::vector<StrokePoint> points;
    points.reserve(kStrokePoints);
    // Coordinates are 16.16 fixed point: 0x28000 is 2.5 pixels and x starts at 0x1000000, or 256.
    // Point 3999 lies at 256 + 9997.5 = 10253.5, and point 4000 drops back to 256, so the stroke
    // also holds a few large negative steps among the small even ones.
    for (int i = 0; i < kStrokePoints; ++i)
        points.push_back(StrokePoint{0x1000000 + (i % 4000) * 0x28000, 0x800000 + (i % 97) * 0x9000,
                                     1000 + 8 * i, 0x4000 + (i % 200) * 0x100, 0x4000, (i * 37) & 0xFFFF,
                                     0x10000});
    return points;
}

// Adds up the byte counts and drops the data, so the recorder is timed without the cost of a real
// transport.
class CountingStream : public SessionStream {
  public:
    void send_session_data(const uint8_t*, int32_t count, int32_t, bool) override { bytes += count; }
    int64_t bytes = 0;
};

void BM_EncodeStrokeRuns(benchmark::State& state)
{
    const std::vector<StrokePoint> points = pen_points();
    std::array<uint8_t, kStrokeRunMaxLength> stored{};
    int64_t bytes = 0;
    for (auto _ : state) {
        // subspan with an explicit count needs that many points left after i. This holds because
        // the stroke's length is a multiple of the run capacity.
        for (size_t i = 0; i < points.size(); i += kPendingStrokeCapacity) {
            const ScriptToken header = encode_stroke_run(
                std::span<const StrokePoint>(points).subspan(i, kPendingStrokeCapacity), stored);
            // The length covers the token's header as well as its packed points, so
            // bytes_per_point includes the header's share.
            bytes += header.length;
        }
        benchmark::DoNotOptimize(stored.data());
    }
    state.SetItemsProcessed(state.iterations() * kStrokePoints);
    state.counters["bytes_per_point"] = double(bytes) / double(state.iterations() * kStrokePoints);
}

void BM_RecordStrokePoints(benchmark::State& state)
{
    const std::vector<StrokePoint> points = pen_points();
    session_list_reset();
    recording_state() = RecordingState{};
    CountingStream stream;
    Session* target = session_open(kSessionNetworkStream, 0, 0, nullptr);
    target->stream = &stream;
    target->flags |= kSessionWriting | kSessionRecordingTarget;
    // The list is circular, so inserting after the head's previous link puts the session at the
    // end.
    list_insert_after(session_list()->previous, &target->links);
    for (auto _ : state) {
        record_stroke_begin();
        for (const StrokePoint& p : points)
            record_stroke_point(p);
        record_stroke_end();
    }
    state.SetItemsProcessed(state.iterations() * kStrokePoints);
    // A total over every iteration, so it grows with the iteration count; divide by the points
    // processed to get bytes per point.
    state.counters["recorded_bytes"] = double(stream.bytes);
    // Unlinked before it is freed, so the list keeps no links into released memory.
    list_unlink(&target->links);
    session_free(target);
}

void BM_DecodeStrokeRuns(benchmark::State& state)
{
    const std::vector<StrokePoint> points = pen_points();
    std::vector<std::vector<uint8_t>> tokens;
    std::array<uint8_t, kStrokeRunMaxLength> stored{};
    // The tokens are packed before the timed loop, so only decoding is measured.
    for (size_t i = 0; i < points.size(); i += kPendingStrokeCapacity) {
        const ScriptToken header = encode_stroke_run(
            std::span<const StrokePoint>(points).subspan(i, kPendingStrokeCapacity), stored);
        // Each token keeps just the bytes its run used, not the whole maximum-size buffer.
        tokens.emplace_back(stored.begin(), stored.begin() + header.length);
    }
    int64_t sum = 0;
    for (auto _ : state) {
        for (const std::vector<uint8_t>& token : tokens) {
            ScriptToken header;
            (void)load_script_token(token.data(), &header);
            // The header has already been read from the front of the token, so the source starts
            // at the packed points behind it.
            StrokeMemorySource source(std::span<const uint8_t>(token).subspan(kScriptTokenHeaderSize));
            StrokePointReader reader(header, source);
            StrokePoint p;
            if (reader.begin())
                while (reader.next(&p))
                    sum += p.x;
        }
    }
    // Using the sum keeps the compiler from discarding the decoded points.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kStrokePoints);
}

// The limit: the points' bytes copied as they are.
void BM_CopyStrokePoints(benchmark::State& state)
{
    const std::vector<StrokePoint> points = pen_points();
    // Allocated at full size up front, so the loop times the copy alone.
    std::vector<StrokePoint> copy(points.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), points.data(), points.size() * sizeof(StrokePoint));
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * kStrokePoints);
}

BENCHMARK(BM_EncodeStrokeRuns);
BENCHMARK(BM_RecordStrokePoints);
BENCHMARK(BM_DecodeStrokeRuns);
BENCHMARK(BM_CopyStrokePoints);

} // namespace

BENCHMARK_MAIN();
