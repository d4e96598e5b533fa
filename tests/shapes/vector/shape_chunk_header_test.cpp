// The shape header record and the point record: the documented byte layout
// written, read back, and headers of another size, version or a negative
// point count refused with the record left as it was.
#include "shapes/vector/shape_chunk.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "layers/shape_floater.h"
#include "toolkit/circular_list.h"

namespace {

using Header = std::array<uint8_t, kShapeHeaderSize>;

// Writes the high byte first whatever the host's byte order, so the expected header does not
// depend on the code under test.
void put16(Header& h, size_t at, uint16_t v)
{
    h[at] = uint8_t(v >> 8);
    h[at + 1] = uint8_t(v);
}
void put32(Header& h, size_t at, uint32_t v)
{
    put16(h, at, uint16_t(v >> 16));
    put16(h, at + 2, uint16_t(v));
}

// The header of the shape that make_sample() builds, field by field at the
// offsets the record is documented with.
Header sample_header()
{
    // Starts from zeros, so bytes not set below, such as the rest of the name field, are expected
    // to be zero in the file.
    Header h{};
    put16(h, 0, 108);
    put16(h, 2, 2);
    put32(h, 4, 1); // one child outline
    put16(h, 8, 2);
    put16(h, 10, 3);
    // The selected flag is written to the second byte of its pair; byte 12 stays zero.
    h[13] = 1;
    put16(h, 14, 10); // frame top, left, bottom, right
    put16(h, 16, 20);
    put16(h, 18, 40);
    put16(h, 20, 60);
    put32(h, 22, 0x00500006);
    // The first byte is the length, 6, followed by the text. Seven bytes are copied, which leaves
    // out the literal's terminating zero.
    const char name[] = "\x06Oval 2";
    std::memcpy(&h[26], name, 7);
    put16(h, 64, 102);
    h[66] = 0x21;
    h[67] = 0x7E;
    put32(h, 68, 0x00112233);
    put32(h, 72, 0x00445566);
    put32(h, 76, 0x00028000); // 2.5
    put32(h, 80, 0x00070000);
    put16(h, 84, 1);
    put16(h, 86, 4);
    // The same rectangle as the frame above, but in 16.16 and in another order: 0x00140000 is 20,
    // the left edge, where the frame begins with the top, 10.
    put32(h, 88, 0x00140000); // bounds left, top, right, bottom
    put32(h, 92, 0x000A0000);
    put32(h, 96, 0x003C0000);
    put32(h, 100, 0x00280000);
    put16(h, 104, 0xFFFF);
    put16(h, 106, 0x8000);
    return h;
}

class ShapeChunk : public testing::Test {
  protected:
    // Frees the records handed out by made(). The child outline in make_sample() is not in this
    // list, because its parent frees it and it would otherwise be released twice.
    void TearDown() override
    {
        for (ShapeRecord* shape : made_)
            free_shape_floater(shape);
    }
    ShapeRecord* made()
    {
        ShapeRecord* shape = alloc_shape_record();
        EXPECT_NE(shape, nullptr);
        made_.push_back(shape);
        return shape;
    }
    ShapeRecord* make_sample()
    {
        ShapeRecord* s = made();
        s->depth = 3;
        s->selected = 1;
        s->bounds = OktRect{10, 20, 40, 60};
        s->flags = 0x00500006;
        std::memcpy(s->name, "\x06Oval 2", 7);
        s->shape_kind = kShapeKindOval;
        s->stroke_ends = 0x21;
        s->style_extra = 0x7E;
        s->fill_color = 0x00112233;
        s->stroke_color = 0x00445566;
        s->stroke_width = 0x28000;
        s->miter_limit = 0x70000;
        s->flatness = 1;
        // No points are allocated for this count. The header carries only the number, and the
        // points are records of their own.
        s->point_count = 4;
        s->extent = IntRect{0x140000, 0xA0000, 0x3C0000, 0x280000};
        s->fill_opacity = 0xFFFF;
        s->stroke_opacity = 0x8000;
        ShapeRecord* child = alloc_shape_record();
        EXPECT_NE(child, nullptr);
        list_insert_after(s->floaters.previous, child); // freed with its parent
        return s;
    }

    std::vector<ShapeRecord*> made_;
};

TEST_F(ShapeChunk, HeaderIsWrittenAsDocumented)
{
    Header written;
    written.fill(0xAA); // the writer clears what it does not fill
    int16_t size = 0;
    write_shape_chunk(written.data(), make_sample(), &size);
    EXPECT_EQ(size, 108);
    // Compares the full 108 bytes, so a stray 0xAA in a gap between fields fails as well as a
    // wrong value.
    EXPECT_EQ(written, sample_header());
}

TEST_F(ShapeChunk, HeaderReadsBackIntoTheRecord)
{
    const Header bytes = sample_header();
    ShapeRecord* s = made();
    int16_t size = 0;
    uint32_t children = 0;
    // The child count goes to the caller through the pointer. No child records are made, which is
    // why writing the record again below gives a count of 0.
    ASSERT_TRUE(read_shape_header(s, bytes.data(), &size, &children));
    EXPECT_EQ(size, 108);
    EXPECT_EQ(children, 1u);
    EXPECT_EQ(s->type, kFloaterShape);
    EXPECT_EQ(s->depth, 3);
    EXPECT_EQ(s->selected, 1);
    EXPECT_EQ(s->bounds, (OktRect{10, 20, 40, 60}));
    EXPECT_EQ(s->h, 20); // the origin is the frame's top-left
    EXPECT_EQ(s->v, 10);
    EXPECT_EQ(s->flags, 0x00500006u);
    EXPECT_EQ(std::memcmp(s->name, "\x06Oval 2", 7), 0);
    EXPECT_EQ(s->shape_kind, kShapeKindOval);
    EXPECT_EQ(s->stroke_ends, 0x21);
    EXPECT_EQ(s->style_extra, 0x7E);
    EXPECT_EQ(s->fill_color, 0x00112233u);
    EXPECT_EQ(s->stroke_color, 0x00445566u);
    EXPECT_EQ(s->stroke_width, 0x28000);
    EXPECT_EQ(s->miter_limit, 0x70000);
    EXPECT_EQ(s->flatness, 1);
    EXPECT_EQ(s->point_count, 4);
    EXPECT_EQ(s->extent.left, 0x140000);
    EXPECT_EQ(s->extent.top, 0xA0000);
    EXPECT_EQ(s->extent.right, 0x3C0000);
    EXPECT_EQ(s->extent.bottom, 0x280000);
    EXPECT_EQ(s->fill_opacity, 0xFFFF);
    EXPECT_EQ(s->stroke_opacity, 0x8000);
    // Written again, the record gives the same bytes (its child count aside:
    // the children are the file's to read).
    Header again;
    write_shape_chunk(again.data(), s, &size);
    Header expected = bytes;
    put32(expected, 4, 0);
    EXPECT_EQ(again, expected);
}

TEST_F(ShapeChunk, ANameLongerThanTheFieldHoldsIsCut)
{
    Header bytes = sample_header();
    // Claims a text of 200 bytes, more than the record's name takes. The length byte itself must
    // be cut to 31, or later readers of the name would run past it.
    bytes[26] = 200;
    ShapeRecord* s = made();
    int16_t size = 0;
    // A caller that does not need the child count may pass null for it.
    ASSERT_TRUE(read_shape_header(s, bytes.data(), &size, nullptr));
    EXPECT_EQ(s->name[0], 31);
}

// One altered 16-bit field in an otherwise valid header, so a refusal can be traced to that field.
// The size is reported even for a refused header.
struct RefusedCase {
    const char* name;
    size_t at;
    uint16_t value;
    int16_t size_reported;
};
class RefusedHeader : public ShapeChunk, public testing::WithParamInterface<RefusedCase> {};

// The versions on either side of 2 are both refused, and so are sizes below and above 108. At
// offset 86, 0xFFFF is the point count -1.
const RefusedCase kRefused[] = {
    {"version_3", 2, 3, 108},
    {"version_1", 2, 1, 108},
    {"size_107", 0, 107, 107},
    {"size_110", 0, 110, 110},
    {"negative_point_count", 86, 0xFFFF, 108},
};
INSTANTIATE_TEST_SUITE_P(Headers, RefusedHeader, testing::ValuesIn(kRefused),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_P(RefusedHeader, LeavesTheRecordAlone)
{
    Header bytes = sample_header();
    put16(bytes, GetParam().at, GetParam().value);
    ShapeRecord* s = made();
    // These values differ from the 102 and 3 in the header. If fields were stored before the
    // checks were finished, one of them would change.
    s->shape_kind = 77;
    s->depth = 9;
    int16_t size = 0;
    uint32_t children = 99;
    EXPECT_FALSE(read_shape_header(s, bytes.data(), &size, &children));
    EXPECT_EQ(size, GetParam().size_reported);
    // Only the record stays untouched. The two outputs are filled in even when the header is
    // refused, here with the 1 from offset 4.
    EXPECT_EQ(children, 1u);
    EXPECT_EQ(s->shape_kind, 77);
    EXPECT_EQ(s->depth, 9);
    EXPECT_EQ(s->point_count, 0);
}

TEST(ShapePointRecord, IsTenBigEndianWordsInTheirOrder)
{
    // The values differ from one another, so two fields exchanged on the wire would show up in the
    // word list below.
    ShapePoint point;
    point.flags = 0x00110000;
    point.anchor = {0x10000, -0x20000};
    point.first_control = {3, 4};
    point.second_control = {5, 6};
    point.reserved[0] = 7;
    point.reserved[1] = 8;
    point.reserved[2] = 0xDEADBEEF;
    WireSize size;
    // The same function counts, writes or reads depending on the stream it is given, so the three
    // share a single field order.
    transfer_shape_point(size, point);
    EXPECT_EQ(size.bytes_counted, 40u);
    std::vector<uint8_t> bytes;
    BeWriter out(bytes);
    transfer_shape_point(out, point);
    // -0x20000 is stored in two's complement as 0xFFFE0000. The three reserved words travel as
    // well, so what they hold survives a round trip.
    const uint32_t words[10] = {0x00110000, 0x10000, 0xFFFE0000, 3, 4, 5, 6, 7, 8, 0xDEADBEEF};
    ASSERT_EQ(bytes.size(), 40u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(load_be32(&bytes[4 * i]), words[i]) << i;
    ShapePoint back;
    BeReader in(bytes);
    transfer_shape_point(in, back);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(std::memcmp(&back, &point, sizeof point), 0);
}

} // namespace
