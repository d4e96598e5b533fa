// The Kromble editor (dialog 185) driven by posted input on the headless
// screen: Option-clicks append palette tokens, a drag drops one into the gap
// under the mouse, the scroll bar brings hidden rows in, Backspace takes out
// the selected token, Tab brings back the last formula, and OK ends the
// formula with an end token. Cancel and OK both forget the editor window, so
// a later compilation reports through an alert instead of drawing into a
// dialog that is gone.
#include "color/kromble_editor.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "color/kromble_code.h"
#include "color/kromble_compiler.h"
#include "color/kromble_editor_internal.h"
#include "platform/okt_backend.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "shell/app_startup.h"
#include "shell/dialog_controls.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/open_resource_files.h"
#include "tests/support/temp_folder.h"
#include "toolkit/user_abort.h"

namespace kromble_editor_dialog_test {

using window_test::press_key;
using window_test::Script;

constexpr int16_t kFormulaItem = 7;
constexpr int16_t kChannelsList = 8, kChannelsBar = 9, kOperatorsList = 11;

OktDialogRecord* editor()
{
    return static_cast<OktDialogRecord*>(OktFrontWindow());
}

OktRect item_rect(int16_t item)
{
    OktRect box{};
    OktGetDialogItem(editor(), item, nullptr, nullptr, &box);
    return box;
}

// The global point of local (h, v) in the editor.
OktPoint global(int h, int v)
{
    return OktPoint{int16_t(editor()->contentRect.top + v), int16_t(editor()->contentRect.left + h)};
}

// The middle of row `row` of the palette list at `item`.
OktPoint palette_row(int16_t item, int row)
{
    const OktRect r = item_rect(item);
    return global(r.left + 30, r.top + row * kKrombleRowHeight + kKrombleRowHeight / 2);
}

void click_at(OktPoint p)
{
    OktHeadlessPostMouse(p.h, p.v, 1, true);
    OktHeadlessPostMouse(p.h, p.v, 1, false);
}

void option_click(OktPoint p)
{
    OktHeadlessPostKey(kOktKeyOption, 0, kOktOptionKey, true);
    click_at(p);
    OktHeadlessPostKey(kOktKeyOption, 0, 0, false);
}

void drag(OktPoint from, OktPoint to)
{
    OktHeadlessPostMouse(from.h, from.v, 1, true);
    for (int i = 1; i <= 4; ++i)
        OktHeadlessPostMove(int16_t(from.h + (to.h - from.h) * i / 4),
                            int16_t(from.v + (to.v - from.v) * i / 4));
    OktHeadlessPostMouse(to.h, to.v, 1, false);
}

std::string formula_names()
{
    std::string out;
    if (list_is_empty(&g_kromble_formula))
        return out;
    for (const CircularList* n = g_kromble_formula.next; n != &g_kromble_formula; n = n->next) {
        const KrombleToken* t = kromble_token_of(n);
        if (!out.empty())
            out += ' ';
        out += t->code == kKrombleEnd ? std::string("<end>")
                                      : std::string(reinterpret_cast<const char*>(t->name + 1), t->name[0]);
    }
    return out;
}

// A headless screen large enough for the editor, with the program's
// resources open.
class KrombleEditorDialog : public testing::Test {
  protected:
    void SetUp() override
    {
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{800, 1024}));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktSetPort(nullptr);
        setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
        ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
        kromble_history_clear();
    }
    void TearDown() override
    {
        OktHeadlessSetIdleHook(nullptr);
        kromble_history_clear();
        kromble_free_tokens(&g_kromble_formula);
        close_open_resource_files();
        unsetenv("LUMARTI_RESOURCE_DIR");
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
    }
};

TEST_F(KrombleEditorDialog, OptionClicksBuildTheFormulaAndOkEndsIt)
{
    bool window_known = false;
    Script script({
        [&] { window_known = g_kromble_editor_window == editor(); },
        [] { option_click(palette_row(kChannelsList, 0)); },
        [] { option_click(palette_row(kOperatorsList, 0)); },
        [] { option_click(palette_row(kChannelsList, 1)); },
        [] { press_key(kOktKeyReturn, 13); },
    });
    EXPECT_TRUE(kromble_editor());
    EXPECT_TRUE(window_known) << "the open editor puts the compiler into editor mode";
    EXPECT_EQ(g_kromble_editor_window, nullptr);
    EXPECT_EQ(formula_names(), "red = green <end>");
    const KrombleToken* end = kromble_token_of(g_kromble_formula.previous);
    EXPECT_EQ(end->list, 1);
    EXPECT_EQ(end->value, 0);
    KrombleInstruction* code = nullptr;
    int32_t count = 0;
    ASSERT_TRUE(kromble_compile(&g_kromble_formula, &code, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(code[0].opcode, kKrombleOpMove);
    EXPECT_EQ(code[0].destination.kind, kKrombleRed);
    EXPECT_EQ(code[0].sources[0].kind, kKrombleGreen);
}

TEST_F(KrombleEditorDialog, ADragDropsIntoTheGapUnderTheMouse)
{
    std::string after_first_drop;
    Script script({
        [] { option_click(palette_row(kChannelsList, 0)); },
        [] { option_click(palette_row(kChannelsList, 1)); },
        [] {
            // Just right of the formula line's left + 4: before red's middle.
            const OktRect line = item_rect(kFormulaItem);
            drag(palette_row(kOperatorsList, 0), global(line.left + 5, line.top + 8));
        },
        [&] {
            after_first_drop = formula_names();
            // Backspace takes out the dropped token, which is the selected one.
            press_key(kOktKeyBackspace, 8);
        },
        [] {
            // From another row: a second press on the same row this soon is
            // a double click, which opens the help instead.
            const OktRect line = item_rect(kFormulaItem);
            drag(palette_row(kOperatorsList, 1), global(line.right - 4, line.top + 8));
        },
        [] { press_key(kOktKeyEscape, 27); },
    });
    EXPECT_FALSE(kromble_editor());
    EXPECT_EQ(g_kromble_editor_window, nullptr) << "Cancel forgets the editor window";
    EXPECT_EQ(after_first_drop, "= red green");
    EXPECT_EQ(formula_names(), "red green +");
}

TEST_F(KrombleEditorDialog, TheScrollBarBringsHiddenRowsIn)
{
    Script script({
        [] {
            // The down arrow of the channels' scroll bar: one row.
            const OktRect bar = item_rect(kChannelsBar);
            click_at(global((bar.left + bar.right) / 2, bar.bottom - 4));
        },
        [] { option_click(palette_row(kChannelsList, 0)); },
        [] { press_key(kOktKeyEscape, 27); },
    });
    EXPECT_FALSE(kromble_editor());
    EXPECT_EQ(formula_names(), "green");
}

TEST_F(KrombleEditorDialog, TabRightAfterOpeningBringsBackTheFormulaAppliedLast)
{
    Script first({
        [] { option_click(palette_row(kChannelsList, 2)); },
        [] { press_key(kOktKeyReturn, 13); },
    });
    ASSERT_TRUE(kromble_editor());
    kromble_history_push();
    Script second({
        [] { press_key(kOktKeyTab, 9); },
        [] { press_key(kOktKeyReturn, 13); },
    });
    ASSERT_TRUE(kromble_editor());
    EXPECT_EQ(formula_names(), "blue <end>");
}

TEST_F(KrombleEditorDialog, WithoutAPicturePreviewEndsTheEditorAsCancel)
{
    Script script({
        [] { option_click(palette_row(kChannelsList, 0)); },
        [] { window_test::click_dialog_item(28); },
        [] { press_key(kOktKeyReturn, 13); },
    });
    EXPECT_FALSE(kromble_editor());
    EXPECT_EQ(g_kromble_editor_window, nullptr);
    // The compiled formula went into the history.
    EXPECT_EQ(kromble_history_count(), 1);
}

std::string item_text(int16_t item)
{
    uint8_t text[256] = {};
    OktGetDialogItemText(dialog_item_handle(editor(), item), text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

TEST_F(KrombleEditorDialog, ADoubleClickOpensTheHelpWhichStepsToItsLastEntry)
{
    std::string first_name, first_title, last_name, previous_name;
    std::vector<std::function<void()>> steps{
        [] { click_at(palette_row(kOperatorsList, 12)); },
        [] { click_at(palette_row(kOperatorsList, 12)); },
        [&] {
            first_name = item_text(2);
            first_title = item_text(3);
        },
    };
    // From entry 50 (the close parenthesis) 60 presses of Next end at 103.
    for (int i = 0; i < 60; ++i)
        steps.push_back([] { window_test::click_dialog_item(6); });
    steps.push_back([&] {
        last_name = item_text(2);
        window_test::click_dialog_item(5);
    });
    steps.push_back([&] {
        previous_name = item_text(2);
        press_key(kOktKeyReturn, 13);
    });
    steps.push_back([] { press_key(kOktKeyEscape, 27); });
    Script script(std::move(steps));
    EXPECT_FALSE(kromble_editor());
    EXPECT_EQ(first_name, ")");
    EXPECT_FALSE(first_title.empty());
    EXPECT_EQ(last_name, "i") << "entry 103 names the last variable";
    EXPECT_EQ(previous_name, "h");
    EXPECT_EQ(formula_names(), "") << "clicks without the option key add nothing";
}

// Store (dialog 187) takes the offered name on Return and writes the formula
// into the preferences file; with no preferences file open it writes into no
// other file.
TEST_F(KrombleEditorDialog, StoreWritesIntoThePreferencesFileOnly)
{
    TempFolder folder;
    const std::string path = folder.path() + "/prefs.rsr";
    std::vector<uint8_t> empty;
    ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
    ASSERT_TRUE(write_file_bytes(path, empty.data(), empty.size()));
    const int16_t saved_prefs = prefs_file_refnum;
    const int16_t file = OktOpenResFile(path.c_str(), kOktResReadWrite);
    ASSERT_GT(file, 0);
    list_init(&g_kromble_formula);
    kromble_append_token(&g_kromble_formula, kromble_new_token(16, 0, nullptr, 0));

    prefs_file_refnum = -1;
    {
        Script script({[] { press_key(kOktKeyReturn, 13); }});
        kromble_store_formula();
    }
    OktUseResFile(file);
    EXPECT_EQ(OktCount1Resources(kKrombleFormulaResType), 0)
        << "stored into a file that is not the preferences";

    prefs_file_refnum = file;
    {
        Script script({[] { press_key(kOktKeyReturn, 13); }});
        kromble_store_formula();
    }
    OktUseResFile(file);
    EXPECT_EQ(OktCount1Resources(kKrombleFormulaResType), 1);
    uint8_t offered[256] = {};
    OktGetIndString(offered, 1, 6);
    ASSERT_GT(offered[0], 0);
    EXPECT_NE(OktGet1NamedResource(kKrombleFormulaResType, offered), nullptr)
        << "stored under the offered name";
    prefs_file_refnum = saved_prefs;
    OktCloseResFile(file);
}

// Storing under a name that is stored already asks first (alert 188): its
// Cancel keeps the stored formula, its Replace stores the new one.
TEST_F(KrombleEditorDialog, StoringUnderAStoredNameAsksBeforeReplacing)
{
    TempFolder folder;
    const std::string path = folder.path() + "/prefs.rsr";
    std::vector<uint8_t> empty;
    ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
    ASSERT_TRUE(write_file_bytes(path, empty.data(), empty.size()));
    const int16_t saved_prefs = prefs_file_refnum;
    prefs_file_refnum = OktOpenResFile(path.c_str(), kOktResReadWrite);
    ASSERT_GT(prefs_file_refnum, 0);
    const auto stored = [] {
        OktUseResFile(prefs_file_refnum);
        uint8_t offered[256] = {};
        OktGetIndString(offered, 1, 6);
        OktHandle h = OktGet1NamedResource(kKrombleFormulaResType, offered);
        std::vector<uint8_t> bytes;
        if (h != nullptr)
            bytes.assign(reinterpret_cast<uint8_t*>(*h),
                         reinterpret_cast<uint8_t*>(*h) + OktGetHandleSize(h));
        return bytes;
    };
    const auto store = [](std::function<void()> answer) {
        Script script({[] { press_key(kOktKeyReturn, 13); }, std::move(answer)});
        kromble_store_formula();
    };
    // The question must be asked, not beeped away.
    const bool was_silent = alerts_silent();
    set_alerts_silent(false);
    list_init(&g_kromble_formula);
    kromble_append_token(&g_kromble_formula, kromble_new_token(16, 0, nullptr, 0));
    store([] {});
    const std::vector<uint8_t> first = kromble_write_formula(&g_kromble_formula);
    ASSERT_EQ(stored(), first);

    kromble_append_token(&g_kromble_formula, kromble_new_token(17, 0, nullptr, 0));
    store([] { press_key(kOktKeyEscape, 27); });
    EXPECT_EQ(stored(), first) << "Cancel in the question replaced the formula";
    store([] { press_key(kOktKeyReturn, 13); });
    EXPECT_EQ(stored(), kromble_write_formula(&g_kromble_formula));
    OktUseResFile(prefs_file_refnum);
    EXPECT_EQ(OktCount1Resources(kKrombleFormulaResType), 1);
    OktCloseResFile(prefs_file_refnum);
    prefs_file_refnum = saved_prefs;
    set_alerts_silent(was_silent);
}

} // namespace kromble_editor_dialog_test
