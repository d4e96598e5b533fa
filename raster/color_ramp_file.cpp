// raster/color_ramp_file.cpp: a ramp as a gradation resource 'QWRA':
// a 32-byte big-endian header, then the colours (evenly spaced ramps) or the
// knot records followed by one segment record per segment.
#include <algorithm>
#include <climits>
#include <cmath>

#include "raster/color_ramp.h"
#include "raster/engine_block.h"
#include "toolkit/be_io.h"
#include "toolkit/fixed_point.h"
#include "toolkit/mem_mgr.h"
#include "toolkit/resource_file.h"

namespace {

// Header kinds: 1 (and 2, a captured list) evenly spaced colours, 3 knots.
constexpr int16_t kFileEvenColors = 1;
constexpr int16_t kFileCapturedColors = 2;
constexpr int16_t kFileKnots = 3;
// The count of the plain black-to-white ramp.
constexpr int16_t kFileBlackToWhite = -1;
// The flag is inverted against RampKnot::smooth: set means the segment is not eased.
constexpr uint16_t kSegmentNotSmooth = 0x02;

// The ramp has no place for angle and spirality: reading passes over them and writing stores the
// defaults given here.
struct RampFileHeader {
    int16_t kind = 0;
    int16_t type = 0;
    int16_t count = 0;
    int16_t shape = 0;
    int32_t angle = 0;
    int32_t spirality = kFixedOne;
};

// One field list serves both reading and writing, so its order is the file layout; a field added
// here has to come out of the padding to keep the 32 bytes.
template <class Io> constexpr void transfer(Io& io, RampFileHeader& h)
{
    io.i16(h.kind);
    io.i16(h.type);
    io.i16(h.count);
    io.i16(h.shape);
    io.i32(h.angle);
    io.i32(h.spirality);
    io.pad(16);
}

struct RampFileKnot {
    int32_t position = 0; // 16.16
    uint32_t color = 0;
    int32_t slope = 0; // 16.16
};

template <class Io> constexpr void transfer(Io& io, RampFileKnot& k)
{
    io.pad(4);
    io.i32(k.position);
    io.u32(k.color);
    io.i32(k.slope);
}

// The blend is stored one higher than kRampBlend*, so 1 is RGB, 2 rising HSL and 3 falling HSL.
struct RampFileSegment {
    uint16_t flags = 0;
    int16_t blendPlusOne = 0;
};

template <class Io> constexpr void transfer(Io& io, RampFileSegment& s)
{
    io.u16(s.flags);
    io.i16(s.blendPlusOne);
    io.pad(4);
}

static_assert(wire_size<RampFileHeader>() == 32);
static_assert(wire_size<RampFileKnot>() == 16);
static_assert(wire_size<RampFileSegment>() == 8);

// Within the 32-bit range: the largest stored value reads back as 32768.0.
int32_t to_fixed(float value)
{
    // Rounded in 64 bits and limited before narrowing, so a value too large for the field sticks
    // at the limit instead of wrapping to the other sign.
    return int32_t(std::clamp<int64_t>(std::llround(double(value) * kFixedOne), INT32_MIN, INT32_MAX));
}

float from_fixed(int32_t value)
{
    return float(value) / float(kFixedOne);
}

bool is_black_to_white(const ColorRamp& ramp)
{
    // Both colours must match exactly, since the short count written for this ramp makes ReadData
    // rebuild it with Init and ignore the stored colours.
    return ramp.kind == kRampEvenColors && ramp.count == 2 && ramp.colors && ramp.colors[0] == 0 &&
           ramp.colors[1] == 0x00FFFFFF;
}

// Reads the body of a ramp whose header has been read into `fresh`
// (blocks null); false with the reason in `result`.
QZResult read_colors(BeReader& in, int32_t count, ColorRamp* fresh)
{
    // The count comes from the file, so it is checked against the bytes left before anything is
    // allocated: 10 bytes hold two colours, and a count of 3 is refused.
    if (count < 1 || in.remaining() / sizeof(uint32_t) < size_t(count)) {
        return kQZFileSystemFailed;
    }
    fresh->kind = kRampEvenColors;
    fresh->colors = static_cast<uint32_t*>(engine_alloc(size_t(count) * sizeof(uint32_t)));
    if (!fresh->colors) {
        return kQZOutOfMemory;
    }
    fresh->count = count;
    for (int32_t i = 0; i < count; ++i) {
        fresh->colors[i] = in.u32();
    }
    return kQZNoError;
}

QZResult read_knots(BeReader& in, int32_t count, ColorRamp* fresh)
{
    constexpr size_t kKnotBytes = wire_size<RampFileKnot>() + wire_size<RampFileSegment>();
    // There is one segment fewer than knots, so one segment's size is added to the bytes left
    // before comparing. Three knots need 3 x 16 + 2 x 8 = 64 bytes, and 64 + 8 equals 3 x 24.
    if (count < 1 || in.remaining() + wire_size<RampFileSegment>() < size_t(count) * kKnotBytes) {
        return kQZFileSystemFailed;
    }
    fresh->kind = kRampKnots;
    fresh->knots = static_cast<RampKnot*>(engine_alloc(size_t(count) * sizeof(RampKnot)));
    if (!fresh->knots) {
        return kQZOutOfMemory;
    }
    fresh->count = count;
    for (int32_t i = 0; i < count; ++i) {
        RampFileKnot k;
        transfer(in, k);
        // The defaults for easing and blend remain on the last knot, which has no segment record
        // after it.
        fresh->knots[i] = {from_fixed(k.position), k.color, from_fixed(k.slope), 0, kRampBlendRgb};
    }
    for (int32_t i = 0; i + 1 < count; ++i) {
        RampFileSegment s;
        transfer(in, s);
        fresh->knots[i].smooth = (s.flags & kSegmentNotSmooth) ? 0 : 1;
        // Values outside the known blends are kept as they are; Evaluate mixes those in RGB.
        fresh->knots[i].blend = s.blendPlusOne - 1;
    }
    return kQZNoError;
}

} // namespace

QZResult ColorRamp::ReadData(std::span<const uint8_t> data)
{
    BeReader in(data);
    RampFileHeader header;
    transfer(in, header);
    if (!in.ok()) {
        return kQZFileSystemFailed;
    }
    // The ramp is built aside and replaces this one only when complete.
    ColorRamp fresh{kRampEvenColors, 0, nullptr, nullptr, header.shape, nullptr};
    QZResult result = kQZNoError;
    // Tested before the kind, because -1 is a marker and not a length. Other counts below 1 are
    // refused by the body readers.
    if (header.count == kFileBlackToWhite) {
        fresh.Init();
        result = fresh.colors ? kQZNoError : kQZOutOfMemory;
    } else if (header.kind == kFileEvenColors || header.kind == kFileCapturedColors) {
        result = read_colors(in, header.count, &fresh);
    } else if (header.kind == kFileKnots) {
        result = read_knots(in, header.count, &fresh);
    } else {
        // A gradation this ramp cannot show: the ramp stays as it was, its
        // table built from it as after any read.
        return BuildTable() ? kQZNoError : kQZOutOfMemory;
    }
    // Set again because Init resets the shape to straight, and set before BuildTable because the
    // table has the shape worked into it.
    fresh.shape = header.shape;
    if (result == kQZNoError && !fresh.BuildTable()) {
        result = kQZOutOfMemory;
    }
    if (result != kQZNoError) {
        // Releases whatever a partial read had allocated; this ramp has not been touched yet.
        fresh.Free();
        return result;
    }
    // The old blocks go first, as the assignment overwrites their pointers. ColorRamp has no
    // destructor, so the new blocks simply pass from fresh to this ramp.
    Free();
    *this = fresh;
    return kQZNoError;
}

QZResult ColorRamp::Read(const TQZString& name, QZResourceFile* file)
{
    QZResource* resource = nullptr;
    QZResult result = file->GetNamedResource(kColorRampResourceType, name, &resource, true);
    if (result != kQZNoError) {
        return result;
    }
    result = resource->Data() ? ReadData({resource->Data(), resource->Size()}) : kQZOutOfMemory;
    // Released only after ReadData is done with the bytes, and on the failure path as well.
    resource->Release();
    return result;
}

uint32_t ColorRamp::FileSize() const
{
    // A negative count is taken as 0. The result has to agree byte for byte with WriteData: two
    // plain colours take 32 + 8 = 40 bytes, and so does black to white, whose colours are written
    // even though its count is -1.
    const auto n = uint32_t(std::max(count, 0));
    if (kind == kRampKnots) {
        return wire_size<RampFileHeader>() + n * wire_size<RampFileKnot>() +
               (n > 0 ? n - 1 : 0) * wire_size<RampFileSegment>();
    }
    return wire_size<RampFileHeader>() + n * sizeof(uint32_t);
}

bool ColorRamp::WriteData(std::span<uint8_t> out) const
{
    RampFileHeader header;
    header.kind = kind == kRampKnots ? kFileKnots : kFileEvenColors;
    header.count = is_black_to_white(*this) ? kFileBlackToWhite : int16_t(count);
    header.shape = int16_t(shape);
    BeWriter writer(out);
    transfer(writer, header);
    if (kind == kRampKnots) {
        for (int32_t i = 0; i < count; ++i) {
            RampFileKnot k{to_fixed(knots[i].position), knots[i].color, to_fixed(knots[i].slope)};
            transfer(writer, k);
        }
        for (int32_t i = 0; i + 1 < count; ++i) {
            RampFileSegment s{uint16_t(knots[i].smooth == 1 ? 0 : kSegmentNotSmooth),
                              int16_t(knots[i].blend + 1)};
            transfer(writer, s);
        }
    } else {
        for (int32_t i = 0; i < count; ++i) {
            writer.u32(colors[i]);
        }
    }
    // True only when the buffer was filled exactly: too small a buffer fails the writer, too large
    // a one fails the size comparison.
    return writer.ok() && writer.size() == out.size();
}

QZResult ColorRamp::Write(const TQZString& name, QZResourceFile* file) const
{
    const uint32_t size = FileSize();
    auto* bytes = static_cast<uint8_t*>(memmgr_alloc(size));
    if (!bytes) {
        return kQZOutOfMemory;
    }
    WriteData({bytes, size});
    QZResource* old = nullptr;
    // An existing resource of that name is detached before the new one is made, so the file does
    // not end up with two. Finding none is no error, while a failed detach ends the write with
    // nothing added.
    if (file->GetNamedResource(kColorRampResourceType, name, &old, false) == kQZNoError) {
        const QZResult detached = old->Detach();
        old->Release();
        if (detached != kQZNoError) {
            memmgr_free(bytes);
            return detached;
        }
    }
    QZResource* resource = nullptr;
    QZResult result = QZResource::Make(bytes, size, file->UniqueID(kColorRampResourceType),
                                       kColorRampResourceType, &name, &resource);
    memmgr_free(bytes);
    if (result != kQZNoError) {
        return result;
    }
    result = file->AddResource(resource);
    if (result == kQZNoError) {
        result = file->WriteResourceData(resource);
    }
    // This method's own reference is given up whether or not the file took the resource. The file
    // is updated only after both adding and writing have succeeded.
    resource->Release();
    return result != kQZNoError ? result : file->UpdateFile(nullptr);
}
