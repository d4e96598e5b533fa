/*
 * Makes and frees pixel maps, colour tables and graphics devices, and tracks which device is
 * current. Map and device records are built in blocks from the framework's allocator, and
 * disposing of one also frees what it owns: a device its pixel map, a map its colour table. The
 * screen's device is the exception: it lives in static storage with its map, is rewritten from the
 * screen when it is asked for, and is not freed.
 */
#include "platform/okt_pixmaps.h"

#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_screen.h"

#include <cstddef>
#include <new>

namespace {

// Records are counted against the memory budget like every framework block,
// so a shortage reaches their callers as null.
template <class Record> Record* new_record()
{
    void* block = OktNewPtr(int32_t(sizeof(Record)));
    return block ? new (block) Record{} : nullptr;
}

template <class Record> void dispose_record(Record* record)
{
    // The block came from OktNewPtr, so delete cannot be used: the destructor is run by hand
    // before the block goes back.
    record->~Record();
    OktDisposePtr(record);
}

constexpr int16_t kOffscreenExtent = 4000;
constexpr int32_t kOffscreenFlags = 0xC001;
constexpr int16_t kOffscreenRowBytes = int16_t(0xBE80);
constexpr int32_t kNoDriverMode = -1;

struct Devices {
    OktPixMap main_map;
    OktDevice main;
    OktDevice* current = &main;
};

Devices& devices()
{
    static Devices d;
    return d;
}

// The main device describes the screen as it is now.
OktDevice* refreshed_main_device()
{
    Devices& d = devices();
    // The record is overwritten in place, so a device pointer obtained earlier stays valid and
    // sees the new screen; changes a caller made to this map are lost.
    d.main_map = *OktScreenPixMap();
    d.main.gdType = kOktDirectDevice;
    d.main.gdPMap = &d.main_map;
    d.main.gdRect = OktScreenBounds();
    d.main.gdNextGD = nullptr;
    return &d.main;
}

} // namespace

OktPixMap* OktNewPixMap()
{
    OktPixMap* map = new_record<OktPixMap>();
    // With the default rowBytes of 0 the map would be read as a one-bit bitmap, whatever its
    // pixelSize.
    if (map)
        map->rowBytes = kOktPixMapFlag;
    return map;
}

void OktDisposePixMap(OktPixMap* map)
{
    if (!map)
        return;
    OktDisposeHandle(reinterpret_cast<OktHandle>(map->pmTable));
    dispose_record(map);
}

OktColorTableHandle OktNewColorTable(int16_t entries)
{
    if (entries < 1 || entries > 256)
        return nullptr;
    constexpr int32_t kHeaderBytes = int32_t(offsetof(OktColorTable, ctTable));
    // The cleared block is what makes the entries black: the loop below sets only their values.
    const OktHandle block = OktNewHandleClear(kHeaderBytes + entries * int32_t(sizeof(OktColorSpec)));
    if (!block)
        return nullptr;
    OktColorTable* table = reinterpret_cast<OktColorTable*>(*block);
    table->ctSeed = OktGetCTSeed();
    table->ctFlags = 0;
    table->ctSize = int16_t(entries - 1);
    for (int16_t i = 0; i < entries; ++i)
        table->ctTable[i].value = uint16_t(i);
    return reinterpret_cast<OktColorTableHandle>(block);
}

OktDevice* OktNewGDevice(int16_t refNum, int32_t mode)
{
    if (mode != kNoDriverMode)
        return nullptr;
    OktDevice* device = new_record<OktDevice>();
    OktPixMap* map = OktNewPixMap();
    // Either allocation may fail alone: OktDisposePixMap accepts null, but dispose_record does
    // not, hence the check around it.
    if (!device || !map) {
        OktDisposePixMap(map);
        if (device)
            dispose_record(device);
        return nullptr;
    }
    constexpr OktRect kExtent{-kOffscreenExtent, -kOffscreenExtent, kOffscreenExtent, kOffscreenExtent};
    map->rowBytes = kOffscreenRowBytes;
    map->bounds = kExtent;
    map->cmpCount = 4;
    device->gdRefNum = refNum;
    device->gdType = kOktDirectDevice;
    device->gdFlags = kOffscreenFlags;
    device->gdPMap = map;
    device->gdRect = kExtent;
    return device;
}

void OktDisposeGDevice(OktDevice* device)
{
    Devices& d = devices();
    if (!device || device == &d.main)
        return;
    // Done before freeing, or the current device would point at a freed record.
    if (d.current == device)
        d.current = &d.main;
    OktDisposePixMap(device->gdPMap);
    dispose_record(device);
}

OktDevice* OktGetGDevice()
{
    Devices& d = devices();
    if (d.current == &d.main)
        refreshed_main_device();
    return d.current;
}

void OktSetGDevice(OktDevice* device)
{
    // The main device is not refreshed here; OktGetGDevice does that when next called.
    devices().current = device ? device : &devices().main;
}

OktDevice* OktGetMainDevice()
{
    return refreshed_main_device();
}

OktDevice* OktGetDeviceList()
{
    return refreshed_main_device();
}

OktDevice* OktGetNextDevice(const OktDevice* /*device*/)
{
    // The screen is the only device in the list.
    return nullptr;
}
