// toolkit/qz_byteswap_stream.h: a memory stream with the binary big-endian
// typed form (the system's Mac-style data convention).
//
// Numbers are written most significant byte first: 2 bytes for shorts, 4 for
// longs, ints and floats, 8 for doubles; chars are one raw byte (a char read
// does not skip blanks). A toolkit
// string is written in stored form behind a length field of 1 byte when the
// string's capacity is 255 or less, 4 bytes otherwise; the reader decides by
// the capacity of the string it reads into. Words, C strings, tokens and
// quoted writes keep the text forms; a bool is the next byte that is not a
// blank, true when not 0. A read that runs past the end sets
// the end bit and leaves its target unchanged.
#pragma once
#include <cstdint>

#include "toolkit/qz_strstream.h"

class TQZByteSwapStream : public TQZstrstream {
  public:
    // TQZByteSwapStream_empty: growable, as the memory stream's first form.
    TQZByteSwapStream() = default;
    // Reads size bytes of caller memory in place (open mode 1); the memory
    // must outlive the stream and is never written.
    TQZByteSwapStream(const void* data, int32_t size) : TQZstrstream(data, size) {}

    TQZiostream& ReadString(TQZString& value) override;
    TQZiostream& ReadDouble(double& value) override;
    TQZiostream& ReadFloat(float& value) override;
    TQZiostream& ReadULong(uint32_t& value) override;
    TQZiostream& ReadLong(int32_t& value) override;
    TQZiostream& ReadUShort(uint16_t& value) override;
    TQZiostream& ReadShort(int16_t& value) override;
    TQZiostream& ReadUInt(uint32_t& value) override;
    TQZiostream& ReadInt(int32_t& value) override;
    TQZiostream& ReadUChar(uint8_t& value) override;
    TQZiostream& ReadChar(char& value) override;

    TQZiostream& WriteString(const TQZString& value) override;
    TQZiostream& WriteDouble(double value) override;
    TQZiostream& WriteFloat(float value) override;
    TQZiostream& WriteULong(uint32_t value) override;
    TQZiostream& WriteLong(int32_t value) override;
    TQZiostream& WriteUShort(uint16_t value) override;
    TQZiostream& WriteShort(int16_t value) override;
    TQZiostream& WriteUInt(uint32_t value) override;
    TQZiostream& WriteInt(int32_t value) override;

  private:
    template <class T> bool ReadBe(T& value);
    template <class T> void WriteBe(T value);
};
