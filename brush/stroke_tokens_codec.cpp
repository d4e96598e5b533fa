// brush/stroke_tokens_codec.cpp: the stored form of stroke points: one point
// (tokens 2 and 295) and the packed runs (tokens 53 and 296), whose further
// points are deltas from the point before.
#include "brush/stroke_tokens.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "toolkit/be_io.h"

namespace {

// The widest difference a 16-bit delta may stand for: 127.99997 pixels.
constexpr int64_t kNarrowDeltaLimit = 0x7FFFFE;
// A narrow delta is the difference in 1/256 pixel.
constexpr int kNarrowDeltaShift = 8;
constexpr int32_t kNarrowDeltaUnit = 1 << kNarrowDeltaShift;
constexpr int kTimeDeltaMax = 255;
constexpr uint8_t kFullPressureByte = 255;
constexpr uint16_t kFullChannelWord = 0xFFFF;

// The 16-bit delta from the reconstructed coordinate: the difference in
// 1/256 pixel, rounded down. Taken from the reconstruction, not from the
// previous point, so that the rounding never accumulates.
int64_t narrow_step(int32_t value, int64_t reconstructed)
{
    return (int64_t(value) - reconstructed) >> kNarrowDeltaShift;
}

// Whether one coordinate of the run needs 32-bit deltas: a jump beyond
// 127.99997 pixels between two points, or a 16-bit delta that would not fit
// once the reconstruction's rounding (up to 255/65536 pixel behind) is added.
bool needs_wide_deltas(std::span<const StrokePoint> run, int32_t StrokePoint::*coordinate)
{
    int64_t reconstructed = run[0].*coordinate;
    for (size_t i = 1; i < run.size(); ++i) {
        const int32_t value = run[i].*coordinate;
        if (std::llabs(int64_t(value) - run[i - 1].*coordinate) > kNarrowDeltaLimit)
            return true;
        const int64_t step = narrow_step(value, reconstructed);
        if (step > std::numeric_limits<int16_t>::max() || step < std::numeric_limits<int16_t>::min())
            return true;
        reconstructed += step * kNarrowDeltaUnit;
    }
    return false;
}

// Whether an optional channel changes from the run's first point.
bool channel_changes(std::span<const StrokePoint> run, int32_t StrokePoint::*channel)
{
    for (const StrokePoint& p : run)
        if (p.*channel != run[0].*channel)
            return true;
    return false;
}

void put_coordinate_delta(BeWriter& out, int32_t value, int32_t& reconstructed, bool wide)
{
    if (wide) {
        // Modulo 2^32, as the reader adds it back.
        out.i32(int32_t(uint32_t(value) - uint32_t(reconstructed)));
        reconstructed = value;
        return;
    }
    const int64_t step = narrow_step(value, reconstructed);
    out.i16(int16_t(step));
    reconstructed = int32_t(reconstructed + step * kNarrowDeltaUnit);
}

// The difference of the time stamps' low 16 bits, at most 255. The reader
// adds the byte to its own reconstruction, so a longer gap leaves the
// reconstructed times behind.
uint8_t time_delta(int32_t previous, int32_t time)
{
    const auto difference = int16_t(uint16_t(uint32_t(time)) - uint16_t(uint32_t(previous)));
    return uint8_t(difference > kTimeDeltaMax ? kTimeDeltaMax : difference);
}

uint8_t pressure_byte(int32_t pressure)
{
    return pressure >= kStrokeChannelOne ? kFullPressureByte : uint8_t(uint32_t(pressure) >> 8);
}

uint16_t channel_word(int32_t value)
{
    return value >= kStrokeChannelOne ? kFullChannelWord : uint16_t(uint32_t(value));
}

int32_t pressure_from_byte(uint8_t byte)
{
    return byte == kFullPressureByte ? kStrokeChannelOne : int32_t(byte) << 8;
}

int32_t channel_from_word(uint16_t word)
{
    return word == kFullChannelWord ? kStrokeChannelOne : int32_t(word);
}

int32_t add_wrapping(int32_t value, int32_t delta)
{
    return int32_t(uint32_t(value) + uint32_t(delta));
}

struct OptionalChannel {
    uint16_t flag;
    int32_t StrokePoint::*field;
};
constexpr OptionalChannel kOptionalChannels[] = {
    {kStrokeRunTilt, &StrokePoint::tilt},
    {kStrokeRunBearing, &StrokePoint::bearing},
    {kStrokeRunWheel, &StrokePoint::wheel},
};

} // namespace

uint16_t stroke_run_flags(std::span<const StrokePoint> run)
{
    if (run.size() < 2)
        return 0;
    uint16_t flags = 0;
    if (needs_wide_deltas(run, &StrokePoint::x))
        flags |= kStrokeRunWideX;
    if (needs_wide_deltas(run, &StrokePoint::y))
        flags |= kStrokeRunWideY;
    for (const OptionalChannel& channel : kOptionalChannels)
        if (channel_changes(run, channel.field))
            flags |= channel.flag;
    return flags;
}

int32_t stroke_run_delta_size(uint16_t flags)
{
    int32_t size = (flags & kStrokeRunWideX) ? 4 : 2;
    size += (flags & kStrokeRunWideY) ? 4 : 2;
    size += 2; // time and pressure bytes
    for (const OptionalChannel& channel : kOptionalChannels)
        if (flags & channel.flag)
            size += 2;
    return size;
}

ScriptToken encode_stroke_run(std::span<const StrokePoint> run,
                              std::span<uint8_t, kStrokeRunMaxLength> stored)
{
    if (run.empty() || run.size() > size_t(kPendingStrokeCapacity))
        return ScriptToken{};
    StrokePoint first = run[0];
    BeWriter out(std::span<uint8_t>(stored).subspan(kScriptTokenHeaderSize));
    if (run.size() == 1) {
        const ScriptToken header{kStrokePoint6Token, 0, kStrokePoint6Length};
        store_script_token(header, stored.data());
        transfer(out, first);
        return header;
    }
    const uint16_t flags = stroke_run_flags(run);
    const auto count = int32_t(run.size());
    const ScriptToken header{kStrokeRunToken, flags,
                             kStrokeRunFixedLength + (count - 1) * stroke_run_delta_size(flags)};
    store_script_token(header, stored.data());
    out.u16(uint16_t(count));
    transfer(out, first);
    int32_t x = first.x;
    int32_t y = first.y;
    for (size_t i = 1; i < run.size(); ++i) {
        const StrokePoint& p = run[i];
        put_coordinate_delta(out, p.x, x, (flags & kStrokeRunWideX) != 0);
        put_coordinate_delta(out, p.y, y, (flags & kStrokeRunWideY) != 0);
        out.u8(time_delta(run[i - 1].time, p.time));
        out.u8(pressure_byte(p.pressure));
        for (const OptionalChannel& channel : kOptionalChannels)
            if (flags & channel.flag)
                out.u16(channel_word(p.*channel.field));
    }
    return header;
}

// ---- Reading

bool StrokeMemorySource::read(uint8_t* out, int32_t n)
{
    if (n < 0 || size_t(n) > bytes_.size() - position_)
        return false;
    std::copy_n(bytes_.data() + position_, n, out);
    position_ += size_t(n);
    return true;
}

bool StrokePointReader::fail(StrokeReadStatus status)
{
    status_ = status;
    return false;
}

bool StrokePointReader::take(uint8_t* out, int32_t n)
{
    if (n > unread_ || !source_.read(out, n))
        return fail(StrokeReadStatus::EndOfData);
    unread_ -= n;
    return true;
}

bool StrokePointReader::begin()
{
    unread_ = header_.length - kScriptTokenHeaderSize;
    if (unread_ < 0)
        return fail(StrokeReadStatus::Damaged);
    switch (header_.id) {
    case kStrokePointToken:
    case kStrokePoint6Token:
        count_ = 1;
        if (header_.length != (header_.id == kStrokePointToken ? kStrokePointLength : kStrokePoint6Length))
            return fail(StrokeReadStatus::Damaged);
        return true;
    case kLegacyStrokeRunToken:
    case kStrokeRunToken: {
        const int32_t fixed =
            header_.id == kStrokeRunToken ? kStrokeRunFixedLength : kLegacyStrokeRunFixedLength;
        if (header_.length < fixed)
            return fail(StrokeReadStatus::Damaged);
        uint8_t stored[2];
        if (!take(stored, 2))
            return false;
        count_ = load_be16(stored);
        delta_size_ = stroke_run_delta_size(header_.aux);
        // The count must give the token's length exactly: a run that claims
        // more points than it holds is never read past its end.
        const int64_t length = fixed + int64_t(count_ - 1) * delta_size_;
        if (count_ == 0 || length != header_.length)
            return fail(StrokeReadStatus::Damaged);
        return true;
    }
    default:
        return fail(StrokeReadStatus::Damaged);
    }
}

bool StrokePointReader::first_point(StrokePoint* point)
{
    const bool legacy = header_.id == kStrokePointToken || header_.id == kLegacyStrokeRunToken;
    uint8_t stored[kStrokePointStoredSize];
    const int32_t size = legacy ? kLegacyStrokePointStoredSize : kStrokePointStoredSize;
    if (!take(stored, size))
        return false;
    BeReader in(stored, size_t(size));
    if (legacy) {
        int32_t values[6];
        for (int32_t& v : values)
            v = in.i32();
        last_ = widen_legacy_stroke_point(values);
    } else {
        transfer(in, last_);
    }
    *point = last_;
    return true;
}

bool StrokePointReader::delta_point(StrokePoint* point)
{
    uint8_t stored[kStrokeRunMaxDeltaSize];
    if (!take(stored, delta_size_))
        return false;
    BeReader in(stored, size_t(delta_size_));
    const uint16_t flags = header_.aux;
    last_.x =
        add_wrapping(last_.x, (flags & kStrokeRunWideX) ? in.i32() : int32_t(in.i16()) * kNarrowDeltaUnit);
    last_.y =
        add_wrapping(last_.y, (flags & kStrokeRunWideY) ? in.i32() : int32_t(in.i16()) * kNarrowDeltaUnit);
    last_.time = add_wrapping(last_.time, in.u8());
    last_.pressure = pressure_from_byte(in.u8());
    for (const OptionalChannel& channel : kOptionalChannels)
        if (flags & channel.flag)
            last_.*channel.field = channel_from_word(in.u16());
    *point = last_;
    return true;
}

bool StrokePointReader::next(StrokePoint* point)
{
    if (status_ != StrokeReadStatus::Ok || index_ >= count_)
        return false;
    if (!(index_ == 0 ? first_point(point) : delta_point(point)))
        return false;
    ++index_;
    return true;
}
