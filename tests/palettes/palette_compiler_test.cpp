// The palette compiler: palettes, states, groups and objects made from the
// layers of a document, the stream it writes for each target, the payload
// defaults of every class's compiler constructor, the pictures it stores,
// the file it writes them into and its messages.
#include "palettes/palette_compiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "palettes/radio_btn_object.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "tests/palettes/palette_compiler_fixture.h"
#include "tests/palettes/palette_load_fixture.h"
#include "toolkit/recorded_paths.h"

namespace palette_compiler_test {
namespace {

using palette_compiler_fixture::be16_at;
using palette_compiler_fixture::Bytes;
using palette_compiler_fixture::le16_at;
using palette_compiler_fixture::PaletteCompilerTest;
using palette_compiler_fixture::Pstr;
using palette_load_fixture::TestResFile;

constexpr OktResType kPaletteType = OktFourCC("P3PA");
constexpr OktResType kPictureType = OktFourCC("P3PC");

// Every class by type code with its stored payload size.
struct ClassSize {
    int16_t type;
    size_t payload;
};
// Codes 0 to 30 that have no row here, such as 10 and 28, are the ones a later test expects to be
// refused. A new class needs a row here, and the object count of 25 checked below goes up with it.
constexpr ClassSize kClassSizes[] = {
    {1, 274},  {2, 140},  {3, 2},  {4, 0},    {5, 0},    {6, 214},  {7, 264},  {8, 222},  {9, 220},
    {11, 140}, {12, 206}, {13, 0}, {17, 198}, {18, 138}, {19, 130}, {20, 258}, {21, 132}, {22, 208},
    {23, 202}, {24, 138}, {25, 0}, {26, 28},  {27, 200}, {29, 132}, {30, 142},
};

// The fixture's pattern at (x, y) of a layer filled with `seed`.
uint32_t pattern_pixel(uint32_t seed, int x, int y)
{
    // Has to match the fixture's pattern bit for bit, since stored pictures are compared with it
    // pixel by pixel. The middle factor is at most 63, and 63 x 0x010203 = 0x3F7EBD, so the
    // position changes the low three bytes without a carry, while an odd column flips the top
    // byte. Seed 6 at (0, 0) gives 0x06000972.
    return (seed * 0x01000193u) ^ uint32_t(((y * 7 + x / 3) & 0x3F) * 0x010203 + (x & 1 ? 0xFF000000 : 0));
}

// Copies one resource out of `file` and leaves that file current. A missing resource gives no
// bytes; `found` tells that case from a resource that is there but empty.
Bytes resource_bytes(int16_t file, OktResType type, int16_t id, bool* found = nullptr)
{
    // The lookup takes no file argument, so the file has to be made current first.
    OktUseResFile(file);
    OktHandle h = OktGet1Resource(type, id);
    if (found != nullptr)
        *found = h != nullptr;
    if (h == nullptr)
        return {};
    const auto* data = reinterpret_cast<const uint8_t*>(*h);
    // The bytes are copied before the release, because `data` points into the resource's own
    // memory.
    Bytes bytes(data, data + OktSizeResource(h));
    OktReleaseResource(h);
    return bytes;
}

using PaletteCompiler = PaletteCompilerTest;

TEST_F(PaletteCompiler, APaletteWithoutStatesIsItsHeaderGroupsAndObjects)
{
    PaletteRecord* p = Palette("Every class", 1);
    ASSERT_NE(p, nullptr);
    // A null state puts the group on the palette itself; the state's own group further down is not
    // in the header's count of 2.
    ASSERT_NE(make_radio_group(p, nullptr, 1), nullptr);
    ASSERT_NE(make_radio_group(p, nullptr, 2), nullptr);
    // The stream is a 146-byte header, 154 bytes a group, then for an object 76 bytes and its
    // class's payload.
    size_t expected = 146 + 2 * 154;
    int16_t id = 1;
    for (const ClassSize& c : kClassSizes) {
        // The layer is made before the call below raises `id`, so the object's number, its place
        // and its pixel seed all come from the same value.
        FloaterRecord* layer = Layer({0, int16_t(4 * id), 12, int16_t(4 * id + 10)}, "object", uint32_t(id));
        EXPECT_NE(make_compiled_object(p, nullptr, nullptr, c.type, id++, layer, 0, 0), nullptr) << c.type;
        expected += 76 + c.payload;
    }
    EXPECT_EQ(packed_palette_length(*p), expected);
    const Bytes big = pack_palette(*p, 1);
    EXPECT_EQ(big.size(), expected);
    EXPECT_EQ(be16_at(big, 34), 25); // object count
    EXPECT_EQ(be16_at(big, 44), 0);  // state count
    EXPECT_EQ(be16_at(big, 54), 2);  // group count

    // A state adds its record, its groups and its objects.
    PaletteStateRecord* s = get_or_make_compiled_state(p, Pstr("Panel").get(), Layer({0, 0, 30, 90}), 3, 12);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(make_radio_group(p, s, 1), nullptr);
    ASSERT_NE(make_compiled_object(p, s, nullptr, kTextObject, 90, Layer({0, 0, 10, 10}), 0, 0), nullptr);
    // 120 for the state record, 154 for its group, and 76 + 140 for the text object: 490 bytes
    // more.
    EXPECT_EQ(pack_palette(*p, 1).size(), expected + 120 + 154 + 76 + 140);
    EXPECT_EQ(alert_log().size(), 0u);
}

TEST_F(PaletteCompiler, WritesTheHeaderGroupAndStateRecordsWithTheirRunTimeFieldsCleared)
{
    PaletteRecord* p = Palette("Brushes", 2);
    ASSERT_NE(p, nullptr);
    p->closed_height = 14;
    RadioGroupRecord* g = make_radio_group(p, nullptr, 7);
    ASSERT_NE(g, nullptr);
    g->selected_member = reinterpret_cast<palette_obj*>(p); // a run-time pointer: never written
    PaletteStateRecord* s = get_or_make_compiled_state(p, Pstr("Second").get(), Layer({5, 5, 35, 95}), 4, 9);
    ASSERT_NE(s, nullptr);
    s->closed = 1;
    const Bytes b = pack_palette(*p, 1);
    // With one group, one state and no objects, the group starts at 146 and the state at 300.
    ASSERT_EQ(b.size(), 146u + 154 + 120);

    // Header.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 8), Bytes(8, 0));
    EXPECT_EQ(be16_at(b, 8), 2);
    // Packing does not clear the mark. It goes to 0 when compile_interfaces has written the
    // palette, as a later test checks.
    EXPECT_EQ(b[10], 1); // modified: still to be written
    EXPECT_EQ(be16_at(b, 18), 0);
    EXPECT_EQ(be16_at(b, 20), 0x8); // foldable
    EXPECT_EQ(be16_at(b, 56), 4);   // the state made last is current
    EXPECT_EQ(Bytes(b.begin() + 58, b.begin() + 66), Bytes(8, 0));
    // Names are counted strings: the length byte is at 66 and the text starts at 67.
    EXPECT_EQ(std::string(b.begin() + 67, b.begin() + 67 + b[66]), "Brushes");
    EXPECT_EQ(be16_at(b, 130), 0);
    // The layer is 40 high and 120 wide. The width comes first, then the closed height set above,
    // then the full height.
    EXPECT_EQ(be16_at(b, 132), 120);
    EXPECT_EQ(be16_at(b, 134), 14);
    EXPECT_EQ(be16_at(b, 136), 40);
    EXPECT_EQ(be16_at(b, 144), -1);

    // The group as made: no selection, no member, flags 1.
    const size_t group = 146;
    EXPECT_EQ(Bytes(b.begin() + group, b.begin() + group + 8), Bytes(8, 0));
    EXPECT_EQ(be16_at(b, group + 8), -1);
    EXPECT_EQ(be16_at(b, group + 10), -1);
    EXPECT_EQ(be16_at(b, group + 12), 0);
    EXPECT_EQ(be16_at(b, group + 14), 1);
    EXPECT_EQ(Bytes(b.begin() + group + 16, b.begin() + group + 20), Bytes(4, 0));
    EXPECT_EQ(be16_at(b, group + 24), 7);

    // The state, sized to its layer.
    const size_t state = 146 + 154;
    EXPECT_EQ(be16_at(b, state + 8), 4);
    EXPECT_EQ(Bytes(b.begin() + state + 34, b.begin() + state + 38), Bytes(4, 0));
    EXPECT_EQ(std::string(b.begin() + state + 39, b.begin() + state + 39 + b[state + 38]), "Second");
    EXPECT_EQ(be16_at(b, state + 102), 0);
    // The layer's place drops out and its size stays: 95 - 5 = 90 wide, 35 - 5 = 30 high. Between
    // the two stands the 9 passed as the last argument, in the place the closed height has in the
    // header.
    EXPECT_EQ(be16_at(b, state + 104), 90);
    EXPECT_EQ(be16_at(b, state + 106), 9);
    EXPECT_EQ(be16_at(b, state + 108), 30);
    EXPECT_EQ(b[state + 116], 1);
}

TEST_F(PaletteCompiler, ObjectsAreWrittenInTheReverseOrderOfMaking)
{
    // The order matters beyond the stream itself: compile_interfaces gives out picture ids in this
    // same order, so the object made last gets the lowest one.
    PaletteRecord* p = Palette("Order", 1);
    ASSERT_NE(p, nullptr);
    const OktRect r{3, 4, 13, 54};
    for (int16_t id : {11, 12, 13})
        ASSERT_NE(
            make_compiled_object(p, nullptr, nullptr, kVerticalDividerObject, id, Layer(r, "rule"), 0, 0),
            nullptr);
    const Bytes b = pack_palette(*p, 1);
    // A divider has no payload, so the records follow each other at 76 bytes and the third starts
    // at 146 + 2 x 76 = 298.
    ASSERT_EQ(b.size(), 146u + 3 * 76);
    for (int k = 0; k < 3; ++k) {
        const size_t at = 146 + 76 * size_t(k);
        EXPECT_EQ(be16_at(b, at), 13 - k);
        EXPECT_EQ(be16_at(b, at + 2), kVerticalDividerObject);
        EXPECT_EQ(be16_at(b, at + 8), 0); // no state
        // Both rects hold top, left, bottom, right and keep the layer's place in the document;
        // they are not moved to (0, 0).
        for (size_t rect : {12u, 20u}) {  // bounds and draw rect: the layer's
            EXPECT_EQ(be16_at(b, at + rect), 3);
            EXPECT_EQ(be16_at(b, at + rect + 2), 4);
            EXPECT_EQ(be16_at(b, at + rect + 4), 13);
            EXPECT_EQ(be16_at(b, at + rect + 6), 54);
        }
        EXPECT_EQ(std::string(b.begin() + long(at) + 45, b.begin() + long(at) + 45 + b[at + 44]), "rule");
    }
}

TEST_F(PaletteCompiler, TargetZeroWritesMachineOrder)
{
    PaletteRecord* p = Palette("Order", 3);
    ASSERT_NE(p, nullptr);
    // The id 0x0102 and the width 300 (0x012C) have two different bytes, so a word written in the
    // wrong order shows up.
    ASSERT_NE(make_compiled_object(p, nullptr, nullptr, kTextObject, 0x0102, Layer({0, 0, 8, 300}), 0, 0),
              nullptr);
    const Bytes little = pack_palette(*p, 0), big = pack_palette(*p, 1);
    ASSERT_EQ(little.size(), big.size());
    EXPECT_EQ(le16_at(little, 8), 3);
    // The raw bytes are checked as well, so that the two targets are told apart without the
    // reading helpers.
    EXPECT_EQ(little[8], 3);
    EXPECT_EQ(big[9], 3);
    EXPECT_EQ(le16_at(little, 34), 1);
    EXPECT_EQ(le16_at(little, 144), -1);
    EXPECT_EQ(le16_at(little, 146), 0x0102);
    EXPECT_EQ(be16_at(big, 146), 0x0102);
    // The object starts at 146, its bounds 12 bytes in, and the right edge is the fourth word, 6
    // bytes further.
    EXPECT_EQ(le16_at(little, 146 + 12 + 6), 300); // bounds' right
    EXPECT_EQ(le16_at(little, 146 + 76 + 2), 1);   // the text's first kept word
    // Target 2 gives the same big-endian stream as target 1.
    EXPECT_EQ(pack_palette(*p, 2), big);
}

// Payload bytes at `offset` of an object the compiler made of `type`.
struct PayloadCase {
    const char* what;
    int16_t type;
    // Handed to make_compiled_object ahead of its last argument. For a text it picks the variant:
    // the word at offset 2 is 1 for 0 and 4 for 1.
    int32_t arg1;
    // Counted from the start of the payload, past the object's 76-byte header.
    size_t offset;
    Bytes bytes;
};
// Words are big-endian, so 0xFF, 0xFF is -1 and 0x00, 0x78 is 120. In the slider's range
// 0x00010000 is 1 with a 16-bit fraction, and the step 0x028F is 655 / 65536, just under 0.01. The
// flat colour comes from seed 7: 7 x 0x01000193 = 0x07000B05, stored with its top byte 0. Just the
// listed bytes are compared, not the whole payload.
const PayloadCase kPayloads[] = {
    {"check box words", kCheckBoxObject, 0, 4, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x09}},
    {"radio button words", kRadioBtnObject, 0, 6, {0xFF, 0xFF, 0x00, 0x09}},
    {"two-state words", kButton2StateObject, 0, 18, {0x00, 0x01, 0x00, 0x00}},
    {"push button",
     kPushBtnObject,
     0,
     0,
     {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x09}},
    {"slider word", kSliderObject, 0, 4, {0xFF, 0xFF}},
    {"slider range, step, font and size",
     kSliderObject,
     0,
     10,
     {0, 0, 0, 0, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x8F, 0xFF, 0xFF, 0x00, 0x09}},
    {"narrow slider word", kNarrowSliderObject, 0, 0, {0xFF, 0xFF}},
    {"text words", kTextObject, 0, 2, {0x00, 0x01, 0x00, 0x09, 0xFF, 0xFF, 0, 0, 0, 0}},
    {"text variant", kTextObject, 1, 2, {0x00, 0x04}},
    {"edit text", kEditTextObject, 0, 0, {0xFF, 0xFF, 0x00, 0x09, 0, 0, 0, 0, 0}},
    {"menu bar", kMenuBarObject, 0, 0, {0x00, 0x08, 0x00, 0x78, 0x00, 0x01}},
    {"menu bar colours, font and size",
     kMenuBarObject,
     0,
     16,
     {0x00, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x09}},
    {"masked picture word", kMasked24BitObject, 0, 14, {0xFF, 0xFF}},
    {"flat colour: the layer's top-left pixel, unlit",
     kRectFlatColorObject,
     0,
     0,
     {0x00, 0x00, 0x0B, 0x05, 0, 0, 0, 0, 0, 0}},
    {"icon words", kRectRbIconObject, 0, 8, {0x00, 0x00, 0xFF, 0xFF}},
    {"program area picture", kRectProgramObject, 0, 0, {0xFF, 0xFF}},
};

TEST_F(PaletteCompiler, EveryClassWritesTheCompilersDefaults)
{
    for (const PayloadCase& c : kPayloads) {
        // Asking for the same name and number at state 0 empties the palette, so the object made
        // next is again the only one, even though the cases share a palette.
        PaletteRecord* p = Palette("Defaults", 1);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(
            make_compiled_object(p, nullptr, nullptr, c.type, 5, Layer({0, 0, 6, 6}, "x", 7), c.arg1, 0),
            nullptr)
            << c.what;
        const Bytes b = pack_palette(*p, 1);
        const size_t at = 146 + 76 + c.offset;
        // Stops the test before the comparison would read past the end of a stream that is too
        // short.
        ASSERT_LE(at + c.bytes.size(), b.size()) << c.what;
        EXPECT_EQ(Bytes(b.begin() + long(at), b.begin() + long(at + c.bytes.size())), c.bytes) << c.what;
    }
}

TEST_F(PaletteCompiler, RadioButtonsJoinTheirGroupInTheOrderMade)
{
    PaletteRecord* p = Palette("Radios", 1);
    ASSERT_NE(p, nullptr);
    PaletteStateRecord* s = get_or_make_compiled_state(p, Pstr("Brush").get(), Layer({0, 0, 36, 762}), 4, 36);
    ASSERT_NE(s, nullptr);
    RadioGroupRecord* g = make_radio_group(p, s, 3);
    ASSERT_NE(g, nullptr);
    // The first button made sets the group's first id, and a button's index is its id less that
    // one. The ids therefore run upwards without gaps.
    for (int16_t id : {411, 412, 413})
        ASSERT_NE(make_compiled_object(p, s, g, kRadioBtnObject, id, Layer({8, 0, 28, 80}), 0, 0), nullptr);
    EXPECT_EQ(g->first_member_id, 411);
    EXPECT_EQ(g->member_count, 3);
    // A new group has flags 1, as checked above; 0x8000 is added once buttons have joined.
    EXPECT_EQ(g->group_flags, 0x8001);
    const Bytes b = pack_palette(*p, 1);
    // A state's groups are written between its record and its objects, so the objects start at 146
    // + 120 + 154 = 420.
    const size_t objects = 146 + 120 + 154;
    for (int k = 0; k < 3; ++k) {
        const size_t at = objects + (76 + 138) * size_t(k);
        EXPECT_EQ(be16_at(b, at), 413 - k);
        EXPECT_EQ(be16_at(b, at + 8), 4);          // the state's number
        // The button made last comes first, so the indexes run down: 413 - 411 = 2, then 1, then
        // 0.
        EXPECT_EQ(be16_at(b, at + 76 + 4), 2 - k); // index: id - first id
    }
}

TEST_F(PaletteCompiler, TakesAPaletteOrStateOfTheNameAgainAndChecksItsNumber)
{
    PaletteRecord* p = Palette("Tools", 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(g_palette_window_table.at(1), p);
    ASSERT_NE(make_compiled_object(p, nullptr, nullptr, kTextObject, 1, Layer({0, 0, 5, 5}), 0, 0), nullptr);
    ASSERT_NE(make_radio_group(p, nullptr, 1), nullptr);
    // Cleared so that the 1 expected further down can come only from the second call.
    p->modified = 0;

    // Again at state 0: emptied and sized to the new layer.
    PaletteRecord* again =
        get_or_make_compiled_palette(Pstr("Tools").get(), Layer({0, 0, 70, 50}), 1, 0, 0, false);
    EXPECT_EQ(again, p);
    EXPECT_TRUE(p->objects.list_empty());
    EXPECT_TRUE(p->groups.list_empty());
    // The size follows the new layer, 70 high and 50 wide, and not the 40 x 120 the palette was
    // first made with.
    EXPECT_EQ(p->width, 50);
    EXPECT_EQ(p->height, 70);
    EXPECT_EQ(p->modified, 1);

    // Number 5 never takes an existing palette.
    PaletteRecord* fifth = Palette("Tools5", 5);
    ASSERT_NE(fifth, nullptr);
    EXPECT_NE(Palette("Tools5", 5), fifth);

    // The name is known but belongs to number 1. The call gives null and logs a message; it
    // neither renumbers the palette nor makes a second one.
    EXPECT_EQ(get_or_make_compiled_palette(Pstr("Tools").get(), Layer({0, 0, 5, 5}), 2, 0, 0, false),
              nullptr);
    EXPECT_EQ(Shown("palette names and numbers don't match"), 1);

    PaletteStateRecord* s = get_or_make_compiled_state(p, Pstr("One").get(), Layer({0, 0, 5, 5}), 1, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(make_compiled_object(p, s, nullptr, kTextObject, 1, Layer({0, 0, 5, 5}), 0, 0), nullptr);
    // A state follows the same rule as a palette: the same name and number give the same record,
    // emptied of its objects, and another number is refused with a message.
    EXPECT_EQ(get_or_make_compiled_state(p, Pstr("One").get(), Layer({0, 0, 5, 5}), 1, 0), s);
    EXPECT_TRUE(s->objects.list_empty());
    EXPECT_EQ(find_compiled_state(p, Pstr("One").get()), s);
    EXPECT_EQ(get_or_make_compiled_state(p, Pstr("One").get(), Layer({0, 0, 5, 5}), 2, 0), nullptr);
    EXPECT_EQ(Shown("state replacement number does not match"), 1);
    EXPECT_EQ(find_compiled_palette(Pstr("Tools").get()), p);
    // A failed lookup by name just gives null, so callers have to test for it.
    EXPECT_EQ(find_compiled_palette(Pstr("Nothing").get()), nullptr);
}

TEST_F(PaletteCompiler, ATypeCodeWithoutAClassMakesNoObject)
{
    PaletteRecord* p = Palette("Codes", 1);
    ASSERT_NE(p, nullptr);
    int refused = 0;
    // 0, 31 and -1 lie outside the range of the class table, the other codes in its gaps.
    for (int16_t type : {0, 10, 14, 15, 16, 28, 31, -1}) {
        EXPECT_EQ(make_compiled_object(p, nullptr, nullptr, type, 1, Layer({0, 0, 5, 5}), 0, 0), nullptr)
            << type;
        // The log keeps its entries through the loop, so the expected count goes up by one with
        // each code. An unknown code is reported with the same text as a failed allocation.
        EXPECT_EQ(Shown("no memory for object record"), ++refused) << type;
    }
    // A refused object must not stay linked in the palette, or it would be counted and written
    // with it.
    EXPECT_TRUE(p->objects.list_empty());
}

TEST_F(PaletteCompiler, AResourceTheFileRefusesIsNamedWithItsTypeAndId)
{
    TestResFile file;
    ASSERT_TRUE(file.ok());
    // Read-only, so that adding a resource has to fail.
    file.Reopen(kOktResReadOnly);
    OktUseResFile(file.Ref());
    OktHandle h = OktNewHandle(4);
    EXPECT_FALSE(add_resource_checked(h, kPictureType, 151, Pstr("pic").get()));
    // The message spells the type as its four characters and gives the id in decimal.
    EXPECT_EQ(Shown("AddResource error -194\n type 'P3PC', id 151"), 1);
    // After a refusal the handle still belongs to the caller.
    OktDisposeHandle(h);
}

// An object whose payload is not the size it says.
class MisSizedObject : public palette_obj {
  public:
    explicit MisSizedObject(PaletteRecord* p) : palette_obj(1, kTextObject, 0, p, nullptr, nullptr, nullptr)
    {
    }
    size_t PayloadSize() const override { return 140; }
    // One byte short of the announced 140, the smallest difference the length check has to notice.
    void WritePayload(PaletteWriteCursor& out) const override { out.zeros(139); }
};

TEST_F(PaletteCompiler, WritesThePaletteResourceOnlyWhenItsLengthAddsUp)
{
    TestResFile file;
    ASSERT_TRUE(file.ok());
    PaletteRecord* p = Palette("Controls", 3);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(make_compiled_object(p, nullptr, nullptr, kPushBtnObject, 1, Layer({0, 0, 20, 90}), 0, 0),
              nullptr);
    // Made current so that the check two lines down can tell whether writing to another file puts
    // the current file back.
    OktUseResFile(interface_res_file);
    EXPECT_TRUE(write_palette_resource(p, file.Ref(), 1));
    EXPECT_EQ(OktCurResFile(), interface_res_file);
    uint8_t name[256] = {};
    bool found = false;
    // The palette's number serves as the resource id and its name as the resource name.
    const Bytes stored = file.Stored(kPaletteType, 3, &found, name);
    EXPECT_TRUE(found);
    EXPECT_EQ(stored, pack_palette(*p, 1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Controls");

    // Open for writing again, so that the refusal below comes from the length and not from the
    // file.
    file.Reopen(kOktResReadWrite);
    p->objects.insert_first(new MisSizedObject(p));
    // This failure is reported on the error stream and not in the alert log, so the stream is
    // captured around the call.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(write_palette_resource(p, file.Ref(), 1));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("pack_palette mismatch"), std::string::npos);
    // The resource already there stays as it was.
    EXPECT_EQ(file.Stored(kPaletteType, 3), stored);
}

// The compiled interfaces file of a folder, open read-only; -1 when absent.
class CompiledInterfaces : public PaletteCompilerTest {
  protected:
    void SetUp() override
    {
        // The base class has to come first. Then the global program folder is pointed at a
        // temporary one, so that compile_interfaces writes there.
        PaletteCompilerTest::SetUp();
        saved_folder_ = program_folder;
        program_folder.volume = compiled_scope_.volume();
        program_folder.dirID = compiled_scope_.dir();
    }
    void TearDown() override
    {
        // The file is closed here, while its folder still exists: members are destroyed after
        // TearDown. It stays at -1 when a test opened nothing or the open failed.
        if (file_ > 0)
            OktCloseResFile(file_);
        program_folder = saved_folder_;
        PaletteCompilerTest::TearDown();
    }
    // Call this after compile_interfaces, and once in a test: `file_` holds a single reference for
    // TearDown to close.
    int16_t Open()
    {
        const std::string path = compiled_folder_.path() + "/CompIntf.rsrc";
        file_ = OktOpenResFile(path.c_str(), kOktResReadOnly);
        return file_;
    }

    // Must be declared before the scope, which is built from this folder's path; the scope is then
    // also destroyed first.
    TempFolder compiled_folder_;
    DefaultFolderScope compiled_scope_{compiled_folder_.path()};
    ProgramFolder saved_folder_;
    int16_t file_ = -1;
};

TEST_F(CompiledInterfaces, NumbersEachPalettesPicturesFrom150TimesItsNumber)
{
    PaletteRecord* first = Palette("Tools", 1);
    ASSERT_NE(first, nullptr);
    // The two layers differ in shape and seed, 2 x 3 with 4 and 3 x 2 with 5, so swapped pictures
    // cannot pass the checks below.
    ASSERT_NE(make_compiled_object(first, nullptr, nullptr, kRectPictureObject, 1,
                                   Layer({0, 0, 2, 3}, "a", 4), 0, 0),
              nullptr);
    ASSERT_NE(make_compiled_object(first, nullptr, nullptr, kRectPictureObject, 2,
                                   Layer({0, 0, 3, 2}, "b", 5), 0, 0),
              nullptr);
    PaletteRecord* second = Palette("Brushes", 2);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(
        make_compiled_object(second, nullptr, nullptr, kMiniBtnObject, 1, Layer({0, 0, 1, 1}, "c", 6), 0, 0),
        nullptr);
    PaletteRecord* unchanged = Palette("Controls", 3);
    ASSERT_NE(unchanged, nullptr);
    // With the mark cleared the palette counts as already written, and compile_interfaces has to
    // leave it out of the file.
    unchanged->modified = 0;

    compile_interfaces();
    EXPECT_EQ(first->modified, 0);
    EXPECT_EQ(second->modified, 0);
    ASSERT_GT(Open(), 0);
    bool found = false;
    (void)resource_bytes(file_, kPaletteType, 3, &found);
    EXPECT_FALSE(found);

    // Target 0: little-endian; the object made last is written first and
    // takes the first id.
    const Bytes tools = resource_bytes(file_, kPaletteType, 1, &found);
    ASSERT_TRUE(found);
    // The picture class has a payload of 130 bytes that begins with the picture's id, so the
    // second object starts at 146 + 206 = 352.
    ASSERT_EQ(tools.size(), 146u + 2 * (76 + 130));
    EXPECT_EQ(le16_at(tools, 146), 2);
    // The first id is 150 x 1. Object 2 was made last, so it takes 150 and object 1 takes 151.
    EXPECT_EQ(le16_at(tools, 146 + 76), 150);
    EXPECT_EQ(le16_at(tools, 146 + 76 + 130), 1);
    EXPECT_EQ(le16_at(tools, 146 + 76 + 130 + 76), 151);
    const Bytes brushes = resource_bytes(file_, kPaletteType, 2, &found);
    ASSERT_TRUE(found);
    // 150 x 2: numbering starts afresh for the second palette and does not run on from 151.
    EXPECT_EQ(le16_at(brushes, 146 + 76), 300);

    // The pictures in the stored form: the bounds, then big-endian pixels.
    struct Picture {
        int16_t id;
        int height, width;
        uint32_t seed;
    };
    // Picture 150 belongs to object 2, so it has that layer's 3 rows, 2 columns and seed 5; 151
    // has those of object 1.
    for (const Picture& pic : {Picture{150, 3, 2, 5}, Picture{151, 2, 3, 4}, Picture{300, 1, 1, 6}}) {
        const Bytes b = resource_bytes(file_, kPictureType, pic.id, &found);
        ASSERT_TRUE(found) << pic.id;
        // Eight bytes of bounds, then four a pixel with no padding between rows: 8 + 4 x 6 = 32
        // for picture 150.
        ASSERT_EQ(b.size(), 8u + 4u * size_t(pic.height * pic.width)) << pic.id;
        EXPECT_EQ(be16_at(b, 0), 0);
        EXPECT_EQ(be16_at(b, 2), 0);
        EXPECT_EQ(be16_at(b, 4), pic.height);
        EXPECT_EQ(be16_at(b, 6), pic.width);
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                const size_t at = 8 + 4 * size_t(y * pic.width + x);
                // The pixels are read high byte first although the palette stream of this file is
                // little-endian; the target does not change the pictures.
                const uint32_t got =
                    uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
                EXPECT_EQ(got, pattern_pixel(pic.seed, x, y)) << pic.id << " " << x << "," << y;
            }
    }
    EXPECT_EQ(alert_log().size(), 0u);
}

TEST_F(CompiledInterfaces, WritesNothingWithoutPalettesAndSaysWhenTheFileCannotBeMade)
{
    // With an empty palette list no file is made at all, so opening it gives -1.
    compile_interfaces();
    EXPECT_EQ(Open(), -1);
    // A palette just made is marked as modified, which gives the second run something to write and
    // so a reason to open the file.
    ASSERT_NE(Palette("Tools", 1), nullptr);
    program_folder.dirID = 0x7FFFFFF0; // no such folder
    compile_interfaces();
    EXPECT_EQ(Shown("Error opening Compiled Interfaces for writing"), 1);
}

} // namespace
} // namespace palette_compiler_test
