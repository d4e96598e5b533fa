// The allocator's tracking table: the chunks and blocks it owns.
#include "toolkit/mem_mgr_internal.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t kFirstSlots = 64;

} // namespace

MemTrackingTable::~MemTrackingTable()
{
    std::free(slots_);
}

bool MemTrackingTable::Grow()
{
    const uint32_t oldCount = slotCount_;
    MemRegion* const old = slots_;
    const uint32_t slotCount = oldCount ? oldCount * 2 : kFirstSlots;
    auto* grown = static_cast<MemRegion*>(std::calloc(slotCount, sizeof(MemRegion)));
    if (!grown)
        return false;
    slots_ = grown;
    slotCount_ = slotCount;
    for (uint32_t i = 0; i < oldCount; ++i) {
        if (old[i].start == 0)
            continue;
        uint32_t slot = HomeOf(old[i].start);
        while (slots_[slot].start != 0)
            slot = (slot + 1) & (slotCount_ - 1);
        slots_[slot] = old[i];
    }
    std::free(old);
    return true;
}

bool MemTrackingTable::Insert(const MemRegion& region)
{
    // At most half full, so that probes stay short and always end.
    if (2 * (count_ + 1) > slotCount_ && !Grow())
        return false;
    uint32_t slot = HomeOf(region.start);
    while (slots_[slot].start != 0)
        slot = (slot + 1) & (slotCount_ - 1);
    slots_[slot] = region;
    ++count_;
    return true;
}

const MemRegion* MemTrackingTable::Holding(const void* address, uint32_t reach, MemRegionKind kind) const
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    const uintptr_t lowest = at > reach ? at - reach : 0;
    for (uintptr_t start = at & ~uintptr_t(kMemAlign - 1); start >= lowest && start != 0;
         start -= kMemAlign) {
        const MemRegion* region = At(start);
        if (region)
            return region->kind == kind && region->Holds(address) ? region : nullptr;
    }
    return nullptr;
}

void MemTrackingTable::Remove(const MemRegion* region)
{
    givenBack_[nextGivenBack_] = *region;
    nextGivenBack_ = (nextGivenBack_ + 1) % kRemembered;
    const uint32_t mask = slotCount_ - 1;
    auto hole = uint32_t(region - slots_);
    // Backward-shift deletion: every later entry of the run that its home
    // slot allows moves into the hole, so no probe meets a gap before its key.
    for (uint32_t next = (hole + 1) & mask; slots_[next].start != 0; next = (next + 1) & mask) {
        const uint32_t home = HomeOf(slots_[next].start);
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            slots_[hole] = slots_[next];
            hole = next;
        }
    }
    slots_[hole] = MemRegion{};
    --count_;
}

bool MemTrackingTable::WasGivenBack(const void* address, uint32_t reach) const
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    // A region handed out again at the same start is live, not given back.
    return std::any_of(
        std::begin(givenBack_), std::end(givenBack_), [this, at, address, reach](const MemRegion& r) {
            const bool near = r.kind == MemRegionKind::Chunk ? r.Holds(address) : at - r.start <= reach;
            return r.size != 0 && near && !At(r.start);
        });
}

uint32_t MemTrackingTable::Collect(MemRegionKind kind, MemRegion* out, uint32_t room) const
{
    uint32_t found = 0;
    for (uint32_t i = 0; i < slotCount_; ++i) {
        if (slots_[i].start == 0 || slots_[i].kind != kind)
            continue;
        if (found < room)
            out[found] = slots_[i];
        ++found;
    }
    return found;
}
