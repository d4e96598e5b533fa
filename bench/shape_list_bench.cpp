// Shape list blobs of 1000 shapes of 100 points each (about 4.1 MB):
// write_shape_list_data and read_shape_list_data (which allocates every
// record and point block), beside a memcpy of the same bytes. Items are
// bytes, so bytes_per_second compares directly; run it on one core
// (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "layers/shape_floater.h"
#include "shapes/vector/shape_chunk.h"
#include "toolkit/circular_list.h"

namespace {

constexpr int16_t kShapes = 1000;
constexpr int16_t kPoints = 100;

// Steps down from the link to the record that contains it. The list must not be empty, since its
// head is a bare link and not part of a shape.
ShapeRecord* first_of(CircularList* list)
{
    return static_cast<ShapeRecord*>(static_cast<FloaterRecord*>(list->next));
}

// Empties the list but leaves the head usable, so the read benchmark can fill it again. A node is
// unlinked before it is freed because its links lie inside the record being released.
void free_all(CircularList* list)
{
    while (!list_is_empty(list)) {
        CircularList* node = list->next;
        list_unlink(node);
        free_shape_floater(static_cast<ShapeRecord*>(static_cast<FloaterRecord*>(node)));
    }
}

// The shapes, made once: varied anchors and handles.
CircularList& shapes()
{
    static CircularList list;
    static bool made = false;
    if (!made) {
        made = true;
        list_init(&list);
        for (int16_t i = 0; i < kShapes; ++i) {
            ShapeRecord* shape = alloc_shape_record();
            if (shape == nullptr || alloc_shape_points(shape, kPoints) != 0)
                std::abort();
            ShapePoint* p = shape_points(shape);
            // Runs to kPoints inclusive: the point block has 101 entries for 100 points, and the
            // closing one is filled here too.
            for (int16_t k = 0; k <= kPoints; ++k) {
                p[k].flags = 0x10000;
                // The largest x is (999 * 7 + 100 * 13) << 12 = 8293 << 12, about 34 million, well
                // inside 32 bits.
                p[k].anchor = FixedPoint{(i * 7 + k * 13) << 12, (i * 3 + k * 5) << 12};
                p[k].first_control = FixedPoint{p[k].anchor.x + 0x8000, p[k].anchor.y};
                p[k].second_control = FixedPoint{p[k].anchor.x, p[k].anchor.y + 0x8000};
            }
            // The name is a length byte followed by its characters, so 6 goes first and no
            // terminator is copied.
            shape->name[0] = 6;
            std::memcpy(shape->name + 1, "Shape1", 6);
            // Inserting after the last node appends, so the shapes stay in the order of i.
            list_insert_after(list.previous, shape);
        }
    }
    return list;
}

std::vector<uint8_t>& blob()
{
    static std::vector<uint8_t> bytes;
    // An empty vector means the blob has not been built yet. Later calls return the same bytes,
    // which serve as the memcpy source, the read input and the reference for the write check.
    if (bytes.empty()) {
        bytes.resize(shape_list_data_size(first_of(&shapes()), kShapes));
        (void)write_shape_list_data(bytes.data(), first_of(&shapes()), kShapes);
    }
    return bytes;
}

void BM_BlobMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t>& from = blob();
    std::vector<uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(from.size()));
}

void BM_WriteShapeListData(benchmark::State& state)
{
    // Calling blob() here also builds the shapes and the reference bytes, which keeps that work
    // out of the timed loop.
    std::vector<uint8_t> to(blob().size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(write_shape_list_data(to.data(), first_of(&shapes()), kShapes));
        benchmark::ClobberMemory();
    }
    // Checked once after timing: the buffer, overwritten in each pass, must match the reference
    // byte for byte, or the run aborts.
    if (to != blob())
        std::abort();
    state.SetBytesProcessed(state.iterations() * int64_t(to.size()));
}

void BM_ReadShapeListData(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = blob();
    CircularList list;
    list_init(&list);
    for (auto _ : state) {
        // Passed by address, so it is set to the full size again for each pass.
        size_t remaining = bytes.size();
        if (read_shape_list_data(bytes.data(), &remaining, &list, nullptr) == nullptr)
            std::abort();
        // Only reading and its allocations are timed. Freeing the shapes with the clock stopped
        // also gives the next pass an empty list, instead of one that grows by 1000 shapes a pass.
        state.PauseTiming();
        free_all(&list);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}

} // namespace

BENCHMARK(BM_BlobMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteShapeListData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadShapeListData)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
