// platform/okt_pixmaps.h: pixel maps, colour tables, graphics devices and
// the bit copies between them.
//
// A pixel map describes pixels that live elsewhere (the screen framebuffer,
// a tile buffer, a band buffer): the layer never owns the base address.
// 32-bit pixels are native words, red in bits 16-23, green 8-15, blue 0-7;
// the top byte belongs to the caller (mask or transparency) and is ignored
// when copying. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct OktRegion;

// Bit 15 of rowBytes marks a pixel map (as opposed to a plain one-bit
// bitmap); the low 15 bits are the bytes from one row to the next.
constexpr int16_t kOktPixMapFlag = int16_t(0x8000);
constexpr int16_t kOktRowBytesMask = 0x7FFF;

// Pixel types.
enum : int16_t { kOktIndexedPixels = 0, kOktDirectPixels = 16 };

struct OktColorSpec {
    uint16_t value = 0;
    OktRGBColor rgb{};
};

// A colour table, kept in a handle: ctSize + 1 entries follow the header.
struct OktColorTable {
    int32_t ctSeed = 0;
    uint16_t ctFlags = 0;
    int16_t ctSize = -1; // entries - 1
    OktColorSpec ctTable[1];
};
using OktColorTableHandle = OktColorTable**;

struct OktPixMap {
    void* baseAddr = nullptr;
    int16_t rowBytes = 0; // with kOktPixMapFlag for pixel maps
    OktRect bounds{};     // the pixels' coordinates: row bounds.top is at baseAddr
    int16_t pmVersion = 0;
    int16_t packType = 0;
    int32_t packSize = 0;
    OktFixed hRes = 72 << 16, vRes = 72 << 16;
    int16_t pixelType = kOktDirectPixels;
    int16_t pixelSize = 32; // 32, 8 or 1
    int16_t cmpCount = 3;
    int16_t cmpSize = 8;
    OktColorTableHandle pmTable = nullptr;
};

// Graphics device types.
enum : int16_t { kOktCLUTDevice = 0, kOktDirectDevice = 2 };

struct OktDevice {
    int16_t gdRefNum = 0;
    int16_t gdID = 0;
    int16_t gdType = kOktDirectDevice;
    int32_t gdFlags = 0;
    OktPixMap* gdPMap = nullptr; // owned by the device
    OktRect gdRect{};            // the device's global bounds
    OktDevice* gdNextGD = nullptr;
};

// Transfer modes of OktCopyBits.
enum : int16_t {
    kOktSrcCopy = 0,
    kOktSrcXor = 2,
    kOktSrcBic = 3,
    kOktDitherCopy = 64,
};
