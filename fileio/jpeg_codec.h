// fileio/jpeg_codec.h: JPEG coding in memory over the IJG library
// (libjpeg-turbo), for the file functions of jpeg_files.h.
//
// The library reports errors by a long jump; every call here catches it and
// answers with a status, so nothing escapes and every library record is
// destroyed on every path. Its warnings (corrupt data, a premature end, extra
// bytes) count as errors: a doubtful file is refused whole. A file with more
// than kJpegMaxScans scans is refused too, so that a crafted progressive file
// cannot keep the decoder busy for minutes.
// Any thread; one object per thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int32_t kJpegMaxScans = 100;

enum class JpegStatus {
    Done,
    Damaged,    // the library refused the data, or the sides are out of bounds
    ColorSpace, // neither grey nor RGB nor YCbCr
    NoMemory,   // a buffer of the coder could not be had
};

// True for sides of 1 to kJpegMaxSide and at most kJpegMaxPixels in all
// (jpeg_files.h).
bool jpeg_sides_in_bounds(int64_t width, int64_t height);

struct JpegDecoderState;

// Decodes one JPEG held in memory: Open reads the header, then one Read
// decodes every row. The bytes are borrowed until the decoder goes.
class JpegDecoder {
  public:
    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Reads the header and checks the colour space and the sides.
    [[nodiscard]] JpegStatus Open(const uint8_t* bytes, size_t size);
    int32_t Width() const;
    int32_t Height() const;

    // After a successful Open: width x height grey bytes, colour as
    // (59 G + 30 R + 11 B) / 100.
    [[nodiscard]] JpegStatus ReadGrey(uint8_t* out);
    // After a successful Open: width x height words 0x00RRGGBB, grey as
    // red = green = blue.
    [[nodiscard]] JpegStatus ReadPixels(uint32_t* out);

  private:
    std::unique_ptr<JpegDecoderState> state_;
};

// Where the encoder takes its rows: Row(y) gives row y (0 at the top) as
// width words 0x00RRGGBB (the top byte ignored), valid until the next call.
class JpegRowSource {
  public:
    virtual const uint32_t* Row(int32_t y) = 0;

  protected:
    ~JpegRowSource() = default;
};

// Codes width x height rows of `source` as a three-component baseline JPEG,
// quality 100, floating-point DCT, optimized Huffman tables, 72 dots per
// inch, into `out` (replaced). Sides out of bounds give Damaged.
[[nodiscard]] JpegStatus encode_jpeg(int32_t width, int32_t height, JpegRowSource& source,
                                     std::vector<uint8_t>& out);
