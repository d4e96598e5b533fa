// Tablet pointers: each pointer's record of tool, colours and variant, made
// on its first proximity and switched to on its next.
#include "brush/tablet_pointers.h"

#include <array>
#include <string>
#include <vector>

#include "brush/brush_library.h"
#include "brush/brush_selectors.h"
#include "brush/variant_record.h"
#include "brush/variant_selection.h"
#include "color/current_colors.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "shell/toolbox.h"
#include "tests/brush/headless_resources_fixture.h"
#include "tests/support/property_bar_scope.h"
#include "tests/support/saved_color_slots.h"
#include "tests/support/silent_alerts.h"

namespace {

// The tests feed hand-made proximity events to switch_variant_for_tablet_pointer and then read the
// table of pointer records and the program's current tool, colours and names. Between events
// use_state and set_tool play the user. An entering pointer makes the switch save the state in use
// to the record being left and then apply or make its own, so the order of those calls decides
// which record gets which state. All of this state is global: SetUp empties the table and sets
// known values, and TearDown puts the earlier ones back.
constexpr int32_t kTip = 1, kEraser = 2, kPuck = 3, kAirbrush = 5, kAirbrushEraser = 6;
constexpr uint32_t kRed = 0x00FF0000, kWhite = 0x00FFFFFF, kBlue = 0x000000FF, kBlack = 0;
constexpr uint32_t kGreen = 0x0000FF00;

// Event 1 is a pointer entering; a test that needs a leaving pointer changes the field to 2
// afterwards. The kind, the physical id and the cursor type are separate arguments because a
// difference in id or type alone makes another pointer.
TabletProximity entering(int32_t kind, uint32_t id, uint32_t type = 0x0802)
{
    TabletProximity p;
    p.event = 1;
    p.cursorKind = kind;
    p.physicalId = id;
    p.cursorType = type;
    return p;
}

// The first byte is the length and no terminator follows the text, so "Ink" is held as 3, 'I',
// 'n', 'k'.
std::string text(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// The value has to fit the field together with its length byte. Bytes beyond the new length keep
// their old contents, which text() does not read.
void set_name(uint8_t* field, const std::string& value)
{
    field[0] = uint8_t(value.size());
    std::memcpy(field + 1, value.data(), value.size());
}

// String list 29 as `items` (index 1 first) in the form of a 'STR#'.
std::vector<uint8_t> string_list(const std::vector<std::string>& items)
{
    // The count comes first as two bytes, high byte first, and then each item with a length byte
    // of its own. The single item "Ink" gives 0, 1, 3, 'I', 'n', 'k'. The length byte limits an
    // item to 255 characters.
    std::vector<uint8_t> b = {uint8_t(items.size() >> 8), uint8_t(items.size())};
    for (const std::string& s : items) {
        b.push_back(uint8_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

// The program's resources, a list 29 of the test's own on top of them, a
// property bar so that tools can be chosen, and a known current state.
class TabletPointers : public HeadlessResourcesTest {
  protected:
    // The globals are saved before anything that can fail, because googletest runs TearDown even
    // after a fatal failure in SetUp, and TearDown writes these saved values back. A failed ASSERT
    // in the base SetUp returns only from that function, hence the check after it.
    void SetUp() override
    {
        saved_tool_ = current_tool;
        saved_variant_ = current_variant;
        saved_names_ = {text(current_library_name), text(current_category_name), text(current_variant_name)};
        HeadlessResourcesTest::SetUp();
        if (HasFatalFailure())
            return;
        init_color_slots();
        // With the table empty, pointer_record(0) is the first pointer a test brings in and
        // pointer_record(1) the second.
        reset_pointer_records();
        // Type 0 lies outside the wet-media ranges 13 to 17 and 18 to 22, which change how an
        // eraser finds its record.
        current_variant.dab_type = 0;
        set_tool(1);
        use_state(kRed, kWhite, "Oils", "Round");
        set_name(current_library_name, "Lumarti8 Brushes");
    }
    void TearDown() override
    {
        reset_pointer_records();
        // A pointer's switch fills the selectors from the library it names.
        delete_variant_selector();
        delete_brush_selector();
        clear_variant_icon_cache();
        set_name(current_library_name, saved_names_[0]);
        set_name(current_category_name, saved_names_[1]);
        set_name(current_variant_name, saved_names_[2]);
        current_variant = saved_variant_;
        current_tool = saved_tool_;
        HeadlessResourcesTest::TearDown();
    }

    // List 29 with `items`, searched before the program's own.
    void shipped_variants(const std::vector<std::string>& items)
    {
        // The list is built as a resource file in memory, written under root_ and opened
        // read-only. A failed ASSERT here ends this helper alone: the test is marked as failed but
        // its body runs on.
        OktResFileModel model;
        OktResItem list;
        list.type = OktFourCC("STR#");
        list.id = 29;
        list.data = string_list(items);
        model.items.push_back(list);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(OktSerializeResFile(model, bytes), OktResFileStatus::Ok);
        ASSERT_TRUE(write_file_bytes(root_ + "/list29.rsr", bytes));
        ASSERT_GT(OktOpenResFile((root_ + "/list29.rsr").c_str(), kOktResReadOnly), 0);
    }
    // What the user has chosen: colours and the category and variant shown.
    static void use_state(uint32_t primary, uint32_t secondary, const std::string& category,
                          const std::string& variant)
    {
        // This changes only what is in use. No record sees it until a later switch saves it.
        set_primary_and_secondary_colors(primary, secondary);
        set_name(current_category_name, category);
        set_name(current_variant_name, variant);
    }

    // As members these are built before SetUp runs and destroyed after TearDown, so the property
    // bar is already there when SetUp calls set_tool.
    PropertyBarScope bar_;
    SavedColorSlots colors_;
    int16_t saved_tool_ = 0;
    BrushVariant saved_variant_;
    std::array<std::string, 3> saved_names_; // library, category, variant
};

// Twelve items cover the six pairs from (1, 2) to (11, 12). Under this list a new record adopts
// the names in use, so tests that are not about shipped variants can predict its contents.
const std::vector<std::string> kNoShippedVariants(12, "");

TEST_F(TabletPointers, TheTipComesBackToItsOwnStateAfterTheEraser)
{
    shipped_variants(kNoShippedVariants);
    switch_variant_for_tablet_pointer(entering(kTip, 7));
    ASSERT_EQ(pointer_record_count(), 1);
    use_state(kBlue, kBlack, "Pens", "Ink");

    // One call does two things here: it saves blue and "Pens" to the tip's record 0, then makes
    // record 1 from that same state.
    switch_variant_for_tablet_pointer(entering(kEraser, 7));
    ASSERT_EQ(pointer_record_count(), 2);
    EXPECT_EQ(active_pointer_record(), pointer_record(1));
    // The eraser's new record adopts what is in use.
    EXPECT_EQ(text(pointer_record(1)->category_name), "Pens");
    use_state(kGreen, kWhite, "Erasers", "Soft");
    set_tool(2); // a tool of no group: its sub-tool is 0

    // Green, "Erasers" and tool 2 go to record 1 before record 0 is applied, which brings back
    // tool 1 and blue. In the opposite order the eraser would be given the tip's state.
    switch_variant_for_tablet_pointer(entering(kTip, 7));
    EXPECT_EQ(active_pointer_record(), pointer_record(0));
    EXPECT_EQ(current_tool, 1);
    EXPECT_EQ(primary_slot.rgb, kBlue);
    EXPECT_EQ(secondary_slot.rgb, kBlack);
    const PointerVariantRecord& tip = *pointer_record(0);
    EXPECT_EQ(text(tip.category_name), "Pens");
    EXPECT_EQ(text(tip.variant_name), "Ink");
    EXPECT_EQ(text(tip.library_name), "Lumarti8 Brushes");
    // The eraser kept its own.
    const PointerVariantRecord& eraser = *pointer_record(1);
    EXPECT_EQ(eraser.tool, 2);
    EXPECT_EQ(eraser.primary_color, kGreen);
    EXPECT_EQ(text(eraser.category_name), "Erasers");
    EXPECT_EQ(text(eraser.variant_name), "Soft");

    switch_variant_for_tablet_pointer(entering(kEraser, 7));
    EXPECT_EQ(current_tool, 2);
    EXPECT_EQ(primary_slot.rgb, kGreen);
}

// The three entries differ from one another as (7, 0x0802), (8, 0x0802) and (7, 0x0812), so none
// finds an earlier record although all are tips.
TEST_F(TabletPointers, ASecondPenOfTheSameKindGetsItsOwnRecord)
{
    shipped_variants(kNoShippedVariants);
    switch_variant_for_tablet_pointer(entering(kTip, 7));
    switch_variant_for_tablet_pointer(entering(kTip, 8));
    switch_variant_for_tablet_pointer(entering(kTip, 7, 0x0812));
    EXPECT_EQ(pointer_record_count(), 3) << "another physical id, then another cursor type";
}

// The puck's arrival still saves blue to the tip's record. With no record active afterwards, the
// green chosen under the puck is saved nowhere, and the tip's return applies blue.
TEST_F(TabletPointers, APuckSavesThePenAndLeavesNoneActive)
{
    shipped_variants(kNoShippedVariants);
    switch_variant_for_tablet_pointer(entering(kTip, 7));
    use_state(kBlue, kBlack, "Pens", "Ink");
    switch_variant_for_tablet_pointer(entering(kPuck, 9));
    EXPECT_EQ(active_pointer_record(), nullptr);
    EXPECT_EQ(pointer_record_count(), 1);
    EXPECT_EQ(pointer_record(0)->primary_color, kBlue);
    use_state(kGreen, kWhite, "Erasers", "Soft");
    switch_variant_for_tablet_pointer(entering(kTip, 7));
    EXPECT_EQ(active_pointer_record(), pointer_record(0));
    EXPECT_EQ(primary_slot.rgb, kBlue);
}

// The slot and the record are made to differ, blue against red, so that a save or an apply would
// each show.
TEST_F(TabletPointers, TheSamePointerEnteringAgainChangesNothing)
{
    shipped_variants(kNoShippedVariants);
    switch_variant_for_tablet_pointer(entering(kTip, 7));
    use_state(kBlue, kBlack, "Pens", "Ink");
    switch_variant_for_tablet_pointer(entering(kTip, 7));
    EXPECT_EQ(primary_slot.rgb, kBlue) << "nothing applied";
    EXPECT_EQ(pointer_record(0)->primary_color, kRed) << "nothing saved";
    EXPECT_EQ(pointer_record_count(), 1);
}

// The save happens as the pointer leaves, without waiting for another one to enter.
TEST_F(TabletPointers, LeavingSavesTheStateAndKeepsTheRecordActive)
{
    shipped_variants(kNoShippedVariants);
    switch_variant_for_tablet_pointer(entering(kTip, 7));
    use_state(kBlue, kBlack, "Pens", "Ink");
    TabletProximity leaving = entering(kTip, 7);
    leaving.event = 2;
    switch_variant_for_tablet_pointer(leaving);
    EXPECT_EQ(active_pointer_record(), pointer_record(0));
    EXPECT_EQ(pointer_record(0)->primary_color, kBlue);
    EXPECT_EQ(text(pointer_record(0)->variant_name), "Ink");
}

// Ids 1 to 100 take indexes 0 to 99. A full table refuses id 101 without dropping an older record,
// so id 100 is still found at index 99.
TEST_F(TabletPointers, The101stPointerGetsNoRecord)
{
    shipped_variants(kNoShippedVariants);
    for (uint32_t id = 1; id <= 100; ++id)
        switch_variant_for_tablet_pointer(entering(kTip, id));
    ASSERT_EQ(pointer_record_count(), kMaxPointerRecords);
    switch_variant_for_tablet_pointer(entering(kTip, 101));
    EXPECT_EQ(pointer_record_count(), kMaxPointerRecords);
    EXPECT_EQ(active_pointer_record(), nullptr);
    switch_variant_for_tablet_pointer(entering(kTip, 100));
    EXPECT_EQ(active_pointer_record(), pointer_record(99));
}

// A new pointer's record names the shipped variant of its kind, items
// (c - 1, c) of list 29; the inverted pen end under a wet-media dab takes
// items 9, 10 (dab 18 to 22) or 11, 12 (dab 13 to 17), which name none
// yet: that record adopts what is in use.
TEST_F(TabletPointers, ANewPointerStartsWithTheShippedVariantOfItsKind)
{
    // Items 1 and 2 belong to the tip, 3 and 4 to the airbrush, 5 and 6 to the eraser, 7 and 8 to
    // the airbrush's eraser.
    shipped_variants({"Pencils", "Sharp", "Airbrushes", "Fine", "Erasers", "Gritty", "Airbrushes",
                      "Soft Erase", "", "", "", ""});
    const struct {
        int32_t kind;
        int32_t dab_type;
        const char* category;
        const char* variant;
    } kCases[] = {
        {kTip, 0, "Pencils", "Sharp"},     {kAirbrush, 0, "Airbrushes", "Fine"},
        {kEraser, 0, "Erasers", "Gritty"}, {kAirbrushEraser, 4, "Airbrushes", "Soft Erase"},
        {kEraser, 18, "Oils", "Round"},    {kEraser, 13, "Oils", "Round"},
    };
    // Each case has a fresh id, since the eraser comes up three times and could otherwise match a
    // record made by an earlier case.
    uint32_t id = 1;
    for (const auto& c : kCases) {
        // The names are set again for each case because the last two expect to adopt exactly
        // these. The dab type also has to be in place before the switch, which chooses the pair of
        // items by it.
        use_state(kRed, kWhite, "Oils", "Round");
        current_variant.dab_type = c.dab_type;
        switch_variant_for_tablet_pointer(entering(c.kind, id++));
        const PointerVariantRecord* record = active_pointer_record();
        ASSERT_NE(record, nullptr) << c.kind;
        EXPECT_EQ(text(record->category_name), c.category) << c.kind << " dab " << c.dab_type;
        EXPECT_EQ(text(record->variant_name), c.variant) << c.kind << " dab " << c.dab_type;
        EXPECT_EQ(record->tool, 1);
    }
}

// Under a wet-media dab the eraser end keeps one record per category family
// (the first 10 characters of the category the pen left).
TEST_F(TabletPointers, UnderAWetMediaDabTheEraserMatchesTheFamilyInUse)
{
    // Dab 15 is in the range 13 to 17. The two families differ within their first ten characters,
    // "Watercolor" and "Liquid Ink".
    shipped_variants(kNoShippedVariants);
    current_variant.dab_type = 15;
    use_state(kRed, kWhite, "Watercolor Brushes", "Wash");
    switch_variant_for_tablet_pointer(entering(kTip, 7));
    switch_variant_for_tablet_pointer(entering(kEraser, 7));
    ASSERT_EQ(pointer_record_count(), 2);
    EXPECT_EQ(text(pointer_record(1)->category_name), "Watercolor Brushes");

    switch_variant_for_tablet_pointer(entering(kTip, 7));
    use_state(kRed, kWhite, "Liquid Ink Pens", "Fine");
    switch_variant_for_tablet_pointer(entering(kEraser, 7));
    ASSERT_EQ(pointer_record_count(), 3) << "the watercolour eraser is passed over";
    EXPECT_EQ(text(pointer_record(2)->category_name), "Liquid Ink Pens");

    // The previous switch saved "Liquid Ink Pens" to the tip's record, so this return brings that
    // family back into use and the eraser then finds record 2.
    switch_variant_for_tablet_pointer(entering(kTip, 7));
    switch_variant_for_tablet_pointer(entering(kEraser, 7));
    EXPECT_EQ(active_pointer_record(), pointer_record(2));
}

} // namespace
