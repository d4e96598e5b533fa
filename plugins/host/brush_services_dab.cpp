#include "plugins/host/brush_services.h"

#include <cstddef>
#include <vector>

#include "brush/brush_state.h"
#include "brush/dab_methods.h"
#include "brush/stroke_state.h"

int32_t current_dab_size = 0;

namespace {

// The plug-ins' row scratch: 16 bytes per column of the largest dab, plus 8.
// Kept here rather than handed out from the work buffers, whose row table is
// sized by the dab's height and could be shorter than a row of its width.
std::vector<uint8_t> g_row_scratch;

} // namespace

int32_t klwGetDabBuffer(uint32_t** buffer, int16_t* height, int16_t* width, uint8_t** row_scratch,
                        int16_t* row_length)
{
    assert_stroke_thread();
    if (buffer == nullptr || height == nullptr || width == nullptr || row_scratch == nullptr ||
        row_length == nullptr)
        return kKlwParamError;
    const DabWorkBuffers& buffers = dab_work_buffers;
    if (buffers.plane_a == nullptr || buffers.width <= 0 || buffers.height <= 0) {
        *buffer = nullptr;
        *row_scratch = nullptr;
        *height = *width = *row_length = 0;
        return kKlwNoError;
    }
    const size_t scratch_bytes = 16 * size_t(buffers.width) + 8;
    if (g_row_scratch.size() < scratch_bytes)
        g_row_scratch.resize(scratch_bytes);
    *buffer = buffers.plane_a;
    *height = int16_t(buffers.height);
    *width = int16_t(buffers.width);
    *row_scratch = g_row_scratch.data();
    *row_length = int16_t(buffers.width);
    return kKlwNoError;
}

int32_t klwGetDabSize()
{
    return current_dab_size;
}

int32_t klwGetDabRadius()
{
    return klwGetDabSize();
}

int32_t klwGetStrokeDirection()
{
    return stroke_state.direction;
}

const DabPaintRecord* klwGetStrokeState()
{
    return &dab_paint_record;
}

int32_t klwSelectBuiltinDabProcs(KlwRowProc row_proc, int16_t kind)
{
    assert_stroke_thread();
    constexpr int16_t kKeepInstalledPair = 8;
    if (row_proc == nullptr || kind < 1 || kind > kKeepInstalledPair)
        return kKlwParamError;
    if (kind != kKeepInstalledPair && !install_builtin_dab_procedures(kind))
        return kKlwParamError;
    paint_procs.row = row_proc;
    return kKlwNoError;
}
