// Default, unique names of new floaters.
#include <gtest/gtest.h>

#include <string>

#include "platform/okt_resources.h"
#include "tests/layers/floater_tree_fixture.h"
#include "tests/support/open_resource_files.h"

namespace {

// Builds a small floater tree for each case, asks the naming code for a name and compares the
// counted string it leaves. A counted string keeps its length in byte 0 and its text from byte 1
// on; Counted writes that form and text_of reads it back. The first tests hand
// make_unique_floater_name a pattern directly. NewFloaterNameTest goes through name_new_floater
// instead, so it needs the resource files opened in SetUp and g_front_document set before the
// call.
std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

struct Counted {
    explicit Counted(const std::string& text)
    {
        // The text may be at most 255 bytes, so that its length fits byte 0 and the copy stays
        // inside the array.
        bytes[0] = uint8_t(text.size());
        std::copy(text.begin(), text.end(), bytes + 1);
    }
    uint8_t bytes[256] = {};
};

struct NameCase {
    const char* name;
    const char* pattern;
    std::vector<const char*> existing;
    const char* expected;
};

class UniqueNameTest : public FloaterTreeTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(UniqueNameTest, OneAboveTheHighestNumberInUse)
{
    const NameCase& param = GetParam();
    FloaterRecord* group = add_group(document_);
    // Even entries go to the top level and odd ones into the group, so "Layer 7" is found only by
    // a search that enters groups.
    for (size_t i = 0; i < param.existing.size(); ++i)
        add(i % 2 ? group : static_cast<FloaterRecord*>(document_), kFloaterImage, param.existing[i]);
    uint8_t out[256] = {};
    // The temporary Counted lives until the end of this statement, so its bytes stay valid through
    // the call.
    ASSERT_EQ(make_unique_floater_name(document_, Counted(param.pattern).bytes, out), 0);
    EXPECT_EQ(text_of(out), param.expected);
}

// A name counts only when the text on both sides of the number matches: "40 copies" goes on past "
// copy", so 12 is the highest and 13 comes next. "Ink (5" has no closing bracket and "Ink 9)" no
// opening one, which leaves 4 and gives 5.
INSTANTIATE_TEST_SUITE_P(
    Patterns, UniqueNameTest,
    ::testing::Values(
        NameCase{"NextAfterTheHighest", "Layer %d", {"Layer 2", "Layer 7", "Other 9"}, "Layer 8"},
        NameCase{"OneWhenNoneMatches", "Layer %d", {"Paint 3", "Layer"}, "Layer 1"},
        NameCase{"SuffixOnly", "%d copy", {"3 copy", "12 copy", "40 copies"}, "13 copy"},
        NameCase{"PrefixAndSuffix", "Ink (%d)", {"Ink (4)", "Ink (5", "Ink 9)"}, "Ink (5)"},
        NameCase{"GroupsCountToo", "Set %d", {"Layer 1", "Set 5"}, "Set 6"},
        NameCase{"LargestValueStartsOver", "L%d", {"L2147483647"}, "L1"},
        NameCase{"FormatCharactersStayText", "%s %x %d %n", {"%s %x 4 %n"}, "%s %x 5 %n"},
        NameCase{"OnlyTheFirstMarkIsReplaced", "A%dB%d", {"A2B%d"}, "A3B%d"}),
    [](const ::testing::TestParamInfo<NameCase>& case_info) { return std::string(case_info.param.name); });

TEST_F(FloaterTreeTest, APatternWithoutTheMarkWritesNothing)
{
    // The buffer starts out holding "abc", so a write made before the refusal would show.
    uint8_t out[256] = {3, 'a', 'b', 'c'};
    EXPECT_EQ(make_unique_floater_name(document_, Counted("Layer").bytes, out), -1);
    EXPECT_EQ(text_of(out), "abc");
}

TEST_F(FloaterTreeTest, WithoutADocumentTheNumberIsOne)
{
    uint8_t out[256] = {};
    EXPECT_EQ(make_unique_floater_name(nullptr, Counted("Layer %d").bytes, out), 0);
    EXPECT_EQ(text_of(out), "Layer 1");
}

// The patterns come from the program's string list 1; whatever text the
// resources give, the number replaces its "%d" and a name without one is kept.
class NewFloaterNameTest : public FloaterTreeTest {
  protected:
    // The resource directory is set before the resources are opened, and TearDown undoes the steps
    // in reverse order.
    void SetUp() override
    {
        FloaterTreeTest::SetUp();
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
    }
    void TearDown() override
    {
        close_open_resource_files();
        unsetenv("LUMARTI_RESOURCE_DIR");
        FloaterTreeTest::TearDown();
    }
    // The name a new floater of `type` gets when "%d" is `number`, or "kept".
    static std::string expected_name(int16_t item, int number)
    {
        uint8_t pattern[256];
        OktGetIndString(pattern, 1, item);
        const std::string text = text_of(pattern);
        const size_t mark = text.find("%d");
        if (mark == std::string::npos)
            return "kept";
        // The cut to 31 characters comes after the number is put in, so an overlong pattern loses
        // its end, not the room for the number.
        return (text.substr(0, mark) + std::to_string(number) + text.substr(mark + 2)).substr(0, 31);
    }
};

TEST_F(NewFloaterNameTest, EachTypeTakesItsPatternAndTheNextNumber)
{
    g_front_document = document_;
    // Item 0 marks a type without a pattern, whose floaters must keep the name they have.
    const struct {
        int16_t type;
        int16_t item;
    } cases[] = {{kFloaterImage, kStringImageFloaterName},
                 {kFloaterWaterColor, kStringWaterColorLayerName},
                 {kFloaterLiquidInk, kStringLiquidInkLayerName},
                 {kFloaterShape, 0},
                 {kFloaterGroup, 0},
                 {kFloaterText, 0}};
    for (const auto& row : cases) {
        FloaterRecord* first = add(document_, row.type, "kept");
        name_new_floater(first);
        const std::string first_name = text_of(first->name);
        EXPECT_EQ(first_name, row.item ? expected_name(row.item, 1) : "kept") << row.type;
        FloaterRecord* second = add(document_, row.type, "kept");
        name_new_floater(second);
        // The first floater now holds number 1, so the second must get 2. Where the first name was
        // kept there is no number to follow.
        if (row.item && first_name != "kept") {
            EXPECT_EQ(text_of(second->name), expected_name(row.item, 2)) << row.type;
        }
        set_name(first, "done"); // out of the way of the next type's patterns
        set_name(second, "done");
    }
}

TEST_F(NewFloaterNameTest, NothingWithoutAFrontDocument)
{
    g_front_document = nullptr;
    FloaterRecord* floater = add(document_, kFloaterImage, "kept");
    name_new_floater(floater);
    EXPECT_EQ(text_of(floater->name), "kept");
}

} // namespace
