// brush/softdab_services.cpp: the liquid-ink buffers and the stand-in blur
// of softdab_services.h.
#include "brush/softdab_services.h"

#include <memory>
#include <new>

#include "raster/float_plane.h"

LiquidInkBuffers liquid_ink_buffers;

namespace {

std::unique_ptr<uint32_t[]> g_row;
std::unique_ptr<uint32_t[]> g_mask_row;
std::unique_ptr<uint32_t[]> g_work;

} // namespace

bool liquid_ink_buffers_alloc(int32_t layer_width)
{
    if (layer_width < 0)
        return false;
    if (g_work == nullptr) {
        g_work.reset(new (std::nothrow) uint32_t[kLiquidInkWorkEntries]);
        if (g_work == nullptr)
            return false;
        liquid_ink_buffers.work = g_work.get();
        liquid_ink_buffers.work_capacity = kLiquidInkWorkEntries;
    }
    const int32_t entries = layer_width + 1;
    if (entries <= liquid_ink_buffers.row_capacity)
        return true;
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(entries)]);
    std::unique_ptr<uint32_t[]> mask_row(new (std::nothrow) uint32_t[size_t(entries)]);
    if (row == nullptr || mask_row == nullptr)
        return false;
    g_row = std::move(row);
    g_mask_row = std::move(mask_row);
    liquid_ink_buffers.row = g_row.get();
    liquid_ink_buffers.mask_row = g_mask_row.get();
    liquid_ink_buffers.row_capacity = entries;
    return true;
}

void liquid_ink_buffers_free()
{
    g_row.reset();
    g_mask_row.reset();
    g_work.reset();
    liquid_ink_buffers = LiquidInkBuffers{};
}

bool FloatBlur::Run(FloatPlane&, float radius)
{
    return !(radius >= 2.0f);
}
