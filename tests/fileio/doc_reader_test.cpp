// Opening documents: damaged and hostile files are refused with their
// alert, or read up to the damage where the format says so.
#include <functional>

#include <gtest/gtest.h>

#include "fileio/doc_chunks.h"
#include "layers/mask_records.h"
#include "raster/text_services.h"
#include "shapes/shapes_services.h"
#include "tests/fileio/document_file_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& bytes, size_t at, uint16_t v)
{
    bytes[at] = uint8_t(v >> 8);
    bytes[at + 1] = uint8_t(v);
}
void put32(Bytes& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// The block starts of a file, by the chain of header offsets 56.
std::vector<size_t> block_starts(const Bytes& bytes)
{
    std::vector<size_t> starts{0};
    while (starts.back() + 64 <= bytes.size() && be32_at(bytes, starts.back() + 56) != 0)
        starts.push_back(starts.back() + be32_at(bytes, starts.back() + 56));
    return starts;
}

// Where the damage goes: the file and its block starts.
using Damage = std::function<void(Bytes&, const std::vector<size_t>&)>;

struct DamageCase {
    const char* name;
    Damage damage;
    std::vector<int16_t> alerts; // the messages the open gives, in order
    int floaters_kept;           // -1: the document is refused; otherwise the top-level floaters read
};

constexpr int16_t kLayersLeftOut = 730;

// Block 0's slot table: the canvas, plane 1 (absent), the mask plane, one
// user mask, the end of the masks (absent), the depth plane, one more zero.
size_t slot_at(const Bytes& b, int index)
{
    return be32_at(b, 26) + size_t(index) * 8;
}

// Points an offset field at a place past the file's end.
Damage past_the_end(size_t field)
{
    return [field](Bytes& b, const std::vector<size_t>&) { put32(b, field, uint32_t(b.size() + 64)); };
}

class DocReaderTest : public DocumentFileTest, public testing::WithParamInterface<DamageCase> {
  protected:
    // Blocks: document (with a mask plane, a user mask and a depth plane),
    // group "G", image "I" (in G) with a layer mask, shape "S", text, image "J".
    Bytes sample_file()
    {
        DocumentRecord* document = make_document(6, 7);
        EXPECT_TRUE(tile_grid_init(&document->fourth_plane, document, 7, 6, 0, kElementPacked, 1, 0.0, 0.0));
        fill_pattern(&document->fourth_plane, 6, 7, 2);
        add_user_mask(document, 6, 7, 1, "M");
        EXPECT_TRUE(
            tile_grid_init(&document->third_plane, document, 7, 6, 0x8000, kElementInt32, 1, 0.0, 0.0));
        fill_pattern(&document->third_plane, 6, 7, 3);
        FloaterRecord* group = add_group(document, "G");
        FloaterRecord* image = add_image(group, OktRect{1, 1, 4, 5}, "I", 5);
        EXPECT_NE(add_layer_mask(image, OktRect{1, 1, 3, 3}, 0x1FF), nullptr);
        add_shape(document, OktRect{1, 2, 5, 6}, kShapeKindRectangle, "S");
        void* memory = OktNewPtrClear(int32_t(sizeof(TextFloaterRecord)));
        auto* text = new (memory) TextFloaterRecord{};
        text->type = kFloaterText;
        for (CircularList* list : {&text->floaters, &text->paths, &text->annotations, &text->user_masks})
            list_init(list);
        KeptChunk record;
        record.type = kChunkText;
        record.data = {0, 4, 0, 7, 'a', 'b', 'c'};
        docio_extras(text)->kept.push_back(record);
        list_insert_after(document->floaters.previous, text);
        add_image(document, OktRect{0, 0, 2, 2}, "J", 6);
        return save(document);
    }
};

const DamageCase kDamageCases[] = {
    {"empty file", [](Bytes& b, const std::vector<size_t>&) { b.clear(); }, {kAlertDocReadError}, -1},
    {"header cut short",
     [](Bytes& b, const std::vector<size_t>&) { b.resize(40); },
     {kAlertDocReadError},
     -1},
    // Its header's pixel kind is "l" "e", and its flags say the block has no pixels.
    {"text instead of a document",
     [](Bytes& b, const std::vector<size_t>&) {
         const std::string text = "This is a letter, not a picture. It is long enough for a header.\n";
         b.assign(text.begin(), text.end());
     },
     {kAlertDocBadPixelKind},
     -1},
    {"decode table past the end",
     [](Bytes& b, const std::vector<size_t>&) { b.resize(64 + 256 + 8); },
     {kAlertDocReadError},
     -1},
    {"canvas rows cut short",
     [](Bytes& b, const std::vector<size_t>&) { b.resize(be32_at(b, 14) + 10); },
     {kAlertDocReadError},
     -1},
    {"pixel kind 5",
     [](Bytes& b, const std::vector<size_t>&) { put16(b, 10, 5); },
     {kAlertDocBadPixelKind},
     -1},
    {"document width 0",
     [](Bytes& b, const std::vector<size_t>&) { put16(b, 6, 0); },
     {kAlertDocReadError},
     -1},
    {"document wider than a block may be",
     [](Bytes& b, const std::vector<size_t>&) { put16(b, 6, 20000); },
     {kAlertDocCannotMake},
     -1},
    {"next block offset odd",
     [](Bytes& b, const std::vector<size_t>&) { put32(b, 56, be32_at(b, 56) + 1); },
     {kAlertDocReadError},
     -1},
    {"next block past the end",
     [](Bytes& b, const std::vector<size_t>&) { put32(b, 56, 0x7FFFFFF0); },
     {kAlertDocReadError},
     -1},
    // Planes and slots that lead outside the file: each would open as
    // another picture, or without a plane that the next save then loses.
    {"canvas plane past the end", past_the_end(14), {kAlertDocReadError}, -1},
    {"canvas plane absent",
     [](Bytes& b, const std::vector<size_t>&) { put32(b, 14, 0); },
     {kAlertDocReadError},
     -1},
    {"mask plane past the end", past_the_end(22), {kAlertDocReadError}, -1},
    {"slot table past the end", past_the_end(26), {kAlertDocReadError}, -1},
    {"user mask slot past the end",
     [](Bytes& b, const std::vector<size_t>&) { put32(b, slot_at(b, 3) + 4, 0x7FFFFFF0); },
     {kAlertDocReadError},
     -1},
    {"user mask slot of a kind without rows",
     [](Bytes& b, const std::vector<size_t>&) { put16(b, slot_at(b, 3), 3); },
     {kAlertDocReadError},
     -1},
    {"depth plane slot past the end",
     [](Bytes& b, const std::vector<size_t>&) { put32(b, slot_at(b, 5) + 4, 0x7FFFFFF0); },
     {kAlertDocReadError},
     -1},
    // The decode table follows the header and the level map; entry 0 is
    // the root. Its 0 branch led back to itself: rows decoded, to other pixels.
    {"decode table loops back to its root",
     [](Bytes& b, const std::vector<size_t>&) { put16(b, 64 + 256, 0); },
     {kAlertDocReadError},
     -1},
    {"layer plane past the end",
     [](Bytes& b, const std::vector<size_t>& s) { put32(b, s[2] + 14, uint32_t(b.size())); },
     {kAlertDocReadError},
     -1},
    {"layer mask block with no floater before it",
     [](Bytes& b, const std::vector<size_t>& s) {
         put16(b, s[1] + 8, uint16_t(be16_at(b, s[1] + 8) | 0x0040));
     },
     {kAlertDocReadError},
     -1},
    {"plug-in block without its record",
     [](Bytes& b, const std::vector<size_t>& s) {
         put16(b, s[1] + 8, uint16_t(be16_at(b, s[1] + 8) | 0x8000));
     },
     {kAlertPluginRecordMissing},
     -1},
    {"chunk entry longer than the file",
     [](Bytes& b, const std::vector<size_t>& s) { put32(b, s[1] + be32_at(b, s[1] + 52), 0x7FFFFFF0); },
     {kAlertDocReadError},
     -1},
    {"chunk name field past its entry",
     [](Bytes& b, const std::vector<size_t>& s) { put16(b, s[1] + be32_at(b, s[1] + 52) + 16, 0x7000); },
     {kAlertDocReadError},
     -1},
    // A damaged shape or text layer ends the reading; the document opens
    // with the layers before it, and says so.
    {"shape record longer than 512",
     [](Bytes& b, const std::vector<size_t>& s) { put16(b, s[4] + 64, 600); },
     {kAlertShapeTooLong, kLayersLeftOut},
     1},
    {"shape record of another version",
     [](Bytes& b, const std::vector<size_t>& s) { put16(b, s[4] + 66, 3); },
     {kAlertShapeTooLong, kLayersLeftOut},
     1},
    {"shape children past the data",
     [](Bytes& b, const std::vector<size_t>& s) { put32(b, s[4] + 64 + 4, 0xFFFFFFFF); },
     {kAlertShapeTooLong, kLayersLeftOut},
     1},
    {"shape points past the data",
     [](Bytes& b, const std::vector<size_t>& s) { put16(b, s[4] + 64 + 86, 0x7FFF); },
     {kAlertShapeTooLong, kLayersLeftOut},
     1},
    {"shape link text past the data",
     [](Bytes& b, const std::vector<size_t>& s) { put16(b, s[4] + 64 + 108 + 5 * 40, 0xFFFF); },
     {kAlertShapeTooLong, kLayersLeftOut},
     1},
    {"text layer without its record",
     [](Bytes& b, const std::vector<size_t>& s) {
         put32(b, s[5] + be32_at(b, s[5] + 52) + 4, chunk_code("TEXX"));
     },
     {kLayersLeftOut},
     2},
    {"group deeper than the tree allows",
     [](Bytes& b, const std::vector<size_t>& s) { put16(b, s[1] + be32_at(b, s[1] + 52) + 18 + 28, 0xFFFF); },
     {},
     4},
};

INSTANTIATE_TEST_SUITE_P(Damage, DocReaderTest, testing::ValuesIn(kDamageCases),
                         [](const testing::TestParamInfo<DamageCase>& param_info) {
                             std::string name = param_info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST_P(DocReaderTest, DamagedFileIsRefusedOrOpensSayingWhatWasLeftOut)
{
    Bytes bytes = sample_file();
    ASSERT_FALSE(bytes.empty());
    const std::vector<size_t> starts = block_starts(bytes);
    ASSERT_EQ(starts.size(), 7u); // document, group, image, layer mask, shape, text, image
    GetParam().damage(bytes, starts);
    clear_alert_log();
    DocumentRecord* document = open_bytes(bytes);
    std::vector<int16_t> alerts;
    for (const AlertLogEntry& entry : alert_log())
        alerts.push_back(entry.index);
    EXPECT_EQ(alerts, GetParam().alerts);
    if (GetParam().floaters_kept < 0) {
        EXPECT_EQ(document, nullptr);
        return;
    }
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(list_count(&document->floaters), GetParam().floaters_kept);
}

TEST_F(DocumentFileTest, UndamagedSampleReadsWhole)
{
    DocumentRecord* document = make_document(6, 7);
    add_image(add_group(document, "G"), OktRect{1, 1, 4, 5}, "I", 5);
    add_image(document, OktRect{0, 0, 2, 2}, "J", 6);
    ASSERT_FALSE(save(document).empty());
    clear_alert_log();
    DocumentRecord* back = open();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(alert_log().empty());
    // A group with its image, then an image at depth 1 again at the top level.
    const auto* group = static_cast<FloaterRecord*>(back->floaters.next);
    EXPECT_EQ(group->type, kFloaterGroup);
    EXPECT_EQ(static_cast<FloaterRecord*>(group->floaters.next)->name[1], 'I');
    EXPECT_EQ(static_cast<FloaterRecord*>(back->floaters.next->next)->name[1], 'J');
}

} // namespace

namespace {

struct NestCase {
    const char* name;
    int levels;
    bool read;
};

class ShapeNestingTest : public DocumentFileTest, public testing::WithParamInterface<NestCase> {};

INSTANTIATE_TEST_SUITE_P(Nesting, ShapeNestingTest,
                         testing::Values(NestCase{"within_the_bound", 32, true},
                                         NestCase{"past_the_bound", 33, false}),
                         [](const testing::TestParamInfo<NestCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_P(ShapeNestingTest, ShapeTreesNestOnlySoDeep)
{
    DocumentRecord* document = make_document(4, 4);
    add_image(document, OktRect{0, 0, 2, 2}, "Before", 1);
    // `levels` shapes, each the only child outline of the one before.
    ShapeRecord* outer = add_shape(document, OktRect{0, 0, 3, 3}, kShapeKindRectangle, "Outer");
    ShapeRecord* inner = outer;
    for (int level = 1; level < GetParam().levels; ++level) {
        ShapeRecord* child = new_shape_floater(nullptr, OktRect{0, 0, 3, 3}, kShapeKindOval, 4, -1);
        ASSERT_NE(child, nullptr);
        list_insert_after(inner->floaters.previous, child);
        inner = child;
    }
    ASSERT_FALSE(save(document).empty());
    clear_alert_log();
    DocumentRecord* back = open();
    ASSERT_NE(back, nullptr);
    // A refused shape ends the reading; the floaters before it stay.
    const auto* last = static_cast<FloaterRecord*>(back->floaters.previous);
    EXPECT_EQ(last->type == kFloaterShape, GetParam().read);
    EXPECT_EQ(static_cast<FloaterRecord*>(back->floaters.next)->name[1], 'B');
    EXPECT_EQ(alert_log().empty(), GetParam().read);
}

} // namespace

namespace {

struct ResolutionCase {
    const char* name;
    uint32_t stored; // header offset 30, 16.16
    uint16_t flags;  // 0x0004: per centimetre
    float read;
};

class ResolutionTest : public DocumentFileTest, public testing::WithParamInterface<ResolutionCase> {};

INSTANTIATE_TEST_SUITE_P(
    Resolutions, ResolutionTest,
    testing::Values(ResolutionCase{"per_inch", 300u << 16, 0, 300.0f},
                    ResolutionCase{"per_centimetre", 100u << 16, 4, 254.0f},
                    ResolutionCase{"unset", 0, 0, 72.0f}, ResolutionCase{"negative", 0xFF000700u, 0, 72.0f},
                    ResolutionCase{"past_the_field", 30000u << 16, 4, 32767.0f + 65535.0f / 65536.0f}),
    [](const testing::TestParamInfo<ResolutionCase>& param_info) {
        return std::string(param_info.param.name);
    });

// What a file gives is read as a resolution a save can store again, so that
// a second save of what was read gives the same bytes.
TEST_P(ResolutionTest, ResolutionReadsAsOneASaveKeeps)
{
    DocumentRecord* document = make_document(3, 5);
    std::vector<uint8_t> bytes = save(document);
    ASSERT_FALSE(bytes.empty());
    put32(bytes, 30, GetParam().stored);
    put16(bytes, 8, uint16_t(be16_at(bytes, 8) | GetParam().flags));
    DocumentRecord* back = open_bytes(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->resolution, GetParam().read);
    set_name(back, "first.rif");
    const std::vector<uint8_t> first = save(back);
    DocumentRecord* again = open("first.rif");
    ASSERT_NE(again, nullptr);
    set_name(again, "second.rif");
    EXPECT_EQ(save(again), first);
}

// The canvas's top bytes are looked for as its rows are stored: one pixel
// with a top byte anywhere (in the vector steps or the tail of a row, raw
// or compressed, in a plane read in place or through the file's buffer) is
// seen; a canvas of colour alone is not. What an open saw stays for the
// process, so each open runs in a child of its own: a new process, not a
// fork of this one, whose worker threads may hold a lock at the fork.
TEST_F(DocumentFileTest, ACanvasPixelWithATopByteIsSeenWhereverItLies)
{
    if (native_read_saw_mask_bytes())
        GTEST_SKIP() << "an earlier open in this process saw mask bytes";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        int16_t side;
        bool raw;
        int16_t marked_y, marked_x; // -1: no pixel marked
    };
    const Case cases[] = {
        {"small_raw_none", 17, true, -1, -1},       {"small_raw_tail", 17, true, 8, 16},
        {"small_raw_first", 17, true, 0, 0},        {"mapped_raw_none", 300, true, -1, -1},
        {"mapped_raw_middle", 300, true, 150, 150}, {"mapped_raw_row_end", 300, true, 7, 299},
        {"mapped_raw_last_row", 300, true, 299, 5}, {"compressed_none", 300, false, -1, -1},
        {"compressed_tail", 17, false, 3, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentRecord* document = picture_new_default(c.side, c.side, nullptr, 0xFFFFFFFF, 0);
        ASSERT_NE(document, nullptr);
        owned_.push_back(document);
        const std::string name = std::string(c.name) + ".rif";
        set_name(document, name.c_str());
        document->save_option = c.raw ? 1 : 0;
        std::vector<uint32_t> row(size_t(c.side));
        for (int16_t y = 0; y < c.side; ++y) {
            for (int16_t x = 0; x < c.side; ++x)
                row[size_t(x)] = uint32_t(y * 0x010305 + x * 0x020101) & 0x00FFFFFFu;
            if (y == c.marked_y)
                row[size_t(c.marked_x)] |= 0x01000000u;
            ASSERT_TRUE(tile_grid_put_row(&document->color_plane, y, 0, c.side, row.data()));
        }
        ASSERT_FALSE(save(document).empty());
        EXPECT_EXIT(
            {
                DocumentRecord* back = open(name.c_str());
                _exit(back == nullptr ? 2 : native_read_saw_mask_bytes() ? 3 : 4);
            },
            testing::ExitedWithCode(c.marked_y >= 0 ? 3 : 4), "");
    }
}

} // namespace

namespace {

// More user masks than a record holds: the walk goes on past the 32nd and
// finds the depth plane after them; the open says the rest were left out.
TEST_F(DocumentFileTest, MasksPastTheMostARecordHoldsAreLeftOutAndSaidSo)
{
    DocumentRecord* document = make_document(4, 4);
    for (int i = 0; i < kMaxUserMasks; ++i)
        add_user_mask(document, 4, 4, 1, "M");
    ASSERT_TRUE(tile_grid_init(&document->third_plane, document, 4, 4, 0x8000, kElementInt32, 1, 0.0, 0.0));
    fill_pattern(&document->third_plane, 4, 4, 3);
    Bytes bytes = save(document);
    ASSERT_FALSE(bytes.empty());
    // Slots 3 to 34 are the masks, 35 ends them, 36 is the depth plane and
    // 37 is zero. A 33rd mask goes in slot 35 (a copy of the first), and the
    // depth plane one slot on.
    const size_t table = be32_at(bytes, 26);
    const auto slot = [&](int i) { return bytes.begin() + std::ptrdiff_t(table + size_t(i) * 8); };
    ASSERT_EQ(be32_at(bytes, table + 35 * 8 + 4), 0u);
    ASSERT_EQ(be16_at(bytes, table + 36 * 8), 9);
    ASSERT_EQ(be32_at(bytes, table + 37 * 8 + 4), 0u);
    std::copy(slot(36), slot(37), slot(37));
    std::fill(slot(36), slot(37), uint8_t(0));
    std::copy(slot(3), slot(4), slot(35));
    clear_alert_log();
    DocumentRecord* back = open_bytes(bytes);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(alert_log().size(), 1u);
    EXPECT_EQ(alert_log()[0].index, 731);
    EXPECT_EQ(user_masks_of(back).size(), size_t(kMaxUserMasks));
    EXPECT_EQ(plane_pixels(&back->third_plane, 4, 4), plane_pixels(&document->third_plane, 4, 4));
}

} // namespace
