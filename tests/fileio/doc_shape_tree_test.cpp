// Shape layers in the native file: the shapes the rectangle and oval tools
// make are saved as their shape data (header, points, link text, child
// outlines) and open again the same, byte for byte on the next save.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shapes/vector/shape_chunk.h"
#include "tests/fileio/document_file_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The shape data of the first shape block: after its 64-byte header, up to
// the next block.
Bytes shape_block_data(const Bytes& file, size_t* block = nullptr)
{
    size_t at = 0;
    while (at + 64 <= file.size()) {
        const uint32_t next = be32_at(file, at + 56);
        if ((be16_at(file, at + 8) & 0x4000) != 0) {
            if (block != nullptr)
                *block = at;
            const size_t end = next != 0 ? at + next : file.size();
            return Bytes(file.begin() + std::ptrdiff_t(at + 64), file.begin() + std::ptrdiff_t(end));
        }
        if (next == 0)
            break;
        at += next;
    }
    return {};
}

std::string text_of(const uint8_t* counted)
{
    return counted != nullptr ? std::string(reinterpret_cast<const char*>(counted + 1), counted[0]) : "";
}

void set_link_text(FloaterRecord* floater, const std::string& text)
{
    ASSERT_TRUE(set_floater_link_text(floater, reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

class ShapeFiles : public DocumentFileTest {
  protected:
    // Every field a shape keeps, compared with its copy read back.
    static void expect_same_shape(const ShapeRecord* read, const ShapeRecord* made)
    {
        EXPECT_EQ(read->type, kFloaterShape);
        EXPECT_EQ(read->bounds, made->bounds);
        EXPECT_EQ(read->h, made->bounds.left);
        EXPECT_EQ(read->v, made->bounds.top);
        EXPECT_EQ(read->flags, made->flags);
        EXPECT_EQ(std::memcmp(read->name, made->name, sizeof read->name), 0);
        EXPECT_EQ(read->selected, made->selected);
        EXPECT_EQ(read->shape_kind, made->shape_kind);
        EXPECT_EQ(read->stroke_ends, made->stroke_ends);
        EXPECT_EQ(read->style_extra, made->style_extra);
        EXPECT_EQ(read->fill_color, made->fill_color);
        EXPECT_EQ(read->stroke_color, made->stroke_color);
        EXPECT_EQ(read->stroke_width, made->stroke_width);
        EXPECT_EQ(read->miter_limit, made->miter_limit);
        EXPECT_EQ(read->flatness, made->flatness);
        EXPECT_EQ(read->fill_opacity, made->fill_opacity);
        EXPECT_EQ(read->stroke_opacity, made->stroke_opacity);
        EXPECT_EQ(read->extent.left, made->extent.left);
        EXPECT_EQ(read->extent.bottom, made->extent.bottom);
        EXPECT_EQ(text_of(read->link_text), text_of(made->link_text));
        ASSERT_EQ(read->point_count, made->point_count);
        ASSERT_NE(read->points, nullptr);
        EXPECT_EQ(std::memcmp(*read->points, *made->points, size_t(made->point_count + 1) * kShapePointBytes),
                  0);
        ASSERT_EQ(list_count(&read->floaters), list_count(&made->floaters));
        for (const CircularList *r = read->floaters.next, *m = made->floaters.next; r != &read->floaters;
             r = r->next, m = m->next)
            expect_same_shape(static_cast<const ShapeRecord*>(r), static_cast<const ShapeRecord*>(m));
    }
};

TEST_F(ShapeFiles, RectangleAndOvalSaveAndOpenTheSame)
{
    DocumentRecord* document = make_document(40, 60);
    add_image(document, OktRect{0, 0, 5, 5}, "Below", 3);
    ShapeRecord* rectangle = add_shape(document, OktRect{4, 6, 20, 30}, kShapeKindRectangle, "Rectangle 1");
    rectangle->flags = kFloaterFillOn | kFloaterStrokeOn | (5u << 20) | (3u << 26);
    rectangle->fill_color = 0x00336699;
    rectangle->stroke_color = 0x00FF0000;
    rectangle->stroke_width = 0x28000;
    rectangle->stroke_ends = 0x12;
    rectangle->style_extra = 0x40;
    rectangle->miter_limit = 0x70000;
    rectangle->flatness = 2;
    rectangle->fill_opacity = 0x8000;
    rectangle->stroke_opacity = 0xFFFF;
    ShapeRecord* oval = add_shape(document, OktRect{10, 12, 38, 50}, kShapeKindOval, "Oval 1");
    oval->selected = 1;
    set_link_text(oval, "a link");
    // A compound shape: the oval holds a rectangle outline.
    ShapeRecord* hole = new_shape_floater(nullptr, OktRect{20, 25, 28, 35}, kShapeKindRectangle, 4, -1);
    ASSERT_NE(hole, nullptr);
    compute_shape_bounds(hole);
    list_insert_after(oval->floaters.previous, hole);

    clear_alert_log();
    const Bytes first = save(document);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(alert_log().empty());
    // A rectangle of four points: a record, five points and an empty link
    // text field; no chunks.
    size_t block = 0;
    const Bytes data = shape_block_data(first, &block);
    EXPECT_EQ(data.size(), 108u + 5 * 40 + 2);
    EXPECT_EQ(be32_at(first, block + 52), 0u);
    EXPECT_EQ(be16_at(data, 0), 108);
    EXPECT_EQ(be16_at(data, 2), 2);
    EXPECT_EQ(be16_at(data, 86), 4);
    // The first point, the outline turned clockwise on the screen as the
    // tools turn it, is its top-right corner, 16.16, as ten big-endian words.
    EXPECT_EQ(be32_at(data, 108), 0x110000u);
    EXPECT_EQ(be32_at(data, 108 + 4), uint32_t(30 << 16));
    EXPECT_EQ(be32_at(data, 108 + 8), uint32_t(4 << 16));

    DocumentRecord* back = open();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(alert_log().empty());
    ASSERT_EQ(list_count(&back->floaters), 3);
    const auto* read_rectangle = static_cast<ShapeRecord*>(back->floaters.next->next);
    const auto* read_oval = static_cast<ShapeRecord*>(back->floaters.next->next->next);
    ASSERT_EQ(read_rectangle->type, kFloaterShape);
    ASSERT_EQ(read_oval->type, kFloaterShape);
    expect_same_shape(read_rectangle, rectangle);
    expect_same_shape(read_oval, oval);
    EXPECT_EQ(back->current_floater, read_oval); // the selected block
    EXPECT_EQ(back->selected, 0);                // and not the canvas beside it

    set_name(back, "again.rif");
    EXPECT_EQ(save(back), first);
}

struct LinkCase {
    const char* name;
    const char* text;
    uint16_t size;    // the field's size word
    size_t following; // bytes after it: the counted string and its pad
};
class ShapeLinkText : public ShapeFiles, public testing::WithParamInterface<LinkCase> {};

const LinkCase kLinkCases[] = {
    {"none", "", 0, 0},
    {"four_characters_take_a_pad_byte", "abcd", 5, 6},
    {"five_characters_take_none", "abcde", 6, 6},
};
INSTANTIATE_TEST_SUITE_P(Fields, ShapeLinkText, testing::ValuesIn(kLinkCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_P(ShapeLinkText, IsItsCountedStringPaddedToEven)
{
    DocumentRecord* document = make_document(8, 8);
    ShapeRecord* shape = add_shape(document, OktRect{1, 1, 6, 6}, kShapeKindOval, "O");
    if (*GetParam().text != 0)
        set_link_text(shape, GetParam().text);
    const Bytes data = shape_block_data(save(document));
    const size_t field = 108 + 5 * 40;
    ASSERT_EQ(data.size(), field + 2 + GetParam().following);
    EXPECT_EQ(be16_at(data, field), GetParam().size);
    if (GetParam().following > 0) {
        EXPECT_EQ(data[field + 2], std::strlen(GetParam().text));
        EXPECT_EQ(std::memcmp(&data[field + 3], GetParam().text, std::strlen(GetParam().text)), 0);
        EXPECT_EQ(data.back(), GetParam().size % 2 != 0 ? 0 : 'e');
    }
    DocumentRecord* back = open();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(text_of(static_cast<FloaterRecord*>(back->floaters.next)->link_text), GetParam().text);
}

// A counted length past the field's size keeps what the field holds.
TEST_F(ShapeFiles, ALinkTextFieldAtOddsWithItsStringKeepsWhatTheFieldHolds)
{
    DocumentRecord* document = make_document(8, 8);
    ShapeRecord* shape = add_shape(document, OktRect{1, 1, 6, 6}, kShapeKindOval, "O");
    set_link_text(shape, "abcde");
    Bytes file = save(document);
    size_t block = 0;
    ASSERT_FALSE(shape_block_data(file, &block).empty());
    const size_t length_byte = block + 64 + 108 + 5 * 40 + 2;
    file[length_byte] = 200;
    DocumentRecord* back = open_bytes(file);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(text_of(static_cast<FloaterRecord*>(back->floaters.next)->link_text), "abcde");
}

} // namespace
