// toolkit/qz_byteswap_stream.cpp: binary big-endian typed reads and writes.
#include "toolkit/qz_byteswap_stream.h"

#include <span>

#include "toolkit/be_io.h"
#include "toolkit/mem_mgr.h"
#include "toolkit/qz_string.h"

namespace {

// Strings of at most this capacity carry a 1-byte length; others 4 bytes.
constexpr uint32_t kShortStringCapacity = 255;

// Overloads let ReadBe and WriteBe pick the encoding from the value's type. None takes a signed
// integer or char, so those callers go through the unsigned type of the same width; passing
// int32_t directly would not compile.
void put(BeWriter& out, uint8_t v)
{
    out.u8(v);
}
void put(BeWriter& out, uint16_t v)
{
    out.u16(v);
}
void put(BeWriter& out, uint32_t v)
{
    out.u32(v);
}
void put(BeWriter& out, float v)
{
    out.f32(v);
}
void put(BeWriter& out, double v)
{
    out.f64(v);
}
void get(BeReader& in, uint8_t& v)
{
    in.u8(v);
}
void get(BeReader& in, uint16_t& v)
{
    in.u16(v);
}
void get(BeReader& in, uint32_t& v)
{
    in.u32(v);
}
void get(BeReader& in, float& v)
{
    in.f32(v);
}
void get(BeReader& in, double& v)
{
    in.f64(v);
}

} // namespace

// A short read sets the end bit (the memory stream does) and leaves the target.
template <class T> bool TQZByteSwapStream::ReadBe(T& value)
{
    // The buffer is exactly as wide as T, so the type chosen by the caller fixes how many bytes
    // leave the stream: 2 for uint16_t, 8 for double.
    uint8_t bytes[sizeof(T)];
    Read(bytes, int32_t(sizeof bytes));
    if (LastCount() != int32_t(sizeof bytes))
        return false;
    BeReader in(bytes, sizeof bytes);
    get(in, value);
    return true;
}

template <class T> void TQZByteSwapStream::WriteBe(T value)
{
    // The value is encoded here first and handed to Write in a single call.
    uint8_t bytes[sizeof(T)];
    BeWriter out{std::span<uint8_t>(bytes)};
    put(out, value);
    Write(bytes, int32_t(sizeof bytes));
}

TQZiostream& TQZByteSwapStream::ReadDouble(double& value)
{
    ReadBe(value);
    return *this;
}

TQZiostream& TQZByteSwapStream::ReadFloat(float& value)
{
    ReadBe(value);
    return *this;
}

TQZiostream& TQZByteSwapStream::ReadULong(uint32_t& value)
{
    ReadBe(value);
    return *this;
}

TQZiostream& TQZByteSwapStream::ReadLong(int32_t& value)
{
    // Read as unsigned, then converted: the bytes FF FF FF FE give -2. The separate variable keeps
    // value unchanged when the read falls short.
    uint32_t bits = 0;
    if (ReadBe(bits))
        value = int32_t(bits);
    return *this;
}

TQZiostream& TQZByteSwapStream::ReadUShort(uint16_t& value)
{
    ReadBe(value);
    return *this;
}

TQZiostream& TQZByteSwapStream::ReadShort(int16_t& value)
{
    uint16_t bits = 0;
    if (ReadBe(bits))
        value = int16_t(bits);
    return *this;
}

TQZiostream& TQZByteSwapStream::ReadUInt(uint32_t& value)
{
    return ReadULong(value);
}

TQZiostream& TQZByteSwapStream::ReadInt(int32_t& value)
{
    return ReadLong(value);
}

TQZiostream& TQZByteSwapStream::ReadUChar(uint8_t& value)
{
    ReadBe(value);
    return *this;
}

TQZiostream& TQZByteSwapStream::ReadChar(char& value)
{
    uint8_t bits = 0;
    if (ReadBe(bits))
        value = char(bits);
    return *this;
}

// The width of the length prefix follows the receiving string's capacity, not the data. A string
// must therefore be read into one whose capacity lies on the same side of 255 as the one written,
// or the prefix is misread and everything after it shifts.
TQZiostream& TQZByteSwapStream::ReadString(TQZString& value)
{
    uint32_t length = 0;
    if (value.Capacity() <= kShortStringCapacity) {
        uint8_t shortLength = 0;
        ReadBe(shortLength);
        length = shortLength;
    } else {
        ReadBe(length);
    }
    // A failed prefix read leaves length at 0, so it ends here too, as does a stream whose state
    // was already nonzero. The target becomes empty, unlike the numeric reads, which keep the old
    // value.
    if (State() != 0 || length == 0) {
        value.Assign("", 0);
        return *this;
    }
    // The length comes from the data: it sizes nothing until the bytes are
    // known to be there.
    if (length > uint32_t(Remaining())) {
        // The prefix has been consumed by now, but none of the text is.
        AddState(kQZStreamEnd);
        value.Assign("", 0);
        return *this;
    }
    char* bytes = static_cast<char*>(memmgr_alloc(length));
    if (!bytes) {
        Fail(kQZStreamOutOfRange);
        value.Assign("", 0);
        return *this;
    }
    Read(bytes, int32_t(length));
    value.Assign(bytes, length);
    memmgr_free(bytes);
    // Converts in place, so it has to follow Assign.
    value.FromStoredForm();
    return *this;
}

TQZiostream& TQZByteSwapStream::WriteString(const TQZString& value)
{
    TQZDynamicString stored;
    value.ToStoredForm(stored);
    // Counts the bytes of the stored form, since those are what gets written.
    uint32_t length = stored.ByteLength();
    if (value.Capacity() <= kShortStringCapacity) {
        // Clamped before the cast to one byte: a length of 300 becomes 255 and the first 255 bytes
        // are written, where the bare cast would give 44.
        length = length < kShortStringCapacity ? length : kShortStringCapacity;
        WriteBe(uint8_t(length));
    } else {
        WriteBe(length);
    }
    // An empty string is its prefix alone, and no text follows a prefix that failed.
    if (length != 0 && State() == 0)
        Write(stored.Text(), int32_t(length));
    return *this;
}

TQZiostream& TQZByteSwapStream::WriteDouble(double value)
{
    WriteBe(value);
    return *this;
}

TQZiostream& TQZByteSwapStream::WriteFloat(float value)
{
    WriteBe(value);
    return *this;
}

TQZiostream& TQZByteSwapStream::WriteULong(uint32_t value)
{
    WriteBe(value);
    return *this;
}

TQZiostream& TQZByteSwapStream::WriteLong(int32_t value)
{
    // The cast keeps the bit pattern, so -2 goes out as FF FF FF FE and ReadLong restores it.
    WriteBe(uint32_t(value));
    return *this;
}

TQZiostream& TQZByteSwapStream::WriteUShort(uint16_t value)
{
    WriteBe(value);
    return *this;
}

TQZiostream& TQZByteSwapStream::WriteShort(int16_t value)
{
    WriteBe(uint16_t(value));
    return *this;
}

TQZiostream& TQZByteSwapStream::WriteUInt(uint32_t value)
{
    WriteBe(value);
    return *this;
}

TQZiostream& TQZByteSwapStream::WriteInt(int32_t value)
{
    WriteBe(uint32_t(value));
    return *this;
}
