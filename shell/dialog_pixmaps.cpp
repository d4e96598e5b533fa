#include "shell/dialog_pixmaps.h"

#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"

namespace {

// Row bytes of a map, or -1 when the rows cannot be described in 15 bits.
// Computed in 32 bits so that a wide row is refused instead of wrapped.
int32_t direct_map_row_bytes(int16_t width)
{
    const int32_t bytes = int32_t(width) * 4;
    return width < 0 || bytes > kOktRowBytesMask ? -1 : bytes;
}

int32_t grey_map_row_bytes(int16_t width)
{
    const int32_t bytes = (int32_t(width) + 1) & ~1;
    return width < 0 || bytes > kOktRowBytesMask ? -1 : bytes;
}

OktColorTableHandle new_grey_ramp_table()
{
    OktColorTableHandle table = OktNewColorTable(256);
    if (table == nullptr)
        return nullptr;
    for (int i = 0; i < 256; ++i) {
        const uint16_t level = uint16_t(i * 257);
        (*table)->ctTable[i].rgb = OktRGBColor{level, level, level};
    }
    return table;
}

void describe_map_rows(OktPixMap* map, int16_t height, int16_t right, int32_t row_bytes, void* pixels)
{
    map->baseAddr = pixels;
    map->bounds = OktRect{0, 0, height, right};
    map->rowBytes = int16_t(row_bytes | kOktPixMapFlag);
}

// Gives a described record a zeroed pixel block of its own: false, with the
// record freed, when memory runs out.
OktPixMap* give_own_pixel_block(OktPixMap* map, int16_t height, int32_t row_bytes)
{
    char* pixels = OktNewPtrClear(int32_t(height) * row_bytes);
    if (pixels == nullptr && int32_t(height) * row_bytes != 0) {
        OktDisposePixMap(map);
        return nullptr;
    }
    map->baseAddr = pixels;
    return map;
}

// The device that was current when the offscreen device was made.
OktDevice* g_device_before_offscreen = nullptr;

} // namespace

OktPixMap* new_empty_pixmap32()
{
    OktPixMap* map = OktNewPixMap();
    if (map != nullptr)
        map->cmpCount = 4;
    return map;
}

OktPixMap* new_empty_pixmap8_grey()
{
    OktPixMap* map = OktNewPixMap();
    if (map == nullptr)
        return nullptr;
    map->pmTable = new_grey_ramp_table();
    if (map->pmTable == nullptr) {
        OktDisposePixMap(map);
        return nullptr;
    }
    map->pixelType = kOktIndexedPixels;
    map->pixelSize = 8;
    map->cmpCount = 1;
    map->cmpSize = 8;
    return map;
}

bool pixmap32_attach(OktPixMap* map, int16_t height, int16_t width, void* pixels)
{
    const int32_t row_bytes = direct_map_row_bytes(width);
    if (row_bytes < 0 || height < 0)
        return false;
    describe_map_rows(map, height, width, row_bytes, pixels);
    return true;
}

bool pixmap32_set_size(OktPixMap* map, int16_t height, int16_t width)
{
    return pixmap32_attach(map, height, width, map->baseAddr);
}

bool pixmap8_attach(OktPixMap* map, int16_t height, int16_t row_bytes, void* pixels)
{
    if (row_bytes < 0 || height < 0)
        return false;
    describe_map_rows(map, height, row_bytes, row_bytes, pixels);
    return true;
}

OktPixMap* new_pixmap32(int16_t height, int16_t width)
{
    const int32_t row_bytes = direct_map_row_bytes(width);
    if (row_bytes < 0 || height < 0)
        return nullptr;
    OktPixMap* map = OktNewPixMap();
    if (map == nullptr)
        return nullptr;
    describe_map_rows(map, height, width, row_bytes, nullptr);
    return give_own_pixel_block(map, height, row_bytes);
}

OktPixMap* new_pixmap8_grey(int16_t height, int16_t width)
{
    const int32_t row_bytes = grey_map_row_bytes(width);
    if (row_bytes < 0 || height < 0)
        return nullptr;
    OktPixMap* map = new_empty_pixmap8_grey();
    if (map == nullptr)
        return nullptr;
    describe_map_rows(map, height, width, row_bytes, nullptr);
    return give_own_pixel_block(map, height, row_bytes);
}

void dispose_pixmap(OktPixMap* map)
{
    if (map == nullptr)
        return;
    OktDisposePtr(map->baseAddr);
    map->baseAddr = nullptr;
    OktDisposePixMap(map);
}

OktDevice* new_offscreen_gdevice()
{
    OktDevice* saved = OktGetGDevice();
    // -99 names no display (the device has no driver); -1 is the only mode
    // the framework offers. A direct device needs no inverse colour table.
    OktDevice* device = OktNewGDevice(-99, -1);
    if (device == nullptr)
        return nullptr;
    g_device_before_offscreen = saved;
    OktSetGDevice(device);
    return device;
}

void dispose_offscreen_gdevice(OktDevice* device)
{
    if (device == nullptr)
        return;
    OktDisposeGDevice(device);
    OktSetGDevice(g_device_before_offscreen);
    g_device_before_offscreen = nullptr;
}
