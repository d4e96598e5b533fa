// raster/blend_tables.cpp: loading the blend tables from the program's resources.
#include "raster/blend_tables.h"

#include <algorithm>
#include <cstring>

#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "toolkit/be_io.h"

namespace {

constexpr OktResType kTableType = OktFourCC("DTAB");
constexpr int16_t kForwardId = 1;
constexpr int16_t kBackId = 2;
constexpr int32_t kForwardBytes = 2 * kBlendForwardEntries;
// The framework option that is off while the tables are read.
constexpr uint32_t kLoadOption = 8;

// Until the tables are loaded every mix through them gives black, and reads
// nothing out of range.
constexpr int16_t kNoForward[kBlendForwardEntries] = {};
constexpr uint8_t kNoBack[1] = {};

// The block of the tables in use (null while they are the zeros above).
OktHandle g_table_block = nullptr;

// A resource fetched for the load, given back on every way out: the tables
// keep copies, and the resources are read once in a run.
class FetchedResource {
  public:
    explicit FetchedResource(int16_t id) : handle_(OktGetResource(kTableType, id)) {}
    ~FetchedResource()
    {
        if (handle_ != nullptr)
            OktReleaseResource(handle_);
    }
    FetchedResource(const FetchedResource&) = delete;
    FetchedResource& operator=(const FetchedResource&) = delete;

    // The data, or null when the resource is missing or not loaded.
    const uint8_t* data() const
    {
        return handle_ != nullptr ? reinterpret_cast<const uint8_t*>(*handle_) : nullptr;
    }
    int32_t size() const { return handle_ != nullptr ? OktGetHandleSize(handle_) : 0; }

  private:
    OktHandle handle_;
};

// The largest index a reader forms from sound tables: the times-eight mix of
// the densest byte into itself at full weight.
int64_t largest_sum(const int16_t* forward)
{
    return forward[0] + ((int64_t(forward[0]) * 0xFFFF) >> 13);
}

// The rules every reader relies on (blend_tables.h): densities never negative
// and falling at every byte, the back table falling, giving each byte back from
// its own density, and reaching past the largest sum.
bool tables_are_sound(const int16_t* forward, const uint8_t* back, int32_t back_size)
{
    for (int32_t c = 0; c < kBlendForwardEntries; ++c) {
        if (forward[c] < 0 || (c > 0 && forward[c] >= forward[c - 1]))
            return false;
    }
    if (largest_sum(forward) >= back_size)
        return false;
    for (int32_t c = 0; c < kBlendForwardEntries; ++c) {
        if (back[forward[c]] != c)
            return false;
    }
    for (int32_t v = 1; v < back_size; ++v) {
        if (back[v] > back[v - 1])
            return false;
    }
    return true;
}

// The two resources into a new block: the back table at its start, the forward
// table in native byte order at byte kBlendBackCapacity. Sizes are taken as the
// handles report them and bounded, never trusted to fit.
bool load_from_resources()
{
    const FetchedResource forward(kForwardId);
    const FetchedResource back(kBackId);
    const int32_t backSize = std::min(back.size(), kBlendBackCapacity);
    if (forward.data() == nullptr || back.data() == nullptr || forward.size() < kForwardBytes || backSize < 1)
        return false;

    const OktHandle block = OktNewHandle(kBlendBackCapacity + kForwardBytes);
    if (block == nullptr)
        return false;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(*block);
    std::memcpy(bytes, back.data(), size_t(backSize));
    BeReader in(forward.data(), size_t(kForwardBytes));
    int16_t* values = reinterpret_cast<int16_t*>(bytes + kBlendBackCapacity);
    for (int32_t i = 0; i < kBlendForwardEntries; ++i)
        values[i] = in.i16();
    if (!tables_are_sound(values, bytes, backSize)) {
        OktDisposeHandle(block);
        return false;
    }

    OktDisposeHandle(g_table_block);
    g_table_block = block;
    g_blend_tables = {values, bytes, backSize};
    return true;
}

} // namespace

BlendTables g_blend_tables{kNoForward, kNoBack, 1};

bool load_blend_tables()
{
    OktSetOptionBits(kLoadOption, 0, 0, 0);
    const bool loaded = load_from_resources();
    OktSetOptionBits(kLoadOption, kLoadOption, 0, 0);
    return loaded;
}
