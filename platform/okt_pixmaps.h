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

// Pixel maps and colour tables ---------------------------------------------

// A new record for 32-bit direct pixels with no pixels yet: null base
// address, empty bounds, rowBytes kOktPixMapFlag, three 8-bit components and
// no colour table (direct pixels need none). Null when memory runs out.
OktPixMap* OktNewPixMap();
// Frees the record and its colour table, never the base address (which
// belongs to the caller). Null is ignored. Only for records made by
// OktNewPixMap.
void OktDisposePixMap(OktPixMap* map);

// A new colour table of `entries` (1..256) entries in a handle of
// 8 + 8 x entries bytes: a fresh seed from OktGetCTSeed, flags 0, ctSize
// entries - 1, entry i with value i and black. Null when memory runs out or
// the count is out of range. Freed with OktDisposeHandle, or with the pixel
// map that holds it.
OktColorTableHandle OktNewColorTable(int16_t entries);

// Graphics devices ---------------------------------------------------------

// The offscreen device: gdRefNum refNum, flags 0xC001, direct type, bounds
// -4000..4000 on both axes, and a 32-bit pixel map (four components) without
// pixels whose rowBytes is 0xBE80. Only mode -1 (a device without a driver)
// is offered: there are no display drivers here, so any other mode, or a
// shortage of memory, answers null.
OktDevice* OktNewGDevice(int16_t refNum, int32_t mode);
// Frees a device made by OktNewGDevice and its pixel map. When it is the
// current device, the main device becomes current. Null and the main device
// are ignored.
void OktDisposeGDevice(OktDevice* device);
// The current device (the main device at start) and setting it; null sets
// the main device. Which device is current changes no drawing: a port draws
// into its own pixel map.
OktDevice* OktGetGDevice();
void OktSetGDevice(OktDevice* device);
// The device list holds one device, the screen: its rectangle is the
// screen's global bounds and its pixel map describes the screen framebuffer
// (both refreshed on each call, so they follow a resized screen).
OktDevice* OktGetMainDevice();
OktDevice* OktGetDeviceList();
// The device after `device` in the list: null after the screen, and for
// devices not in the list.
OktDevice* OktGetNextDevice(const OktDevice* device);

// Bit copies ---------------------------------------------------------------

// Copies the pixels of srcRect in src (src's coordinates) to dstRect in dst
// (dst's coordinates), scaling when the two differ in size: each destination
// pixel takes the nearest source pixel, column d (counted from dstRect's
// left edge) from source column floor((d + 0.5) x srcWidth / dstWidth), and
// rows alike. Destination pixels are written only inside dst's bounds, inside
// the mask region (dst's coordinates; null: no mask) and, when dst is the
// current port's pixel map, inside that port's visible and clip regions;
// destination pixels whose source pixel lies outside src's bounds are left
// alone. Source and destination may share memory.
//
// Modes: kOktSrcCopy and kOktDitherCopy copy (identical here: an indexed
// destination takes the nearest colour of its table, a 1-bit one the nearer
// of white and black when it has no table); kOktSrcXor inverts every colour
// bit of the destination where the source pixel is set; kOktSrcBic sets the
// destination to the current port's background colour where the source pixel
// is set. A 1-bit source's set bits are its ones; a deeper source's set
// pixels are those that are not white. In the copy modes 1-bit sources are
// drawn in the current port's foreground (ones) and background (zeros)
// colours, 8-bit sources through their colour table (a grey ramp, index i
// grey i, without one), and the top byte of 32-bit sources is ignored:
// 32-bit destination pixels written get a zero top byte. Other modes draw
// nothing.
//
// Pixel maps are read defensively: a record without kOktPixMapFlag is a
// 1-bit bitmap; a null base address, a pixel size other than 1, 8 or 32, or
// empty or negative bounds give a map without pixels; columns beyond what
// rowBytes holds are outside the map. Empty rectangles copy nothing.
void OktCopyBits(const OktPixMap* src, const OktPixMap* dst, const OktRect* srcRect, const OktRect* dstRect,
                 int16_t mode, const OktRegion* maskRgn);

// Copies src through mask into dst: maskRect is scaled onto dstRect as
// srcRect is. Each colour channel of the destination moves toward the source
// by (255 - the mask's level in that channel) / 255: where a 1-bit mask is
// set (black) the source is copied, where it is clear the destination stays,
// and a deeper mask blends (black copies, white keeps, greys mix). 8-bit
// masks are read through their colour table (the grey ramp without one).
// Clipping and the reading of pixel maps are as for OktCopyBits; pixels
// whose mask pixel lies outside the mask's bounds are left alone.
void OktCopyMask(const OktPixMap* src, const OktPixMap* mask, const OktPixMap* dst, const OktRect* srcRect,
                 const OktRect* maskRect, const OktRect* dstRect);
