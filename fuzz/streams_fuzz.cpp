// fuzz/streams_fuzz.cpp: the toolkit's memory streams reading the input,
// in the text form or the binary big-endian form, through a sequence of
// typed reads, line reads, raw reads and moves that the input chooses.
//
// Input: a mode byte, an operation count n, n operations of two bytes
// (kind, argument), then the stream's data.
//   mode 0-3 (low two bits): a binary stream over read-only memory; a text
//   stream over a C string; a text stream over read-only memory; a text
//   stream over writable memory (the only one that may change its bytes).
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "toolkit/qz_byteswap_stream.h"
#include "toolkit/qz_string.h"
#include "toolkit/qz_strstream.h"

namespace {

enum Mode : uint8_t { kBinary, kCString, kTextReadOnly, kTextWritable };

// Buffer sizes and distances an argument's low four bits choose.
constexpr int32_t kSizes[16] = {0, 1, 2, 3, 4, 5, 7, 8, 15, 16, 31, 63, 64, 255, 256, 257};

int32_t size_of(uint8_t argument)
{
    return kSizes[argument & 15];
}

template <class String> void read_string(TQZiostream& in, uint8_t)
{
    String s;
    in.ReadString(s);
    fuzz_check(s.ByteLength() <= s.Capacity() && s.Text()[s.ByteLength()] == '\0',
               "ReadString keeps the string within its capacity");
}

// A typed read into a local: only what the stream does matters.
template <class T, TQZiostream& (TQZiostream::*Read)(T&)> void read_value(TQZiostream& in, uint8_t)
{
    T value{};
    (in.*Read)(value);
}

enum class Word : uint8_t { kCString, kUCString, kToken };

template <Word kind> void read_word(TQZiostream& in, uint8_t argument)
{
    FuzzBuffer b{size_t(size_of(argument))};
    if (kind == Word::kCString)
        in.ReadCString(b.Get(), b.Size());
    else if (kind == Word::kUCString)
        in.ReadUCString(reinterpret_cast<uint8_t*>(b.Get()), b.Size());
    else
        in.ReadToken(b.Get(), b.Size());
    fuzz_check(b.Terminated(), "a word or token is terminated within its buffer");
}

// The high bit of the argument picks another delimiter than the line ends.
template <bool keep> void get_line(TQZiostream& in, uint8_t argument)
{
    const int32_t n = size_of(argument);
    const char delimiter = argument & 0x80 ? ';' : '\n';
    FuzzBuffer b{size_t(n) + 1};
    if (keep)
        in.GetLineKeep(b.Get(), n, delimiter);
    else
        in.GetLineDrop(b.Get(), n, delimiter);
    fuzz_check(std::strlen(b.Get()) <= size_t(n), "a line holds at most n characters");
    fuzz_check(in.LastCount() >= 0 && in.LastCount() <= n + 1, "a line's count is what it consumed");
}

void read_raw(TQZiostream& in, uint8_t argument)
{
    const int32_t n = size_of(argument);
    FuzzBuffer b{size_t(n)};
    in.Read(b.Get(), n);
    fuzz_check(in.LastCount() >= 0 && in.LastCount() <= n, "Read delivers at most what was asked");
}

// Bits 4-5 of the argument are the origin: 3 is none of the three, which the
// stream must ignore; the high bit makes the distance negative.
void seek(TQZiostream& in, uint8_t argument)
{
    in.Seek(argument & 0x80 ? -size_of(argument) : size_of(argument), (argument >> 4) & 3);
}

void get(TQZiostream& in, uint8_t)
{
    char c = 0;
    in.Get(c);
}

void put_back(TQZiostream& in, uint8_t argument)
{
    in.PutBack(char(argument));
}

void size(TQZiostream& in, uint8_t)
{
    in.Size();
}

using Operation = void (*)(TQZiostream&, uint8_t);
constexpr Operation kOperations[] = {
    read_string<TQZString15>,
    read_string<TQZString255>,
    read_string<TQZString1023>,
    read_value<double, &TQZiostream::ReadDouble>,
    read_value<float, &TQZiostream::ReadFloat>,
    read_value<uint32_t, &TQZiostream::ReadULong>,
    read_value<int32_t, &TQZiostream::ReadLong>,
    read_value<uint16_t, &TQZiostream::ReadUShort>,
    read_value<int16_t, &TQZiostream::ReadShort>,
    read_value<uint32_t, &TQZiostream::ReadUInt>,
    read_value<int32_t, &TQZiostream::ReadInt>,
    read_value<bool, &TQZiostream::ReadBool>,
    read_value<uint8_t, &TQZiostream::ReadUChar>,
    read_value<char, &TQZiostream::ReadChar>,
    read_word<Word::kCString>,
    read_word<Word::kUCString>,
    read_word<Word::kToken>,
    get_line<true>,
    get_line<false>,
    read_raw,
    seek,
    get,
    put_back,
    size,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const auto mode = Mode(input.Byte() & 3);
    const size_t count = input.Byte();
    std::vector<uint8_t> program;
    for (size_t k = 0; k < 2 * count; ++k)
        program.push_back(input.Byte());
    // The stream reads an exact copy, so that reading past the data or
    // writing into memory the stream must only read shows.
    const std::vector<char> original(input.Rest(), input.Rest() + input.RestSize());
    std::vector<char> memory(original);
    if (mode == kCString)
        memory.push_back('\0');
    const auto length = int32_t(mode == kCString ? std::strlen(memory.data()) : memory.size());

    std::unique_ptr<TQZiostream> stream;
    switch (mode) {
    case kBinary:
        stream = std::make_unique<TQZByteSwapStream>(memory.data(), length);
        break;
    case kCString:
        stream = std::make_unique<TQZstrstream>(memory.data());
        break;
    case kTextReadOnly:
        stream = std::make_unique<TQZstrstream>(memory.data(), length, kQZStreamRead);
        break;
    case kTextWritable:
        stream = std::make_unique<TQZstrstream>(memory.data(), length, kQZStreamRead | kQZStreamWrite);
        break;
    }
    for (size_t k = 0; k + 1 < program.size(); k += 2) {
        kOperations[program[k] % std::size(kOperations)](*stream, program[k + 1]);
        const int32_t at = stream->Tell();
        fuzz_check(at >= 0 && at <= length, "the position stays within the data");
    }
    if (mode == kCString)
        memory.pop_back();
    if (mode != kTextWritable)
        fuzz_check(memory == original, "a stream over memory it only reads leaves the memory as it was");
    return 0;
}
