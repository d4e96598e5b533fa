// Layered Photoshop-format files as the writer makes them: the records,
// flags, names and lengths read back with a parser of the tests' own, the
// pixels of every layer and of the merged image, the uncompressed layout,
// the resources, path records, failed saves, and the files as ImageMagick
// reads them.
#include "fileio/psd_writer.h"

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio/file_routing.h"
#include "fileio/image_formats.h"
#include "fileio/psd_support.h"
#include "fileio/save_options.h"
#include "layers/mask_records.h"
#include "shapes/vector/shape_record.h"
#include "shell/app_startup.h"
#include "shell/front_document.h"
#include "shell/grid.h"
#include "tests/fileio/peer_tools.h"
#include "tests/fileio/picture_file_fixture.h"
#include "tests/support/command_output.h"
#include "toolkit/buffered_file.h"

namespace psd_writer_test {
namespace {

// Takes exactly four characters and the terminator, so a key of another length does not compile.
// Each character goes through uint8_t first, as a negative char would otherwise spread its sign
// over the higher bytes. The first character ends up highest, which matches a big-endian read of
// the file.
constexpr uint32_t key(const char (&k)[5])
{
    return uint32_t(uint8_t(k[0])) << 24 | uint32_t(uint8_t(k[1])) << 16 | uint32_t(uint8_t(k[2])) << 8 |
           uint32_t(uint8_t(k[3]));
}

// ---- a reader of the tests' own ------------------------------------------

struct Cursor {
    // A reference, so the bytes must outlive the cursor; parse() keeps its cursor within the call.
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    bool ok = true;
    // Failure sticks: after one read past the end, each later read gives zero or nothing and the
    // position stays put. Callers can therefore read a run of fields and look at ok once, and
    // loops that test ok come to an end.
    bool need(size_t n)
    {
        if (!ok || at + n > bytes.size())
            ok = false;
        return ok;
    }
    uint8_t u8() { return need(1) ? bytes[at++] : 0; }
    uint16_t u16()
    {
        if (!need(2))
            return 0;
        at += 2;
        // The position has already moved on, hence the step back by two.
        return be16_at(bytes, at - 2);
    }
    uint32_t u32()
    {
        if (!need(4))
            return 0;
        at += 4;
        return be32_at(bytes, at - 4);
    }
    // All or nothing: when fewer than n bytes are left, it returns an empty vector and marks the
    // cursor failed instead of giving a short piece.
    std::vector<uint8_t> take(size_t n)
    {
        if (!need(n))
            return {};
        at += n;
        return {bytes.begin() + long(at - n), bytes.begin() + long(at)};
    }
};

// Decodes one PackBits row. It stops starting new runs once `want` bytes are out but does not cut
// the last run, so a row coded too long comes back too long and one coded too short comes back
// short. Comparing the size with the column count catches both.
std::vector<uint8_t> unpack_bits(const std::vector<uint8_t>& coded, size_t want)
{
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < coded.size() && out.size() < want) {
        const auto n = int8_t(coded[i++]);
        // A control byte from 0 to 127 is followed by that many plus one literal bytes: 2 means
        // copy three.
        if (n >= 0) {
            for (int k = 0; k <= n && i < coded.size(); ++k)
                out.push_back(coded[i++]);
        } else if (n != -128 && i < coded.size()) {
            // A negative control byte repeats the next byte 1 - n times: FE is -2, so three
            // copies. The value -128 is a filler that takes no data byte, which is why the branch
            // above leaves it out.
            out.insert(out.end(), size_t(1 - n), coded[i++]);
        }
    }
    return out;
}

// A layer channel as parsed. The length includes the two-byte compression word, and 0xFFFF marks a
// channel whose data was never reached, since the writer uses 0 or 1.
struct Channel {
    int16_t id = 0;
    uint32_t length = 0;
    uint16_t compression = 0xFFFF;
    std::vector<std::vector<uint8_t>> rows;
};

// One layer record, filled in two passes: the fields and extra data while the records are read,
// then each channel's rows once all the records are known.
struct Record {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    std::vector<Channel> channels;
    uint32_t blend_key = 0;
    uint8_t opacity = 0, flags = 0;
    uint32_t extra_length = 0;
    std::vector<uint8_t> mask_data;
    uint32_t ranges_length = 0;
    std::vector<uint8_t> name;  // the text
    size_t name_field = 0;      // bytes of the padded name field
    // Kept beside the map because the map sorts by key and loses the order in the file, which the
    // tests also check.
    std::vector<uint32_t> keys; // the blocks in order
    std::map<uint32_t, std::vector<uint8_t>> blocks;
    bool extra_used_exactly = false;
};

// What parse() found. A parse that stops early leaves ok false with the fields read so far, so
// tests assert ok before they look at the rest. The all-ones starting values differ from the
// values a correct file holds.
struct Parsed {
    bool ok = false;
    uint16_t channels = 0, depth = 0, mode = 0;
    uint32_t rows = 0, columns = 0;
    std::map<uint16_t, std::vector<uint8_t>> resources;
    uint32_t section_length = 0, info_length = 0;
    size_t section_end = 0; // where the merged image starts
    int16_t layer_count = 0;
    std::vector<Record> records;
    uint32_t global_mask_length = 0xFFFFFFFF;
    uint16_t merged_compression = 0xFFFF;
    std::vector<std::vector<uint8_t>> merged; // planes x rows x columns
};

// Reads one plane. Raw rows are taken as they are; for other compression values the table of
// 16-bit row counts comes first, then rows of those lengths. The rows are not measured here: the
// comparison with expected pixels or with the channel length shows a bad one.
std::vector<std::vector<uint8_t>> read_rows(Cursor& c, uint16_t compression, size_t rows, size_t columns)
{
    std::vector<std::vector<uint8_t>> out;
    if (compression == 0) {
        for (size_t r = 0; r < rows; ++r)
            out.push_back(c.take(columns));
        return out;
    }
    std::vector<uint16_t> counts;
    for (size_t r = 0; r < rows; ++r)
        counts.push_back(c.u16());
    for (size_t r = 0; r < rows; ++r)
        out.push_back(unpack_bits(c.take(counts[r]), columns));
    return out;
}

// Reads a file strictly, without searching for the next good place: signatures must stand exactly
// where the lengths before them lead, and each section must be used up to its last byte. A wrong
// length or a missing pad thus ends the parse with ok false instead of passing unseen.
Parsed parse(const std::vector<uint8_t>& bytes)
{
    Parsed p;
    Cursor c{bytes};
    if (c.u32() != key("8BPS") || c.u16() != 1)
        return p;
    c.take(6);
    p.channels = c.u16();
    p.rows = c.u32();
    p.columns = c.u32();
    p.depth = c.u16();
    p.mode = c.u16();
    // Skips the colour-mode data by its own length, whatever that is.
    c.take(c.u32());
    const uint32_t resources = c.u32();
    const size_t resources_end = c.at + resources;
    while (c.ok && c.at < resources_end) {
        if (c.u32() != key("8BIM"))
            return p;
        const uint16_t id = c.u16();
        const uint8_t n = c.u8();
        // The length byte and the name together take an even number of bytes. An empty name has
        // one pad byte, a name of three has none, and a name of four has one.
        c.take(n + ((n + 1) & 1));
        const uint32_t size = c.u32();
        // Stored by id, so if an id came twice the later data would replace the earlier.
        p.resources[id] = c.take(size);
        // Odd-sized data has a pad byte that its size leaves out, while the length of the whole
        // resource section counts it.
        c.take(size & 1);
    }
    // Catches a resource section whose last entry ends beyond the announced length.
    if (c.at != resources_end)
        return p;
    p.section_length = c.u32();
    const size_t section_start = c.at;
    p.section_end = section_start + p.section_length;
    if (p.section_length > 0) {
        p.info_length = c.u32();
        const size_t info_start = c.at;
        // Read as signed. A negative count would skip the loop below and then fail the check of
        // the info length, so the parser accepts files with a plain positive count.
        p.layer_count = int16_t(c.u16());
        for (int16_t i = 0; c.ok && i < p.layer_count; ++i) {
            Record r;
            r.top = int32_t(c.u32());
            r.left = int32_t(c.u32());
            r.bottom = int32_t(c.u32());
            r.right = int32_t(c.u32());
            const uint16_t n = c.u16();
            for (uint16_t k = 0; k < n; ++k) {
                Channel ch;
                ch.id = int16_t(c.u16());
                ch.length = c.u32();
                r.channels.push_back(ch);
            }
            if (c.u32() != key("8BIM"))
                return p;
            r.blend_key = c.u32();
            r.opacity = c.u8();
            c.u8();
            r.flags = c.u8();
            c.u8();
            r.extra_length = c.u32();
            // The end is fixed before the parts are read, so that the mask, ranges, name and
            // blocks can be held against the announced length.
            const size_t extra_end = c.at + r.extra_length;
            r.mask_data = c.take(c.u32());
            r.ranges_length = c.u32();
            c.take(r.ranges_length);
            const size_t name_at = c.at;
            const uint8_t name_length = c.u8();
            r.name = c.take(name_length);
            // The name field, with its length byte, is padded to a multiple of four: for 9
            // characters, 10 bytes get two more.
            c.take((4 - (1 + name_length) % 4) % 4);
            r.name_field = c.at - name_at;
            // Blocks fill the rest of the extra data. Their lengths are used as given, without
            // rounding, so a writer that padded a block but did not count the pad would fail at
            // the next signature.
            while (c.ok && c.at < extra_end) {
                if (c.u32() != key("8BIM"))
                    return p;
                const uint32_t k = c.u32();
                r.keys.push_back(k);
                r.blocks[k] = c.take(c.u32());
            }
            // Recorded rather than refused here, so that a test can name the record whose extra
            // length is wrong.
            r.extra_used_exactly = c.at == extra_end;
            p.records.push_back(r);
        }
        // Channel data stands after all the records, in the order of the records and of the
        // channels within them.
        for (Record& r : p.records) {
            for (Channel& ch : r.channels) {
                const size_t start = c.at;
                ch.compression = c.u16();
                size_t rows = size_t(r.bottom - r.top), columns = size_t(r.right - r.left);
                // The mask channel covers the mask's own rectangle and not the layer's. The first
                // 16 bytes of the mask data give it as top, left, bottom and right, so the rows
                // are bottom minus top, at offsets 8 and 0.
                if (ch.id == -2 && r.mask_data.size() >= 16) {
                    rows = be32_at(r.mask_data, 8) - be32_at(r.mask_data, 0);
                    columns = be32_at(r.mask_data, 12) - be32_at(r.mask_data, 4);
                }
                // A length of 2 is the compression word alone, as groups and empty layers have. No
                // row counts may be looked for there, even when the rectangle has rows.
                if (ch.length > 2)
                    ch.rows = read_rows(c, ch.compression, rows, columns);
                // The row counts, or the rectangle for raw data, must use exactly the length that
                // the record announced.
                if (c.at - start != ch.length)
                    return p;
            }
        }
        // An odd layer info gets one pad byte, which its length includes; the check that follows
        // would fail otherwise.
        if ((c.at - info_start) & 1)
            c.u8();
        if (c.at - info_start != p.info_length)
            return p;
        // Only the length is read, so a global mask with contents would leave the position short
        // of the section's end and fail the parse.
        p.global_mask_length = c.u32();
        if (c.at != p.section_end)
            return p;
    }
    // When there are no layers the section length is zero, and the merged image follows directly.
    p.merged_compression = c.u16();
    if (p.merged_compression == 0) {
        for (uint16_t plane = 0; plane < p.channels; ++plane) {
            std::vector<uint8_t> all;
            for (const auto& row : read_rows(c, 0, p.rows, p.columns))
                all.insert(all.end(), row.begin(), row.end());
            p.merged.push_back(all);
        }
    } else {
        // One table holds the counts of all planes, rows of the first plane first: 3 planes of 9
        // rows make 27 counts. The index i below therefore runs on from plane to plane.
        std::vector<uint16_t> counts;
        for (size_t i = 0; i < size_t(p.channels) * p.rows; ++i)
            counts.push_back(c.u16());
        size_t i = 0;
        for (uint16_t plane = 0; plane < p.channels; ++plane) {
            std::vector<uint8_t> all;
            for (uint32_t row = 0; row < p.rows; ++row) {
                const auto decoded = unpack_bits(c.take(counts[i++]), p.columns);
                // Here a row of the wrong width ends the parse, since joining the rows would hide
                // which one was off.
                if (decoded.size() != p.columns)
                    return p;
                all.insert(all.end(), decoded.begin(), decoded.end());
            }
            p.merged.push_back(all);
        }
    }
    // The last byte read must also be the last byte of the file, so left-over data counts as an
    // error.
    p.ok = c.ok && c.at == bytes.size();
    return p;
}

// ---- documents ---------------------------------------------------------------

class PsdWriterTest : public PictureFileTest {
  protected:
    void SetUp() override
    {
        PictureFileTest::SetUp();
        // Several tests count the alerts or look for a certain one, so those left by an earlier
        // test must not remain.
        clear_alert_log();
    }
    // The name is the same for each document, so a second save in one test goes to the same file.
    DocumentRecord* make(int16_t height, int16_t width)
    {
        DocumentRecord* document = make_document(height, width, "pic.psd");
        document->save_format = kFileKindPhotoshop;
        return document;
    }
    // Returns the whole saved file, or nothing when the writer reports failure. An empty result
    // also makes parse() give ok false, because the signature then reads as zero, so callers may
    // pass it straight on.
    std::vector<uint8_t> save_psd(DocumentRecord* document, bool extra = false)
    {
        if (psd_write_document(document, extra, false) != 0)
            return {};
        return file_bytes("pic.psd");
    }
    // Names are counted strings: a length byte, then the characters without a terminator.
    static void set_name(FloaterRecord* floater, const char* name)
    {
        floater->name[0] = uint8_t(std::strlen(name));
        std::memcpy(floater->name + 1, name, floater->name[0]);
    }
    // The layer's pixels within its bounds, row after row, as 32-bit values. The tests compare
    // these with the file's channels, so they come from the layer itself and not from the writer.
    static std::vector<uint32_t> rows_of(DocumentRecord* document, FloaterRecord* layer)
    {
        const OktRect r = layer->bounds;
        std::vector<uint32_t> pixels;
        std::vector<uint32_t> row(size_t(r.right - r.left));
        for (int32_t y = r.top; y < r.bottom; ++y) {
            // The bounds are shifted by the layer's v and h, because the plane is addressed from
            // its own origin and not the document's.
            EXPECT_TRUE(tile_grid_get_row(&layer->color_plane, int16_t(y - layer->v),
                                          int16_t(r.left - layer->h), int16_t(row.size()), row.data()));
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
        (void)document;
        return pixels;
    }
    // A layer's channel bytes as the file should hold them.
    static std::vector<uint8_t> expected_channel(const std::vector<uint32_t>& pixels, int16_t id,
                                                 bool transparency)
    {
        // The high byte of a pixel is transparency, with 0 opaque, while the file stores opacity,
        // so 0x40 becomes 0xBF. Without transparency the whole channel is 255. Ids 0, 1 and 2
        // shift by 16, 8 and 0 to pick red, green and blue.
        std::vector<uint8_t> out;
        for (uint32_t p : pixels)
            out.push_back(id < 0 ? (transparency ? uint8_t(255 - (p >> 24)) : uint8_t(255))
                                 : uint8_t(p >> (16 - 8 * id)));
        return out;
    }
    // Puts the rows back into one run so that they compare directly with expected_channel().
    static std::vector<uint8_t> joined(const Channel& channel)
    {
        std::vector<uint8_t> all;
        for (const auto& row : channel.rows)
            all.insert(all.end(), row.begin(), row.end());
        return all;
    }
};

// The smallest case: no floaters, so no canvas record either, and the pixels appear only in the
// merged image. Its rows are PackBits-coded, as the document's save option was left alone.
TEST_F(PsdWriterTest, AFlatDocumentHasAnEmptyLayerSectionAndTheCanvasAsMergedImage)
{
    DocumentRecord* document = make(9, 13);
    const std::vector<uint8_t> bytes = save_psd(document);
    ASSERT_FALSE(bytes.empty()) << alert_log().size();
    const Parsed p = parse(bytes);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.channels, 3);
    EXPECT_EQ(p.rows, 9u);
    EXPECT_EQ(p.columns, 13u);
    EXPECT_EQ(p.depth, 8);
    EXPECT_EQ(p.mode, 3);
    EXPECT_EQ(p.section_length, 0u);
    EXPECT_TRUE(p.records.empty());
    EXPECT_EQ(p.merged_compression, 1);
    // Header 26, colour-mode length 4, resource length 4, resolution 28.
    EXPECT_EQ(be32_at(bytes, 30), 28u);
    // 26 + 4 + 4 + 28 = 62, so the layer section's length stands here, and it is zero.
    EXPECT_EQ(be32_at(bytes, 62), 0u);
    const std::vector<uint32_t> canvas = plane_pixels(&document->color_plane, 9, 13);
    for (int plane = 0; plane < 3; ++plane)
        EXPECT_EQ(p.merged[size_t(plane)], expected_channel(canvas, int16_t(plane), false)) << plane;
}

// Resolution is stored as 16.16 fixed point together with a unit, 1 for inches and 2 for
// centimetres. The document always holds a per-inch value, so the metric case has to be converted.
TEST_F(PsdWriterTest, ResolutionIsWrittenPerInchOrPerCentimetre)
{
    struct Case {
        float resolution;
        int16_t unit_code;
        uint32_t fixed;
        uint16_t unit;
    };
    const Case cases[] = {
        {150.0f, 1, 150u << 16, 1},
        {72.0f, 1, 72u << 16, 1},
        // 299.72 per inch is 118 per centimetre.
        {299.72f, 2, uint32_t(std::llround(299.72f * 0.39370078740157477 * 65536.0)), 2},
    };
    for (const Case& c : cases) {
        DocumentRecord* document = make(2, 2);
        document->resolution = c.resolution;
        document->unit_codes[2] = c.unit_code;
        const Parsed p = parse(save_psd(document));
        ASSERT_TRUE(p.ok);
        const std::vector<uint8_t>& r = p.resources.at(kPsdResolutionInfoId);
        ASSERT_EQ(r.size(), 16u);
        // The horizontal value is at 0 and the vertical at 8; one document resolution fills both.
        EXPECT_EQ(be32_at(r, 0), c.fixed) << c.resolution;
        EXPECT_EQ(be32_at(r, 8), c.fixed);
        // Each resolution is followed by two 16-bit units, its own and the one for the width or
        // height. All four are expected to agree.
        for (size_t at : {4u, 6u, 12u, 14u})
            EXPECT_EQ(be16_at(r, at), c.unit);
    }
}

// Covers the record fields with one document holding a plain layer, a hidden group with a masked
// member, and a hidden layer on top. Bottom to top that gives six records: canvas, Ink, the
// group's divider, Wash, the group itself, and Top layer.
TEST_F(PsdWriterTest, LayeredRecordsCarryTheirKeysFlagsNamesAndBlocks)
{
    DocumentRecord* document = make(20, 24);
    FloaterRecord* plain = add_image(document, {2, 3, 12, 15}, "Ink", 5);
    plain->composite_method = 7; // no key of its own
    FloaterRecord* group = add_group(document, "Set");
    group->flags |= kFloaterHidden;
    FloaterRecord* inner = add_image(group, {4, 4, 10, 9}, "Wash", 9);
    inner->composite_method = 12;
    // Opacity has 16 bits in the document and 8 in the file. 128 * 257 is 32896, which divides
    // back to exactly 128.
    inner->opacity = 128 * 257;
    inner->mask_in_use = 1;
    // The low byte of the last argument, 200 here, is the mask's fill. The mask's rectangle is
    // smaller than the layer's, so the test can tell which one was written.
    LayerMaskRecord* mask = add_layer_mask(inner, {5, 4, 9, 8}, 0x100 | 0x200 | 200);
    ASSERT_NE(mask, nullptr);
    mask->layer_mask_flag = 0;
    FloaterRecord* hidden = add_image(document, {0, 0, 3, 3}, "Top layer", 3);
    hidden->flags |= kFloaterHidden;

    const Parsed p = parse(save_psd(document));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(psd_count_layers(document), 6);
    ASSERT_EQ(p.layer_count, 6);
    ASSERT_EQ(p.records.size(), 6u);
    // The section holds two four-byte lengths besides the layer info: that of the info itself and
    // that of the global mask.
    EXPECT_EQ(p.info_length, p.section_length - 8);
    EXPECT_EQ(p.global_mask_length, 0u);

    struct Want {
        const char* name;
        uint32_t blend_key;
        uint8_t flags, opacity;
        uint32_t lnsr, lyid, lspf;
        size_t channels;
    };
    // Expected records in file order. Being hidden adds 0x02 to the flags: 0x28 becomes 0x2A. The
    // group takes id 3 and its divider 4 before the member gets 5, although the group's own record
    // comes after the member. An opacity of 0xC000 is 49152 / 257, cut to 191. The canvas has
    // three channels because it has no transparency, and Wash has five because of its mask.
    const Want want[] = {
        {"Canvas", key("norm"), 0x29, 255, key("bgnd"), 1, 5, 3},
        {"Ink", key("norm"), 0x28, 0xC000 / 257, key("layr"), 2, 0, 4},
        {"Set", key("norm"), 0x3A, 255, key("lset"), 4, 0, 4},
        {"Wash", key("scrn"), 0x28, 128, key("layr"), 5, 0, 5},
        {"Set", key("norm"), 0x3A, 255, key("lset"), 3, 0, 4},
        {"Top layer", key("norm"), 0x2A, 0xC000 / 257, key("layr"), 6, 0, 4},
    };
    for (size_t i = 0; i < 6; ++i) {
        const Record& r = p.records[i];
        const Want& w = want[i];
        SCOPED_TRACE(i);
        // The canvas takes its name from the program's own string, so no fixed text is expected
        // for it.
        if (i > 0) {
            EXPECT_EQ(std::string(r.name.begin(), r.name.end()), w.name);
        }
        EXPECT_EQ(r.blend_key, w.blend_key);
        EXPECT_EQ(r.flags, w.flags);
        EXPECT_EQ(r.opacity, w.opacity);
        EXPECT_EQ(be32_at(r.blocks.at(key("lnsr")), 0), w.lnsr);
        EXPECT_EQ(be32_at(r.blocks.at(key("lyid")), 0), w.lyid);
        EXPECT_EQ(be32_at(r.blocks.at(key("lspf")), 0), w.lspf);
        EXPECT_EQ(r.channels.size(), w.channels);
        // The same for all six records, though their channel counts run from 3 to 5.
        EXPECT_EQ(r.ranges_length, 40u);
        EXPECT_TRUE(r.extra_used_exactly);
        // The Unicode name must be the first block; the order of the others is left open.
        EXPECT_EQ(r.keys.front(), key("luni"));
        EXPECT_EQ(r.blocks.at(key("lclr")), std::vector<uint8_t>(8, 0));
        EXPECT_EQ(r.blocks.at(key("fxrp")), std::vector<uint8_t>(16, 0));
        // Groups and dividers carry 'lsct' and no 'clbl'; records with pixels have it the other
        // way round.
        const bool pixels = w.lnsr != key("lset");
        EXPECT_EQ(r.blocks.count(key("clbl")), pixels ? 1u : 0u);
        EXPECT_EQ(r.blocks.count(key("lsct")), pixels ? 0u : 1u);
    }
    // A 4-character name takes 8 bytes; a 3-character one 4; 9 characters 12.
    EXPECT_EQ(p.records[3].name_field, 8u);
    EXPECT_EQ(p.records[1].name_field, 4u);
    EXPECT_EQ(p.records[5].name_field, 12u);
    // 'luni': count, then the name in UTF-16, padded to 4.
    const std::vector<uint8_t> luni = p.records[3].blocks.at(key("luni"));
    // A four-byte count and four characters of two bytes make 12, which needs no pad.
    ASSERT_EQ(luni.size(), 12u);
    EXPECT_EQ(be32_at(luni, 0), 4u);
    EXPECT_EQ(be16_at(luni, 4), 'W');
    EXPECT_EQ(be16_at(luni, 10), 'h');
    // The divider is type 3; the group's record is closed (2), '8BIM', 'pass'.
    EXPECT_EQ(p.records[2].blocks.at(key("lsct")), (std::vector<uint8_t>{0, 0, 0, 3}));
    const std::vector<uint8_t> own = p.records[4].blocks.at(key("lsct"));
    ASSERT_EQ(own.size(), 12u);
    EXPECT_EQ(be32_at(own, 0), 2u);
    EXPECT_EQ(be32_at(own, 4), key("8BIM"));
    EXPECT_EQ(be32_at(own, 8), key("pass"));
    // Groups: zero rectangle, each channel a bare compression word.
    for (size_t g : {2u, 4u}) {
        // The top was not asked about because a zero bottom together with channels of two bytes
        // already shows that no pixels were written.
        EXPECT_EQ(p.records[g].bottom, 0);
        for (const Channel& ch : p.records[g].channels) {
            EXPECT_EQ(ch.length, 2u);
            EXPECT_EQ(ch.compression, 0);
        }
    }
    // The mask: its rectangle, default colour, flags 1 (first enabled flag clear).
    const std::vector<uint8_t>& m = p.records[3].mask_data;
    // 16 bytes of rectangle, the default colour, the flags, and two bytes of padding.
    ASSERT_EQ(m.size(), 20u);
    EXPECT_EQ(be32_at(m, 0), 5u);
    EXPECT_EQ(be32_at(m, 4), 4u);
    EXPECT_EQ(be32_at(m, 8), 9u);
    EXPECT_EQ(be32_at(m, 12), 8u);
    EXPECT_EQ(m[16], mask->layer_mask_fill);
    EXPECT_EQ(m[17], 1);
    EXPECT_EQ(be16_at(m, 18), 0);
}

// Compares decoded channels with the pixels in memory for a layer that uses its transparency, one
// that does not, and a layer mask. Both save options must give the same pixels, as they differ
// only in how the rows are coded.
TEST_F(PsdWriterTest, LayerChannelsHoldTheLayerPixels)
{
    DocumentRecord* document = make(16, 20);
    document->paper_color = 0x00D0E0F0;
    FloaterRecord* cut = add_image(document, {3, 2, 11, 17}, "Cut", 21);
    // Set on this layer alone, so the two layers show both ways of writing channel -1.
    cut->mask_in_use = 1;
    FloaterRecord* solid = add_image(document, {0, 5, 16, 9}, "Solid", 4);
    LayerMaskRecord* mask = add_layer_mask(solid, {2, 5, 10, 8}, 0x100 | 0x200 | 255);
    ASSERT_NE(mask, nullptr);
    std::vector<uint8_t> values(3);
    for (int16_t y = 0; y < 8; ++y) {
        // The values run from 0 to 212, so they fit a byte, and each differs from its neighbours;
        // a shifted or swapped row would show.
        for (int16_t x = 0; x < 3; ++x)
            values[size_t(x)] = uint8_t(y * 30 + x);
        // The lane takes 32-bit elements, hence the widened copy. The temporary vector lives until
        // the call returns.
        mask_write_row_from_lane(mask, y, 0, 3, std::vector<uint32_t>{values[0], values[1], values[2]}.data(),
                                 0);
    }

    for (uint8_t option : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(option));
        document->save_option = option;
        const Parsed p = parse(save_psd(document));
        ASSERT_TRUE(p.ok);
        ASSERT_EQ(p.records.size(), 3u);
        const std::vector<uint32_t> canvas = plane_pixels(&document->color_plane, 16, 20);
        for (int16_t id = 0; id < 3; ++id)
            EXPECT_EQ(joined(p.records[0].channels[size_t(id)]), expected_channel(canvas, id, false));
        const std::vector<uint32_t> cut_pixels = rows_of(document, cut);
        const Record& c = p.records[1];
        EXPECT_EQ(c.top, 3);
        EXPECT_EQ(c.left, 2);
        EXPECT_EQ(c.bottom, 11);
        EXPECT_EQ(c.right, 17);
        for (const Channel& ch : c.channels)
            EXPECT_EQ(joined(ch), expected_channel(cut_pixels, ch.id, true)) << ch.id;
        const Record& s = p.records[2];
        ASSERT_EQ(s.channels.size(), 5u);
        EXPECT_EQ(s.channels[3].id, -1);
        // Solid does not use its transparency, so its channel is 255 throughout: 16 rows by the 4
        // columns from 5 to 9.
        EXPECT_EQ(joined(s.channels[3]), std::vector<uint8_t>(16 * 4, 255));
        EXPECT_EQ(s.channels[4].id, -2);
        std::vector<uint8_t> want_mask;
        for (int16_t y = 0; y < 8; ++y)
            for (int16_t x = 0; x < 3; ++x)
                want_mask.push_back(uint8_t(y * 30 + x));
        // 8 rows by 3 columns, the size of the mask's rectangle, while the layer is 16 by 4.
        EXPECT_EQ(joined(s.channels[4]), want_mask);
        // The merged image is the picture, not the paper.
        EXPECT_NE(p.merged[0], std::vector<uint8_t>(320, 0xD0));
    }
}

TEST_F(PsdWriterTest, TheMergedImageOfALayeredDocumentIsThePicture)
{
    SKIP_WITHOUT_PEER_TOOLS("convert");
    // An opaque floater over part of the canvas: the picture is the
    // floater's pixels there and the canvas's elsewhere, in the file's
    // merged planes and in what a viewer of merged images shows.
    DocumentRecord* document = make(12, 18);
    document->paper_color = 0x00D0E0F0;
    FloaterRecord* over = add_image(document, {2, 3, 9, 14}, "Over", 9);
    // Full opacity, so that the expected picture is a plain choice between two pixels and needs no
    // blending.
    over->opacity = 0xFFFF;
    const std::vector<uint32_t> canvas = plane_pixels(&document->color_plane, 12, 18);
    const std::vector<uint32_t> layer = rows_of(document, over);
    std::vector<uint32_t> want(canvas.size());
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 18; ++x) {
            // Bottom and right are outside the rectangle, as elsewhere in the program's
            // rectangles. The layer is 14 - 3 = 11 pixels wide, which is the row step used below.
            // The high byte is masked off because the merged planes hold colour only.
            const bool inside = y >= 2 && y < 9 && x >= 3 && x < 14;
            want[size_t(y * 18 + x)] =
                (inside ? layer[size_t((y - 2) * 11 + (x - 3))] : canvas[size_t(y * 18 + x)]) & 0xFFFFFFu;
        }
    for (uint8_t option : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(option));
        document->save_option = option;
        const Parsed p = parse(save_psd(document));
        ASSERT_TRUE(p.ok);
        ASSERT_EQ(p.merged.size(), 3u);
        for (size_t i = 0; i < want.size(); ++i)
            for (size_t c = 0; c < 3; ++c)
                ASSERT_EQ(p.merged[c][i], uint8_t(want[i] >> (16 - 8 * c))) << i << " " << c;
        // Scene 0 of a layered file is the merged image. A second decoder guards against an error
        // that the writer and the tests' own parser might share.
        const PeerPicture merged = peer_decode(path("pic.psd") + "[0]");
        ASSERT_TRUE(merged.read);
        EXPECT_EQ(merged.warnings, "");
        ASSERT_EQ(merged.pixels(), want.size());
        // The picture must come back fully opaque: three merged channels carry no transparency.
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(merged.argb(i), 0xFF000000u | want[i]) << i;
    }
}

// Without compression the size of each part follows from the rectangles alone, so the lengths can
// be worked out here and held against both the file and the writer's size functions.
TEST_F(PsdWriterTest, UncompressedSavesWriteCompressionZeroAndExactLengths)
{
    DocumentRecord* document = make(10, 12);
    document->save_option = 1;
    add_image(document, {1, 1, 6, 7}, "Odd", 3);
    FloaterRecord* group = add_group(document, "G");
    add_image(group, {0, 0, 2, 5}, "Deep", 8);
    const std::vector<uint8_t> bytes = save_psd(document);
    const Parsed p = parse(bytes);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.merged_compression, 0);
    for (const Record& r : p.records) {
        const bool group_record = r.blocks.count(key("lsct")) != 0;
        for (const Channel& ch : r.channels) {
            EXPECT_EQ(ch.compression, 0);
            // Odd has 5 rows of 6, so 30 bytes and the compression word make 32. Group records
            // have no pixels and keep the 2.
            const uint32_t want = group_record ? 2u : uint32_t(2 + (r.bottom - r.top) * (r.right - r.left));
            EXPECT_EQ(ch.length, want);
        }
    }
    // The size functions are called with a context filled by hand. They have to agree with the
    // bytes actually written, because the lengths stand in front of the data they describe.
    PsdWriteContext context;
    context.document = document;
    context.packbits = false;
    // The canvas name is the program's string; the parser saw what was written.
    context.canvas_name[0] = uint8_t(p.records[0].name.size());
    std::memcpy(context.canvas_name + 1, p.records[0].name.data(), p.records[0].name.size());
    EXPECT_EQ(psd_layer_section_size(context), p.section_length);
    // Record 0 is the canvas, so record 1 belongs to the first floater in the document's list.
    EXPECT_EQ(p.records[1].extra_length,
              psd_layer_extra_size(context, static_cast<FloaterRecord*>(document->floaters.next)));
    EXPECT_EQ(p.records[0].extra_length, psd_canvas_extra_size(context));
    // The merged image: the compression word, then the raw planes.
    EXPECT_EQ(bytes.size(), p.section_end + 2 + 3 * 10 * 12);
}

// Saves the same document twice, without and with its user masks. The masks add planes after the
// three colours, and two resources carry their names and display settings.
TEST_F(PsdWriterTest, ExtraChannelsBecomeMergedPlanesWithNamesAndDisplayInfo)
{
    DocumentRecord* document = make(6, 7);
    add_user_mask(document, 6, 7, 0, "Edge");
    add_user_mask(document, 6, 7, 0, "Sky");
    std::vector<MaskRecord*> masks = user_masks_of(document);
    ASSERT_EQ(masks.size(), 2u);
    // The two masks differ in colour, opacity and visibility, so that entries written in the wrong
    // order would be noticed.
    masks[0]->mask_color = 0x00FF8000;
    masks[0]->mask_opacity = 0x8000;
    masks[1]->mask_visible = 0;
    masks[1]->mask_opacity = 0xFFFF;

    const Parsed without = parse(save_psd(document, false));
    ASSERT_TRUE(without.ok);
    EXPECT_EQ(without.channels, 3);
    EXPECT_EQ(without.resources.count(kPsdAlphaNamesId), 0u);

    const Parsed p = parse(save_psd(document, true));
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.channels, 5);
    // Two counted names, 9 bytes, and the pad the size counts.
    EXPECT_EQ(p.resources.at(kPsdAlphaNamesId),
              (std::vector<uint8_t>{4, 'E', 'd', 'g', 'e', 3, 'S', 'k', 'y', 0}));
    const std::vector<uint8_t>& d = p.resources.at(kPsdDisplayInfoId);
    // 14 bytes for each mask: the colour space, four 16-bit colour values, the opacity in per
    // cent, a byte for the kind, and a pad.
    ASSERT_EQ(d.size(), 28u);
    // Each 8-bit colour value is widened by 257, so 0xFF becomes 0xFFFF and 0x80 becomes 0x8080.
    // An opacity of 0x8000 out of 0xFFFF comes out as 50 per cent.
    const uint16_t first[] = {0, 0xFFFF, 0x8080, 0, 0, 50};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(be16_at(d, size_t(2 * i)), first[i]) << i;
    EXPECT_EQ(d[12], 0); // shown
    EXPECT_EQ(be16_at(d, 14 + 10), 100);
    EXPECT_EQ(d[14 + 12], 1); // hidden
    for (size_t m = 0; m < 2; ++m) {
        std::vector<uint8_t> want;
        for (int16_t y = 0; y < 6; ++y)
            for (int16_t x = 0; x < 7; ++x)
                want.push_back(uint8_t(x * 13 + y * 5));
        // The expected pattern differs along x and y, so swapped axes would show. Planes 0 to 2
        // are the colours, hence the 3.
        EXPECT_EQ(p.merged[3 + m], want);
    }
}

// Guide positions and grid spacings are stored in 1/32 of a pixel, while the document keeps guides
// in 16.16 fixed point: 12.5 pixels become 400.
TEST_F(PsdWriterTest, GuidesAndGridGoIntoTheirResource)
{
    DocumentRecord* document = make(40, 40);
    ASSERT_NE(document->guides, nullptr); // a new picture's own guide lists
    // Emptied first, so that the guides below are the only ones and the count of three holds.
    list_init(&document->guides->vertical);
    list_init(&document->guides->horizontal);
    Guide vertical, horizontal_a, horizontal_b;
    vertical.position = 100 << 16;
    horizontal_a.position = (12 << 16) + 0x8000; // 12.5 px
    horizontal_b.position = 3 << 16;
    // Inserting after the head's previous node appends at the end of the circular list. The guide
    // at 3 pixels goes in first and must come out first, so the lists are written in their own
    // order and not sorted by position.
    list_insert_after(document->guides->vertical.previous, &vertical.links);
    list_insert_after(document->guides->horizontal.previous, &horizontal_b.links);
    list_insert_after(document->guides->horizontal.previous, &horizontal_a.links);
    // The grid settings are shared by the whole program. They are put back right after the save,
    // before an assertion can leave the test.
    const GridSettings saved = screen_grid_settings;
    screen_grid_settings.spacing_x = 12.0f;
    screen_grid_settings.spacing_y = 7.53f;
    const Parsed p = parse(save_psd(document));
    screen_grid_settings = saved;
    // The guides are local variables, so the document's lists must let go of them before this
    // function ends, and also before the first assertion that might end it early.
    list_init(&document->guides->vertical);
    list_init(&document->guides->horizontal);
    ASSERT_TRUE(p.ok);
    const std::vector<uint8_t>& g = p.resources.at(kPsdGuidesId);
    ASSERT_EQ(g.size(), 32u); // 16 + 3 x 5, and the pad
    EXPECT_EQ(be32_at(g, 0), 1u);
    EXPECT_EQ(be32_at(g, 4), 384u);
    EXPECT_EQ(be32_at(g, 8), 240u); // 7.53 x 32 = 240.96, truncated
    EXPECT_EQ(be32_at(g, 12), 3u);
    EXPECT_EQ(be32_at(g, 16), 3200u); // 100 px
    // The byte after each position is the direction, 0 for vertical and 1 for horizontal. Entries
    // are 5 bytes long, so the second position is at the odd offset 21.
    EXPECT_EQ(g[20], 0);
    EXPECT_EQ(be32_at(g, 21), 96u);
    EXPECT_EQ(g[25], 1);
    EXPECT_EQ(be32_at(g, 26), 400u);
    EXPECT_EQ(g[30], 1);
    EXPECT_EQ(g[31], 0);
}

// A shape has no record of its own: its cached fill and stroke are written as two layers with the
// shape's name and blend key. A layer that holds another floater is written first and the held one
// straight after it. With the canvas that makes five records.
TEST_F(PsdWriterTest, AShapeIsWrittenAsItsDrawnLayersAndAContainersMembersFollowIt)
{
    DocumentRecord* document = make(14, 16);
    FloaterRecord* fill = add_image(document, {2, 2, 8, 9}, "fill", 31);
    FloaterRecord* stroke = add_image(document, {1, 1, 10, 11}, "stroke", 32);
    // add_image() puts both pictures into the document. They are taken out again so that they are
    // reached through the shape alone; otherwise they would be counted twice.
    list_unlink(fill);
    list_unlink(stroke);
    // The memory comes from the program's allocator and the object is built in place, so it is
    // taken down in two steps below: the destructor, then OktDisposePtr.
    auto* shape = new (OktNewPtrClear(int32_t(sizeof(ShapeRecord)))) ShapeRecord{};
    shape->type = kFloaterShape;
    // An empty circular list points to itself. Cleared memory alone would leave null links, on
    // which a walk could not end.
    for (CircularList* list : {&shape->floaters, &shape->paths, &shape->annotations, &shape->user_masks})
        list_init(list);
    set_name(shape, "Oval");
    shape->opacity = 0xFFFF;
    shape->composite_method = 11;
    shape->cached_fill_layer = fill;
    shape->cached_stroke_layer = stroke;
    list_insert_after(document->floaters.previous, shape);
    FloaterRecord* base = add_image(document, {0, 0, 6, 6}, "Base", 1);
    add_image(base, {3, 4, 12, 13}, "Held", 2);

    EXPECT_EQ(psd_count_layers(document), 5);
    const Parsed p = parse(save_psd(document));
    // The shape leaves the document's list before it is destroyed, so that no link points into
    // freed memory, and all this comes before the first ASSERT, which returns from the test on
    // failure.
    list_unlink(shape);
    shape->~ShapeRecord();
    OktDisposePtr(shape);
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.layer_count, 5);
    ASSERT_EQ(p.records.size(), 5u);
    const char* names[] = {"Oval", "Oval", "Base", "Held"};
    const OktRect rects[] = {{2, 2, 8, 9}, {1, 1, 10, 11}, {0, 0, 6, 6}, {3, 4, 12, 13}};
    for (size_t i = 0; i < 4; ++i) {
        const Record& r = p.records[i + 1];
        EXPECT_EQ(std::string(r.name.begin(), r.name.end()), names[i]);
        EXPECT_EQ(r.top, rects[i].top);
        EXPECT_EQ(r.left, rects[i].left);
        EXPECT_EQ(r.bottom, rects[i].bottom);
        EXPECT_EQ(r.right, rects[i].right);
        // The canvas has id 1, so the four records after it run from 2 to 5.
        EXPECT_EQ(be32_at(r.blocks.at(key("lyid")), 0), i + 2);
    }
    EXPECT_EQ(p.records[1].blend_key, key("mul "));
    // A shape's drawn layers keep their own transparency.
    const std::vector<uint32_t> drawn = rows_of(document, fill);
    EXPECT_EQ(joined(p.records[1].channels[3]), expected_channel(drawn, -1, true));
    EXPECT_EQ(joined(p.records[1].channels[0]), expected_channel(drawn, 0, false));
    // No longer in the document's list, so these two have to be released here, after their pixels
    // have been compared.
    picture_release(fill);
    picture_release(stroke);
}

TEST_F(PsdWriterTest, NamesGoToUtf16FromTheProgramsCharacterSet)
{
    DocumentRecord* document = make(4, 4);
    FloaterRecord* layer = add_image(document, {0, 0, 2, 2}, "x", 1);
    static constexpr uint8_t kName[] = {5, 'C', 'a', 'f', 0x8E, '!'}; // e acute
    std::memcpy(layer->name, kName, sizeof kName);
    const Parsed p = parse(save_psd(document));
    ASSERT_TRUE(p.ok);
    const std::vector<uint8_t>& luni = p.records.at(1).blocks.at(key("luni"));
    // A four-byte count and five characters of two bytes make 14, padded to 16 with zeros. The
    // count stays 5 and does not include the pad.
    ASSERT_EQ(luni.size(), 16u);
    EXPECT_EQ(be32_at(luni, 0), 5u);
    EXPECT_EQ(be16_at(luni, 10), 0x00E9);
    EXPECT_EQ(be16_at(luni, 12), '!');
    EXPECT_EQ(be16_at(luni, 14), 0);
    EXPECT_EQ(p.records[1].name_field, 8u);
}

// Asks for a CMYK save while no separation tables are open. The writer must give up with result 1
// and one alert, before it creates a file.
TEST_F(PsdWriterTest, CmykWithoutSeparationTablesIsNotAvailableAndWritesNothing)
{
    // The saved answer is kept in a preferences resource file, so the test makes one of its own in
    // the test folder and points the program at it.
    OktFileSpec spec{};
    spec.volume = default_.volume();
    spec.parID = default_.dir();
    std::memcpy(spec.name, "\x05Prefs", 6);
    OktFSpCreateResFile(&spec, kOktCreatorProgram, 0, 0);
    ASSERT_EQ(OktResError(), kOktNoErr);
    const int16_t saved_prefs = prefs_file_refnum;
    prefs_file_refnum = OktFSpOpenResFile(&spec, kOktResReadWrite);
    ASSERT_GT(prefs_file_refnum, 0);
    SaveOptions options;
    options.photoshop_question = kSaveAnswerNo; // CMYK without asking
    ASSERT_TRUE(save_options_write(options));

    DocumentRecord* document = make(4, 4);
    const int16_t result = psd_write_document(document, false, false);
    // The program's own preferences come back before the checks, so that a failed one does not
    // leave later tests with a closed file.
    OktCloseResFile(prefs_file_refnum);
    prefs_file_refnum = saved_prefs;
    EXPECT_EQ(result, 1);
    // Refused before anything was made: the missing separation settings are
    // told (no tables file is open here), and no failed write.
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, 158);
    // Prefs is the test's own file; apart from it, nothing may be left in the folder.
    EXPECT_TRUE(stray_files({"Prefs"}).empty());
}

// ---- through our own reader ------------------------------------------------------

std::vector<FloaterRecord*> members_of(FloaterRecord* parent)
{
    std::vector<FloaterRecord*> out;
    for (CircularList* n = parent->floaters.next; n != &parent->floaters; n = n->next)
        out.push_back(static_cast<FloaterRecord*>(n));
    return out;
}

std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// Row by row in the mask's own coordinates, so masks from two documents can be compared directly.
std::vector<uint8_t> mask_values(MaskRecord* mask, int16_t rows, int16_t columns)
{
    std::vector<uint8_t> out(size_t(rows) * size_t(columns));
    for (int16_t y = 0; y < rows; ++y)
        mask_read_row(mask, y, 0, columns, out.data() + size_t(y) * size_t(columns));
    return out;
}

// Writes with the writer and reads with the program's own reader, for both save options. What the
// file can hold must come back the same; what it cannot, such as transparency that a layer does
// not use, comes back in a known form.
TEST_F(PsdWriterTest, SavedLayersOpenAgainThroughTheReader)
{
    DocumentRecord* document = make(18, 22);
    document->resolution = 150.0f;
    FloaterRecord* cut = add_image(document, {2, 3, 12, 17}, "Cut", 21);
    cut->mask_in_use = 1;
    cut->composite_method = 12;
    // A multiple of 257 survives the trip through 8 bits: 32896 becomes 128 and then 32896 again.
    cut->opacity = 128 * 257;
    cut->flags |= kFloaterHidden;
    FloaterRecord* group = add_group(document, "Folder");
    group->expanded = 1;
    FloaterRecord* held = add_image(group, {0, 5, 18, 9}, "Held", 4);
    held->opacity = 0xFFFF;
    LayerMaskRecord* mask = add_layer_mask(held, {2, 5, 10, 8}, 0x100 | 0x200 | 40);
    ASSERT_NE(mask, nullptr);
    for (int16_t y = 0; y < 8; ++y) {
        const uint32_t lane[3] = {uint32_t(y * 30), uint32_t(y * 30 + 1), uint32_t(y * 30 + 2)};
        mask_write_row_from_lane(mask, y, 0, 3, lane, 0);
    }
    // Clears one of the mask's two switches and leaves the other set, so a reader that mixed them
    // up would fail below.
    mask->layer_mask_enabled = 0;
    FloaterRecord* plain = add_image(document, {10, 0, 18, 6}, "Plain", 9);
    plain->opacity = 0xFFFF;
    add_user_mask(document, 18, 22, 0, "Edge");

    for (uint8_t option : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(option));
        document->save_option = option;
        ASSERT_EQ(psd_write_document(document, true, false), 0);
        DocumentRecord* read = read_with(psd_read_document, "pic.psd", false, false);
        ASSERT_NE(read, nullptr) << alert_log().size();
        ASSERT_EQ(read->height, 18);
        ASSERT_EQ(read->width, 22);
        // The file holds 16.16 fixed point, so the comparison allows a small difference.
        EXPECT_NEAR(read->resolution, 150.0f, 0.01f);
        // The canvas record had no transparency: it is the canvas again.
        const std::vector<uint32_t> canvas = plane_pixels(&document->color_plane, 18, 22);
        const std::vector<uint32_t> again = plane_pixels(&read->color_plane, 18, 22);
        // The high byte is left out, as the canvas record stores no transparency to restore it
        // from.
        for (size_t i = 0; i < canvas.size(); ++i)
            ASSERT_EQ(again[i] & 0xFFFFFF, canvas[i] & 0xFFFFFF) << i;

        const std::vector<FloaterRecord*> top = members_of(read);
        // Three and not four: the canvas record has become the canvas and is not among the
        // floaters, and the group's divider and own record have become one group.
        ASSERT_EQ(top.size(), 3u);
        EXPECT_EQ(text_of(top[0]->name), "Cut");
        EXPECT_EQ(top[0]->opacity, 32896);
        EXPECT_EQ(top[0]->composite_method, 12);
        EXPECT_NE(top[0]->flags & kFloaterHidden, 0u);
        EXPECT_EQ(top[0]->bounds, cut->bounds);
        EXPECT_EQ(rows_of(read, top[0]), rows_of(document, cut));

        ASSERT_EQ(top[1]->type, kFloaterGroup);
        EXPECT_EQ(text_of(top[1]->name), "Folder");
        EXPECT_EQ(top[1]->expanded, 1);
        const std::vector<FloaterRecord*> inside = members_of(top[1]);
        ASSERT_EQ(inside.size(), 1u);
        EXPECT_EQ(text_of(inside[0]->name), "Held");
        EXPECT_EQ(inside[0]->opacity, 0xFFFF);
        auto* back = static_cast<LayerMaskRecord*>(inside[0]->layer_mask);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetBounds(), mask->GetBounds());
        EXPECT_EQ(back->layer_mask_fill, 40);
        EXPECT_EQ(back->layer_mask_enabled, 0);
        EXPECT_EQ(back->layer_mask_flag, 1);
        EXPECT_EQ(mask_values(back, 8, 3), mask_values(mask, 8, 3));

        // A layer that does not use its transparency comes back opaque.
        EXPECT_EQ(text_of(top[2]->name), "Plain");
        std::vector<uint32_t> opaque = rows_of(document, plain);
        // Clears the high byte, which makes the expected pixels opaque, because the file says 255
        // for each pixel of such a layer.
        for (uint32_t& pixel : opaque)
            pixel &= 0x00FFFFFF;
        EXPECT_EQ(rows_of(read, top[2]), opaque);

        const std::vector<MaskRecord*> masks = user_masks_of(read);
        ASSERT_EQ(masks.size(), 1u);
        EXPECT_EQ(text_of(masks[0]->mask_name), "Edge");
        EXPECT_EQ(mask_values(masks[0], 18, 22), mask_values(user_masks_of(document)[0], 18, 22));
    }
}

// Several methods share a key, and methods without one fall back to 'norm', as does -1. The reader
// therefore cannot always bring back the method that was saved.
TEST(PsdBlendKeys, EachMethodHasItsKey)
{
    const std::pair<int16_t, const char*> cases[] = {
        {0, "norm"},  {3, "norm"},  {6, "norm"},  {7, "norm"},  {8, "norm"},  {1, "dark"},  {17, "dark"},
        {2, "colr"},  {23, "colr"}, {4, "mul "},  {11, "mul "}, {5, "lite"},  {18, "lite"}, {9, "diss"},
        {12, "scrn"}, {13, "over"}, {14, "sLit"}, {15, "hLit"}, {19, "diff"}, {21, "hue "}, {22, "sat "},
        {24, "lum "}, {10, "norm"}, {16, "norm"}, {20, "norm"}, {25, "norm"}, {26, "norm"}, {-1, "norm"},
    };
    for (const auto& [method, want] : cases) {
        const uint32_t k = psd_blend_key_for_method(method);
        // Takes the key apart from its highest byte down, so that a failure shows readable text
        // instead of a number.
        EXPECT_EQ(std::string({char(k >> 24), char(k >> 16), char(k >> 8), char(k)}), want) << method;
    }
}

// Makes a write fail partway by limiting the size of files. The old file must stay byte for byte,
// so the new contents may not go into it until they are complete.
TEST_F(PsdWriterTest, AFailedWriteKeepsTheOldFileAndTellsTheUser)
{
    DocumentRecord* small = make(4, 4);
    const std::vector<uint8_t> old = save_psd(small);
    ASSERT_FALSE(old.empty());
    DocumentRecord* bigger = make(200, 300);
    bigger->save_option = 1;
    // Going over the limit normally ends the process with this signal. With the signal ignored,
    // the write call returns an error instead, which is what the writer has to handle.
    auto* previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Far too small for the file: the raw merged image alone is 200 * 300 * 3 = 180000 bytes.
    limited.rlim_cur = 8192;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int16_t result = psd_write_document(bigger, false, false);
    // Limit and handler are restored before the checks, so that the test program's own output is
    // not held back.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(alert_raised(20));
    EXPECT_EQ(file_bytes("pic.psd"), old);
    // The partly written file must be gone too, not only kept from replacing the old one.
    EXPECT_TRUE(stray_files({"pic.psd"}).empty());
}

// ---- paths ---------------------------------------------------------------------

std::vector<uint8_t> written(const std::function<void(BufferedFile*)>& write, const std::string& folder)
{
    const std::string path = folder + "/records";
    EXPECT_TRUE(write_file_bytes(path, "", 0));
    OktFileReply reply;
    EXPECT_EQ(OktPathToFileReply(path.c_str(), &reply), kOktNoErr);
    int16_t ref = 0;
    EXPECT_EQ(OktHOpen(reply.vRefNum, 0, reply.fName, kOktPermReadWrite, &ref), kOktNoErr);
    // The buffered file needs the pool for its buffers, so the pool is made before BeginWrite()
    // and freed only after the flush and the close.
    EXPECT_TRUE(alloc_io_buffer_pool(0));
    BufferedFile file;
    file.pb.refNum = ref;
    file.BeginWrite(0, 1);
    write(&file);
    // Without the flush, bytes still in the buffer would be missing when the file is read back.
    file.Flush();
    OktFSClose(ref);
    free_io_buffer_pool();
    return read_file_bytes<std::vector<uint8_t>>(path);
}

// Path points are stored as fractions of the picture's size with 24 fraction bits, vertical before
// horizontal, so 1 << 24 is the full height or width. The program's own points have the horizontal
// first.
TEST(PsdPathRecords, KnotsBecomeFractionsOfTheSize)
{
    PsdPathKnot knot;
    knot.anchor = {50 << 16, 25 << 16};
    knot.leaving = {100 << 16, 0};
    const PsdPathRecord r =
        psd_knot_point_to_path(knot, FixedPoint{0, 100 << 16}, kPsdClosedLinkedKnot, 100, 200);
    EXPECT_EQ(r.selector, kPsdClosedLinkedKnot);
    // The three points are the control arriving, the anchor, and the control leaving. Here 100 of
    // 100 rows gives 1.
    EXPECT_EQ(r.points[0].vertical, 1 << 24);
    EXPECT_EQ(r.points[0].horizontal, 0);
    EXPECT_EQ(r.points[1].vertical, 1 << 22);
    // 50 of 200 columns is a quarter, and so is 25 of 100 rows above; the differing sizes show
    // that each axis is divided by its own.
    EXPECT_EQ(r.points[1].horizontal, 1 << 22);
    EXPECT_EQ(r.points[2].horizontal, 1 << 23);
    // A zero size counts as 1.
    const PsdPathRecord z =
        psd_polygon_point_to_path(FixedPoint{1 << 15, 3 << 16}, kPsdOpenUnlinkedKnot, 0, 0);
    for (const PsdPathPoint& point : z.points) {
        EXPECT_EQ(point.vertical, 3 << 24);
        EXPECT_EQ(point.horizontal, 1 << 23);
    }
    // A record takes 26 bytes: a two-byte selector and three points of two four-byte values. Point
    // n starts at 2 + 8n.
    uint8_t bytes[26];
    psd_put_path_record(bytes, r);
    const std::vector<uint8_t> v(bytes, bytes + 26);
    EXPECT_EQ(be16_at(v, 0), 1);
    EXPECT_EQ(be32_at(v, 2), 1u << 24);
    EXPECT_EQ(be32_at(v, 10), 1u << 22);
    EXPECT_EQ(be32_at(v, 18), 0u);
    EXPECT_EQ(be32_at(v, 22), 1u << 23);
}

class PsdPathResources : public testing::Test {
  protected:
    TempFolder folder_;
};

// Writes one closed curve and one open polygon, and checks the order of the records, their
// selectors, and the sizes worked out in advance.
TEST_F(PsdPathResources, SubpathsWriteALengthRecordAndOneRecordPerKnot)
{
    PsdPathKnot knots[3];
    for (int i = 0; i < 3; ++i) {
        // The control before the next knot is kept with the knot it follows, so the writer has to
        // fetch each arriving control from the knot before.
        knots[i].anchor = {int32_t(i * 10) << 16, 0};
        knots[i].before_next = {int32_t(i * 10 + 5) << 16, 0};
    }
    knots[1].flags = kPsdKnotUnlinkedFlag;
    const FixedPoint corners[] = {{0, 0}, {10 << 16, 0}, {10 << 16, 10 << 16}};
    PsdSubpath subpaths[2];
    subpaths[0].closed = true;
    subpaths[0].knots = knots;
    subpaths[0].count = 3;
    subpaths[1].polygon = true;
    subpaths[1].points = corners;
    // A polygon's count is one less than its points: 2 stands for the three corners above, and the
    // length record below says 3.
    subpaths[1].count = 2;
    static constexpr uint8_t kName[] = {4, 'E', 'd', 'g', 'e'};
    PsdPath path;
    path.name = kName;
    path.subpaths = subpaths;
    path.subpath_count = 2;
    EXPECT_EQ(psd_path_records_size(path), 26u * (4 + 4));
    // Signature 4, id 2, name 6 with its length byte and pad, data length 4, then eight records.
    EXPECT_EQ(psd_path_resource_size(path), 4 + 2 + 6 + 4 + 26u * 8);
    int16_t id = kPsdFirstPathId;
    bool warned = false;
    const std::vector<uint8_t> b = written(
        [&](BufferedFile* f) { psd_write_path_resource(f, path, &id, &warned, 40, 40); }, folder_.path());
    ASSERT_EQ(b.size(), psd_path_resource_size(path));
    EXPECT_EQ(id, kPsdFirstPathId + 1);
    EXPECT_EQ(be32_at(b, 0), key("8BIM"));
    EXPECT_EQ(be16_at(b, 4), 2000);
    EXPECT_EQ(b[6], 4);
    EXPECT_EQ(b[11], 0); // the name padded to even
    EXPECT_EQ(be32_at(b, 12), 26u * 8);
    const size_t at = 16;
    // 0 and 3 open a closed and an open subpath; 1 and 2 are linked and unlinked knots of a closed
    // one, and 5 is an unlinked knot of an open one. The middle knot was marked unlinked, hence
    // the 2.
    const uint16_t selectors[] = {0, 1, 2, 1, 3, 5, 5, 5};
    const uint16_t counts[] = {3, 0, 0, 0, 3, 0, 0, 0};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(be16_at(b, at + 26 * i), selectors[i]) << i;
        if (selectors[i] == 0 || selectors[i] == 3) {
            EXPECT_EQ(be16_at(b, at + 26 * i + 2), counts[i]);
        }
    }
    // The first knot arrives by the last knot's control: 25 / 40 of the width.
    EXPECT_EQ(be32_at(b, at + 26 + 6), uint32_t(25.0 / 40.0 * (1 << 24)));
    // A polygon's knots carry one point three times.
    EXPECT_EQ(be32_at(b, at + 26 * 6 + 6), be32_at(b, at + 26 * 6 + 14));
}

// A group's members each take an id of their own from the shared counter. Starting at the last id,
// the first member fits and the other two are left out, with one message between them.
TEST_F(PsdPathResources, PastTheLastIdTheRestIsSkippedWithOneMessage)
{
    clear_alert_log();
    PsdPathKnot knot;
    PsdSubpath sub;
    sub.knots = &knot;
    sub.count = 1;
    PsdPath leaf;
    leaf.subpaths = &sub;
    leaf.subpath_count = 1;
    const PsdPath members[] = {leaf, leaf, leaf};
    PsdPath group;
    group.members = members;
    group.member_count = 3;
    // Ids run from 2000, and the last one comes out as 2997.
    int16_t id = int16_t(kPsdFirstPathId + kPsdMostPaths - 1);
    bool warned = false;
    const std::vector<uint8_t> b = written(
        [&](BufferedFile* f) { psd_write_path_resource(f, group, &id, &warned, 10, 10); }, folder_.path());
    // Just one leaf's resource is in the file; the group itself adds no bytes.
    EXPECT_EQ(b.size(), psd_path_resource_size(leaf));
    EXPECT_EQ(be16_at(b, 4), 2997);
    EXPECT_TRUE(warned);
    int shown = 0;
    // Counts this one message, so alerts of another kind would not disturb the result.
    for (const AlertLogEntry& entry : alert_log())
        shown += entry.index == kPsdTooManyPathsMessage ? 1 : 0;
    EXPECT_EQ(shown, 1);
}

// Besides the full path, checks the two refusals: a buffer too small for the path, and no buffer
// at all. Both must return false instead of a shortened path.
TEST(PsdFolders, AFolderGivesItsFullPath)
{
    TempFolder folder;
    DefaultFolderScope scope(folder.path());
    ASSERT_TRUE(scope.ok());
    char path[4096];
    ASSERT_TRUE(folder_path_of(scope.volume(), scope.dir(), path, sizeof path));
    EXPECT_EQ(std::string(path), folder.path());
    char tiny[4];
    EXPECT_FALSE(folder_path_of(scope.volume(), scope.dir(), tiny, sizeof tiny));
    EXPECT_FALSE(folder_path_of(scope.volume(), scope.dir(), nullptr, 10));
}

// ---- the peer tool -------------------------------------------------------------

std::vector<uint8_t> run_capture(const std::string& command)
{
    std::vector<uint8_t> out;
    (void)run_command(command, &out);
    return out;
}

// Lets a separate decoder read the layers one by one. The document includes an empty layer and a
// group, because a wrong length in either would shift everything that follows.
TEST_F(PsdWriterTest, ImageMagickReadsEveryLayerWithItsPixels)
{
    DocumentRecord* document = make(12, 18);
    FloaterRecord* a = add_image(document, {2, 3, 9, 14}, "Alpha", 7);
    a->mask_in_use = 1;
    a->opacity = 0xFFFF; // the peer multiplies the layer's opacity into its alpha
    FloaterRecord* b = add_image(document, {0, 0, 5, 6}, "Beta", 2);
    b->opacity = 0xFFFF;
    // A layer with nothing on it: an empty rectangle, its channels bare; the
    // peer passes over it and reads the rest.
    FloaterRecord* empty = add_image(document, {4, 4, 6, 6}, "Empty", 3);
    // Only the bounds are emptied after the layer was made, which gives a record without rows
    // whose channels hold just the compression word.
    empty->bounds = {4, 4, 4, 4};
    // A group's member is read as a layer of its own; the group's records are not.
    FloaterRecord* group = add_group(document, "G");
    FloaterRecord* member = add_image(group, {1, 1, 4, 4}, "In", 5);
    member->opacity = 0xFFFF;
    for (uint8_t option : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(option));
        document->save_option = option;
        ASSERT_FALSE(save_psd(document).empty());
        const std::string file = path("pic.psd");
        // The list of scenes goes into the trace, so a failed comparison also shows how the tool
        // counted and placed the layers.
        const std::vector<uint8_t> info =
            run_capture("identify -format '%[scene] %w %h %X %Y\\n' '" + file + "' 2>&1");
        SCOPED_TRACE(std::string(info.begin(), info.end()));
        // The merged image first, then the canvas layer and the layers.
        const std::vector<uint32_t> canvas = plane_pixels(&document->color_plane, 12, 18);
        const std::vector<uint8_t> canvas_rgb =
            run_capture("convert '" + file + "[1]' -depth 8 rgb:- 2>/dev/null");
        ASSERT_EQ(canvas_rgb.size(), size_t(12 * 18 * 3));
        for (size_t i = 0; i < canvas.size(); ++i)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(canvas_rgb[3 * i + size_t(c)], uint8_t(canvas[i] >> (16 - 8 * c))) << i;
        // Scene 0 is the merged image and 1 the canvas. Alpha and Beta are 2 and 3; the empty
        // layer and the group's records get no number, so the member In is 4.
        for (int scene : {2, 3, 4}) {
            FloaterRecord* layer = scene == 2 ? a : scene == 3 ? b : member;
            const std::vector<uint32_t> pixels = rows_of(document, layer);
            const std::vector<uint8_t> rgba = run_capture("convert '" + file + "[" + std::to_string(scene) +
                                                          "]' -depth 8 rgba:- 2>/dev/null");
            ASSERT_EQ(rgba.size(), pixels.size() * 4) << scene;
            for (size_t i = 0; i < pixels.size(); ++i) {
                // The same rule as in expected_channel(): the high byte inverted when the layer
                // uses its transparency, and 255 when it does not.
                const uint8_t alpha = layer->mask_in_use ? uint8_t(255 - (pixels[i] >> 24)) : 255;
                ASSERT_EQ(rgba[4 * i + 3], alpha) << scene << " " << i;
                // Where a pixel is fully transparent its colour cannot be seen, and the decoder
                // need not keep it.
                if (alpha == 0)
                    continue;
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(rgba[4 * i + size_t(c)], uint8_t(pixels[i] >> (16 - 8 * c)))
                        << scene << " " << i;
            }
        }
    }
}

} // namespace
} // namespace psd_writer_test
