// The compiled palette reader: the header, group and state records'
// converted fields, the object factory, and the damaged streams it refuses.
#include "palettes/palette_loading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "platform/okt_windows.h"
#include "tests/palettes/palette_load_fixture.h"

namespace palette_load_test {
namespace {

using palette_load_fixture::Header;
using palette_load_fixture::PaletteLoadTest;
using palette_load_fixture::put_group;
using palette_load_fixture::put_header;
using palette_load_fixture::put_object;
using palette_load_fixture::put_state;
using palette_load_fixture::State;
using palette_load_fixture::Stream;

constexpr int16_t kDivider = kVerticalDividerObject; // no payload
// The flags an object ends up with when its stored flags are 0. Objects stored with them already
// set come through the same way.
constexpr uint32_t kAnchored = kObjAnchorLeftStays | kObjAnchorTopStays;

// Walks the window list from its start, which null asks for, until null comes back. It counts
// windows of any kind, so tests compare a count taken before a load with one taken after it.
int window_count()
{
    int n = 0;
    for (OktWindowRecord* w = OktNextWindow(nullptr); w != nullptr; w = OktNextWindow(w))
        ++n;
    return n;
}

// Collects a list's nodes in the order the reader added them, which is the order in the stream.
// The list does not carry its element type, so the caller must name the right Node for groups,
// objects or states.
template <class Node> std::vector<Node*> stored_order(const TQueue& list)
{
    std::vector<Node*> nodes;
    for_each_in_added_order<Node>(list, [&](Node* n) { nodes.push_back(n); });
    return nodes;
}

using PaletteReader = PaletteLoadTest;

TEST_F(PaletteReader, TakesTheHeaderFieldsAndClearsTheRunTimeOnes)
{
    Stream s;
    Header h;
    h.number = 3;
    h.name = "Controls";
    h.closed_width = 0;
    h.width = 762;
    h.closed_height = 20;
    h.height = 36;
    h.current_state = 0;
    h.closed = 1;
    put_header(s, h);
    // A header record is 146 bytes. Checking the built stream first keeps a mistake in the test
    // data from looking like a reader error.
    ASSERT_EQ(s.bytes.size(), 146u);
    PaletteRecord* p = Load(s);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->palette_number, 3);
    EXPECT_EQ(p->modified, 0);
    EXPECT_EQ(p->reserved_11[0], 0xAB);
    EXPECT_EQ(p->reserved_11[1], 0xCD);
    EXPECT_EQ(p->closed, 1);
    // A run-time field: it is 0 after loading, so code that wants flags such as kPaletteFoldable
    // must set them later.
    EXPECT_EQ(p->palette_flags, 0u);
    // Names are Pascal strings: byte 0 holds the length and the text starts at byte 1, so the
    // string is built from pointer and length, not up to a NUL.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->name + 1), p->name[0]), "Controls");
    EXPECT_EQ(p->closed_width, 0);
    EXPECT_EQ(p->width, 762);
    EXPECT_EQ(p->closed_height, 20);
    EXPECT_EQ(p->height, 36);
    EXPECT_EQ(p->resource_file, kFile);
    // The header's current_state is 0, which selects no state record.
    EXPECT_EQ(p->current_state_record, nullptr);
    // A loaded palette can be reached in two ways, through the number table and through
    // g_palette_list, and both must lead to the same record.
    EXPECT_EQ(palette_by_number(3), p);
    EXPECT_EQ(g_palette_list.first(), p);
}

TEST_F(PaletteReader, AnEmptyPaletteIsAWindowOfItsHeaderSize)
{
    Stream s;
    Header h;
    h.width = 120;
    h.height = 44;
    put_header(s, h);
    PaletteRecord* p = Load(s);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->window, nullptr);
    // With no state chosen the window takes its size from the header's width and height, here 120
    // x 44.
    EXPECT_EQ(p->window->portRect.right - p->window->portRect.left, 120);
    EXPECT_EQ(p->window->portRect.bottom - p->window->portRect.top, 44);
    EXPECT_TRUE(p->objects.list_empty());
    EXPECT_TRUE(p->states.list_empty());
    EXPECT_TRUE(p->groups.list_empty());
    EXPECT_EQ(Messages(kPaletteLoadFailedMessage), 0);
}

TEST_F(PaletteReader, ReadsGroupsObjectsAndStatesInStoredOrder)
{
    Stream s;
    Header h;
    h.groups = 1;
    h.objects = 2;
    h.states = 2;
    // Names a state by its number, not its index: 2 picks the second record, checked at the end
    // through current_state_record.
    h.current_state = 2;
    put_header(s, h);
    // The palette's own groups come first in the stream, then its objects, then the states, each
    // followed by its own records. The member ids start at 10 although the objects below are 1 and
    // 2; the reader accepts that.
    put_group(s, 1, 10, 3, 0x8001, 7, "Set Tool");
    put_object(s, 1, kDivider, 0, 0, 0, {0, 0, 10, 2}, "first", 0);
    put_object(s, 2, kDivider, kAnchored, 0, 5, {0, 4, 10, 6}, "second", 0);
    State a;
    a.number = 1;
    a.objects = 1;
    put_state(s, a);
    put_object(s, 3, kDivider, kAnchored, 1, 0, {0, 0, 1, 1}, "a1", 0);
    State b;
    b.number = 2;
    b.groups = 1;
    b.name = "Second";
    b.width = 90;
    b.closed_height = 12;
    b.height = 40;
    put_state(s, b);
    put_group(s, -1, -1, 0, 1, -1, "Other");
    // The formula: 146 + 154 + 2 x 76 + (120 + 76) + (120 + 154).
    ASSERT_EQ(s.bytes.size(), 146u + 154 + 2 * 76 + 120 + 76 + 120 + 154);
    PaletteRecord* p = Load(s);
    ASSERT_NE(p, nullptr);

    const auto groups = stored_order<RadioGroupRecord>(p->groups);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->selected_index, 1);
    EXPECT_EQ(groups[0]->first_member_id, 10);
    EXPECT_EQ(groups[0]->member_count, 3);
    // The top bit is set, so the field has to be unsigned: a signed 16-bit one would read back as
    // -32767 and not 32769.
    EXPECT_EQ(groups[0]->group_flags, 0x8001);
    // Only the index is stored. The pointer to the selected member is left null by loading.
    EXPECT_EQ(groups[0]->selected_member, nullptr);
    EXPECT_EQ(groups[0]->group_number, 7);
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(groups[0]->command_name + 1), groups[0]->command_name[0]),
        "Set Tool");

    const auto objects = stored_order<palette_obj>(p->objects);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->id, 1);
    EXPECT_EQ(objects[1]->id, 2);
    EXPECT_EQ(objects[1]->link_key, 5);
    EXPECT_EQ(objects[0]->owner, p);
    // An object directly in the palette has an owner but no state; the one loaded inside state 1
    // points to that state's record.
    EXPECT_EQ(objects[0]->state_record, nullptr);

    const auto states = stored_order<PaletteStateRecord>(p->states);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]->number, 1);
    EXPECT_EQ(states[0]->owner, p);
    EXPECT_EQ(states[0]->closed, 0);
    const auto state_objects = stored_order<palette_obj>(states[0]->objects);
    ASSERT_EQ(state_objects.size(), 1u);
    EXPECT_EQ(state_objects[0]->state_record, states[0]);
    EXPECT_EQ(states[1]->width, 90);
    EXPECT_EQ(states[1]->closed_height, 12);
    EXPECT_EQ(states[1]->height, 40);
    EXPECT_EQ(stored_order<RadioGroupRecord>(states[1]->groups).size(), 1u);
    EXPECT_EQ(p->current_state_record, states[1]);
}

TEST_F(PaletteReader, AppliesTheAnchorDefaultsAndEmptiesACarriageReturnName)
{
    Stream s;
    Header h;
    h.objects = 1;
    put_header(s, h);
    put_object(s, 1, kDivider, 0, 0, 0, {0, 0, 4, 4}, "\r", 0);
    PaletteRecord* p = Load(s);
    ASSERT_NE(p, nullptr);
    auto* object = static_cast<palette_obj*>(p->objects.first());
    // Stored flags of 0 are replaced by both anchor flags, so an object without any anchor does
    // not survive loading as such.
    EXPECT_EQ(object->flags, kAnchored);
    // A name of a single carriage return counts as no name: its length byte drops from 1 to 0.
    EXPECT_EQ(object->name[0], 0);
}

TEST_F(PaletteReader, CutsLengthBytesToTheirFields)
{
    Stream s;
    Header h;
    h.name = std::string(59, 'n');
    // Claims 200 characters for a field with room for 59. Unless the reader cuts the length, later
    // code that trusts name[0] would read past the field.
    h.name_length = 200;
    h.states = 1;
    h.objects = 1;
    put_header(s, h);
    put_object(s, 1, kDivider, 0, 0, 0, {0, 0, 4, 4}, std::string(31, 'o'), 0);
    // The object's name field is its last 32 bytes, a length byte and 31 characters. The offset is
    // taken from the end, so this must happen before the state is appended.
    s.bytes[s.bytes.size() - 32] = 250; // the object name's length byte
    State st;
    st.name = std::string(63, 's');
    put_state(s, st);
    // The state record is the last 120 bytes now, and its name's length byte sits 38 bytes into
    // it.
    s.bytes[s.bytes.size() - 120 + 38] = 255; // the state name's length byte
    PaletteRecord* p = Load(s);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name[0], 59);
    EXPECT_EQ(static_cast<palette_obj*>(p->objects.first())->name[0], 31);
    EXPECT_EQ(static_cast<PaletteStateRecord*>(p->states.first())->name[0], 63);
}

TEST_F(PaletteReader, KnowsThePayloadSizeOfEveryTypeCodeAndNoOthers)
{
    // Both arrays are read with one index, so a type added to codes needs its size at the same
    // place in sizes: type 1 has 274 bytes, type 11 has 140.
    const int16_t codes[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13, 17,
                             18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29, 30};
    const int32_t sizes[] = {274, 140, 2,   0,   0,   214, 264, 222, 220, 140, 206, 0,  198,
                             138, 130, 258, 132, 208, 202, 138, 0,   28,  200, 132, 142};
    for (size_t i = 0; i < std::size(codes); ++i)
        EXPECT_EQ(palette_payload_size(codes[i]), sizes[i]) << "type " << codes[i];
    // These are the gaps between known codes, the values just outside them, and extremes. The
    // answer is -1 and not 0, because 0 is a valid size: types 4, 5, 13 and 25 have no payload.
    // Callers must test for -1 before using the result as a length.
    for (int16_t refused : {0, 10, 14, 15, 16, 28, 31, -1, 32767})
        EXPECT_EQ(palette_payload_size(refused), -1) << "type " << refused;
}

struct DamageCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in kDamage capture nothing.
    void (*damage)(Stream& s); // applied to a sound palette of one object
};

// A palette of one group and one divider; each case damages it.
Stream sound_palette()
{
    // The stream is 146 + 154 + 76 = 376 bytes: header, group, then the divider with no payload.
    // The offsets below and the resize calls in kDamage rely on this order and these sizes.
    Stream s;
    Header h;
    h.groups = 1;
    h.objects = 1;
    put_header(s, h);
    put_group(s, -1, -1, 0, 1, 0, "");
    put_object(s, 1, kDivider, 0, 0, 0, {0, 0, 4, 4}, "x", 0);
    return s;
}

// Each count is two bytes, high byte first, and these offsets point to the high byte. Setting it
// to 0xFF turns a count of 1 into 0xFF01, which is -255; writing at offset + 1 changes the low
// byte and gives a small positive count.
constexpr size_t kObjectCountAt = 34;
constexpr size_t kStateCountAt = 44;
constexpr size_t kGroupCountAt = 54;
// Skips the header and the one group, then the two bytes of the object's id, which gives 302. The
// type's low byte is at 303.
constexpr size_t kTypeAt = 146 + 154 + 2;

// Each case breaks one rule. Counts may not be negative or promise more records than there are,
// and each record must be whole: ShortObjectHeader leaves 375 of 376 bytes and ShortGroup only 100
// of the group's 154. The stream must also end exactly after the last record, so one extra byte is
// refused. The type codes are ones without a payload size, and PayloadMissing names a slider where
// no payload follows.
const DamageCase kDamage[] = {
    {"NegativeObjectCount", [](Stream& s) { s.bytes[kObjectCountAt] = 0xFF; }},
    {"NegativeStateCount", [](Stream& s) { s.bytes[kStateCountAt] = 0x80; }},
    {"NegativeGroupCount", [](Stream& s) { s.bytes[kGroupCountAt] = 0xFF; }},
    {"ObjectCountPastTheEnd", [](Stream& s) { s.bytes[kObjectCountAt + 1] = 2; }},
    {"StateCountPastTheEnd", [](Stream& s) { s.bytes[kStateCountAt + 1] = 1; }},
    {"ShortObjectHeader", [](Stream& s) { s.bytes.resize(s.bytes.size() - 1); }},
    {"ShortGroup", [](Stream& s) { s.bytes.resize(146 + 100); }},
    {"TrailingByte", [](Stream& s) { s.u8(0); }},
    {"TypeCode0", [](Stream& s) { s.bytes[kTypeAt + 1] = 0; }},
    {"TypeCode10", [](Stream& s) { s.bytes[kTypeAt + 1] = 10; }},
    {"TypeCode14", [](Stream& s) { s.bytes[kTypeAt + 1] = 14; }},
    {"TypeCode15", [](Stream& s) { s.bytes[kTypeAt + 1] = 15; }},
    {"TypeCode16", [](Stream& s) { s.bytes[kTypeAt + 1] = 16; }},
    {"TypeCode28", [](Stream& s) { s.bytes[kTypeAt + 1] = 28; }},
    {"TypeCode31", [](Stream& s) { s.bytes[kTypeAt + 1] = 31; }},
    {"PayloadMissing", [](Stream& s) { s.bytes[kTypeAt + 1] = kSliderObject; }},
};

class DamagedPalette : public PaletteLoadTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedPalette, EndsWithMessage11AndGetsNoWindowObject)
{
    Stream s = sound_palette();
    // Loads the undamaged stream first, so the failure below can only come from the damage.
    ASSERT_NE(Load(s), nullptr);
    // Starts the fixture afresh, because the second load uses the same palette number and its
    // messages are counted from zero. GoogleTest's own TearDown at the end then pairs with this
    // SetUp.
    TearDown();
    SetUp();
    GetParam().damage(s);
    EXPECT_EQ(Load(s), nullptr);
    EXPECT_EQ(Messages(kPaletteLoadFailedMessage), 1);
    // A failed load may or may not leave a record in the table; the test allows both. If one
    // stays, its window must not have a window object attached.
    PaletteRecord* kept = palette_by_number(1);
    if (kept != nullptr) {
        EXPECT_EQ(window_object_from_window(kept->window), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedPalette, testing::ValuesIn(kDamage),
                         [](const testing::TestParamInfo<DamageCase>& c) {
                             return std::string(c.param.name);
                         });

TEST_F(PaletteReader, RefusesPaletteNumbersBelowOneAndShortHeaders)
{
    for (int16_t number : {0, -1, -32768}) {
        Stream s;
        Header h;
        h.number = number;
        put_header(s, h);
        const int windows = window_count();
        EXPECT_EQ(Load(s), nullptr) << number;
        // The number is checked before a window is made, so a refused palette leaves no window
        // behind.
        EXPECT_EQ(window_count(), windows) << number;
    }
    Stream s;
    put_header(s, Header{});
    // One byte less than the 146 of a header, with contents that are otherwise those of a default
    // header.
    EXPECT_EQ(load_palette_from_bytes(s.bytes.data(), 145, kFile), nullptr);
    // The fixture is not reset in between, so this is one message for each of the three numbers
    // and one for the short header.
    EXPECT_EQ(Messages(kPaletteLoadFailedMessage), 4);
    EXPECT_TRUE(g_palette_list.list_empty());
}

TEST_F(PaletteReader, RefusesAPaletteOfAnotherFileBeforeMakingItsWindow)
{
    Stream s;
    put_header(s, Header{});
    const int windows = window_count();
    // Only the file number differs from a load that works, so the refusal depends on it alone.
    EXPECT_EQ(Load(s, kFile + 1), nullptr);
    EXPECT_EQ(window_count(), windows);
    EXPECT_TRUE(g_palette_list.list_empty());
    // Stops the test when the log is empty, since back() needs a last entry.
    ASSERT_FALSE(alert_log().empty());
    EXPECT_EQ(alert_log().back().text, "Custom palettes are dead");
}

TEST_F(PaletteReader, TablesAPaletteAtItsNumberWithNullSlotsBefore)
{
    Stream s;
    Header h;
    h.number = 6;
    put_header(s, h);
    PaletteRecord* p = Load(s);
    ASSERT_NE(p, nullptr);
    // The table is indexed directly by palette number, so number 6 needs slots 0 to 6. The size is
    // asserted before the loop reads the slots.
    ASSERT_EQ(g_palette_window_table.size(), 7u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(g_palette_window_table[size_t(i)], nullptr);
    EXPECT_EQ(palette_by_number(6), p);
    // A number past the end of the table gives null and does not index out of range.
    EXPECT_EQ(palette_by_number(7), nullptr);
}

TEST_F(PaletteReader, BuildsAnEditTextFromASliderWithTheDropDownFlag)
{
    // Both values need the same type for the braced list to compile, hence the cast.
    for (uint32_t flags : {0u, uint32_t(kObjEditDropDown)}) {
        Stream s;
        Header h;
        h.objects = 1;
        put_header(s, h);
        // The stored type and the 222 payload bytes are the same in both passes; only the flag
        // decides which type the object reports.
        put_object(s, 1, kSliderObject, flags, 0, 0, {0, 0, 20, 100}, "Size", 222);
        PaletteRecord* p = Load(s);
        ASSERT_NE(p, nullptr) << flags;
        const auto* object = static_cast<palette_obj*>(p->objects.first());
        EXPECT_EQ(object->type, flags != 0 ? kEditTextObject : kSliderObject);
        // Both passes load the same palette number, so the fixture is restarted between them.
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace palette_load_test
