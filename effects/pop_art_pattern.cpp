// The screen pattern of Pop Art Fill: 'FSPG' 1 fetched from the program's
// resources, checked against its size, scaled, laid into padded rows and
// optionally inverted; and the rows read from it.
#include <algorithm>
#include <cstring>
#include <new>

#include "effects/pop_art.h"
#include "materials/paper_grain.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/grey_map_scale.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/res_file_scope.h"

namespace {

constexpr OktResType kPatternType = OktFourCC("FSPG");
constexpr int16_t kPatternId = 1;
constexpr int16_t kAlertNoPattern = 15;
constexpr int16_t kAlertEmptyPattern = 91;
constexpr int16_t kAlertNoMemory = 11;
constexpr int32_t kLoadReserve = 0x20000;

ScreenPattern g_pattern;

// The map's header fields in machine order, as the scaler reads them.
struct MapShape {
    uint16_t width = 0, rows = 0;
    uint32_t first_row = 0;
};

MapShape map_shape(OktHandle map)
{
    MapShape shape;
    const char* bytes = *map;
    std::memcpy(&shape.width, bytes + 2, 2);
    std::memcpy(&shape.rows, bytes + 4, 2);
    std::memcpy(&shape.first_row, bytes + 18, 4);
    return shape;
}

// The stored header is big-endian: its 16-bit fields at 0, 2, 4, 6 and 8 and
// its 32-bit fields at 10, 14 and 18 turned into machine order.
void header_to_machine_order(uint8_t* bytes)
{
    for (int at : {0, 2, 4, 6, 8}) {
        const uint16_t v = uint16_t(bytes[at] << 8 | bytes[at + 1]);
        std::memcpy(bytes + at, &v, 2);
    }
    for (int at : {10, 14, 18}) {
        const uint32_t v = uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                           uint32_t(bytes[at + 2]) << 8 | uint32_t(bytes[at + 3]);
        std::memcpy(bytes + at, &v, 4);
    }
}

// Whether the map holds a header, a width and rows, and every row the
// header names inside its bytes.
bool map_fits(OktHandle map)
{
    const int32_t size = OktGetHandleSize(map);
    if (*map == nullptr || size < kGreyMapHeader)
        return false;
    const MapShape shape = map_shape(map);
    if (shape.width == 0 || shape.rows == 0 || shape.first_row < uint32_t(kGreyMapHeader) ||
        shape.first_row > uint32_t(size))
        return false;
    return size_t(shape.width) * shape.rows <= size_t(size) - shape.first_row;
}

// M + m - v over the whole buffer, m and M the least and greatest of the
// pattern's own bytes.
void invert_pattern(ScreenPattern& pattern)
{
    uint8_t least = 255, most = 0;
    for (int32_t r = 0; r < pattern.rows; ++r) {
        const uint8_t* line = pattern.bytes.get() + size_t(r) * pattern.stride;
        const auto [lo, hi] = std::minmax_element(line, line + pattern.width);
        least = std::min(least, *lo);
        most = std::max(most, *hi);
    }
    const int32_t sum = least + most;
    uint8_t* all = pattern.bytes.get();
    for (size_t i = 0, n = size_t(pattern.rows) * pattern.stride; i < n; ++i)
        all[i] = uint8_t(sum - all[i]);
}

} // namespace

const ScreenPattern& screen_pattern()
{
    return g_pattern;
}

bool pop_art_install_pattern(OktHandle resource)
{
    if (resource == nullptr)
        return false;
    if (*resource != nullptr && OktGetHandleSize(resource) >= kGreyMapHeader)
        header_to_machine_order(reinterpret_cast<uint8_t*>(*resource));
    // The header comes from a resource: its rows must lie inside it before
    // the scaler or the rows read one.
    if (!map_fits(resource)) {
        OktDisposeHandle(resource);
        alert_message(kAlertEmptyPattern);
        return false;
    }
    const PopArtSettings& s = pop_art_settings();
    if (s.scale != 0x10000) {
        if (OktHandle scaled = grey_map_scale(resource, s.scale)) {
            OktDisposeHandle(resource);
            resource = scaled;
        }
    }
    if (!map_fits(resource)) {
        OktDisposeHandle(resource);
        alert_message(kAlertEmptyPattern);
        return false;
    }
    const MapShape shape = map_shape(resource);
    ScreenPattern pattern;
    pattern.width = shape.width;
    pattern.rows = shape.rows;
    pattern.stride = grain_stride(shape.width);
    // The new pattern is made before the old one goes: without memory for
    // it the old one stays in use.
    pattern.bytes.reset(new (std::nothrow) uint8_t[pattern.stride * size_t(shape.rows)]);
    if (!pattern.bytes) {
        OktDisposeHandle(resource);
        alert_message(kAlertNoMemory);
        return false;
    }
    const uint8_t* source = reinterpret_cast<const uint8_t*>(*resource) + shape.first_row;
    for (size_t r = 0; r < shape.rows; ++r) {
        uint8_t* line = pattern.bytes.get() + r * pattern.stride;
        std::memcpy(line, source + r * shape.width, shape.width);
        for (size_t k = shape.width; k < pattern.stride; ++k)
            line[k] = line[k - shape.width];
    }
    OktDisposeHandle(resource);
    if (s.inverted)
        invert_pattern(pattern);
    g_pattern = std::move(pattern);
    return true;
}

bool pop_art_load_pattern()
{
    OktHandle resource = nullptr;
    {
        const ResFileScope scope(app_res_file);
        OktSetResLoad(false);
        resource = OktGet1Resource(kPatternType, kPatternId);
        OktSetResLoad(true);
    }
    if (resource == nullptr) {
        alert_message(kAlertNoPattern);
        return false;
    }
    const int32_t need = OktFreeMem() - kLoadReserve - (*resource == nullptr ? OktSizeResource(resource) : 0);
    if (need < 0)
        (void)tile_cache_release(-need);
    OktLoadResource(resource);
    OktDetachResource(resource);
    if (*resource == nullptr) {
        OktDisposeHandle(resource);
        alert_message(kAlertNoPattern);
        return false;
    }
    return pop_art_install_pattern(resource);
}

void pop_art_pattern_row(int32_t row, int32_t column, int32_t count, uint8_t* bytes)
{
    const ScreenPattern& p = g_pattern;
    if (!p.bytes || count <= 0)
        return;
    const int32_t r = (row % p.rows + p.rows) % p.rows;
    const int32_t c = (column % p.width + p.width) % p.width;
    const uint8_t* line = p.bytes.get() + size_t(r) * p.stride;
    // Each row repeats the pattern up to the stride: runs of at least 240
    // bytes read without a wrap test.
    for (int32_t done = 0; done < count;) {
        const int32_t start = int32_t((c + done) % p.width);
        const int32_t n = std::min(count - done, int32_t(p.stride) - start);
        std::memcpy(bytes + done, line + start, size_t(n));
        done += n;
    }
}
