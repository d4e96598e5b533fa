// fileio/tiff_directory.cpp: the TIFF header and directory chain.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fileio/tiff_internal.h"
#include "fileio/tiff_reader.h"
#include "platform/okt_files.h"

namespace {

// Only these tags reach a TiffDirectory; entries with other tags are passed over by take_entry.
enum : uint16_t {
    kTagNewSubfileType = 254,
    kTagSubfileType = 255,
    kTagImageWidth = 256,
    kTagImageLength = 257,
    kTagBitsPerSample = 258,
    kTagCompression = 259,
    kTagPhotometric = 262,
    kTagStripOffsets = 273,
    kTagSamplesPerPixel = 277,
    kTagRowsPerStrip = 278,
    kTagStripByteCounts = 279,
    kTagXResolution = 282,
    kTagPlanarConfiguration = 284,
    kTagResolutionUnit = 296,
    kTagPredictor = 317,
    kTagColorMap = 320,
    kTagTileWidth = 322,
    kTagTileOffsets = 324,
    kTagExtraSamples = 338,
};

// Tag (2 bytes), type (2), count (4) and value field (4), the layout tiff_find_directory takes
// apart.
constexpr uint32_t kEntrySize = 12;

// Zero stands for a type of unknown size; values refuses an entry on that answer.
uint32_t type_size(uint16_t type)
{
    switch (type) {
    case kTiffByte:
    case kTiffAscii:
        return 1;
    case kTiffShort:
        return 2;
    case kTiffLong:
        return 4;
    case kTiffRational:
        return 8;
    default:
        return 0;
    }
}

// The first value of an entry that may hold an array (BitsPerSample and
// Compression: the other samples are taken to match the first; ExtraSamples:
// the alpha sample comes first).
uint32_t first_value(const TiffSource& source, const TiffEntry& entry)
{
    uint32_t value = 0;
    // Three SHORT values take 6 bytes, so raw holds their offset and not the first number; values
    // follows it. A single value is decoded straight from raw.
    if (entry.count <= 1 || !source.values(entry, 1, &value))
        return source.value(entry);
    return value;
}

// A tag that occurs twice in a directory keeps its last value. Strip tables and the colour map are
// kept as undecoded entries, because their arrays are sized and checked later by the reader.
void take_entry(const TiffSource& source, const TiffEntry& entry, TiffDirectory* directory)
{
    switch (entry.tag) {
    case kTagNewSubfileType:
        directory->new_subfile = source.value(entry);
        break;
    case kTagSubfileType:
        directory->subfile = source.value(entry);
        break;
    case kTagImageWidth:
        directory->width = source.value(entry);
        break;
    case kTagImageLength:
        directory->length = source.value(entry);
        break;
    case kTagBitsPerSample:
        directory->bits = first_value(source, entry);
        break;
    case kTagCompression:
        directory->compression = first_value(source, entry);
        break;
    case kTagPhotometric:
        directory->photometric = source.value(entry);
        break;
    case kTagStripOffsets:
        directory->strip_offsets = entry;
        break;
    case kTagSamplesPerPixel:
        directory->samples = source.value(entry);
        break;
    case kTagRowsPerStrip:
        directory->rows_per_strip = source.value(entry);
        break;
    case kTagStripByteCounts:
        directory->strip_counts = entry;
        break;
    case kTagXResolution:
        directory->has_resolution = true;
        // A RATIONAL takes 8 bytes and cannot fit in the 4-byte value field, so the field is taken
        // as an offset; check_directory reads the two numbers there.
        directory->resolution_at = source.u32(entry.raw);
        break;
    case kTagPlanarConfiguration:
        directory->planar = source.value(entry);
        break;
    case kTagResolutionUnit:
        directory->unit = source.value(entry);
        break;
    case kTagPredictor:
        directory->predictor = source.value(entry);
        break;
    case kTagColorMap:
        directory->color_map = entry;
        break;
    case kTagTileWidth:
    case kTagTileOffsets:
        directory->tiled = true;
        break;
    case kTagExtraSamples:
        directory->extra_sample_kind = first_value(source, entry);
        break;
    default:
        break;
    }
}

} // namespace

bool TiffSource::read_at(uint32_t offset, void* destination, uint32_t n) const
{
    if (n == 0)
        return true;
    // Subtracting avoids offset + n, which could wrap in 32 bits, and testing offset first keeps
    // length - offset from going below zero. With length 100 and offset 96, n may be 4 but not 8.
    if (offset > length || n > length - offset)
        return false;
    OktParamBlock pb;
    pb.refNum = ref;
    pb.buffer = destination;
    pb.reqCount = int32_t(n);
    pb.posMode = kOktFromStart;
    pb.posOffset = int32_t(offset);
    // A read that ends short counts as a failure, even when the call reports no error.
    return OktPBReadSync(&pb) == kOktNoErr && pb.actCount == int32_t(n);
}

uint16_t TiffSource::u16(const uint8_t* bytes) const
{
    // Built by shifts, so the result does not depend on the machine's own byte order: 00 2A gives
    // 42 with swap set, 2A 00 gives 42 without.
    return swap ? uint16_t(bytes[0] << 8 | bytes[1]) : uint16_t(bytes[1] << 8 | bytes[0]);
}

uint32_t TiffSource::u32(const uint8_t* bytes) const
{
    // The top byte is widened before the shift, since as a plain int a value of 128 or more would
    // run into the sign bit.
    return swap ? uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3]
                : uint32_t(bytes[3]) << 24 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[1]) << 8 | bytes[0];
}

uint32_t TiffSource::value(const TiffEntry& entry) const
{
    // Short values fill the field from its first byte. A big-endian SHORT 8 is stored as 00 08 00
    // 00, which u32 would read as 524288.
    switch (entry.type) {
    case kTiffByte:
        return entry.raw[0];
    case kTiffShort:
        return u16(entry.raw);
    default:
        return u32(entry.raw);
    }
}

bool TiffSource::values(const TiffEntry& entry, uint32_t n, uint32_t* out) const
{
    const uint32_t size = entry.type == kTiffByte || entry.type == kTiffShort || entry.type == kTiffLong
                              ? type_size(entry.type)
                              : 0;
    if (size == 0 || !entry.present || n > entry.count)
        return false;
    if (n == 0)
        return true;
    // Worked out in 64 bits, because a count from the file times 4 can pass 32 bits and slip under
    // the length check.
    const uint64_t all = uint64_t(entry.count) * size;
    std::vector<uint8_t> held;
    const uint8_t* bytes = entry.raw;
    // The whole array's size, not that of the n values wanted, decides where it lies: two SHORTs
    // sit in raw, three lie at an offset.
    if (all > 4) {
        const uint32_t at = u32(entry.raw);
        if (uint64_t(at) + all > length)
            return false; // the whole array must lie in the file
        held.resize(size_t(n) * size);
        if (!read_at(at, held.data(), uint32_t(held.size())))
            return false;
        bytes = held.data();
    }
    for (uint32_t i = 0; i < n; ++i, bytes += size)
        out[i] = size == 1 ? *bytes : size == 2 ? u16(bytes) : u32(bytes);
    return true;
}

int16_t tiff_read_header(int16_t ref, TiffSource* source, uint32_t* first_directory)
{
    source->ref = ref;
    OktParamBlock pb;
    pb.refNum = ref;
    if (OktPBGetEOFSync(&pb) != kOktNoErr || pb.misc < 0)
        return kTiffAlertNotTiff;
    // Must be set before the first read_at, which refuses anything beyond length.
    source->length = uint32_t(pb.misc);
    uint8_t header[8];
    if (!source->read_at(0, header, sizeof header))
        return kTiffAlertNotTiff;
    const bool little = header[0] == 'I' && header[1] == 'I';
    const bool big = header[0] == 'M' && header[1] == 'M';
    // Set before the u16 and u32 calls below, which decode by it.
    source->swap = !little;
    if ((!little && !big) || source->u16(header + 2) != 42)
        return kTiffAlertNotTiff;
    *first_directory = source->u32(header + 4);
    return 0;
}

int16_t tiff_find_directory(const TiffSource& source, uint32_t first, TiffDirectory* directory)
{
    std::vector<uint32_t> seen;
    std::vector<uint8_t> entries;
    for (uint32_t at = first; at != 0;) {
        // Without this check a directory that points back to an earlier one would keep the loop
        // running forever.
        if (std::find(seen.begin(), seen.end(), at) != seen.end())
            return kTiffAlertNoPicture; // the chain loops
        seen.push_back(at);
        uint8_t count_bytes[2];
        if (!source.read_at(at, count_bytes, 2))
            return kTiffAlertDamaged;
        const uint32_t count = source.u16(count_bytes);
        // The 4 extra bytes are the offset of the next directory, which follows the last entry: 10
        // entries need 124 bytes.
        entries.resize(size_t(count) * kEntrySize + 4);
        // The sum at + 2 cannot wrap, since the count's two bytes were just found to lie within
        // the file.
        if (!source.read_at(at + 2, entries.data(), uint32_t(entries.size())))
            return kTiffAlertDamaged;
        *directory = TiffDirectory{};
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* bytes = entries.data() + size_t(i) * kEntrySize;
            TiffEntry entry;
            entry.tag = source.u16(bytes);
            entry.type = source.u16(bytes + 2);
            entry.count = source.u32(bytes + 4);
            // Copied in file order, as its decoding depends on the entry's type.
            std::memcpy(entry.raw, bytes + 8, 4);
            entry.present = true;
            take_entry(source, entry, directory);
        }
        // A SubfileType other than 1 is a reduced image too.
        if (directory->subfile == 1 && (directory->new_subfile & 5u) == 0)
            return 0;
        // A reduced image or mask was passed over; an offset of 0 here ends the chain.
        at = source.u32(entries.data() + size_t(count) * kEntrySize);
    }
    return kTiffAlertNoPicture;
}
