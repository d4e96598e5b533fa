// toolkit/result_codes.h: the toolkit's 32-bit result codes (0 = success).
#pragma once
#include <cstdint>

using QZResult = uint32_t;

enum : QZResult {
    kQZNoError = 0,
    kQZBadParameter = 0x80010001,
    kQZOutOfMemory = 0x80010002, // also a damaged block header
    kQZAlreadyFreed = 0x80010009,
    kQZFileSystemFailed = 0x80010024, // also a damaged resource map, no applicable filter
    kQZShortTransfer = 0x80010027,    // fewer bytes than asked, or no further entry
    kQZCannotOpen = 0x8001002B,       // cannot be opened or not present
    kQZAccessRefused = 0x8001002D,
    kQZNoSuchVolume = 0x80010035,
    kQZNoOutline = 0x80010042,
    kQZCannotGrow = 0x8001006C,     // the private heap or the resource map cannot grow
    kQZNoSuchResource = 0x800100C0, // or no such index
    kQZResourceInFile = 0x800100C2,
    kQZProtectedResource = 0x800100C4,
    kQZChangeRefused = 0x800100C6,
    kQZNoInterface = 0x80014002,
};
