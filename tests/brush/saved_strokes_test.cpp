// Saved strokes: the 'STRK' form, saving recorded_stroke under a name with
// the name dialog and the replace question driven by posted keys, the menu
// of saved strokes, loading one back, damaged resources, and the
// use-saved-stroke toggle with the menu item bound to its rule.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/saved_strokes.h"
#include "platform/okt_controls.h"
#include "platform/okt_menus.h"
#include "script/command_binding.h"
#include "script/command_dispatch.h"
#include "script/dynamic_menu.h"
#include "script/enable_rule_services.h"
#include "shell/alerts.h"
#include "shell/menu_routing.h"
#include "tests/brush/brush_prefs_fixture.h"
#include "tests/platform/window_test_support.h"

namespace saved_strokes_test {
namespace {

using brush_prefs::BrushPrefsScreen;
using window_test::Script;

// 1.0 in 16.16 fixed point, so kOne / 4 is 0x4000 and -kOne / 2 is stored as 0xFFFF8000.
constexpr int32_t kOne = 0x10000;
// Message indexes as the alert log reports them.
constexpr int16_t kDamagedMessage = 710;
constexpr int16_t kPartialMessage = 712;

// The documented 28 bytes of one point, worked by hand.
const StrokePoint kGoldenPoint{kOne, -kOne / 2, 7, 0xFFFF, kOne / 4, kOne / 2, kOne};
// Seven big-endian 32-bit fields in the order of StrokePoint's members: 0x00010000, 0xFFFF8000, 7,
// 0xFFFF, 0x4000, 0x8000, 0x00010000.
const std::vector<uint8_t> kGoldenPointBytes = {0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00,
                                                0x00, 0x07, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x40, 0x00,
                                                0x00, 0x00, 0x80, 0x00, 0x00, 0x01, 0x00, 0x00};

// Points whose every field differs from point to point, negatives included,
// centred as a finished recording is: their bounding box's centre is (0, 0).
std::vector<StrokePoint> stroke_of(int n, int32_t seed)
{
    std::vector<StrokePoint> points;
    for (int i = 0; i < n; ++i) {
        // The factor runs evenly from -(n - 1) to n - 1, which puts the centre at 0. With n = 3
        // and seed 0 it is -2, 0, 2, giving -0x10000, 0 and 0x10000. At 1200 points the tripled
        // second coordinate still fits 32 bits for the small seeds used here.
        const int32_t across = (2 * i - (n - 1)) * (kOne / 2 + seed);
        points.push_back(StrokePoint{across, -3 * across, i * 16 + seed, (i * 97) % kOne, (i * 31) % kOne,
                                     (i * 53) % kOne, kOne - i});
    }
    return points;
}

std::vector<uint8_t> packed(const std::vector<StrokePoint>& points)
{
    // The buffer is sized before packing: 2 bytes of count plus 28 per point, so 30 for one point
    // and 2 for none.
    std::vector<uint8_t> bytes(size_t(saved_stroke_bytes(int32_t(points.size()))));
    pack_saved_stroke(points, bytes);
    return bytes;
}

// Copies only the first count points, so whatever an earlier, longer recording left behind them
// does not enter a comparison.
std::vector<StrokePoint> recorded()
{
    return std::vector<StrokePoint>(recorded_stroke.points, recorded_stroke.points + recorded_stroke.count);
}

// Stands in for a finished recording. The caller must pass no more than kRecordedStrokeCapacity
// points and set recorded_stroke.dropped itself when the test depends on it, since only the points
// and the count are written here.
void record(const std::vector<StrokePoint>& points)
{
    std::copy(points.begin(), points.end(), recorded_stroke.points);
    recorded_stroke.count = uint16_t(points.size());
}

// Reads the length-prefixed item text back as a std::string. Items count from 1.
std::string menu_text(int16_t item)
{
    uint8_t text[256];
    OktGetMenuItemText(saved_stroke_menu, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

TEST(SavedStrokeForm, OnePointIsItsDocumentedBytes)
{
    const std::vector<uint8_t> bytes = packed({kGoldenPoint});
    ASSERT_EQ(bytes.size(), 30u);
    // The count is a 16-bit big-endian number ahead of the points.
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 2, bytes.end()), kGoldenPointBytes);
}

TEST(SavedStrokeForm, AFullRecordingIs33602BytesAndReadsBackExactly)
{
    const std::vector<StrokePoint> points = stroke_of(kRecordedStrokeCapacity, 5);
    const std::vector<uint8_t> bytes = packed(points);
    ASSERT_EQ(bytes.size(), 33602u);
    EXPECT_EQ(bytes[0], 0x04); // 1200
    EXPECT_EQ(bytes[1], 0xB0);
    // The reader fills a plain pointer, so the vector needs its full size beforehand.
    std::vector<StrokePoint> back(kRecordedStrokeCapacity);
    int16_t count = 0;
    ASSERT_TRUE(read_saved_stroke(bytes, &count, back.data()));
    EXPECT_EQ(count, kRecordedStrokeCapacity);
    EXPECT_EQ(back, points);
    // Packing the result again shows that no field lost bits on the way through.
    EXPECT_EQ(packed(back), bytes);
}

// Each is also a seed of the 'STRK' fuzz target (fuzz/corpus/saved_stroke/).
struct DamagedCase {
    // Serves as the test's name suffix, which must be letters and digits, and as the resource name
    // when the same cases are stored in the library.
    const char* name;
    std::vector<uint8_t> bytes;
    // The reason check_saved_stroke must give, so that a block refused on other grounds still
    // fails the test.
    SavedStrokeCheck check;
};

// The count in the header and the number of points that follow are set separately, so a block can
// claim more than it holds. counted_block(3, 2) is 58 bytes long, while three points would need
// 86.
std::vector<uint8_t> counted_block(uint16_t count, size_t points)
{
    std::vector<uint8_t> bytes(2 + points * 28, 0x11);
    bytes[0] = uint8_t(count >> 8);
    bytes[1] = uint8_t(count);
    return bytes;
}

// Each block aims at one reason. 0xFFFF and 0x8000 read as -1 and -32768 in a signed 16-bit count,
// and the 1201 points are all present, so that only the limit of 1200 can refuse them.
const DamagedCase kDamagedCases[] = {
    {"Empty", {}, SavedStrokeCheck::NoCount},
    {"OneByte", {0x00}, SavedStrokeCheck::NoCount},
    {"NegativeCount", counted_block(0xFFFF, 1), SavedStrokeCheck::NegativeCount},
    {"MostNegativeCount", counted_block(0x8000, 0), SavedStrokeCheck::NegativeCount},
    {"MorePointsThanARecording", counted_block(1201, 1201), SavedStrokeCheck::TooManyPoints},
    {"CountPastTheEnd", counted_block(3, 2), SavedStrokeCheck::PastTheEnd},
    {"LastPointCut",
     [] {
         // Two whole points take 58 bytes; at 57 the second one lacks its last byte.
         std::vector<uint8_t> b = counted_block(2, 2);
         b.pop_back();
         return b;
     }(),
     SavedStrokeCheck::PastTheEnd},
};

class DamagedStrokes : public testing::TestWithParam<DamagedCase> {};

// A refused block must leave both outputs as they were, because a caller may pass the live
// recording. The count of 77 and the filled points make any early write visible.
TEST_P(DamagedStrokes, AreRefusedWithoutTouchingTheOutputs)
{
    EXPECT_EQ(check_saved_stroke(GetParam().bytes), GetParam().check);
    // Full capacity, so that even a faulty reader obeying a large count up to 1200 would write
    // inside the vector.
    std::vector<StrokePoint> points = stroke_of(kRecordedStrokeCapacity, 1);
    const std::vector<StrokePoint> before = points;
    int16_t count = 77;
    EXPECT_FALSE(read_saved_stroke(GetParam().bytes, &count, points.data()));
    EXPECT_EQ(count, 77);
    EXPECT_EQ(points, before);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedStrokes, testing::ValuesIn(kDamagedCases),
                         [](const testing::TestParamInfo<DamagedCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

TEST(SavedStrokeForm, WholeStrokesAreTakenAndTrailingBytesIgnored)
{
    // The count says one point, so the reader stops after 30 of the 32 bytes.
    std::vector<uint8_t> bytes = packed({kGoldenPoint});
    bytes.insert(bytes.end(), {0xDE, 0xAD});
    EXPECT_EQ(check_saved_stroke(bytes), SavedStrokeCheck::Whole);
    // A count of zero with no points behind it is a valid stroke, unlike a block too short to hold
    // a count.
    EXPECT_EQ(check_saved_stroke(packed({})), SavedStrokeCheck::Whole);
    StrokePoint point;
    int16_t count = 0;
    ASSERT_TRUE(read_saved_stroke(bytes, &count, &point));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(point, kGoldenPoint);
    // A null handle is refused by the return value.
    EXPECT_FALSE(unpack_saved_stroke(nullptr, &count, &point));
}

// ---- Saving and loading through the library (the preferences file)

class SavedStrokes : public BrushPrefsScreen {
  protected:
    // The base fixture comes first because the menu is built from the library it sets up. The
    // buffer must exist before a test copies points into recorded_stroke. Tests that add resources
    // directly afterwards have to rebuild the menu.
    void SetUp() override
    {
        BrushPrefsScreen::SetUp();
        ASSERT_TRUE(alloc_stroke_point_buffer());
        recorded_stroke.count = 0;
        use_saved_stroke = 0;
        load_saved_strokes_menu();
    }
    // The menu leaves the menu bar before it is disposed, so the bar never holds a dead handle.
    // The menu, its checked item, the count and the option are globals and would otherwise carry
    // over into the next test.
    void TearDown() override
    {
        OktDeleteMenu(kSavedStrokeMenuId);
        OktDisposeMenu(saved_stroke_menu);
        saved_stroke_menu = nullptr;
        saved_stroke_checked_item = 0;
        recorded_stroke.count = 0;
        use_saved_stroke = 0;
        BrushPrefsScreen::TearDown();
    }
    static std::function<void()> type(const std::string& text)
    {
        // Captures the text by value: the step runs later, when the argument may be gone. Each
        // character is a key down followed by a key up.
        return [text] {
            for (char c : text) {
                OktHeadlessPostKey(0, uint8_t(c), 0, true);
                OktHeadlessPostKey(0, uint8_t(c), 0, false);
            }
        };
    }
    // Saves recorded_stroke, typing `name` over the proposed one.
    void save_as(const std::string& name)
    {
        // The script has to be in place before the call, because save_current_stroke runs the name
        // dialog itself and returns only once it has closed.
        Script script({type(name), press_return()});
        save_current_stroke();
    }
    // Returns the first item with this name, or 0 when there is none, which is no item's number.
    static int16_t item_named(const std::string& name)
    {
        for (int16_t i = 1; i <= OktCountMenuItems(saved_stroke_menu); ++i)
            if (menu_text(i) == name)
                return i;
        return 0;
    }
};

TEST_F(SavedStrokes, AFullRecordingSavesAs33602BytesAndLoadsBack)
{
    const std::vector<StrokePoint> points = stroke_of(kRecordedStrokeCapacity, 9);
    record(points);
    Script script({press_return()}); // the proposed name
    save_current_stroke();
    const auto stored = StoredOf(kSavedStrokeType);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "Untitled");
    EXPECT_EQ(stored[0].bytes.size(), 33602u);
    EXPECT_EQ(stored[0].bytes, packed(points));
    ASSERT_EQ(OktCountMenuItems(saved_stroke_menu), 1);
    EXPECT_EQ(saved_stroke_checked_item, 1);
    EXPECT_NE(OktGetItemMark(saved_stroke_menu, 1), 0);

    // A different, shorter recording replaces the saved one, so the comparison below can hold only
    // if the load restores all 1200 points.
    record(stroke_of(3, 0));
    select_saved_stroke(1);
    EXPECT_EQ(recorded(), points);
}

TEST_F(SavedStrokes, APartialRecordingSavesWhatItHoldsAndSaysSo)
{
    const std::vector<StrokePoint> points = stroke_of(kRecordedStrokeCapacity, 2);
    // Both rounds save the same 1200 points; only the dropped count differs. The second Return
    // dismisses the partial message, which appears in the cut round alone. The two names differ,
    // so no replace question comes between.
    for (const bool cut : {false, true}) {
        record(points);
        recorded_stroke.dropped = cut ? 40 : 0;
        clear_alert_log();
        Script script({type(cut ? "Long" : "Whole"), press_return(), press_return()});
        save_current_stroke();
        ASSERT_EQ(alert_log().size(), cut ? 1u : 0u);
        if (cut) {
            EXPECT_EQ(alert_log()[0].index, kPartialMessage);
            EXPECT_EQ(alert_log()[0].params[0], "Long");
        }
    }
    const auto stored = StoredOf(kSavedStrokeType);
    ASSERT_EQ(stored.size(), 2u);
    // The stored form has no place for the dropped count: a cut recording has the same bytes as a
    // whole one.
    EXPECT_EQ(stored[1].bytes, packed(points));
    // Set to a nonzero value so that the load has something to clear.
    recorded_stroke.dropped = 7;
    ASSERT_TRUE(load_saved_stroke(Counted("Long")));
    EXPECT_FALSE(recorded_stroke.partial()) << "a loaded stroke is all there is of it";
}

TEST_F(SavedStrokes, AnEmptyRecordingSavesNothingAndAsksNothing)
{
    // Set only if a dialog runs the script's first step. Escape would then close that dialog, so
    // the test could go on and report it.
    bool asked = false;
    Script script({[&] { asked = true; }, press_escape()});
    save_current_stroke();
    EXPECT_FALSE(asked);
    EXPECT_TRUE(StoredOf(kSavedStrokeType).empty());
    EXPECT_EQ(OktCountMenuItems(saved_stroke_menu), 0);
}

TEST_F(SavedStrokes, AnExistingNameIsKeptOnItemTwoAndReplacedOtherwise)
{
    // Three and five points pack to 86 and 142 bytes, so the stored bytes tell which stroke
    // survived.
    const std::vector<StrokePoint> first = stroke_of(3, 1), second = stroke_of(5, 2);
    record(first);
    save_as("Swirl");
    const auto saved = StoredOf(kSavedStrokeType);
    ASSERT_EQ(saved.size(), 1u);

    record(second);
    {
        Script script({press_return(), press_escape()}); // the proposed "Swirl", then alert item 2
        save_current_stroke();
    }
    auto stored = StoredOf(kSavedStrokeType);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].bytes, packed(first));
    // The same id shows that the old resource was left in place, not written again.
    EXPECT_EQ(stored[0].id, saved[0].id);

    {
        Script script({press_return(), press_return()}); // then Replace
        save_current_stroke();
    }
    stored = StoredOf(kSavedStrokeType);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "Swirl");
    EXPECT_EQ(stored[0].bytes, packed(second));
    // Replacing gives the stroke a new resource id. Code that must find a stroke again should hold
    // its name, not its id.
    EXPECT_NE(stored[0].id, saved[0].id);
}

TEST_F(SavedStrokes, CancellingTheNameSavesNothingAndKeepsTheName)
{
    record(stroke_of(2, 0));
    Script script({type("Other"), press_escape()});
    save_current_stroke();
    EXPECT_TRUE(StoredOf(kSavedStrokeType).empty());
    // The typed name reaches current_stroke_name only when the dialog is confirmed; after Escape
    // the earlier proposal stands.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(current_stroke_name + 1), current_stroke_name[0]),
              "Untitled");
}

TEST_F(SavedStrokes, OkIsDimmedWhileTheNameIsEmpty)
{
    record(stroke_of(2, 0));
    // -1 is neither hilite value, so a step that never ran cannot pass for a reading.
    int16_t dimmed = -1, allowed = -1;
    // Looks up item 1 of the front window, so it works only while the name dialog is open.
    const auto ok_hilite = [] {
        OktHandle h = nullptr;
        OktGetDialogItem(front(), 1, nullptr, &h, nullptr);
        return int16_t(reinterpret_cast<OktControl*>(h)->hilite);
    };
    // Backspace clears the selected proposal, and the empty steps leave a turn between each key
    // and the reading of OK. The first Return comes while OK is dimmed and must not close the
    // dialog: the "x" typed after it becomes the saved name.
    Script script({key(kOktKeyBackspace, kOktCharBackspace), [] {}, [&] { dimmed = ok_hilite(); },
                   press_return(), type("x"), [] {}, [&] { allowed = ok_hilite(); }, press_return()});
    save_current_stroke();
    EXPECT_EQ(dimmed, kOktControlInactive);
    EXPECT_EQ(allowed, kOktControlActive);
    const auto stored = StoredOf(kSavedStrokeType);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "x");
}

TEST_F(SavedStrokes, NamesWithMenuMetacharactersAreListedVerbatim)
{
    // Each name has a character that menu item text can treat as markup. If the text were
    // interpreted, an item could split in two, come out dimmed, or gain a shortcut or a mark. The
    // item count and the four checks per item rule these out.
    const std::vector<std::string> names = {"Loop;Swirl", "(dim", "a/B", "!x", "^1", "<B", "-dash"};
    // Stroke i has i + 1 points, so the number of points loaded tells which item was picked.
    for (size_t i = 0; i < names.size(); ++i)
        Add(kSavedStrokeType, int16_t(128 + i), packed(stroke_of(int(i) + 1, 0)), names[i]);
    // The strokes went straight into the library, past save_current_stroke, so the menu has to be
    // built again.
    load_saved_strokes_menu();
    ASSERT_EQ(OktCountMenuItems(saved_stroke_menu), int16_t(names.size()));
    // SetUp had already built one menu under this id; the bar must now hold the new handle.
    EXPECT_EQ(OktGetMenuHandle(kSavedStrokeMenuId), saved_stroke_menu);
    for (int16_t item = 1; item <= int16_t(names.size()); ++item) {
        EXPECT_EQ(menu_text(item), names[size_t(item - 1)]);
        EXPECT_TRUE(OktIsMenuItemEnabled(saved_stroke_menu, item)) << names[size_t(item - 1)];
        EXPECT_EQ(OktGetItemCmd(saved_stroke_menu, item), 0) << names[size_t(item - 1)];
        EXPECT_EQ(OktGetItemMark(saved_stroke_menu, item), 0) << names[size_t(item - 1)];
    }
    // The menu router picks one as its item number.
    menu_command_router(uint32_t(kSavedStrokeMenuId) << 16 | 3, 0, nullptr);
    // Item 3 is "a/B", added with i = 2 and therefore three points.
    EXPECT_EQ(recorded(), stroke_of(3, 0));
    EXPECT_EQ(saved_stroke_checked_item, 3);
}

TEST_F(SavedStrokes, AfterLoadingSaveStillProposesThePreviousName)
{
    Add(kSavedStrokeType, 200, packed(stroke_of(4, 3)), "Other");
    record(stroke_of(2, 0));
    save_as("First");
    // "Other" was added behind the menu's back; it is listed now because saving "First" rebuilt
    // the menu.
    const int16_t other = item_named("Other");
    ASSERT_NE(other, 0);
    select_saved_stroke(other);
    EXPECT_EQ(recorded(), stroke_of(4, 3));
    EXPECT_EQ(saved_stroke_checked_item, other);
    // Picking another stroke takes the mark off the one before it.
    EXPECT_EQ(OktGetItemMark(saved_stroke_menu, item_named("First")), 0);

    // Item 3 of the name dialog is its text field. Its content is copied out while the dialog is
    // open, and Escape then leaves without saving.
    std::string proposed;
    Script script({[&] { proposed = item_text(3); }, press_escape()});
    save_current_stroke();
    EXPECT_EQ(proposed, "First");
}

TEST_F(SavedStrokes, ADamagedStrokeIsRefusedWithAMessage)
{
    // A fresh id per case keeps each from overwriting the one before.
    for (const DamagedCase& c : kDamagedCases)
        Add(kSavedStrokeType, OktUniqueID(kSavedStrokeType), c.bytes, c.name);
    load_saved_strokes_menu();
    // A good recording is in memory first, and every refused load must leave it untouched.
    const std::vector<StrokePoint> kept = stroke_of(2, 4);
    record(kept);
    for (const DamagedCase& c : kDamagedCases) {
        clear_alert_log();
        Script script({press_return()}); // the message
        select_saved_stroke(item_named(c.name));
        EXPECT_EQ(recorded(), kept) << c.name;
        // A refused stroke does not get the check mark, although it was the item picked.
        EXPECT_EQ(saved_stroke_checked_item, 0) << c.name;
        ASSERT_EQ(alert_log().size(), 1u) << c.name;
        EXPECT_EQ(alert_log()[0].index, kDamagedMessage);
        EXPECT_EQ(alert_log()[0].params[0], c.name);
    }
    clear_alert_log();
    // A name that is not in the library fails without a message, while a damaged stroke is
    // reported by name.
    EXPECT_FALSE(load_saved_stroke(Counted("Missing")));
    EXPECT_EQ(recorded(), kept);
    EXPECT_TRUE(alert_log().empty());
}

// ---- The toggle

class UseSavedStroke : public SavedStrokes {
  protected:
    // The base builds the stroke menu first. The command is bound before the test menu is
    // refreshed, since the refresh sets the item's mark from the bound rule.
    void SetUp() override
    {
        SavedStrokes::SetUp();
        reset_dynamic_menus();
        reset_command_bindings();
        bind_saved_stroke_commands();
        const char items[] = "Use Stroke Data|Toggle Use Stroke Data";
        menu_ = OktNewMenu(300, Counted("Strokes"));
        OktAppendMenu(menu_, Counted(items));
        OktInsertMenu(menu_, 0);
        refresh_dynamic_menu(menu_);
    }
    void TearDown() override
    {
        reset_dynamic_menus();
        reset_command_bindings();
        reset_command_routines();
        OktDisposeMenu(menu_);
        SavedStrokes::TearDown();
    }
    // Any nonzero mark character counts as checked.
    bool checked() const { return OktGetItemMark(menu_, 1) != 0; }

    OktMenuHandle menu_ = nullptr;
};

struct ToggleCase {
    const char* name;
    // A plain function pointer, which a lambda without captures also converts to.
    void (*toggle)();
};

// The second case reaches the toggle by its command name, so it also covers the binding made in
// SetUp.
const ToggleCase kToggleCases[] = {
    {"Directly", toggle_use_saved_stroke},
    {"ThroughTheDispatcher",
     [] { dispatch_named_command(Counted("Toggle Use Stroke Data"), nullptr, 0, 0); }},
};

// The base fixture is not a parameterized one, so the parameter comes in through
// WithParamInterface.
class UseSavedStrokeToggle : public UseSavedStroke, public testing::WithParamInterface<ToggleCase> {};

// Nothing refreshes the menu between a toggle and its check, so the toggle must bring the item's
// mark up to date itself. The option goes 0, 1, 0, and the variable, the accessor and the mark
// have to agree at each step.
TEST_P(UseSavedStrokeToggle, TwiceRestoresTheOptionAndItsItem)
{
    GetParam().toggle();
    EXPECT_EQ(use_saved_stroke, 1);
    EXPECT_TRUE(use_saved_stroke_on());
    EXPECT_TRUE(checked());
    GetParam().toggle();
    EXPECT_EQ(use_saved_stroke, 0);
    EXPECT_FALSE(use_saved_stroke_on());
    EXPECT_FALSE(checked());
}

INSTANTIATE_TEST_SUITE_P(Cases, UseSavedStrokeToggle, testing::ValuesIn(kToggleCases),
                         [](const testing::TestParamInfo<ToggleCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

} // namespace
} // namespace saved_strokes_test
