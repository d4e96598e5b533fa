/*
 * Checks the steps that turn a row of pixels into stored bytes and back, each step on its own.
 * Pixels are split into byte planes, the planes are turned into differences against the left
 * neighbour and the row above, and runs of equal bytes are packed into items. Two further groups
 * cover byte swapping of pixel words and the search for top bytes. Expected bytes are either
 * written out by hand or computed from a plain definition inside the test, so an encoder and a
 * decoder that share a mistake do not pass merely by agreeing. Guard values around the buffers
 * show writes outside the row.
 */
#include "fileio/doc_row_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A photographic-like row: smooth gradients with a little noise.
Bytes smooth_bytes(size_t n, uint32_t seed)
{
    Bytes b(n);
    // The sequence depends on the seed alone, so a failing width or row can be reproduced from its
    // message.
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        // The gradient rises by one every three bytes, and the top three bits of the state add
        // noise of 0 to 7. Sums past 255 wrap, so long rows also contain jumps from high to low
        // values.
        b[i] = uint8_t(i / 3 + seed * 7 + (state >> 29));
    }
    return b;
}

TEST(DocRowPrediction, TwoPixelRowsGiveTheDocumentedBytes)
{
    const uint32_t pixels[2] = {0x01020304, 0x05060708};
    uint8_t planes[8];
    split_pixel_planes(pixels, 2, planes);
    EXPECT_EQ(Bytes(planes, planes + 8), (Bytes{1, 5, 2, 6, 3, 7, 4, 8}));
    uint8_t out[8], previous[8];
    // The last argument marks the first row of a sequence. `previous` is uninitialised here, so
    // the call must not depend on its contents; it leaves this row's differences there for the
    // next call.
    predict_row(planes, out, previous, 8, true);
    // Differences run across the plane boundaries: 2 - 5 = 0xFD.
    EXPECT_EQ(Bytes(out, out + 8), (Bytes{1, 4, 0xFD, 4, 0xFD, 4, 0xFD, 4}));
    // The same row again differs from the first in nothing.
    predict_row(planes, out, previous, 8, false);
    EXPECT_EQ(Bytes(out, out + 8), Bytes(8, 0));
    uint32_t joined[2];
    // The planes still hold the split pixels, since prediction writes to `out` and `previous`
    // only.
    join_pixel_planes(planes, 2, joined);
    EXPECT_EQ(joined[0], pixels[0]);
    EXPECT_EQ(joined[1], pixels[1]);
}

TEST(DocRowPrediction, RowsOfEveryWidthComeBack)
{
    // These widths are plain byte counts, not pixels times four, so lengths such as 1, 3 and 257
    // are covered too.
    for (size_t width : {1u, 2u, 3u, 4u, 5u, 31u, 64u, 257u, 1000u}) {
        // Writer and reader each carry their own running state. Sharing one buffer would let the
        // reader see differences it has not yet decoded.
        Bytes previous_w(width), previous_r(width), out(width);
        for (uint32_t row = 0; row < 4; ++row) {
            const Bytes source = smooth_bytes(width, row);
            predict_row(source.data(), out.data(), previous_w.data(), width, row == 0);
            // Decoding happens in place: `out` goes in as differences and comes back as the source
            // row. Rows have to be undone in the order they were predicted, because each one needs
            // the state left by the row above.
            unpredict_row(out.data(), previous_r.data(), width, row == 0);
            ASSERT_EQ(out, source) << "width " << width << " row " << row;
        }
    }
}

TEST(DocRowPrediction, MatchesTheDefinitionAtEveryWidth)
{
    // The vector loops take 16 bytes (4 pixels) at a time; every tail length
    // is checked against the definition.
    for (int width = 1; width <= 40; ++width) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x)
            pixels[size_t(x)] = uint32_t(x) * 0x9E3779B9u + uint32_t(width) * 77u;
        const size_t length = size_t(width) * 4;
        Bytes planes(length);
        split_pixel_planes(pixels.data(), width, planes.data());
        // Plane k starts at k * width, with the top byte in plane 0. For width 3, the lowest byte
        // of pixel 1 lies at 3 * 3 + 1 = 10.
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(planes[size_t(k * width + x)], uint8_t(pixels[size_t(x)] >> (24 - 8 * k))) << width;
        std::vector<uint32_t> joined(static_cast<size_t>(width));
        join_pixel_planes(planes.data(), width, joined.data());
        ASSERT_EQ(joined, pixels) << width;

        const Bytes row1 = smooth_bytes(length, uint32_t(width));
        const Bytes row2 = smooth_bytes(length, uint32_t(width) + 9);
        Bytes previous(length), out(length), back_previous(length);
        // The output of this call is overwritten by the next one; it is made to fill `previous`
        // with the differences of row1.
        predict_row(row1.data(), out.data(), previous.data(), length, true);
        predict_row(row2.data(), out.data(), previous.data(), length, false);
        for (size_t i = 0; i < length; ++i) {
            // The definition: the first byte stands for itself, later bytes are the difference
            // from their left neighbour modulo 256. The output is this value for the current row
            // minus the same value for the row above, and `previous` keeps the value itself, not
            // the raw row.
            const auto h = [&](const Bytes& r) { return uint8_t(i == 0 ? r[0] : r[i] - r[i - 1]); };
            ASSERT_EQ(out[i], uint8_t(h(row2) - h(row1))) << "width " << width << " byte " << i;
            ASSERT_EQ(previous[i], h(row2));
        }
        Bytes again = row1;
        predict_row(row1.data(), again.data(), back_previous.data(), length, true);
        unpredict_row(again.data(), back_previous.data(), length, true);
        ASSERT_EQ(again, row1) << width;
    }
}

TEST(DocRowPrediction, RowsPredictedAloneEqualTheRunningPrediction)
{
    // The coding threads predict each row from itself and the row above
    // (as pixels or as bytes); the bytes must be those of the running form.
    for (int width = 1; width <= 40; ++width) {
        const size_t length = size_t(width) * 4;
        Bytes previous(length), running(length), planes(length), diff(length), alone(length),
            bytes_alone(length);
        std::vector<uint32_t> above;
        for (uint32_t row = 0; row < 3; ++row) {
            const Bytes b = smooth_bytes(length, uint32_t(width) * 5 + row);
            std::vector<uint32_t> pixels(static_cast<size_t>(width));
            std::memcpy(pixels.data(), b.data(), length);
            split_pixel_planes(pixels.data(), width, planes.data());
            predict_row(planes.data(), running.data(), previous.data(), length, row == 0);

            // Subtracting the row above first and the left neighbour second gives the same bytes
            // as the running order, because the subtractions are modulo 256. With 10, 13 above 20,
            // 25, across then down is 5 - 3 = 2, and down then across is 12 - 10 = 2. The row
            // above is already taken off here, so the next call gets a null one.
            split_pixel_difference(pixels.data(), row == 0 ? nullptr : above.data(), width, diff.data());
            predict_row_from(diff.data(), nullptr, alone.data(), length);
            ASSERT_EQ(alone, running) << "pixels, width " << width << " row " << row;

            Bytes above_planes(length);
            if (row > 0)
                split_pixel_planes(above.data(), width, above_planes.data());
            // A null row above must act like a row of zeros, which is how the first row of a
            // sequence is coded.
            predict_row_from(planes.data(), row == 0 ? nullptr : above_planes.data(), bytes_alone.data(),
                             length);
            ASSERT_EQ(bytes_alone, running) << "bytes, width " << width << " row " << row;
            above = pixels;
        }
    }
}

TEST(DocPixelWords, SwapsEveryWordAtEveryWidthAndOffsetAndInPlace)
{
    // The vector loop takes 4 words at a time; widths 0 to 17 cover every
    // tail, offsets 1 and 3 unaligned buffers. Expected bytes are the file's
    // order written out by hand: top byte, red, green, blue.
    for (int width = 0; width <= 17; ++width)
        for (size_t offset : {0u, 1u, 3u}) {
            std::vector<uint32_t> pixels(static_cast<size_t>(width));
            for (int x = 0; x < width; ++x)
                pixels[size_t(x)] = 0xA0000000u + uint32_t(x) * 0x01030507u + uint32_t(width);
            // The filler 0xEE lies before the row for `offset` bytes and after it for four, so a
            // vector step that runs over either edge shows up.
            Bytes stored(4 * size_t(width) + offset + 4, 0xEE);
            swap_pixel_words(pixels.data(), stored.data() + offset, width);
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(stored[offset + 4 * size_t(x) + size_t(k)],
                              uint8_t(pixels[size_t(x)] >> (24 - 8 * k)))
                        << "width " << width << " offset " << offset;
            for (size_t i = 0; i < offset; ++i)
                ASSERT_EQ(stored[i], 0xEE);
            for (size_t i = offset + 4 * size_t(width); i < stored.size(); ++i)
                ASSERT_EQ(stored[i], 0xEE) << "written past the row, width " << width;
            // One spare word at the end serves as the guard for the opposite direction.
            std::vector<uint32_t> back(static_cast<size_t>(width) + 1, 0x12345678u);
            swap_pixel_words(stored.data() + offset, back.data(), width);
            ASSERT_EQ(back.back(), 0x12345678u) << "written past the row, width " << width;
            back.pop_back();
            ASSERT_EQ(back, pixels) << "width " << width << " offset " << offset;
            // Source and destination are the same here, so each group of words must be read before
            // it is written. A second swap restores the machine's own order, which is why the
            // result is compared with the original pixels.
            swap_pixel_words(stored.data() + offset, stored.data() + offset, width);
            std::vector<uint32_t> in_place(static_cast<size_t>(width));
            for (size_t x = 0; x < in_place.size(); ++x)
                std::memcpy(&in_place[x], stored.data() + offset + 4 * x, 4);
            ASSERT_EQ(in_place, pixels) << "in place, width " << width << " offset " << offset;
        }
}

// A single top byte anywhere, in the four-pixel steps or the tail, is
// found (at any byte offset, the pixel past the row not looked at, nothing
// changed); clearing takes every top byte and nothing else, and a row of
// colour alone is left as it was.
TEST(DocPixelWords, TopBytesAreFoundAndClearedAtEveryWidthAndPlace)
{
    // At width 0 the loop below still runs once, with nothing marked, and the answer must be no.
    for (int width = 0; width <= 17; ++width)
        for (int marked = -1; marked < width; ++marked)
            for (bool clear : {false, true}) {
                // The extra pixel past the row has a top byte of 0x5A. Reading one pixel too far
                // would report a top byte in an unmarked row, and clearing too far would change
                // it.
                std::vector<uint32_t> pixels(static_cast<size_t>(width) + 1, 0x5A000000u);
                for (int x = 0; x < width; ++x)
                    pixels[size_t(x)] = 0x00FFFFFFu - uint32_t(x) * 0x00010305u;
                if (marked >= 0)
                    pixels[size_t(marked)] |= 0x01000000u; // the lowest bit of the top byte
                // Varies the alignment with the width, from 0 to 3 bytes, so the byte-based search
                // cannot rely on aligned words.
                const size_t offset = size_t(width % 4);
                Bytes stored(offset + 4 * pixels.size());
                std::memcpy(stored.data() + offset, pixels.data(), 4 * pixels.size());
                EXPECT_EQ(pixel_row_has_top_bytes(stored.data() + offset, width), marked >= 0)
                    << "machine order, width " << width << " marked " << marked;
                std::vector<uint32_t> expected = pixels;
                if (clear)
                    for (int x = 0; x < width; ++x)
                        expected[size_t(x)] &= 0x00FFFFFFu;
                // The result tells what the row held before clearing, so it is the same for both
                // values of `clear`.
                EXPECT_EQ(row_has_top_bytes(pixels.data(), width, clear), marked >= 0)
                    << "width " << width << " marked " << marked;
                EXPECT_EQ(pixels, expected)
                    << "width " << width << " marked " << marked << " clear " << clear;
            }
}

// A row and its exact packed form, used in both directions.
struct RunCase {
    const char* name;
    Bytes row;
    Bytes packed;
};

Bytes repeated(size_t n, uint8_t v)
{
    return Bytes(n, v);
}

class DocRunPacking : public testing::TestWithParam<RunCase> {};

TEST_P(DocRunPacking, PacksToTheDocumentedItemsAndBack)
{
    const RunCase& c = GetParam();
    Bytes out(run_packed_bound(c.row.size()));
    const size_t n = pack_runs(c.row.data(), c.row.size(), out.data());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + long(n)), c.packed);
    Bytes back(c.row.size());
    // Decodes the expected bytes rather than the packer's output, so each direction is held to the
    // format independently.
    EXPECT_TRUE(unpack_runs(c.packed.data(), c.packed.size(), back.data(), back.size()));
    EXPECT_EQ(back, c.row);
}

TEST_P(DocRunPacking, StopsOnlyPastTheLimit)
{
    const RunCase& c = GetParam();
    Bytes out(run_packed_bound(c.row.size()));
    const size_t size = c.packed.size();
    // A limit equal to the packed size is still enough; one byte less gives SIZE_MAX in place of a
    // size.
    ASSERT_EQ(pack_runs(c.row.data(), c.row.size(), out.data(), size), size);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + long(size)), c.packed);
    // For the empty row, size - 1 would wrap round to SIZE_MAX and set no limit at all.
    if (size > 0) {
        EXPECT_EQ(pack_runs(c.row.data(), c.row.size(), out.data(), size - 1), SIZE_MAX);
    }
}

// An item is a kind (0 literal, 1 repeat), its length less one, then the bytes or the single
// repeated value. 257 equal bytes become 1, 255, 5 for 256 of them and 1, 0, 5 for the last, so
// the rest of a split run stays a repeat even when shorter than four. In the swallowed run, the
// literal takes 1, 2, 2, 2; the three 2s left are too few for a repeat and join it, giving length
// byte 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocRunPacking,
    testing::Values(
        RunCase{"Empty", {}, {}}, RunCase{"OneByte", {9}, {0, 0, 9}},
        RunCase{"ThreeEqualStayLiteral", {7, 7, 7}, {0, 2, 7, 7, 7}},
        RunCase{"FourEqualRepeat", {7, 7, 7, 7}, {1, 3, 7}},
        RunCase{"Run257IsTwoItems", repeated(257, 5), {1, 255, 5, 1, 0, 5}},
        RunCase{"Run512IsTwoFullItems", repeated(512, 5), {1, 255, 5, 1, 255, 5}},
        // A literal stretch keeps at least four bytes even when a
        // run of four starts inside it.
        RunCase{"LiteralSwallowsRunStartingInside", {1, 2, 2, 2, 2, 2, 2}, {0, 6, 1, 2, 2, 2, 2, 2, 2}},
        RunCase{"LiteralThenRun", {1, 2, 3, 4, 9, 9, 9, 9, 9}, {0, 3, 1, 2, 3, 4, 1, 4, 9}}),
    [](const testing::TestParamInfo<RunCase>& case_info) { return std::string(case_info.param.name); });

TEST(DocRunPacking, LongLiteralsSplitAt256)
{
    Bytes row(300);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = uint8_t(i * 7); // no two neighbours equal
    Bytes out(run_packed_bound(row.size()));
    // Two items, each with a two-byte head: 256 literal bytes, then the remaining 44, in all 304.
    // The second head therefore sits at 258, and its length byte is 44 - 1 = 43.
    ASSERT_EQ(pack_runs(row.data(), row.size(), out.data()), 2 + 256 + 2 + 44u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 255);
    EXPECT_EQ(out[258], 0);
    EXPECT_EQ(out[259], 43);
    // The search for the literal stretch's end stops where the limit is
    // passed; a limit just large enough still gives every byte.
    EXPECT_EQ(pack_runs(row.data(), row.size(), out.data(), 303), SIZE_MAX);
    // This limit is already passed inside the first item, whereas 303 is missed by a single byte
    // in the second.
    EXPECT_EQ(pack_runs(row.data(), row.size(), out.data(), 10), SIZE_MAX);
    EXPECT_EQ(pack_runs(row.data(), row.size(), out.data(), 304), 304u);
}

TEST(DocRunPacking, DamagedItemsAreRefused)
{
    struct Damaged {
        const char* what;
        Bytes packed;
        size_t row;
    };
    // Both lengths bind the decoder: items may not read past the packet or write past the row, and
    // together they must fill the row exactly. For example, 1, 4, 7 asks for five bytes in a row
    // of four, while 1, 2, 7 gives only three.
    const Damaged cases[] = {
        {"unknown item kind", {2, 0, 1}, 1},
        {"repeat past the row's end", {1, 4, 7}, 4},
        {"literal past the row's end", {0, 4, 1, 2, 3, 4, 5}, 4},
        {"literal past the packet's end", {0, 3, 1, 2}, 4},
        {"repeat without its value", {1, 3}, 4},
        {"row left short", {1, 2, 7}, 4},
    };
    for (const Damaged& d : cases) {
        // Eight spare bytes keep an overrun inside the buffer, where the check below can see it.
        Bytes out(d.row + 8, 0xEE);
        EXPECT_FALSE(unpack_runs(d.packed.data(), d.packed.size(), out.data(), d.row)) << d.what;
        EXPECT_EQ(out[d.row], 0xEE) << d.what << ": nothing written past the row";
    }
}

TEST(DocRunPacking, RandomRowsComeBackAndStayWithinTheBound)
{
    for (uint32_t seed = 0; seed < 50; ++seed) {
        Bytes row = smooth_bytes(1 + seed * 37, seed);
        // Copies the left neighbour into every eleventh byte; at index 0 the byte is copied onto
        // itself, so nothing before the row is read.
        for (size_t i = seed % 5; i < row.size(); i += 11)
            row[i] = row[i - (i > 0)]; // short equal stretches
        Bytes out(run_packed_bound(row.size()));
        const size_t n = pack_runs(row.data(), row.size(), out.data());
        // A literal of four bytes takes six, hence the extra half; the constant leaves room for a
        // short last item. A one-byte row packs to 3, within 1 + 0 + 5 = 6.
        EXPECT_LE(n, row.size() + row.size() / 2 + 5);
        // The row has at least one byte, so n is not zero and n - 1 cannot wrap.
        EXPECT_EQ(pack_runs(row.data(), row.size(), out.data(), n - 1), SIZE_MAX);
        // Packing again at the exact limit also leaves `out` complete after the refused call
        // above, and the unpacking below reads it.
        EXPECT_EQ(pack_runs(row.data(), row.size(), out.data(), n), n);
        Bytes back(row.size());
        ASSERT_TRUE(unpack_runs(out.data(), n, back.data(), back.size()));
        EXPECT_EQ(back, row);
    }
}

} // namespace
