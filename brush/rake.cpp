// brush/rake.cpp: PLACEHOLDER: being built.
#include "brush/rake.h"

#include <memory>
#include <new>

namespace {

std::unique_ptr<uint8_t[]> g_rake_angle_table;

} // namespace

bool alloc_angle_table()
{
    if (g_rake_angle_table == nullptr)
        g_rake_angle_table.reset(new (std::nothrow) uint8_t[kRakeAngleTableBytes]());
    return g_rake_angle_table != nullptr;
}

uint8_t* rake_angle_table()
{
    return g_rake_angle_table.get();
}

void build_tine_ring() {}
void rake_begin(const StrokePoint&) {}
void rake_continue(const StrokePoint&, int32_t) {}
