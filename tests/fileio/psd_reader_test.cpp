/*
 * Checks the Photoshop reader on small files built in memory, whose header, resources, layers and
 * merged image can be set field by field. A test turns such a description into bytes, has them
 * written to the test folder and opened by the reader, then compares the canvas, layers, masks and
 * settings of the resulting document with the values put in. Refused files are recognised by a
 * null document and the number of the last alert. Other tests call the reader's small conversions
 * directly, or compare whole files written by ImageMagick with what that tool reads back. The
 * reader also changes global settings, so the fixture sets them before a test and restores them
 * after it.
 */
#include "fileio/psd_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fileio/image_formats.h"
#include "fileio/separations.h"
#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/front_document.h"
#include "shell/grid.h"
#include "shell/new_document_settings.h"
#include "tests/fileio/picture_file_fixture.h"
#include "tests/fileio/psd_test_files.h"
#include "tests/support/command_output.h"
#include "tests/support/not_available_notes.h"
#include "toolkit/circular_list.h"

namespace psd_reader_test {
namespace {

using namespace psd_test_files;

// Adds to the picture file fixture the ways to open a PSD from bytes and to look into the document
// that comes out.
class PsdReader : public PictureFileTest {
  protected:
    void SetUp() override
    {
        PictureFileTest::SetUp();
        // A file's grid resource changes these application-wide settings, so they are kept here
        // and put back in TearDown.
        saved_grid_ = screen_grid_settings;
        // Set anew before each test, because one of them changes the paper colour to see it on the
        // canvas.
        new_document_settings().paper_color = 0x00FFFFFF;
    }
    void TearDown() override
    {
        screen_grid_settings = saved_grid_;
        // The revert test points this global at its own document; it must not outlive the test.
        g_front_document = nullptr;
        PictureFileTest::TearDown();
    }
    // Opens the file `name` of the folder through the reader.
    DocumentRecord* read(const char* name, bool revert = false, bool placing = false)
    {
        return read_with(psd_read_document, name, revert, placing);
    }
    // Writes the bytes under a fixed name, replacing the previous file, and opens that. The test
    // of the alert's parameter depends on the name in.psd.
    DocumentRecord* open_psd(const std::vector<uint8_t>& bytes, bool placing = false)
    {
        EXPECT_TRUE(write_file_bytes(path("in.psd"), bytes));
        return read("in.psd", false, placing);
    }
    // The message the reader refused the file with (0: none).
    int16_t refusal(const std::vector<uint8_t>& bytes)
    {
        // The log is cleared first, so the number returned belongs to this file and not to an
        // earlier one.
        clear_alert_log();
        DocumentRecord* document = open_psd(bytes);
        EXPECT_EQ(document, nullptr);
        // The last alert counts, if there were several. A result of 0 can also mean a file that
        // opened, which the expectation above reports.
        return alert_log().empty() ? int16_t(0) : alert_log().back().index;
    }
    // Serves canvas and layers alike, as a document is itself a FloaterRecord.
    static std::vector<uint32_t> pixels_of(FloaterRecord* record)
    {
        return plane_pixels(&record->color_plane, record->height, record->width);
    }
    // The direct members of a document or group, from the bottom up. The list is circular with the
    // parent's own node as its head, so the walk ends on coming back to it, at once if the list is
    // empty. Members of groups inside are not followed.
    static std::vector<FloaterRecord*> children(FloaterRecord* parent)
    {
        std::vector<FloaterRecord*> out;
        for (CircularList* n = parent->floaters.next; n != &parent->floaters; n = n->next)
            out.push_back(static_cast<FloaterRecord*>(n));
        return out;
    }
    // Turns a counted name, a length byte and its characters, into a string that can be compared.
    static std::string name_of(const uint8_t* counted)
    {
        return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
    }

    GridSettings saved_grid_;
};

// Two rows of three pixels, planes red, green, blue.
const std::vector<uint8_t> kRed = {10, 20, 30, 40, 50, 60};
const std::vector<uint8_t> kGreen = {1, 2, 3, 4, 5, 6};
const std::vector<uint8_t> kBlue = {200, 201, 202, 203, 204, 205};

// The pixels that the three planes make, with `top` as the highest byte: 0xFF000000 for a canvas
// gives 0xFF0A01C8 first, from red 10, green 1 and blue 200.
std::vector<uint32_t> expected_rgb(uint32_t top)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < kRed.size(); ++i)
        out.push_back(top | uint32_t(kRed[i]) << 16 | uint32_t(kGreen[i]) << 8 | kBlue[i]);
    return out;
}

// A file without layers. Compression 0 stores the planes as they are and 1 packs each row with
// PackBits; both must lead to the same pixels.
File flat_file(uint16_t compression)
{
    File f;
    f.rows = 2;
    f.columns = 3;
    f.compression = compression;
    f.merged =
        compression == 0 ? planes({kRed, kGreen, kBlue}) : packbits_planes({kRed, kGreen, kBlue}, 2, 3);
    return f;
}

TEST_F(PsdReader, FlatFileOpensFromTheMergedImage)
{
    for (uint16_t compression : {0, 1}) {
        DocumentRecord* document = open_psd(flat_file(compression).bytes());
        ASSERT_NE(document, nullptr) << compression;
        EXPECT_EQ(document->height, 2);
        EXPECT_EQ(document->width, 3);
        EXPECT_EQ(pixels_of(document), expected_rgb(0xFF000000u)) << compression;
        EXPECT_TRUE(list_is_empty(&document->floaters));
        EXPECT_EQ(document->has_selection, 0);
    }
    // Placed as a layer, the pixels get the top byte 0.
    DocumentRecord* placed = open_psd(flat_file(1).bytes(), true);
    // The highest byte of a layer's pixel is its transparency, 0 for opaque, the reverse of the
    // 0xFF a canvas has.
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(pixels_of(placed), expected_rgb(0));
}

TEST_F(PsdReader, GreyAndMultichannelFillEveryColour)
{
    // Mode 1 is greyscale and 7 multichannel. With a single channel both repeat it in red, green
    // and blue, so 0x40 becomes 0x404040.
    for (uint16_t mode : {1, 7}) {
        File f;
        f.mode = mode;
        f.channels = 1;
        f.rows = 1;
        f.columns = 2;
        f.merged = {0x40, 0xC0};
        DocumentRecord* document = open_psd(f.bytes());
        ASSERT_NE(document, nullptr) << mode;
        EXPECT_EQ(pixels_of(document), (std::vector<uint32_t>{0xFF404040u, 0xFFC0C0C0u})) << mode;
    }
}

// The bottom layer without transparency is the canvas, and the merged image
// (here another colour) is not read.
TEST_F(PsdReader, OpaqueBottomLayerBecomesTheCanvas)
{
    File f = flat_file(0);
    // The merged image is a flat grey of 99, which would show in the pixels if the reader took the
    // canvas from it.
    f.merged =
        planes({std::vector<uint8_t>(6, 99), std::vector<uint8_t>(6, 99), std::vector<uint8_t>(6, 99)});
    Layer canvas;
    canvas.bottom = 2;
    canvas.right = 3;
    canvas.name = "Canvas";
    // Packed and raw channels are mixed because the compression is stored with each channel and
    // must be read for each.
    canvas.channels = {packbits_channel(0, kRed, 2, 3), raw_channel(1, kGreen),
                       packbits_channel(2, kBlue, 2, 3)};
    Layer top;
    top.top = 1;
    top.left = 1;
    top.bottom = 2;
    top.right = 3;
    top.name = "Top";
    // Channel -1 is the transparency, where 255 is opaque. The document keeps it reversed: 255 and
    // 0 become the highest bytes 0x00 and 0xFF in the expected pixels.
    top.channels = {raw_channel(-1, {255, 0}), raw_channel(0, {7, 8}), raw_channel(1, {9, 10}),
                    raw_channel(2, {11, 12})};
    f.layers = {canvas, top};
    DocumentRecord* document = open_psd(f.bytes());
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(pixels_of(document), expected_rgb(0xFF000000u));
    const std::vector<FloaterRecord*> layers = children(document);
    // One floater, as the bottom layer has gone into the canvas.
    ASSERT_EQ(layers.size(), 1u);
    FloaterRecord* layer = layers[0];
    EXPECT_EQ(name_of(layer->name), "Top");
    EXPECT_EQ(layer->h, 1);
    EXPECT_EQ(layer->v, 1);
    EXPECT_EQ(layer->mask_in_use, 1);
    ASSERT_EQ(layer->width, 2);
    ASSERT_EQ(layer->height, 1);
    EXPECT_EQ(pixels_of(layer), (std::vector<uint32_t>{0x0007090Bu, 0xFF080A0Cu}));
}

// A negative count or a transparent bottom layer: every layer is a floater
// over a canvas of the paper colour.
TEST_F(PsdReader, TransparentBottomMakesEveryLayerAFloater)
{
    // A colour other than white, so that the canvas cannot pass by accident.
    new_document_settings().paper_color = 0x00336699;
    // The two ways to the same result: a transparency channel in the bottom layer, or a negative
    // layer count without one.
    for (bool negative : {false, true}) {
        File f = flat_file(0);
        f.channels = negative ? 4 : 3;
        // Four planes are supplied in both rounds, but the header counts the fourth only in the
        // negative one.
        f.merged = planes({kRed, kGreen, kBlue, std::vector<uint8_t>(6, 255)});
        f.negative_count = negative;
        Layer bottom;
        bottom.bottom = 1;
        bottom.right = 1;
        bottom.channels = {raw_channel(0, {1}), raw_channel(1, {2}), raw_channel(2, {3})};
        if (!negative)
            bottom.channels.push_back(raw_channel(-1, {255}));
        f.layers = {bottom};
        DocumentRecord* document = open_psd(f.bytes());
        ASSERT_NE(document, nullptr) << negative;
        // The paper colour fills all six pixels, with the highest byte set to 0xFF. The merged
        // image, which has other colours, must not show.
        EXPECT_EQ(pixels_of(document), std::vector<uint32_t>(6, 0xFF336699u)) << negative;
        EXPECT_EQ(document->paper_color, 0xFF336699u);
        ASSERT_EQ(children(document).size(), 1u) << negative;
        // Without a transparency channel the layer is opaque all the same.
        EXPECT_EQ(pixels_of(children(document)[0]), std::vector<uint32_t>{0x00010203u}) << negative;
        // With the negative count the fourth channel is the transparency, not a mask.
        EXPECT_TRUE(list_is_empty(&document->user_masks)) << negative;
    }
}

// A four-character blend key and the number of the compositing method it must give. Shorter keys
// are filled up with spaces, which are part of the key.
struct BlendCase {
    const char* key;
    int16_t method;
};
const BlendCase kBlendCases[] = {
    {"norm", 8},  {"diss", 9},  {"mul ", 11}, {"scrn", 12}, {"over", 13}, {"sLit", 14}, {"hLit", 15},
    {"dark", 17}, {"lite", 18}, {"diff", 19}, {"hue ", 21}, {"sat ", 22}, {"colr", 23}, {"lum ", 24},
};

TEST(PsdBlendKeys, MapToCompositingMethods)
{
    for (const BlendCase& c : kBlendCases) {
        // Packs the characters with the first one highest, the order they have in the file: "norm"
        // becomes 0x6E6F726D.
        uint32_t key = 0;
        for (int i = 0; i < 4; ++i)
            key = key << 8 | uint8_t(c.key[i]);
        EXPECT_EQ(psd_blend_key_method(key), c.method) << c.key;
    }
    // The bytes of "norm" in reverse order are not accepted as that key. Unknown keys give -1, and
    // it is up to the caller to choose a default.
    EXPECT_EQ(psd_blend_key_method(OktFourCC("mron")), -1);
    EXPECT_EQ(psd_blend_key_method(OktFourCC("pass")), -1);
}

TEST_F(PsdReader, LayerAttributesAndMask)
{
    File f = flat_file(0);
    Layer a; // transparent bottom: everything is a floater
    a.bottom = 2;
    a.right = 2;
    a.key = OktFourCC("mul ");
    a.opacity = 128;
    a.flags = 0x02; // hidden
    a.name = std::string(40, 'n');
    // There is no green or blue channel here; the missing colours read as 0, so the pixels come
    // out as 0x00010000. Channel -2 is the layer mask, with the two values 9 and 8 from top to
    // bottom.
    a.channels = {raw_channel(-1, {255, 255, 255, 255}), raw_channel(0, {1, 1, 1, 1}),
                  raw_channel(-2, {9, 8})};
    // Mask rectangle (0,1)-(2,2), default colour 255, flags 2 (second flag clear).
    a.mask_data = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 255, 2, 0, 0};
    // A block with a key the reader has no need to understand; it must be stepped over by its
    // length.
    a.blocks = block(OktFourCC("luni"), {0, 0, 0, 0});
    Layer b;
    b.bottom = 1;
    b.right = 1;
    b.key = OktFourCC("zzzz");
    b.channels = {raw_channel(-1, {0}), raw_channel(0, {5}), raw_channel(1, {6}), raw_channel(2, {7}),
                  raw_channel(3, {99})}; // 3 is not an RGB channel: skipped
    f.layers = {a, b};
    DocumentRecord* document = open_psd(f.bytes());
    ASSERT_NE(document, nullptr);
    const std::vector<FloaterRecord*> layers = children(document);
    ASSERT_EQ(layers.size(), 2u);
    FloaterRecord* first = layers[0];
    // The file's opacity of 0 to 255 is spread over 16 bits: 128 * 257 = 32896, so that 255 would
    // become 65535.
    EXPECT_EQ(first->opacity, 32896);
    EXPECT_EQ(first->composite_method, 11);
    EXPECT_NE(first->flags & kFloaterHidden, 0u);
    // The name is cut to 31 characters and its length byte set to match, although the file has 40.
    EXPECT_EQ(first->name[0], 31); // cut to 31 characters
    EXPECT_EQ(first->depth_method, kDepthNone);
    auto* mask = static_cast<LayerMaskRecord*>(first->layer_mask);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetBounds(), (OktRect{0, 1, 2, 2}));
    EXPECT_EQ(mask->layer_mask_fill, 255);
    EXPECT_EQ(mask->layer_mask_flag, 1);    // bit 0 clear
    EXPECT_EQ(mask->layer_mask_enabled, 0); // bit 1 set
    uint8_t values[2] = {};
    // The mask's pixels count from its own corner, so column 0 is document column 1. Row 1 holds
    // the second value, 8.
    ASSERT_TRUE(tile_grid_get_byte_row(&mask->mask_pixels, 1, 0, 1, values, 0));
    EXPECT_EQ(values[0], 8);
    EXPECT_EQ(pixels_of(first), std::vector<uint32_t>(4, 0x00010000u));

    FloaterRecord* second = layers[1];
    EXPECT_EQ(second->composite_method, 0); // unknown key: the default
    EXPECT_EQ(second->flags & kFloaterHidden, 0u);
    // Transparency 0 becomes the highest byte 0xFF, and the extra channel's 99 leaves no trace in
    // the colours.
    EXPECT_EQ(pixels_of(second), std::vector<uint32_t>{0xFF050607u});
}

// Bounding divider (type 3), members, then the group's own record (1 open,
// 2 closed); flags 0x38, hidden 0x3A.
TEST_F(PsdReader, GroupsNestByTheirDividers)
{
    File f = flat_file(0);
    // A visible layer of one pixel; in this test its name alone matters.
    auto pixel_layer = [](const char* name) {
        Layer l;
        l.bottom = 1;
        l.right = 1;
        l.name = name;
        l.channels = {raw_channel(-1, {255}), raw_channel(0, {1}), raw_channel(1, {2}), raw_channel(2, {3})};
        return l;
    };
    // A layer record that marks the start or the end of a group. It has an empty rectangle and
    // channels without samples, and the section block tells its type.
    auto section = [](const char* name, uint32_t type, uint8_t flags) {
        Layer l;
        l.name = name;
        l.flags = flags;
        l.channels = {raw_channel(-1, {}), raw_channel(0, {})};
        l.blocks = section_block(type);
        return l;
    };
    // Records run from the bottom up, so a divider opens a group before the group's name is known.
    // The first divider waits for "Outer", and the second, met inside it, for "Inner". When
    // "Inner" comes it closes the innermost open group, which holds just "deep".
    f.layers = {pixel_layer("below"),       section("</end>", 3, 0x3A), pixel_layer("inner a"),
                section("</end>", 3, 0x38), pixel_layer("deep"),        section("Inner", 2, 0x38),
                pixel_layer("inner b"),     section("Outer", 1, 0x3A),  pixel_layer("above")};
    DocumentRecord* document = open_psd(f.bytes());
    ASSERT_NE(document, nullptr);
    const std::vector<FloaterRecord*> top = children(document);
    // The outer group counts as one member between the two plain layers.
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(name_of(top[0]->name), "below");
    EXPECT_EQ(name_of(top[2]->name), "above");
    FloaterRecord* outer = top[1];
    EXPECT_EQ(outer->type, kFloaterGroup);
    EXPECT_EQ(name_of(outer->name), "Outer");
    EXPECT_EQ(outer->expanded, 1);
    // Hidden comes from bit 0x02 of the group's flags: set in 0x3A, clear in the 0x38 of the inner
    // group.
    EXPECT_NE(outer->flags & kFloaterHidden, 0u);
    const std::vector<FloaterRecord*> members = children(outer);
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(name_of(members[0]->name), "inner a");
    EXPECT_EQ(name_of(members[2]->name), "inner b");
    FloaterRecord* inner = members[1];
    EXPECT_EQ(inner->type, kFloaterGroup);
    EXPECT_EQ(name_of(inner->name), "Inner");
    EXPECT_EQ(inner->expanded, 0);
    EXPECT_EQ(inner->flags & kFloaterHidden, 0u);
    ASSERT_EQ(children(inner).size(), 1u);
    EXPECT_EQ(name_of(children(inner)[0]->name), "deep");
}

// The words as 32-bit big-endian values one after another, the byte order of PSD files.
std::vector<uint8_t> be(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        put32(out, w);
    return out;
}

TEST_F(PsdReader, ResourcesGiveResolutionGuidesGridAndMasks)
{
    File f = flat_file(0);
    // Three colours and two extra channels, which become the two user masks.
    f.channels = 5;
    const std::vector<uint8_t> alpha1 = {0, 128, 255, 0, 1, 2}, alpha2(6, 7);
    f.merged = planes({kRed, kGreen, kBlue, alpha1, alpha2});
    // 1005: 118 per cm (unit 2).
    std::vector<uint8_t> resolution = be({118u << 16});
    // A resolution is a 16.16 number followed by its unit and the unit of the width, once across
    // and once down.
    put16(resolution, 2);
    put16(resolution, 2);
    append(resolution, be({118u << 16}));
    put16(resolution, 2);
    put16(resolution, 2);
    // 1006: one name, the second channel takes a generated one.
    const std::vector<uint8_t> names = {5, 'S', 'k', 'i', 'e', 's'};
    // 1007: colour 0xFFFF, 0x8080, 0; opacity 50; kind 1 (hidden).
    std::vector<uint8_t> display;
    // Fourteen bytes in all: the colour space, four colour words, the opacity, then the kind and a
    // padding byte. They describe the first extra channel; the second has no entry.
    for (uint32_t v : {0u, 0xFFFFu, 0x8080u, 0u, 0u, 50u})
        put16(display, v);
    display.push_back(1);
    display.push_back(0);
    // 1032: grid cycles 320 and 64 (1/32 pixel); guides at 3200 vertical and 32 horizontal.
    std::vector<uint8_t> guides = be({1, 320, 64, 3});
    // A guide is a 32-bit position and one byte for its direction, 0 for vertical and 1 for
    // horizontal. Positions are in 1/32 pixel, so 3200 is pixel 100.
    append(guides, be({3200}));
    guides.push_back(0);
    append(guides, be({32}));
    guides.push_back(1);
    append(guides, be({64}));
    guides.push_back(7); // no such direction
    f.resources = resource(1005, resolution);
    append(f.resources, resource(1006, names));
    append(f.resources, resource(1007, display));
    append(f.resources, resource(1032, guides));
    DocumentRecord* document = open_psd(f.bytes());
    ASSERT_NE(document, nullptr);
    // 118 per centimetre times 2.54 is 299.72 per inch, the unit the document uses. The unit code
    // itself is kept, as the next expectation shows.
    EXPECT_NEAR(document->resolution, 299.72, 0.001);
    EXPECT_EQ(document->unit_codes[2], 2);
    ASSERT_NE(document->guides, nullptr);
    EXPECT_EQ(document->guides->shown, 1);
    // One guide in each list: the third, with direction 7, is dropped without refusing the file.
    ASSERT_EQ(list_count(&document->guides->vertical), 1);
    ASSERT_EQ(list_count(&document->guides->horizontal), 1);
    // Positions in the document are 16.16 fixed point, hence the shift.
    EXPECT_EQ(guide_of(document->guides->vertical.next)->position, 100 << 16);
    EXPECT_EQ(guide_of(document->guides->horizontal.next)->position, 1 << 16);
    // 320 / 32 = 10 pixels across and 64 / 32 = 2 down.
    EXPECT_FLOAT_EQ(screen_grid_settings.spacing_x, 10.0f);
    EXPECT_FLOAT_EQ(screen_grid_settings.spacing_y, 2.0f);

    const std::vector<MaskRecord*> masks = user_masks_of(document);
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_EQ(name_of(masks[0]->mask_name), "Skies");
    EXPECT_GT(masks[1]->mask_name[0], 0); // generated
    EXPECT_EQ(masks[0]->mask_visible, 0);
    // 50 percent of the 16-bit range. The colour below takes the high byte of each word, so
    // 0xFFFF, 0x8080 and 0 give FF, 80 and 00.
    EXPECT_EQ(masks[0]->mask_opacity, 32768);
    EXPECT_EQ(masks[0]->mask_color, 0xFFFF8000u);
    // Reads row 0 of the first mask and then row 1 of the second, enough to tell the two channels
    // apart and to show that rows are not mixed up.
    uint8_t row[3] = {};
    mask_read_row(masks[0], 0, 0, 3, row);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 3), (std::vector<uint8_t>{0, 128, 255}));
    mask_read_row(masks[1], 1, 0, 3, row);
    EXPECT_EQ(row[2], 7);
    EXPECT_EQ(list_count(&document->channels), 3); // the composite and two masks
    EXPECT_EQ(pixels_of(document), expected_rgb(0xFF000000u));
}

// Nothing is read after resource 1036; a resource longer than its section
// ends the walk without refusing the file.
TEST_F(PsdReader, ResourceWalkStopsAt1036AndAtAnOverrun)
{
    // Unit 1 is per inch, so the value is taken over without conversion.
    std::vector<uint8_t> resolution = be({300u << 16});
    put16(resolution, 1);
    put16(resolution, 1);
    append(resolution, be({300u << 16}));
    put16(resolution, 1);
    put16(resolution, 1);
    File f = flat_file(0);
    f.resources = resource(1036, {1, 2, 3});
    append(f.resources, resource(1005, resolution));
    DocumentRecord* after = open_psd(f.bytes());
    ASSERT_NE(after, nullptr);
    // The good resolution stands behind resource 1036, so it must have had no effect.
    EXPECT_NE(after->resolution, 300.0f);

    f.resources = resource(1005, resolution);
    append(f.resources, resource(1007, std::vector<uint8_t>(14, 0)));
    // The last 18 bytes are the 14 of data and the 4 of their size. This sets the highest byte of
    // the size, turning 14 into 0x4000000E.
    f.resources[f.resources.size() - 18] = 0x40; // 1007's size far past the section
    DocumentRecord* overrun = open_psd(f.bytes());
    ASSERT_NE(overrun, nullptr);
    // What came before the damaged resource has been applied and stays.
    EXPECT_FLOAT_EQ(overrun->resolution, 300.0f);
    EXPECT_EQ(overrun->unit_codes[2], 1);
}

// A layered file whose records can be damaged one field at a time.
File layered_file()
{
    // One layer of 2 by 3 pixels with a raw transparency channel and a packed red one. The damage
    // cases reach into these two channels by index and byte offset, so changing their order or
    // compression here breaks those cases.
    File f = flat_file(0);
    Layer l;
    l.bottom = 2;
    l.right = 3;
    l.name = "L";
    l.channels = {raw_channel(-1, std::vector<uint8_t>(6, 255)), packbits_channel(0, kRed, 2, 3)};
    f.layers = {l};
    return f;
}

// One way to spoil the good file and the alert number expected for it. The functions capture
// nothing, which lets them be stored as plain function pointers.
struct DamageCase {
    const char* name;
    void (*damage)(File&);
    int16_t message;
};
// Each entry starts from a fresh copy of layered_file() and changes one thing. Channel data begins
// with a two-byte compression code, so data[1] is its low byte. In the packed channel two row
// lengths of two bytes follow: data[2] is the high byte of the first length and d[6] the first
// packed byte.
const DamageCase kDamageCases[] = {
    {"signature", [](File& f) { f.signature = OktFourCC("8BPX"); }, 31},
    {"version", [](File& f) { f.version = 2; }, 31},
    {"sixteen_bits", [](File& f) { f.depth = 16; }, 639},
    {"indexed_mode", [](File& f) { f.mode = 2; }, 33},
    {"bitmap_depth", [](File& f) { f.depth = 1; }, 33},
    {"merged_compression", [](File& f) { f.compression = 2; }, 209},
    {"no_rows", [](File& f) { f.rows = 0; }, 31},
    {"too_tall", [](File& f) { f.rows = 20000; }, 73},
    {"too_few_channels", [](File& f) { f.channels = 2; }, 31},
    {"blend_signature", [](File& f) { f.layers[0].blend_signature = OktFourCC("8BIX"); }, 31},
    {"block_signature", [](File& f) { f.layers[0].blocks = block(OktFourCC("luni"), {}, OktFourCC("MIB8")); },
     31},
    {"extra_not_used_up", [](File& f) { f.layers[0].blocks = {0, 0, 0, 0, 0, 0}; }, 249},
    {"extra_past_section", [](File& f) { f.layers[0].extra_adjust = 100000; }, 31},
    {"inverted_rectangle", [](File& f) { f.layers[0].bottom = -1; }, 31},
    {"huge_rectangle", [](File& f) { f.layers[0].right = 20000; }, 249},
    {"channel_past_section", [](File& f) { f.layers[0].channels[1].length_adjust = 1000; }, 31},
    {"layer_compression", [](File& f) { f.layers[0].channels[0].data[1] = 3; }, 209},
    {"raw_channel_short",
     [](File& f) {
         // Takes away one of the six samples while the stored length still agrees with the data,
         // so the fault lies in the size of the rectangle and not in a wrong length.
         f.layers[0].channels[0].data.pop_back();
         f.layers[0].channels[0].length_adjust = 0;
     },
     31},
    {"row_count_too_long", [](File& f) { f.layers[0].channels[1].data[2] = 0x7F; }, 31},
    // The first row's two bytes say "repeat 128": more than the row of 3.
    {"row_expands_past_the_row",
     [](File& f) {
         // In PackBits a control byte of 0x81 is -127 and repeats the next byte 1 + 127 = 128
         // times.
         auto& d = f.layers[0].channels[1].data;
         d[6] = 0x81;
     },
     31},
};

TEST_F(PsdReader, DamagedFilesAreRefusedWithTheirMessage)
{
    // Without this a mistake in layered_file() itself could make the cases below pass for the
    // wrong reason.
    ASSERT_NE(open_psd(layered_file().bytes()), nullptr); // the undamaged file opens
    for (const DamageCase& c : kDamageCases) {
        File f = layered_file();
        c.damage(f);
        EXPECT_EQ(refusal(f.bytes()), c.message) << c.name;
    }
    // 639 names the file.
    File deep = layered_file();
    deep.depth = 16;
    refusal(deep.bytes());
    ASSERT_FALSE(alert_log().empty());
    // Relies on the fixed name that open_psd gives to its file.
    EXPECT_EQ(alert_log().back().params[0], "in.psd");
    // A file cut anywhere before what is read is refused, never read past its
    // end. (The merged image of a layered file without extra channels is not
    // read; a flat file's is.)
    const std::vector<uint8_t> whole = layered_file().bytes();
    // The cuts fall before the header, inside it, just after its 26 bytes, and further on. The
    // last one takes off the merged image, a 2-byte code and 18 samples, and 2 bytes of what
    // stands before it.
    for (size_t cut : {size_t(0), size_t(10), size_t(26), size_t(40), whole.size() / 2, whole.size() - 22})
        EXPECT_EQ(refusal(std::vector<uint8_t>(whole.begin(), whole.begin() + cut)), 31) << cut;
    // In a flat file the merged image is the picture, so even one missing byte at its end must be
    // noticed.
    const std::vector<uint8_t> flat = flat_file(1).bytes();
    for (size_t cut : {flat.size() - 1, flat.size() - 10})
        EXPECT_EQ(refusal(std::vector<uint8_t>(flat.begin(), flat.begin() + cut)), 31) << cut;
}

TEST_F(PsdReader, UnknownFirstBlockAsksOnceAndGoesOn)
{
    File f = layered_file();
    f.layers[0].blocks = block(OktFourCC("levl"), {0, 1});
    // Two layers with the same unknown block, to see that the question is not repeated for the
    // second.
    f.layers.push_back(f.layers[0]);
    clear_alert_log();
    DocumentRecord* document = open_psd(f.bytes()); // silent alerts answer 1: go on
    ASSERT_NE(document, nullptr);
    int asked = 0;
    for (const AlertLogEntry& e : alert_log())
        asked += e.index == 642 ? 1 : 0;
    // Exactly one alert 642, and yet both layers are opened.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(children(document).size(), 2u);
}

// An empty layer (an adjustment) covers the whole canvas and shows nothing.
TEST_F(PsdReader, EmptyLayerCoversTheCanvas)
{
    File f = layered_file();
    Layer empty;
    // The rectangle stays at its zero default and the channel has no samples.
    empty.channels = {raw_channel(0, {})};
    f.layers.push_back(empty);
    DocumentRecord* document = open_psd(f.bytes());
    ASSERT_NE(document, nullptr);
    // The last in the list is the topmost layer, the empty one added above.
    FloaterRecord* layer = children(document).back();
    EXPECT_EQ(layer->bounds, (OktRect{0, 0, 2, 3}));
    EXPECT_EQ(layer->mask_in_use, 1);
    // 255 in the highest byte is full transparency, so the layer hides nothing although it is as
    // large as the canvas.
    for (uint32_t p : pixels_of(layer))
        EXPECT_EQ(p >> 24, 255u);
}

TEST_F(PsdReader, OpenGroupAtTheEndIsRefused)
{
    File f = layered_file();
    Layer divider;
    divider.flags = 0x38;
    // Type 3 opens a group, and no record follows that would name and close it.
    divider.blocks = section_block(3);
    f.layers.push_back(divider);
    EXPECT_EQ(refusal(f.bytes()), 249);
}

// Revert rebuilds the front document; a damaged file leaves it untouched.
TEST_F(PsdReader, RevertRebuildsTheFrontDocumentOnlyFromAGoodFile)
{
    // A size different from the files', so that a changed document can be told from an untouched
    // one.
    DocumentRecord* front = make_document(5, 7);
    g_front_document = front;
    File damaged = flat_file(0);
    // Leaves 3 of the 18 samples. The header is still good, so the failure comes late, after the
    // size is known, and the front document must keep its own all the same.
    damaged.merged.resize(3);
    ASSERT_TRUE(write_file_bytes(path("bad.psd"), damaged.bytes()));
    EXPECT_EQ(read("bad.psd", true), nullptr);
    EXPECT_EQ(front->height, 5);
    EXPECT_EQ(front->width, 7);
    ASSERT_TRUE(write_file_bytes(path("good.psd"), flat_file(1).bytes()));
    // Revert gives back the same record, so pointers to the front document remain valid while its
    // contents are replaced.
    EXPECT_EQ(read("good.psd", true), front);
    EXPECT_EQ(front->height, 2);
    EXPECT_EQ(pixels_of(front), expected_rgb(0xFF000000u));
}

// The probe reads the header through an open file reference and builds no document.
TEST_F(PsdReader, ProbeGivesTheSizeOfGoodHeadersOnly)
{
    struct ProbeCase {
        const char* name;
        uint32_t signature;
        uint16_t version;
        uint32_t rows;
        bool ok;
    };
    // The fields are the signature, the version, the rows and whether the probe must accept them.
    // The columns stay 3 throughout.
    const ProbeCase cases[] = {
        {"good", kPsdSignature, 1, 2, true},
        {"signature", OktFourCC("GIF8"), 1, 2, false},
        {"version", kPsdSignature, 2, 2, false},
        {"no_rows", kPsdSignature, 1, 0, false},
    };
    for (const ProbeCase& c : cases) {
        File f = flat_file(0);
        f.signature = c.signature;
        f.version = c.version;
        f.rows = c.rows;
        ASSERT_TRUE(write_file_bytes(path("p.psd"), f.bytes()));
        const OktFileSpec spec = spec_of("p.psd");
        int16_t ref = 0;
        ASSERT_EQ(OktHOpen(spec.volume, spec.parID, spec.name, kOktPermRead, &ref), kOktNoErr);
        // Values that no header gives: when the probe refuses a file, both must still be -5, as it
        // writes its results on success only.
        int16_t height = -5, width = -5;
        EXPECT_EQ(psd_probe(ref, &height, &width), c.ok) << c.name;
        EXPECT_EQ(height, c.ok ? 2 : -5) << c.name;
        EXPECT_EQ(width, c.ok ? 3 : -5) << c.name;
        OktFSClose(ref);
    }
}

TEST(PsdPathPoints, ConvertToDocumentCoordinates)
{
    PsdKnot knot;
    // Half the width and a quarter of the height of a 200 x 100 picture.
    const PsdPathPoint point{1 << 22, 1 << 23};
    // Path points are fractions of the picture with 24 binary places, the vertical one first: (1
    // << 22) / 2^24 = 0.25 of the height 200 and (1 << 23) / 2^24 = 0.5 of the width 100, both 50.
    // The fourth argument picks the part of the knot to set: 0 the anchor, 1 the leaving control,
    // 2 the control of the next point.
    psd_path_point_to_knot(point, &knot, 0, 200, 100);
    EXPECT_EQ(knot.anchor_x, 50 << 16);
    EXPECT_EQ(knot.anchor_y, 50 << 16);
    psd_path_point_to_knot({3, 5}, &knot, 1, 200, 100); // tiny fractions round to nearest
    // 5 * 100 / 2^24 * 65536 is 1.95 and becomes 2; cutting off the fraction would give 1.
    EXPECT_EQ(knot.leaving_x, int32_t(std::lround(5.0 * 100 / 16777216.0 * 65536)));
    EXPECT_EQ(knot.leaving_y, int32_t(std::lround(3.0 * 200 / 16777216.0 * 65536)));
    psd_path_point_to_knot(point, &knot, 2, 200, 100);
    EXPECT_EQ(knot.next_control_x, 50 << 16);
    psd_path_point_to_knot(point, &knot, 5, 200, 100);
    // Index 5 names no part of this knot and sets the next control to zero, clearing what index 2
    // had stored.
    EXPECT_EQ(knot.next_control_x, 0);
    EXPECT_EQ(knot.next_control_y, 0);
    EXPECT_EQ(knot.anchor_x, 50 << 16); // the others stay
}

TEST(PsdRowCounts, SumOfARun)
{
    // The sum 65540 does not fit in 16 bits, so adding up in the type of the counts would give 4.
    const uint16_t counts[] = {3, 65535, 2};
    EXPECT_EQ(sum_row_byte_counts(counts, 3), 65540);
    EXPECT_EQ(sum_row_byte_counts(counts, 0), 0);
    // A negative number of rows is taken as none, and the array is not read.
    EXPECT_EQ(sum_row_byte_counts(counts, -1), 0);
}

// The standard output of a shell command, and whether it ran and succeeded.
bool command_output(const std::string& command, std::string* out)
{
    return run_command(command, out);
}

// Layered files the peer tool writes (its first image is the composite, the
// others the layers from the bottom up) open here layer by layer: the same
// places, names, pixels, opacity and visibility as the tool reads back.
TEST_F(PsdReader, PeerLayeredFilesOpenLayerByLayer)
{
    struct PeerCase {
        const char* name;
        const char* images; // after the composite
        const char* options;
        // Whether the reader is expected to turn the bottom layer into the canvas; this shifts the
        // pairing of images and layers below.
        bool opaque_bottom;
    };
    const PeerCase cases[] = {
        {"transparent_bottom_rle",
         "\\( -size 3x2 xc:'rgba(0,255,0,0.5)' -set label 'Half green' -set page +2+1 \\) "
         "\\( -size 2x3 gradient:blue-yellow -set label Grad -set page +1+0 \\)",
         "-compress RLE", false},
        {"opaque_bottom_raw",
         "\\( -size 6x4 plasma:fractal -set label Ground -set page +0+0 \\) "
         "\\( -size 4x4 radial-gradient:'rgba(255,0,0,1)'-'rgba(0,0,255,0)' -set label Glow -set page +1+0 "
         "\\)",
         "-compress None", true},
    };
    for (const PeerCase& c : cases) {
        const std::string file = path(std::string(c.name) + ".psd");
        std::string out;
        // The fixed seed makes the random plasma picture the same in each run. Error output is
        // joined to the standard output so that a failure shows the tool's message.
        ASSERT_TRUE(command_output("convert -seed 7 -size 6x4 xc:'rgb(255,250,240)' " +
                                       std::string(c.images) + " -depth 8 " + c.options + " '" + file +
                                       "' 2>&1",
                                   &out))
            << out;
        // Prints one line for each image in the file: width, height, horizontal and vertical
        // offset, and the label, which may be missing.
        ASSERT_TRUE(command_output("identify -format '%w %h %X %Y %l\\n' '" + file + "'", &out)) << out;
        std::vector<std::string> lines;
        for (size_t at = 0; at < out.size();) {
            const size_t end = out.find('\n', at);
            lines.push_back(out.substr(at, end - at));
            // A last line without a line feed is still taken, and the position then moves to the
            // end to stop the loop.
            at = end == std::string::npos ? out.size() : end + 1;
        }
        // The composite and the two layers.
        ASSERT_EQ(lines.size(), 3u) << c.name;
        DocumentRecord* document = read((std::string(c.name) + ".psd").c_str());
        ASSERT_NE(document, nullptr) << c.name;
        EXPECT_EQ(document->width, 6);
        EXPECT_EQ(document->height, 4);
        const std::vector<FloaterRecord*> layers = children(document);
        ASSERT_EQ(layers.size(), c.opaque_bottom ? 1u : 2u) << c.name;
        for (size_t i = 1; i < lines.size(); ++i) {
            int w = 0, h = 0, x = 0, y = 0;
            char label[64] = {};
            // Four numbers are enough, since an image without a label gives no fifth item. At most
            // 63 characters are read, leaving room for the final zero.
            ASSERT_GE(std::sscanf(lines[i].c_str(), "%d %d %d %d %63[^\n]", &w, &h, &x, &y, label), 4);
            std::string rgba;
            ASSERT_TRUE(
                command_output("convert '" + file + "[" + std::to_string(i) + "]' -depth 8 rgba:-", &rgba));
            // Checked before the loops below index into these bytes, four for each pixel.
            ASSERT_EQ(rgba.size(), size_t(w) * size_t(h) * 4) << c.name << i;
            const bool canvas = c.opaque_bottom && i == 1;
            FloaterRecord* record =
                canvas ? static_cast<FloaterRecord*>(document) : layers[c.opaque_bottom ? i - 2 : i - 1];
            if (!canvas) {
                EXPECT_EQ(name_of(record->name), label) << c.name << i;
                EXPECT_EQ(record->bounds, (OktRect{int16_t(y), int16_t(x), int16_t(y + h), int16_t(x + w)}));
                EXPECT_EQ(record->opacity, 0xFFFF);
                EXPECT_EQ(record->flags & kFloaterHidden, 0u);
            }
            // A layer's pixels count from its own corner, but the canvas counts from the corner of
            // the document, so the image's offset has to be added there.
            const int dx = canvas ? x : 0, dy = canvas ? y : 0;
            for (int py = 0; py < h; ++py) {
                std::vector<uint32_t> row(static_cast<size_t>(w));
                ASSERT_TRUE(tile_grid_get_row(&record->color_plane, int16_t(py + dy), int16_t(dx), int16_t(w),
                                              row.data()));
                for (int px = 0; px < w; ++px) {
                    const uint8_t* p =
                        reinterpret_cast<const uint8_t*>(rgba.data()) + (size_t(py) * w + px) * 4;
                    // The highest byte is the reverse of alpha and has this meaning only in a
                    // layer with mask_in_use set; the canvas and other layers count as opaque.
                    const uint32_t alpha =
                        canvas || !record->mask_in_use ? 255u : 255u - (row[size_t(px)] >> 24);
                    EXPECT_EQ(alpha, p[3]) << c.name << " layer " << i << " at " << px << "," << py;
                    // The colour under a fully transparent pixel is not visible and may differ
                    // between the two programs.
                    if (p[3] != 0) {
                        EXPECT_EQ(row[size_t(px)] & 0x00FFFFFFu,
                                  uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2])
                            << c.name << " layer " << i << " at " << px << "," << py;
                    }
                }
            }
        }
    }
}

// Without the separation tables a CMYK file says "not available" and opens nothing.
TEST_F(PsdReader, CmykSaysNotAvailableWithoutSeparations)
{
    File f = flat_file(0);
    // Mode 4 is CMYK and needs four planes; the red values serve again as the fourth.
    f.mode = 4;
    f.channels = 4;
    f.merged = planes({kRed, kGreen, kBlue, kRed});
    // Collects the texts of the notes from here on, so it must exist before the file is opened.
    NotAvailableNotes notes;
    EXPECT_EQ(open_psd(f.bytes()), nullptr);
    // No separation tables file is open here: the missing settings are told
    // first.
    ASSERT_EQ(NotAvailableNotes::texts().size(), 2u);
    EXPECT_NE(NotAvailableNotes::texts()[0].find("separation settings are missing"), std::string::npos)
        << NotAvailableNotes::texts()[0];
    EXPECT_NE(NotAvailableNotes::texts()[1].find("CMYK Photoshop files"), std::string::npos)
        << NotAvailableNotes::texts()[1];
}

// A model already held (printable colours only) serves the CMYK file and is
// still held afterwards: the reader releases only a model it loaded itself.
TEST_F(PsdReader, CmykUsesAHeldSeparationModelAndLeavesItHeld)
{
    // The tables are loaded through their own reference, so the file that was current before is
    // made current again, and the reader runs as it does in the other tests.
    const int16_t current = OktCurResFile();
    const int16_t tables = OktOpenResFile(
        (std::string(LUMARTI_RUNTIME_DIR) + "/Lumarti8 Separations.rsr").c_str(), kOktResReadOnly);
    ASSERT_GT(tables, 0);
    OktUseResFile(current);
    ASSERT_TRUE(load_separation_tables_from(tables, reinterpret_cast<const uint8_t*>("\x08Standard")));
    File f = flat_file(0);
    f.mode = 4;
    f.channels = 4;
    f.merged = planes({kRed, kGreen, kBlue, kRed});
    // Only success is checked, not the colours, which depend on the tables.
    EXPECT_NE(open_psd(f.bytes()), nullptr);
    EXPECT_TRUE(separation_tables_ready());
    // The test loaded the model, so the test releases it, before closing the file it came from.
    // Left held, it would change the outcome of the test that expects no tables.
    release_separation_tables();
    OktCloseResFile(tables);
}

} // namespace
} // namespace psd_reader_test
