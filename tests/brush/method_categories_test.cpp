// The method popups: method numbers to category and submethod and back, the
// refusals of numbers in no list, the popups' commands, and the "method" and
// "plugin_method" script commands.
#include "brush/method_categories.h"

#include <string>

#include <gtest/gtest.h>

#include "brush/variant_diff.h"
#include "brush/variant_record.h"
#include "palettes/popup_object.h"
#include "script/script_registry.h"
#include "tests/brush/controls_fixture.h"
#include "tests/palettes/stored_object.h"
#include "tests/script/recorder_fixture.h"

namespace {

using controls_test::param16;
using controls_test::Recorded;

// Checks the mapping between method numbers and pairs of category and submethod, then the code
// that keeps a variant's method and those pairs in step, then the script commands that replay a
// method. The popup and script tests share the globals brush_method_category, brush_submethod and
// current_variant. A method travels from current_variant.pen_type to a place and on to the popups,
// or from a chosen place back to pen_type and into the recorder. Both fixtures put the category
// and submethod globals back afterwards, so a test may set them freely.
constexpr int kStateMethod = 53;
constexpr int kStateSubmethod = 75;

// ---- Method numbers and popup positions, from the category table

struct PlaceCase {
    // Becomes the last part of the generated test name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    int16_t method;
    MethodPlace place;
};
// Places are not unique: mask method 28 lands on {1, 1} beside method 2, and 30 on {1, 5} beside
// method 8. The table therefore checks only the direction from method to place. Plug-in methods
// count up from 100, so 105 is submethod 5 of category 8.
const PlaceCase kPlaceCases[] = {
    {"first_of_category_0", 3, {0, 0}},
    {"last_of_category_0", 10, {0, 4}},
    {"opacity_in_category_1", 2, {1, 1}},
    {"last_of_category_1", 8, {1, 5}},
    {"category_2", 34, {2, 4}},
    {"category_3", 25, {3, 2}},
    {"category_5", 12, {5, 3}},
    {"category_6", 23, {6, 2}},
    {"category_7", 36, {7, 2}},
    // The mask methods are shown as category-1 methods.
    {"flat_frisket", 29, {1, 0}},
    {"frisket", 28, {1, 1}},
    {"grain_bandpass", 30, {1, 5}},
    {"grain_threshold", 31, {1, 4}},
    {"grain_pen", 32, {1, 3}},
    {"linoleum", 33, {1, 0}},
    {"first_plugin", 100, {8, 0}},
    {"sixth_plugin", 105, {8, 5}},
};
class MethodPlaces : public testing::TestWithParam<PlaceCase> {};
TEST_P(MethodPlaces, FollowTheCategoryTable)
{
    const PlaceCase& c = GetParam();
    // Starts at a place in no list, so a call that returned true without writing would fail the
    // comparison.
    MethodPlace place{-1, -1};
    ASSERT_TRUE(method_place(c.method, &place));
    EXPECT_EQ(place, c.place);
}
INSTANTIATE_TEST_SUITE_P(Table, MethodPlaces, testing::ValuesIn(kPlaceCases),
                         [](const testing::TestParamInfo<PlaceCase>& p) {
                             return std::string(p.param.name);
                         });

// Can share its name with the parameterized suite because that one is registered under the prefix
// "Table/".
TEST(MethodPlaces, EveryListedMethodComesBackFromItsPlace)
{
    // Methods 1 to 37 except the mask methods, which come back as the
    // category-1 method of their submethod.
    for (int16_t method = 1; method <= 37; ++method) {
        // These have no way back: 33 is placed at {1, 0}, and method_at gives 1 for that place.
        if (method >= 28 && method <= 33)
            continue;
        MethodPlace place;
        ASSERT_TRUE(method_place(method, &place)) << method;
        EXPECT_EQ(method_at(place), method) << method;
    }
}

TEST(MethodPlaces, NumbersInNoListAreRefused)
{
    // Takes the numbers next to the valid runs: 0 and 38 around 1 to 37, and 99 just below the
    // first plug-in method.
    for (int16_t method : {0, 38, 50, 99, -1, INT16_MIN}) {
        // A refusal must leave the output as it was, so the place starts with values the check can
        // recognise.
        MethodPlace place{4, 4};
        EXPECT_FALSE(method_place(method, &place)) << method;
        EXPECT_EQ(place, (MethodPlace{4, 4})) << method;
    }
}

TEST(MethodPlaces, PopupPositionsGiveTheirMethods)
{
    EXPECT_EQ(method_at({4, 2}), 4); // category 4 reads category 1's list
    EXPECT_EQ(method_at({1, 0}), 1);
    EXPECT_EQ(method_at({1, 5}), 8);
    // The plug-in category has no table row to read here: 100 + 5 gives 105.
    EXPECT_EQ(method_at({8, 5}), 105);
    // Positions past a list, categories outside 0..8.
    for (MethodPlace place : {MethodPlace{6, 3}, MethodPlace{0, 5}, MethodPlace{1, -1}, MethodPlace{9, 0},
                              MethodPlace{-1, 0}, MethodPlace{8, -1}})
        EXPECT_EQ(method_at(place), -1) << place.category << "/" << place.submethod;
}

// ---- The current category and the popups

class MethodPopups : public controls_test::ControlsTest {
  protected:
    // The base fixture is set up first and torn down last, so the saved values are taken after its
    // setup and restored before its teardown.
    void SetUp() override
    {
        ControlsTest::SetUp();
        saved_category_ = brush_method_category;
        saved_submethod_ = brush_submethod;
    }
    void TearDown() override
    {
        popup_.reset();
        brush_method_category = saved_category_;
        brush_submethod = saved_submethod_;
        ControlsTest::TearDown();
    }
    // A submethod popup bound to state 75, as a palette has it.
    popup_object& bind_submethod_popup()
    {
        // The popup is read from a stored object with an all-zero payload, so a menu_id the tests
        // find later was put there by the code under test.
        const stored::Bytes bytes =
            stored::header(0, kPopupObject, 0, OktRect{}).zeros(popup_object::kPayloadSize);
        // A second call replaces the popup and destroys the earlier one, so a reference from an
        // earlier call must not be used again.
        popup_ = stored::read<popup_object>(bytes);
        bind_state_object(true, kStateSubmethod, popup_.get());
        return *popup_;
    }
    // Keeps just the tokens that record a method, in recorded order, so that back() on the result
    // is the latest method even when other tokens were recorded around it. The result may be
    // empty, and back() must not be used then.
    std::vector<Recorded> method_tokens() const
    {
        std::vector<Recorded> out;
        for (const Recorded& r : recorded())
            if (r.token == kTokenPluginMethod || (r.token == 6 && r.param == kExtendedMethod))
                out.push_back(r);
        return out;
    }

    std::unique_ptr<popup_object> popup_;
    int16_t saved_category_ = 0;
    int16_t saved_submethod_ = 0;
};

TEST_F(MethodPopups, SettingFromAMethodShowsItsPlace)
{
    watch({kStateMethod, kStateSubmethod});
    ASSERT_TRUE(set_method_from_variant(30));
    EXPECT_EQ(brush_method_category, 1);
    EXPECT_EQ(brush_submethod, 5);
    EXPECT_EQ(probe(kStateMethod).value, 1);
    EXPECT_EQ(probe(kStateSubmethod).value, 5);
    // The value equals the category of the place {1, 5}; it is neither the 30 passed in nor 8, the
    // method at that place.
    EXPECT_EQ(current_brush_method(), 1);
}

TEST_F(MethodPopups, AMethodInNoListChangesNothing)
{
    // Starts from a valid place other than {0, 0}, so that a reset would show as well as a wrong
    // write.
    brush_method_category = 6;
    brush_submethod = 2;
    for (int16_t method : {0, 38, 99, -5}) {
        EXPECT_FALSE(set_method_from_variant(method)) << method;
        EXPECT_EQ(brush_method_category, 6) << method;
        EXPECT_EQ(brush_submethod, 2) << method;
    }
}

TEST_F(MethodPopups, CategoriesAndSubmethodsOutsideTheirRangeAreRefused)
{
    // The category has to be set first, because the submethod is checked against the current
    // category's list. A refusal is visible only in the global keeping its old value.
    set_brush_method_category(6);
    set_brush_submethod(2);
    set_brush_submethod(3); // category 6 has three methods
    EXPECT_EQ(brush_submethod, 2);
    set_brush_method_category(9);
    set_brush_method_category(-1);
    EXPECT_EQ(brush_method_category, 6);
}

TEST_F(MethodPopups, ControlsWriteTheMaskMethodsAsCategoryOneMethods)
{
    // Linoleum becomes Cover, GrainBandpassOpacityMask becomes method 8.
    for (auto [method, becomes] : {std::pair<int16_t, int16_t>{33, 1}, {30, 8}}) {
        current_variant.pen_type = method;
        // Binding anew for each method gives a fresh popup, so the menu found in the second round
        // cannot be left over from the first.
        bind_submethod_popup();
        sync_method_from_variant();
        EXPECT_EQ(current_variant.pen_type, becomes) << method;
        EXPECT_EQ(popup_->menu_id, kSubmethodMenuBase + 1) << method;
    }
}

// The counterpart of the test above: the same method 33 still updates the category and submethod
// to {1, 0}, but without a bound popup it is neither rewritten to 1 nor recorded.
TEST_F(MethodPopups, WithoutASubmethodPopupTheVariantKeepsItsMethod)
{
    current_variant.pen_type = 33;
    sync_method_from_variant();
    EXPECT_EQ(current_variant.pen_type, 33);
    EXPECT_EQ(brush_method_category, 1);
    EXPECT_EQ(brush_submethod, 0);
    EXPECT_TRUE(method_tokens().empty());
}

// Walks the order a user's choice takes: set the category, apply it, set the submethod, update.
// Applying resets the submethod, so a submethod chosen before it would be lost. The place {4, 2}
// reads category 1's list and gives method 4, while the menu shown is still category 4's own.
TEST_F(MethodPopups, ChoosingCategoryFourAndSubmethodTwoGivesMethodFour)
{
    bind_submethod_popup();
    set_brush_method_category(4);
    apply_brush_method_category();
    EXPECT_EQ(brush_submethod, 1); // a new category starts at its second submethod
    set_brush_submethod(2);
    update_method_controls();
    EXPECT_EQ(current_variant.pen_type, 4);
    EXPECT_EQ(popup_->menu_id, kSubmethodMenuBase + 4);
    EXPECT_EQ(method_tokens().back(), param16(kExtendedMethod, 4));
}

TEST_F(MethodPopups, APluginCategoryStartsAtItsFirstMethod)
{
    bind_submethod_popup();
    set_brush_method_category(kPluginMethodCategory);
    apply_brush_method_category();
    EXPECT_EQ(brush_submethod, 0);
    // The variant keeps the plug-in number; only the recorded token below falls back to another
    // method.
    EXPECT_EQ(current_variant.pen_type, 100);
    // No plug-in brush is bound: the method is recorded as method 2.
    EXPECT_EQ(method_tokens().back(), param16(kExtendedMethod, kMethodWithoutPlugin));
}

TEST_F(MethodPopups, ThePopupsApplyToBuiltDabsAndPatternOpacityRenderedDabs)
{
    struct Case {
        int32_t dab;
        int16_t stroke;
        int16_t source;
        bool enabled;
    };
    // The disabled rows each differ from an enabled one in a single field: the third from the
    // first in stroke type, the fourth from the first in dab type, and the last from the fifth in
    // brush source.
    const Case cases[] = {
        {kDabCircular, kStrokeSingle, kBrushSourceColor, true},
        {kDabCaptured, kStrokeRake, kBrushSourceColor, true},
        {kDabCircular, kStrokeImageHose, kBrushSourceColor, false},
        {kDabCamelHair, kStrokeSingle, kBrushSourceColor, false},
        {kDabRendered, kStrokeSingle, kBrushSourcePatternOpacity, true},
        {kDabRendered, kStrokeSingle, kBrushSourcePattern, false},
    };
    bind_submethod_popup();
    watch({kStateMethod});
    for (const Case& c : cases) {
        current_variant.dab_type = c.dab;
        current_variant.stroke_type = c.stroke;
        current_variant.brush_source = c.source;
        // Reads the three variant fields set just above, so it must come after them.
        update_method_popups();
        EXPECT_EQ(probe(kStateMethod).enabled, c.enabled ? 1 : 0)
            << c.dab << " " << c.stroke << " " << c.source;
    }
}

// The globals count from 0 and the dialog items from 1, so category 5 shows as 6 and submethod 3
// as 4.
TEST_F(MethodPopups, TheDialogPopupsShowOneBasedItems)
{
    set_brush_method_category(5);
    set_brush_submethod(3);
    EXPECT_EQ(method_category_popup_fill().menu_id, kCategoryMenuId);
    EXPECT_EQ(method_category_popup_fill().value, 6);
    EXPECT_EQ(submethod_popup_fill().menu_id, 2155);
    EXPECT_EQ(submethod_popup_fill().value, 4);
}

// ---- The script commands

TEST(PluginMethodName, QuotesAreTrimmedWithoutGoingBelowEmpty)
{
    struct Case {
        std::string in, out;
    };
    // The lone quote is the edge case: it is both the first and the last character, and taking it
    // off twice would wrap the length byte from 0 to 255. A quote inside the name stays.
    const Case cases[] = {
        {"", ""},         {"\"", ""},       {"\"\"", ""},   {"\"Oil\"", "Oil"},
        {"Oil\"", "Oil"}, {"\"Oil", "Oil"}, {"Oil", "Oil"}, {"a\"b", "a\"b"},
    };
    for (const Case& c : cases) {
        // A counted string: the length in byte 0 and the characters after it, so 256 bytes hold
        // the longest possible name.
        uint8_t name[256] = {uint8_t(c.in.size())};
        std::copy(c.in.begin(), c.in.end(), name + 1);
        trim_plugin_method_name(name);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), c.out) << "[" << c.in << "]";
    }
}

// Saves the whole variant as well as the place, since executing a method token writes to
// current_variant.
class MethodScript : public recorder_test::RecorderTest {
  protected:
    void SetUp() override
    {
        RecorderTest::SetUp();
        saved_variant_.Copy(current_variant);
        saved_category_ = brush_method_category;
        saved_submethod_ = brush_submethod;
    }
    void TearDown() override
    {
        current_variant.Copy(saved_variant_);
        brush_method_category = saved_category_;
        brush_submethod = saved_submethod_;
        RecorderTest::TearDown();
    }
    // Executes the one token of `stored`.
    uint8_t execute(const recorder_test::Bytes& stored)
    {
        Session* s = reading(stored);
        ScriptToken header;
        // EXPECT is used because ASSERT can only return from a void function. The header is parsed
        // from the raw bytes, which leaves the session still at its start.
        EXPECT_EQ(load_script_token(stored.data(), &header), ScriptTokenStatus::Ok);
        uint8_t skipped[8];
        // Moves the session past the 8 header bytes, so the handler begins reading at the payload.
        EXPECT_EQ(session_get_bytes(s, skipped, 8, kItemBytes), kSessionReadDone);
        ScriptHandler handler = header.id == kTokenPluginMethod ? script_plugin_method : script_method;
        const uint8_t result = handler(kScriptOpExecute, s, &header, ScriptContext{}, 0);
        session_close(s);
        session_free(s);
        return result;
    }

    BrushVariant saved_variant_;
    int16_t saved_category_ = 0, saved_submethod_ = 0;
};

// The stored form is a 16-bit token, a 16-bit parameter, a 32-bit length that counts these 8
// header bytes too, then the payload. "Oil" takes a count byte and 3 characters, so 8 + 4 = 0x0C.
// "Ab" takes 3 bytes and a zero pad to an even size, which gives 0x0C again.
const recorder_test::TextCase kMethodTextCases[] = {
    {"method", "method 33", "0006 0003 0000000A 0021", "method 33\n"},
    {"plugin_method", "plugin_method \"Oil\"", "011F 0000 0000000C 03 4F696C", "plugin_method \"Oil\"\n"},
    {"plugin_method_even", "plugin_method \"Ab\"", "011F 0000 0000000C 02 4162 00", "plugin_method \"Ab\"\n"},
    {"plugin_method_empty", "plugin_method \"\"", "011F 0000 0000000A 00 00", "plugin_method \"\"\n"},
};
class MethodText : public MethodScript, public testing::WithParamInterface<recorder_test::TextCase> {};
TEST_P(MethodText, ParsesToTheTokenAndPrintsBack)
{
    expect_text_round_trip(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Lines, MethodText, testing::ValuesIn(kMethodTextCases),
                         recorder_test::text_case_name);

TEST_F(MethodScript, RegistersAsExtendedThreeAndToken287)
{
    const ScriptExtendedEntry* extended = script_extended_entry(kExtendedMethod);
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(extended->handler, &script_method);
    // The value of this command is 16 bits wide, which matches the 2-byte payload in the text
    // cases.
    EXPECT_EQ(extended->flags & kExtendedIs32Bit, 0);
    const ScriptTokenEntry* token = script_token_entry(kTokenPluginMethod);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(token->handler, &script_plugin_method);
    EXPECT_EQ(token->registration_flags, 1);
}

// 0x001E is 30. The variant keeps the mask method itself, while the place is the category-1 one it
// is shown at.
TEST_F(MethodScript, MethodSetsTheVariantsMethodAndItsPlace)
{
    EXPECT_EQ(execute(recorder_test::hex("0006 0003 0000000A 001E")), 1);
    EXPECT_EQ(current_variant.pen_type, 30);
    EXPECT_EQ(brush_method_category, 1);
    EXPECT_EQ(brush_submethod, 5);
}

TEST_F(MethodScript, AMethodInNoListStopsTheScriptAndChangesNothing)
{
    current_variant.pen_type = 2;
    // The payloads are 0, 38 and, read as a signed 16-bit value, -1. The handler returns 0 for
    // them, against 1 for a method it accepts.
    for (const char* stored :
         {"0006 0003 0000000A 0000", "0006 0003 0000000A 0026", "0006 0003 0000000A FFFF"}) {
        EXPECT_EQ(execute(recorder_test::hex(stored)), 0) << stored;
        EXPECT_EQ(current_variant.pen_type, 2) << stored;
    }
}

TEST_F(MethodScript, AMissingPluginBrushShowsMethodTwo)
{
    // Starts away from {1, 1}, the place of method 2, so that the move there is visible.
    brush_method_category = 6;
    brush_submethod = 0;
    EXPECT_EQ(execute(recorder_test::hex("011F 0000 0000000E 05 224F696C22")), 1); // "\"Oil\""
    EXPECT_EQ(brush_method_category, 1);
    EXPECT_EQ(brush_submethod, 1);
}

// The first token's length of 12 leaves 4 payload bytes where a method value takes 2. The second
// claims a name of 9 characters with only 3 left in its payload.
TEST_F(MethodScript, DamagedPayloadsAreRefused)
{
    // A value short of its token, and a name running past its token.
    EXPECT_EQ(execute(recorder_test::hex("0006 0003 0000000C 0021 0000")), 0);
    EXPECT_EQ(execute(recorder_test::hex("011F 0000 0000000C 09 4F696C")), 0);
}

} // namespace
