// fileio/tiff_internal.h: the file structure the TIFF reader and the probe
// share: positioned reads of the open file in its byte order, and the
// search for the directory of the full-size picture.
// User-interface thread only.
#pragma once
#include <cstdint>

// Messages of string list 1.
enum : int16_t {
    kTiffAlertNoMemory = 11,
    kTiffAlertDiskFull = 20,
    kTiffOpeningTitle = 27,
    kTiffSavingTitle = 28,
    kTiffAlertNoPicture = 36,
    kTiffAlertCompression = 37,
    kTiffAlertBits = 38,
    kTiffAlertPlanes = 39,
    kTiffAlertNotTiff = 40,
    kTiffAlertNextCompression = 41,
    kTiffAlertDamaged = 42,
    kTiffAlertEmptyPicture = 43,
    kTiffAlertCannotMake = 73,
    kTiffAlertPhotometric = 211,
    kTiffCautionSamples = 584,
    kTiffAlertTiles = 585,
};

// Field types.
enum : uint16_t { kTiffByte = 1, kTiffAscii = 2, kTiffShort = 3, kTiffLong = 4, kTiffRational = 5 };

// One 12-byte directory entry; `raw` is the value field as the file holds it.
struct TiffEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint8_t raw[4] = {};
    bool present = false;
};

// The open file, its length and byte order.
struct TiffSource {
    int16_t ref = 0;
    uint32_t length = 0;
    bool swap = false; // "MM": big-endian

    // False unless all n bytes lie in the file and were read.
    bool read_at(uint32_t offset, void* destination, uint32_t n) const;
    uint16_t u16(const uint8_t* bytes) const;
    uint32_t u32(const uint8_t* bytes) const;
    // The entry's single value by its type (BYTE, SHORT or LONG).
    uint32_t value(const TiffEntry& entry) const;
    // The first n values of a BYTE, SHORT or LONG entry, from the entry
    // itself when they fit there, else from its offset; false when the
    // entry holds fewer, has another type or its values pass the file's end.
    bool values(const TiffEntry& entry, uint32_t n, uint32_t* out) const;
};

// The tags of the chosen directory, with the defaults for those it lacks.
struct TiffDirectory {
    uint32_t new_subfile = 0;
    uint32_t subfile = 1;
    int64_t width = -1;
    int64_t length = -1;
    uint32_t bits = 1;
    uint32_t compression = 1;
    uint32_t photometric = 0;
    uint32_t samples = 1;
    int64_t rows_per_strip = -1; // absent
    uint32_t planar = 1;
    uint32_t unit = 2;
    uint32_t predictor = 1;
    uint32_t extra_sample_kind = 0; // ExtraSamples' first value: 1 associated (premultiplied) alpha
    bool tiled = false;             // tile tags instead of strips
    bool has_resolution = false;
    uint32_t resolution_at = 0; // offset of the RATIONAL
    TiffEntry strip_offsets;
    TiffEntry strip_counts;
    TiffEntry color_map;
};

// Opens the source on the file (its length) and reads the header; 0 and
// the first directory's offset, or kTiffAlertNotTiff.
int16_t tiff_read_header(int16_t ref, TiffSource* source, uint32_t* first_directory);
// Follows the directory chain from `first` to the first directory of a
// full-size picture (SubfileType 1, NewSubfileType without bits 0 and 2):
// 0; kTiffAlertNoPicture when the chain ends or comes back to a directory
// it has been through; kTiffAlertDamaged when a directory does not lie in
// the file.
int16_t tiff_find_directory(const TiffSource& source, uint32_t first, TiffDirectory* directory);
