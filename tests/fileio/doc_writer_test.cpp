// Saving documents: the document block's layout, and documents of every
// floater kind written, read back and written again byte for byte.
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "fileio/doc_chunks.h"
#include "layers/floater_lifecycle.h"
#include "layers/mask_records.h"
#include "media/liquid_ink_layer.h"
#include "platform/okt_memory.h"
#include "raster/text_services.h"
#include "shapes/paths/path_record.h"
#include "shapes/shapes_services.h"
#include "shell/guides.h"
#include "tests/fileio/document_file_fixture.h"

namespace {

// Each DocWriterTest body runs once per row of kRowForms, so what it asserts must hold for
// compressed and raw blocks alike, or branch on raw.
struct RowForm {
    const char* name;
    bool raw;
};
const RowForm kRowForms[] = {{"compressed", false}, {"raw", true}};

// An active square path from (x0, y0) to (x1, y1) in pixels, named.
PathRecord* square_path(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const char* name)
{
    PathRecord* path = new_path_record();
    // Room for five points of 8 bytes each: the four corners and the first corner again, which
    // closes the outline.
    path->points = OktNewHandle(5 * 8);
    auto* p = reinterpret_cast<FixedPoint*>(*path->points);
    // Pixels become 16.16 fixed point by the shift, so 9 is stored as 0x90000. Coordinates must
    // stay below 32768 to fit.
    const FixedPoint corners[5] = {{x0 << 16, y0 << 16},
                                   {x1 << 16, y0 << 16},
                                   {x1 << 16, y1 << 16},
                                   {x0 << 16, y1 << 16},
                                   {x0 << 16, y0 << 16}};
    std::copy(corners, corners + 5, p);
    // The count leaves out the closing point: 4 here, although the handle holds 5.
    path->point_count = 4;
    path->flags = kPathActive;
    // A counted string: the length byte comes first, then the characters with no terminator. The
    // 64-byte buffer limits the name to 63 characters.
    uint8_t counted[64] = {uint8_t(std::strlen(name))};
    std::memcpy(counted + 1, name, counted[0]);
    set_path_name(path, counted);
    // Runs after the points and the count are in place, since the bounds are worked out from them.
    // The round-trip test reads bounds.right back after opening.
    compute_path_bounds(path);
    return path;
}

class DocWriterTest : public DocumentFileTest, public testing::WithParamInterface<RowForm> {};

// The row's name becomes the suffix of the test's name, so it may hold only letters, digits and
// underscores, and must be unique in the table.
INSTANTIATE_TEST_SUITE_P(RowForms, DocWriterTest, testing::ValuesIn(kRowForms),
                         [](const testing::TestParamInfo<RowForm>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_P(DocWriterTest, DocumentWithoutFloatersIsOneBlock)
{
    // Height comes first: 3 rows of 5 pixels. The header checks below expect 3 at offset 4 and 5
    // at offset 6.
    DocumentRecord* document = make_document(3, 5);
    document->save_option = GetParam().raw ? 1 : 0;
    const std::vector<uint8_t> bytes = save(document);
    // 320 is the 64-byte header plus the 256-byte level table. Stopping here on a short file keeps
    // the fixed-offset reads below inside the vector.
    ASSERT_GT(bytes.size(), 320u);
    EXPECT_EQ(be32_at(bytes, 0), 0x22000u);
    EXPECT_EQ(be16_at(bytes, 4), 3);
    EXPECT_EQ(be16_at(bytes, 6), 5);
    // Bit 0 of this word marks raw rows; the other bit set here is the same in both forms, hence 3
    // against 2.
    EXPECT_EQ(be16_at(bytes, 8), GetParam().raw ? 3 : 2);
    EXPECT_EQ(be16_at(bytes, 10), 7);
    EXPECT_EQ(be16_at(bytes, 12), 256);
    // The resolution is stored as 16.16, so 150 is 150 << 16. It comes back as the float 150.0f
    // after opening.
    EXPECT_EQ(be32_at(bytes, 30), 150u << 16);
    EXPECT_EQ(be32_at(bytes, 40), 0x3FE66666u);
    EXPECT_EQ(be32_at(bytes, 56), 0u); // the last (and only) block
    // The table after the header is the identity: byte 64 + n holds n.
    for (int level = 0; level < 256; ++level)
        ASSERT_EQ(bytes[size_t(64 + level)], level);
    // The number of 4-byte entries in the decode table. Raw rows need no decoding, so it must be
    // zero for them and nonzero for compressed ones.
    const uint16_t codes = be16_at(bytes, 34);
    EXPECT_EQ(codes == 0, GetParam().raw);
    // Section table after the decode table; 5 entries, only plane 0 present.
    const uint32_t table = be32_at(bytes, 26);
    // With raw rows codes is 0 and the section table starts at 320; with 10 codes it would start
    // at 360.
    EXPECT_EQ(table, 320u + 4u * codes);
    // The section table takes 5 entries of 8 bytes, 40 in all, and the pixels follow at once. The
    // header word and the first entry's offset must both give that place.
    EXPECT_EQ(be32_at(bytes, 14), table + 40);
    EXPECT_EQ(be16_at(bytes, table), 7);
    EXPECT_EQ(be32_at(bytes, table + 4), table + 40);
    for (uint32_t slot = 1; slot < 5; ++slot)
        EXPECT_EQ(be32_at(bytes, table + 8 * slot + 4), 0u) << slot;
    if (GetParam().raw) {
        // Raw rows: pixels as top byte, red, green, blue, no record heads.
        const uint32_t first = be32_at(bytes, table + 40);
        // Comparing with the canvas itself, not a constant, checks the byte order: the file's
        // first four bytes, read big-endian, must equal the pixel in memory.
        std::vector<uint32_t> canvas = plane_pixels(&document->color_plane, 3, 5);
        EXPECT_EQ(first, canvas[0]);
        // Raw pixels take 3 * 5 * 4 = 60 bytes with no row padding, so the chunks start at 320 +
        // 40 + 60 = 420.
        EXPECT_EQ(be32_at(bytes, 52), table + 40 + 3 * 5 * 4);
    }
    // The first chunk: 'PCOL' named "Paper Color".
    const uint32_t chunks = be32_at(bytes, 52);
    // Zero would mean no chunks, and the reads below would then hit the document header instead.
    ASSERT_GT(chunks, 0u);
    // The length 34 covers the whole chunk: 18 bytes up to the name, 12 for the name with its
    // length byte, and 4 of data.
    EXPECT_EQ(be32_at(bytes, chunks), 34u);
    EXPECT_EQ(be32_at(bytes, chunks + 4), kChunkPaperColor);
    EXPECT_EQ(be16_at(bytes, chunks + 10), 30);
    EXPECT_EQ(be32_at(bytes, chunks + 12), 4u);
    EXPECT_EQ(be16_at(bytes, chunks + 16), 12);
    EXPECT_EQ(bytes[chunks + 18], 11);

    DocumentRecord* back = open();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(list_is_empty(&back->floaters));
    EXPECT_EQ(plane_pixels(&back->color_plane, 3, 5), plane_pixels(&document->color_plane, 3, 5));
    EXPECT_FLOAT_EQ(back->resolution, 150.0f);
    // Only the low bit is compared, as that is the one that chooses raw rows.
    EXPECT_EQ(back->save_option & 1, GetParam().raw ? 1 : 0);
}

// Builds a chunk to hang on a record's extras, so that the save writes it out as given. An empty
// name leaves the name vector empty, without even a zero length byte; "odd" becomes 3, 'o', 'd',
// 'd'.
KeptChunk kept(uint32_t type, int16_t id, std::vector<uint8_t> data, const char* name = "")
{
    KeptChunk chunk;
    chunk.type = type;
    chunk.id = id;
    chunk.data = std::move(data);
    if (*name != 0) {
        chunk.name.push_back(uint8_t(std::strlen(name)));
        chunk.name.insert(chunk.name.end(), name, name + std::strlen(name));
    }
    return chunk;
}

// Names of the direct children in list order; the contents of a group need a call on the group
// itself. The list is circular, so the walk ends on reaching the container's own head, and an
// empty list gives an empty vector.
std::vector<std::string> names_under(const FloaterRecord* container)
{
    std::vector<std::string> names;
    for (const CircularList* node = container->floaters.next; node != &container->floaters;
         node = node->next) {
        const auto* floater = static_cast<const FloaterRecord*>(node);
        names.emplace_back(reinterpret_cast<const char*>(floater->name + 1), floater->name[0]);
    }
    return names;
}

// Counts from 0 and does not check the end: n must be below the number of children. At n equal to
// the count the walk is back on the list head, which is not a floater, and the cast would be
// wrong.
FloaterRecord* nth_under(FloaterRecord* container, int n)
{
    CircularList* node = container->floaters.next;
    while (n-- > 0)
        node = node->next;
    return static_cast<FloaterRecord*>(node);
}

// Planes of several tiles each way, with part tiles at the right and the
// bottom: read back, every element of every tile, the part beyond the
// picture's rows and columns included, is what a plane written row by row
// holds, and the file saved again is the same.
TEST_P(DocWriterTest, PlanesOfManyTilesReadBackToTheirTilesEdges)
{
    constexpr int16_t kHeight = 500, kWidth = 730; // tile rows of 240, 240, 20; columns 240 x 3 + 10
    DocumentRecord* document = make_document(kHeight, kWidth);
    document->save_option = GetParam().raw ? 1 : 0;
    // Here the width comes before the height, the reverse of make_document. The extra planes have
    // to be set up before fill_pattern can write to them.
    ASSERT_TRUE(
        tile_grid_init(&document->fourth_plane, document, kWidth, kHeight, 0, kElementPacked, 1, 0.0, 0.0));
    fill_pattern(&document->fourth_plane, kHeight, kWidth, 3);
    ASSERT_TRUE(tile_grid_init(&document->third_plane, document, kWidth, kHeight, 0x8000, kElementInt32, 1,
                               0.0, 0.0));
    fill_pattern(&document->third_plane, kHeight, kWidth, 4);
    // Rectangles are top, left, bottom, right, so this layer has 481 rows and 480 columns. With
    // tiles of 240 that is a third tile row holding a single row of pixels, and two exactly full
    // tile columns: both edge cases in one layer.
    FloaterRecord* layer = add_image(document, OktRect{9, 20, 9 + 481, 20 + 480}, "Wide", 5);
    const std::vector<uint8_t> first = save(document);
    ASSERT_FALSE(first.empty());
    DocumentRecord* back = open();
    ASSERT_NE(back, nullptr);
    auto* back_layer = static_cast<FloaterRecord*>(back->floaters.next);
    ASSERT_NE(back_layer, &back->floaters);
    // Pairs of a plane as written and its copy as read, so the four share one set of checks.
    const std::pair<TileGrid*, TileGrid*> planes[] = {
        {&document->color_plane, &back->color_plane},
        {&document->fourth_plane, &back->fourth_plane},
        {&document->third_plane, &back->third_plane},
        {&layer->color_plane, &back_layer->color_plane},
    };
    for (const auto& [written, read] : planes) {
        // Grids of different size must stop the test, since the comparison below takes its extent
        // from the written plane and uses it on both.
        ASSERT_EQ(read->rows, written->rows);
        ASSERT_EQ(read->columns, written->columns);
        // The extent is rounded up to whole tiles: the document's 500 by 730 becomes 3 * 240 = 720
        // rows by 4 * 240 = 960 columns.
        const int32_t rows = written->rows * kTileSide, columns = written->columns * kTileSide;
        EXPECT_EQ(plane_pixels(read, rows, columns), plane_pixels(written, rows, columns));
    }
    set_name(back, "again.rif");
    EXPECT_EQ(save(back), first);
}

// Builds a document with floaters of several kinds, saves it, opens it, checks the fields one by
// one and saves again. Both halves are needed: something the writer leaves out would be absent
// from both saves and they would still agree, while the field checks cover only what they name.
TEST_P(DocWriterTest, EveryFloaterKindRoundTripsByteForByte)
{
    DocumentRecord* document = make_document(40, 50);
    document->save_option = GetParam().raw ? 1 : 0;
    document->paper_color = 0x00F0E0D0;
    ASSERT_TRUE(tile_grid_init(&document->fourth_plane, document, 50, 40, 0, kElementPacked, 1, 0.0, 0.0));
    fill_pattern(&document->fourth_plane, 40, 50, 3);
    ASSERT_TRUE(tile_grid_init(&document->third_plane, document, 50, 40, 0x8000, kElementInt32, 1, 0.0, 0.0));
    fill_pattern(&document->third_plane, 40, 50, 4);
    add_user_mask(document, 40, 50, 1, "Mask 1");
    // Same size as the first mask but with 0 for the flag, which comes back as viewMasked 0. Its
    // values go through the inverted form in the file.
    add_user_mask(document, 40, 50, 0, "Inverted");
    DocioExtras* extras = docio_extras(document);
    ASSERT_TRUE(set_floater_link_text(document, reinterpret_cast<const uint8_t*>("note"), 4));
    ASSERT_NE(add_guide(document, 0x50000, true), nullptr);
    ASSERT_NE(add_guide(document, 0x70000, false), nullptr);
    add_guide(document, 0x90000, false)->locked = 1;
    document->ruler_settings->unit = 3;
    document->ruler_settings->origin_x = 0x00012345;
    // A type with no meaning to this test, with an odd number of data bytes. It must be carried
    // through opening so that the second save can write it again.
    extras->kept.push_back(kept(chunk_code("ZZZZ"), 3, {1, 2, 3, 4, 5}, "odd"));
    // The document's paths: an active square with a name.
    list_insert_after(&document->paths, square_path(3, 4, 9, 12, "Doc path"));
    document->wrap_on = 1;

    // The group holds A and B, so the test covers nesting as well as the document's own list.
    FloaterRecord* group = add_group(document, "Group");
    ASSERT_TRUE(set_floater_link_text(group, reinterpret_cast<const uint8_t*>("grp"), 3));
    group->flags = kFloaterHidden;
    FloaterRecord* a = add_image(group, OktRect{10, 5, 30, 25}, "A", 21);
    add_user_mask(a, 20, 20, 1, "A mask");
    docio_extras(a)->attribute = 5;
    // A and B get different settings on purpose: masking is on only in A and inverted only in B,
    // so a reader that swapped the two flags or the two layers would fail below.
    a->mask_in_use = 1;
    a->depth_method = kDepthSubtract;
    a->background_masking_on = 1;
    // The mask covers 16 rows and 16 columns. Its three setting parts combine to 0x337, the value
    // expected after reading.
    LayerMaskRecord* mask = add_layer_mask(a, OktRect{12, 6, 28, 22}, 0x37 | 0x100 | 0x200);
    ASSERT_NE(mask, nullptr);
    // Each pixel gets its own byte value, column * 16 + row, at most 15 * 16 + 15 = 255, so a
    // shifted or transposed mask can't pass.
    std::vector<uint8_t> mask_row(16);
    for (int16_t y = 0; y < 16; ++y) {
        for (size_t x = 0; x < 16; ++x)
            mask_row[x] = uint8_t(x * 16 + size_t(y));
        ASSERT_TRUE(tile_grid_put_byte_row(&mask->mask_pixels, y, 0, 16, mask_row.data()));
    }
    FloaterRecord* b = add_image(group, OktRect{0, 0, 8, 9}, "B", 22);
    // The selected floater decides which one is current after opening; here it is a layer inside a
    // group.
    b->selected = 1;
    b->background_masking_inverted = 1;
    // Top -5 and right 60 put this layer partly outside the 40 by 50 document; its pixels there
    // must survive too.
    FloaterRecord* c = add_image(document, OktRect{-5, 40, 15, 60}, "C", 23);
    ASSERT_TRUE(tile_grid_init(&c->second_plane, c, 20, 20, 0xFFFFFFFF, kElementPacked, 1, 0.0, 0.0));
    fill_pattern(&c->second_plane, 20, 20, 24);
    // The reference layer is in no floater list. The save can reach it only through the extras of
    // its owner, where it is put below.
    FloaterRecord* reference = layer_new_for_rect(nullptr, OktRect{2, 3, 12, 13}, 0xFF000000);
    // Position and bounds are set by hand and must agree: 3 is the rectangle's left and 2 its top.
    reference->bounds = OktRect{2, 3, 12, 13};
    reference->h = 3;
    reference->v = 2;
    fill_pattern(&reference->color_plane, 10, 10, 25);
    docio_extras(c)->reference_layer = reference;
    docio_extras(c)->reference.reference_offset_x = 0x48000;
    docio_extras(c)->reference.coefficients[0] = 0x3F800000;
    list_insert_after(&c->paths, square_path(1, 1, 5, 5, "Layer path"));

    FloaterRecord* plugin = add_image(document, OktRect{1, 1, 6, 7}, "Plug", 26);
    // Built as an image layer and then retyped, so it has pixels like an image but is saved as a
    // plug-in floater.
    plugin->type = kFloaterPlugin;
    // A 50-byte head and 3 bytes after it. The 3 at offset 49 matches that tail, so changing one
    // means changing the other. The zero fill ends the 12-character name.
    std::vector<uint8_t> pgfl(50 + 3, 0);
    std::memcpy(&pgfl[2], "Some Plug-in", 12);
    pgfl[49] = 3;
    pgfl[50] = 9;
    docio_extras(plugin)->kept.push_back(kept(kChunkPluginFloater, 0, pgfl));
    FloaterRecord* source = layer_new_for_rect(nullptr, OktRect{0, 0, 4, 4}, 0xFF000000);
    source->bounds = OktRect{0, 0, 4, 4};
    fill_pattern(&source->color_plane, 4, 4, 27);
    docio_extras(plugin)->plugin_source = source;

    // The record is built by placement new in a block from the platform's allocator, not with
    // plain new, so it must not be released with plain delete.
    void* memory = OktNewPtrClear(int32_t(sizeof(TextFloaterRecord)));
    auto* text = new (memory) TextFloaterRecord{};
    text->type = kFloaterText;
    // An empty circular list points at itself. Without this step the links would be null and a
    // walk that stops at the head would never find it.
    for (CircularList* list : {&text->floaters, &text->paths, &text->annotations, &text->user_masks})
        list_init(list);
    // Top equals bottom and left equals right, so the bounds are empty. The record has no name
    // either, which is why the list of names below holds an empty string.
    text->bounds = OktRect{3, 4, 3, 4};
    docio_extras(text)->kept.push_back(kept(kChunkText, 0, {0, 4, 0, 7, 'a', 'b', 'c'}));
    // Inserting after the head's previous node appends at the end, which keeps the children in the
    // order they are added.
    list_insert_after(document->floaters.previous, text);

    add_shape(document, OktRect{4, 6, 20, 30}, kShapeKindOval, "Shape");

    const std::vector<uint8_t> first = save(document);
    ASSERT_FALSE(first.empty());
    DocumentRecord* back = open("doc.rif", true);
    ASSERT_NE(back, nullptr);

    // Checks order as well as presence, and the nth_under calls below rely on these positions. A
    // and B must not show up here, as they belong to the group.
    EXPECT_EQ(names_under(back), (std::vector<std::string>{"Group", "C", "Plug", "", "Shape"}));
    FloaterRecord* back_group = nth_under(back, 0);
    EXPECT_EQ(back_group->type, kFloaterGroup);
    EXPECT_EQ(back_group->flags, kFloaterHidden);
    EXPECT_EQ(names_under(back_group), (std::vector<std::string>{"A", "B"}));
    FloaterRecord* back_a = nth_under(back_group, 0);
    // B was the one saved as selected.
    EXPECT_EQ(back->current_floater, nth_under(back_group, 1));
    EXPECT_EQ(back_a->opacity, 0xC000);
    EXPECT_EQ(back_a->mask_in_use, 1);
    EXPECT_EQ(back_a->depth_method, kDepthSubtract);
    EXPECT_EQ(back_a->background_masking_on, 1);
    EXPECT_EQ(back_a->background_masking_inverted, 0);
    EXPECT_EQ(nth_under(back_group, 1)->background_masking_on, 0);
    EXPECT_EQ(nth_under(back_group, 1)->background_masking_inverted, 1);
    // Notes come back as the records' link texts; a floater without one has none.
    ASSERT_NE(back->link_text, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back->link_text + 1), back->link_text[0]), "note");
    ASSERT_NE(back_group->link_text, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back_group->link_text + 1), back_group->link_text[0]),
              "grp");
    EXPECT_EQ(back_a->link_text, nullptr);
    EXPECT_EQ(plane_pixels(&back_a->color_plane, 20, 20), plane_pixels(&a->color_plane, 20, 20));
    auto* back_mask = static_cast<LayerMaskRecord*>(back_a->layer_mask);
    ASSERT_NE(back_mask, nullptr);
    EXPECT_EQ(back_mask->GetBounds().top, 12);
    EXPECT_EQ(back_mask->GetBounds().right, 22);
    EXPECT_EQ(layer_mask_settings(*back_mask), 0x337);
    std::vector<uint8_t> back_row(16);
    ASSERT_TRUE(tile_grid_get_byte_row(&back_mask->mask_pixels, 5, 0, 16, back_row.data(), 0));
    // Column 3 of row 5 holds 3 * 16 + 5 = 53.
    EXPECT_EQ(back_row[3], 3 * 16 + 5);
    FloaterRecord* back_c = nth_under(back, 1);
    EXPECT_EQ(plane_pixels(&back_c->second_plane, 20, 20), plane_pixels(&c->second_plane, 20, 20));
    ASSERT_NE(docio_extras(back_c)->reference_layer, nullptr);
    EXPECT_EQ(docio_extras(back_c)->reference.reference_offset_x, 0x48000);
    EXPECT_EQ(nth_under(back, 2)->type, kFloaterPlugin);
    ASSERT_NE(docio_extras(nth_under(back, 2))->plugin_source, nullptr);
    EXPECT_EQ(nth_under(back, 3)->type, kFloaterText);
    EXPECT_EQ(nth_under(back, 4)->type, kFloaterShape);
    EXPECT_EQ(plane_pixels(&back->third_plane, 40, 50), plane_pixels(&document->third_plane, 40, 50));
    EXPECT_EQ(plane_pixels(&back->fourth_plane, 40, 50), plane_pixels(&document->fourth_plane, 40, 50));
    const DocioExtras* back_extras = docio_extras_of(back);
    const std::vector<MaskRecord*> back_masks = user_masks_of(back);
    // Stops here if the count is off, since the next lines index the second mask, the one saved
    // inverted.
    ASSERT_EQ(back_masks.size(), 2u);
    EXPECT_EQ(back_masks[1]->viewMasked, 0);
    std::vector<uint8_t> values(50);
    ASSERT_TRUE(tile_grid_get_byte_row(&back_masks[1]->mask_pixels, 7, 0, 50, values.data(), 0));
    // The pattern gives 117 + 35 = 152 at column 9, row 7; a mask left inverted would read 103.
    EXPECT_EQ(values[9], uint8_t(9 * 13 + 7 * 5)); // inverted in the file, turned back on reading
    EXPECT_EQ(back->paper_color, 0x00F0E0D0u);
    // The guides were added with true once and false twice, so swapped lists would show up as 2
    // and 1.
    EXPECT_EQ(list_count(&back->guides->vertical), 1);
    EXPECT_EQ(list_count(&back->guides->horizontal), 2);
    EXPECT_EQ(back->ruler_settings->unit, 3);
    EXPECT_EQ(back->ruler_settings->origin_x, 0x00012345);
    ASSERT_NE(back_extras->find(chunk_code("ZZZZ"), 3), nullptr);
    ASSERT_EQ(list_count(&back->paths), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(as_path(back->paths.next)->name + 1), 8), "Doc path");
    // The square's right edge was given as pixel 9, so its 16.16 bound is 9 << 16.
    EXPECT_EQ(as_path(back->paths.next)->bounds.right, 9 << 16);
    ASSERT_EQ(list_count(&back_c->paths), 1);
    EXPECT_EQ(as_path(back_c->paths.next)->flags, kPathActive);

    set_name(back, "again.rif");
    // The document now has another file name, so the bytes can match only if the name is not part
    // of them.
    const std::vector<uint8_t> second = save(back);
    EXPECT_EQ(second, first);
}

} // namespace

namespace {

// The blocks that go with a floater may be wider than the document and the
// floater: the save's row must hold the widest of them.
TEST_F(DocumentFileTest, BlocksWiderThanTheDocumentRoundTrip)
{
    DocumentRecord* document = make_document(4, 4);
    FloaterRecord* owner = add_image(document, OktRect{0, 0, 2, 2}, "Owner", 1);
    // 3 rows by 120 columns, from -30 to 90, against a document 4 pixels wide.
    FloaterRecord* reference = layer_new_for_rect(nullptr, OktRect{0, -30, 3, 90}, 0xFF000000);
    ASSERT_NE(reference, nullptr);
    reference->bounds = OktRect{0, -30, 3, 90};
    reference->h = -30;
    fill_pattern(&reference->color_plane, 3, 120, 2);
    docio_extras(owner)->reference_layer = reference;
    // The widest block: 200 columns, from -100 to 100. A row buffer sized from the document, its
    // floaters or the reference layer would be too short for it.
    ASSERT_NE(add_layer_mask(owner, OktRect{0, -100, 2, 100}, 0x1FF), nullptr);

    const std::vector<uint8_t> first = save(document);
    ASSERT_FALSE(first.empty());
    DocumentRecord* back = open();
    ASSERT_NE(back, nullptr);
    const FloaterRecord* back_reference =
        docio_extras(static_cast<FloaterRecord*>(back->floaters.next))->reference_layer;
    ASSERT_NE(back_reference, nullptr);
    // plane_pixels takes a pointer to a plane that is not const, hence the cast; the plane is only
    // compared here. The mask's pixels have no check of their own and are covered by the second
    // save.
    EXPECT_EQ(plane_pixels(&const_cast<FloaterRecord*>(back_reference)->color_plane, 3, 120),
              plane_pixels(&reference->color_plane, 3, 120));
    set_name(back, "again.rif");
    EXPECT_EQ(save(back), first);
}

} // namespace

namespace {

// A user mask of a block 1 pixel wide has 1-byte rows; compressed, they
// would make packets shorter than a reader accepts, so the block is raw.
TEST_F(DocumentFileTest, OnePixelWideBlockWithAUserMaskReadsBack)
{
    DocumentRecord* document = make_document(6, 1);
    add_user_mask(document, 6, 1, 0, "Narrow");
    // 3 rows and 1 column, so the narrow case is met in a floater's block as well as in the
    // document's.
    FloaterRecord* layer = add_image(document, OktRect{1, 2, 4, 3}, "Thin", 3);
    add_user_mask(layer, 3, 1, 1, "Thin mask");
    const std::vector<uint8_t> first = save(document);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(be16_at(first, 8) & 1, 1); // the document block is raw
    DocumentRecord* back = open();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(user_masks_of(back).size(), 1u);
    uint8_t value = 0;
    ASSERT_TRUE(tile_grid_get_byte_row(&user_masks_of(back)[0]->mask_pixels, 4, 0, 1, &value, 0));
    // Column 0 adds nothing to the pattern, leaving row 4 times 5 = 20. This mask was added with
    // the flag 0, so the value has also been inverted and turned back.
    EXPECT_EQ(value, 4 * 5);
    set_name(back, "again.rif");
    EXPECT_EQ(save(back), first);
}

} // namespace

namespace {

// A liquid-ink layer's numbers live in the layer and go to its 'LIPR'; its
// volume and ink colour planes go with its rendered pixels. All of it comes
// back into the layer, and the saves agree byte for byte.
TEST_F(DocumentFileTest, LiquidInkLayerRoundTripsWithItsPlanesAndNumbers)
{
    DocumentRecord* document = make_document(8, 8);
    const OktRect rect{1, 1, 5, 6};
    LiquidInkLayer* ink = liquid_ink_layer_new_for_rect(document, &rect);
    ASSERT_NE(ink, nullptr);
    ink->name[0] = 3;
    std::memcpy(ink->name + 1, "Ink", 3);
    // Creating the layer for the document does not stand in for adding it to the list, so the test
    // links it itself, at the end.
    list_insert_after(document->floaters.previous, ink);
    fill_pattern(&ink->color_plane, 4, 5, 4);
    fill_pattern(&ink->second_plane, 4, 5, 7);
    // Given as 32-bit words so that they are compared bit for bit, with no float rounding or
    // tolerance to hide a change.
    const uint32_t volume[5] = {0x3F800000u, 0xBF000000u, 0xC0200000u, 0x3E800001u, 0x7F7FFFFFu};
    ASSERT_TRUE(tile_grid_put_row(&ink->third_plane, 2, 0, 5, volume));
    ink->liquid_ink_threshold = 0.25f;
    ink->liquid_ink_amount = 3.5f;
    // The highest index the test sets in the private bytes; it lands at offset 8 + 43 = 51 of the
    // payload, after the two floats.
    ink->liquid_ink_private[43] = 200;
    ink->liquid_ink_value = 1;
    const std::vector<uint8_t> first = save(document);
    ASSERT_FALSE(first.empty());
    // The payload as the file holds it: 0.25f and 3.5f little-endian, the
    // weights 0.3f, 0.7f, 1229, 2867 and 0, zeros, 200, the flag.
    std::vector<uint8_t> payload = {0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x60, 0x40, 0x9A, 0x99, 0x99,
                                    0x3E, 0x33, 0x33, 0x33, 0x3F, 0xCD, 0x04, 0x33, 0x0B, 0x00, 0x00};
    // The 22 bytes listed are two floats (8) and the weights (14). Zeros fill up to offset 51,
    // then come the 200 and the flag, 53 bytes in all.
    payload.resize(8 + 43, 0);
    payload.push_back(200);
    payload.push_back(1);
    // Searched for anywhere in the file, so the check does not depend on where the chunk lands.
    EXPECT_NE(std::search(first.begin(), first.end(), payload.begin(), payload.end()), first.end());
    DocumentRecord* back = open();
    ASSERT_NE(back, nullptr);
    auto* back_ink = static_cast<FloaterRecord*>(back->floaters.next);
    ASSERT_EQ(back_ink->type, kFloaterLiquidInk);
    // Exact comparison is right here: 0.25 and 3.5 have exact float forms and are stored as their
    // bits.
    EXPECT_EQ(back_ink->liquid_ink_threshold, 0.25f);
    EXPECT_EQ(back_ink->liquid_ink_amount, 3.5f);
    // The test never sets the weights; 2867 comes from the new layer and has to return through the
    // private bytes.
    EXPECT_EQ(as_liquid_ink_layer(back_ink)->weights().diffuse12, 2867);
    EXPECT_EQ(back_ink->liquid_ink_private[43], 200);
    EXPECT_EQ(back_ink->liquid_ink_value, 1);
    EXPECT_EQ(plane_pixels(&back_ink->color_plane, 4, 5), plane_pixels(&ink->color_plane, 4, 5));
    EXPECT_EQ(plane_pixels(&back_ink->second_plane, 4, 5), plane_pixels(&ink->second_plane, 4, 5));
    EXPECT_EQ(plane_pixels(&back_ink->third_plane, 4, 5), plane_pixels(&ink->third_plane, 4, 5));
    set_name(back, "again.rif");
    EXPECT_EQ(save(back), first);
}

} // namespace
