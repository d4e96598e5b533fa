/*
 * Keeps one shared block of four pixel rows, which alloc_render_rows replaces and render_row hands
 * out by index.
 */
#include "raster/shell_services_rows.h"

#include <cstddef>
#include <cstdint>

#include "platform/okt_memory.h"

namespace {

constexpr int32_t kRenderRows = 4;

uint32_t* g_render_rows = nullptr;
int32_t g_render_rows_capacity = 0;

} // namespace

bool alloc_render_rows(int32_t width)
{
    OktDisposePtr(g_render_rows);
    g_render_rows = nullptr;
    g_render_rows_capacity = 0;
    // Each column takes 16 bytes, so widths above 134217727 are refused before the size product
    // below can overflow.
    if (width <= 0 || width > INT32_MAX / (kRenderRows * 4))
        return false;
    g_render_rows = reinterpret_cast<uint32_t*>(OktNewPtr(width * kRenderRows * 4));
    if (g_render_rows == nullptr)
        return false;
    g_render_rows_capacity = width;
    return true;
}

uint32_t* render_row(int16_t index)
{
    if (g_render_rows == nullptr || index < 0 || index >= kRenderRows)
        return nullptr;
    // With a capacity of 100, row 2 starts at element 200.
    return g_render_rows + std::ptrdiff_t(index) * g_render_rows_capacity;
}

int32_t render_rows_capacity()
{
    return g_render_rows_capacity;
}
