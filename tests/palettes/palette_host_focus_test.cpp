// The keyboard focus of palette text fields: a commit sends the field's
// command once, in its class's order, deactivates its text record and
// leaves its rectangle to the next update; the caret gets idle time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "palettes/palette_edit_focus.h"
#include "palettes/palette_window_callbacks.h"
#include "platform/okt_input.h"
#include "platform/okt_regions.h"
#include "platform/okt_textedit.h"
#include "platform/okt_time.h"
#include "script/command_dispatch.h"
#include "tests/palettes/palette_host_fixture.h"
#include "toolkit/counted_string.h"

namespace palette_host_focus_test {
namespace {

using palette_host_fixture::calls;
using Calls = std::vector<std::string>;

// An edit text or slider value box: bounds (10,10)-(30,80), draw rect
// (5,5)-(35,120) (a label beside it), a one-line text record, command
// "Adjust Colors".
class Field : public palette_host_fixture::NotingObject, public palette_edit_focus {
  public:
    Field(PaletteRecord* owner, int16_t object_type)
        : NotingObject(owner, nullptr, 20, {10, 10, 30, 80}, kObjClickable, object_type)
    {
        // Larger than the bounds on every side, so a test can tell by the pending update which of
        // the two rectangles a commit invalidated.
        draw_rect = {5, 5, 35, 120};
        // The port is set first so that the text record is made with the palette's window as the
        // current port.
        OktSetPort(owner->window);
        record = OktTENew(&bounds, &bounds, kOktTEOneLine);
        cstr_to_pstr("Adjust Colors", command);
    }
    ~Field() override { OktTEDispose(record); }
    OktEditRecord* FocusEditRecord() override { return record; }
    const uint8_t* FocusCommandName() const override { return command; }
    bool HandleKey(const OktEventRecord& event) override
    {
        // The character is the low byte of the message: 'a' gives "key 97".
        calls().push_back("key " + std::to_string(event.message & 0xFF));
        return true;
    }

    OktEditRecord* record = nullptr;
    CountedString command{};
};

// Global because the command routine is a plain function and has no other way to reach the field.
// It is null whenever no field exists.
Field* g_field = nullptr;
// What the command's routine does besides noting the send.
enum class Then { Nothing, CommitAgain, DeleteTheField } g_then = Then::Nothing;

bool note_send(const CommandCall& call)
{
    // The request names its source by a base class pointer. The cast converts the field's address
    // to that base, which may differ from the address of the whole object.
    const bool from_field = call.request.source == static_cast<CommandSourceControl*>(g_field);
    // The record is read during the send, before the field may be deleted below; this is how the
    // cases see whether deactivation came before or after the send.
    calls().push_back(std::string("send from field ") + (from_field ? "yes" : "no") + " record " +
                      (g_field->record->active ? "active" : "inactive"));
    // The nested commit must find no focused field. If it found one, this routine would be entered
    // again and a second note would show in calls().
    if (g_then == Then::CommitAgain)
        palette_object_send_command();
    if (g_then == Then::DeleteTheField) {
        // The field dies while the commit that sent the command is still running. Clearing the
        // pointer keeps TearDown from deleting it twice.
        delete g_field;
        g_field = nullptr;
    }
    return true;
}

class PaletteFocus : public palette_host_fixture::PaletteHostTest {
  protected:
    void SetUp() override
    {
        // Must come first: it installs the headless backend that the window needs and empties
        // calls().
        PaletteHostTest::SetUp();
        open_window(60, 200);
        bind_command_routine("adjust_colors", note_send);
        bind_command_routine("set_last_effect", nullptr);
        // A global outlives its test, so a reentry case would otherwise change the next one.
        g_then = Then::Nothing;
    }
    void TearDown() override
    {
        // The focus goes before the field it points to, and the field with its text record goes
        // before the base class disposes of the window.
        set_focused_edit_text(nullptr);
        delete g_field;
        g_field = nullptr;
        reset_command_routines();
        PaletteHostTest::TearDown();
    }
    // Makes the field and gives it the focus. It is put neither in the palette's object list nor
    // in objects_, so clicks are not offered to it and this fixture, not the base one, deletes it.
    Field* focus_field(int16_t object_type)
    {
        g_field = new Field(&palette_, object_type);
        OktTEActivate(g_field->record);
        set_focused_edit_text(g_field);
        OktSetPort(palette_.window);
        // Empties the update region last, so that whatever is pending afterwards comes from the
        // commit under test. It works on the current port, hence the line before it.
        OktValidRect(&palette_.window->portRect);
        return g_field;
    }
    // The bounding box of what the window still has to redraw, in local coordinates; all zero when
    // nothing is pending.
    OktRect pending_update() const
    {
        OktRect box{};
        OktGetRegionBounds(palette_.window->updateRgn, &box);
        return box;
    }
};

struct CommitCase {
    const char* name;
    int16_t type;
    const char* send;    // the note of the send: whether the record was still active
    OktRect invalidated; // the draw rect for a slider, the bounds for an edit text
};
const CommitCase kCommitCases[] = {
    {"slider_sends_then_deactivates", kSliderObject, "send from field yes record active", {5, 5, 35, 120}},
    {"edit_text_deactivates_then_sends",
     kEditTextObject,
     "send from field yes record inactive",
     {10, 10, 30, 80}},
};

class PaletteCommit : public PaletteFocus, public testing::WithParamInterface<CommitCase> {};

TEST_P(PaletteCommit, SendsOnceAndDropsTheFocus)
{
    const CommitCase& c = GetParam();
    Field* field = focus_field(c.type);
    EXPECT_EQ(get_focused_edit_text(), field);
    palette_object_send_command();
    EXPECT_EQ(calls(), (Calls{c.send}));
    EXPECT_FALSE(field->record->active);
    EXPECT_EQ(pending_update(), c.invalidated);
    EXPECT_EQ(get_focused_edit_text(), nullptr);
    // The first commit dropped the focus, so the count of notes must stay at one.
    palette_object_send_command();
    EXPECT_EQ(calls().size(), 1u) << "nothing focused, nothing sent";
}

INSTANTIATE_TEST_SUITE_P(Classes, PaletteCommit, testing::ValuesIn(kCommitCases),
                         [](const testing::TestParamInfo<CommitCase>& row) {
                             return std::string(row.param.name);
                         });

struct ReentryCase {
    const char* name;
    Then then;
    OktRect invalidated;
};
// A command that commits again (the menus do before they run) sends nothing
// more; one that deletes the field (its palette rebuilt) leaves the commit
// nothing of it to touch afterwards.
const ReentryCase kReentryCases[] = {
    {"commit_again", Then::CommitAgain, {5, 5, 35, 120}},
    {"delete_the_field", Then::DeleteTheField, {}},
};

class PaletteCommitReentry : public PaletteFocus, public testing::WithParamInterface<ReentryCase> {};

TEST_P(PaletteCommitReentry, SendsOnceAndTouchesNoDeletedField)
{
    const ReentryCase& c = GetParam();
    // A slider sends before it deactivates, so its commit still has work to do on the field after
    // the command returns. That makes it the class for which a deletion during the send matters.
    focus_field(kSliderObject);
    g_then = c.then;
    palette_object_send_command();
    EXPECT_EQ(calls(), (Calls{"send from field yes record active"}));
    EXPECT_EQ(get_focused_edit_text(), nullptr);
    EXPECT_EQ(pending_update(), c.invalidated);
}

INSTANTIATE_TEST_SUITE_P(Commands, PaletteCommitReentry, testing::ValuesIn(kReentryCases),
                         [](const testing::TestParamInfo<ReentryCase>& row) {
                             return std::string(row.param.name);
                         });

// A click that no object takes commits the field.
TEST_F(PaletteFocus, AClickOnNoObjectCommitsTheField)
{
    focus_field(kEditTextObject);
    OktEventRecord click;
    click.what = kOktMouseDown;
    // Vertical 50, horizontal 150: inside the 60 by 200 window but outside the field, whose draw
    // rect ends at 35 and 120.
    click.where = {50, 150};
    // The commit does not count as taking the click, so the answer is still false.
    EXPECT_FALSE(route_palette_click(&palette_, click, click.where));
    EXPECT_EQ(calls(), (Calls{"send from field yes record inactive"}));
    EXPECT_EQ(get_focused_edit_text(), nullptr);
}

struct KeyCase {
    const char* name;
    uint8_t character;
    bool taken;
    Calls calls;
    bool still_focused;
};
// A key that is not taken must leave the field focused and note nothing, so the program can use
// it.
const KeyCase kKeyCases[] = {
    {"a_letter_goes_to_the_field", 'a', true, {"key 97"}, true},
    {"return_commits", kOktCharReturn, true, {"send from field yes record inactive"}, false},
    {"enter_commits", kOktCharEnter, true, {"send from field yes record inactive"}, false},
    {"a_function_key_is_the_programs", kOktCharFunctionKey, false, {}, true},
};

class PaletteFieldKey : public PaletteFocus, public testing::WithParamInterface<KeyCase> {};

TEST_P(PaletteFieldKey, GoesToTheFocusedFieldOrCommitsIt)
{
    const KeyCase& c = GetParam();
    OktEventRecord key;
    key.what = kOktKeyDown;
    key.message = c.character;
    // Asked before any field exists, so even a letter or Return is refused, and calls() is still
    // empty for the check below.
    EXPECT_FALSE(palette_focused_field_key(key)) << "no field has the focus";
    Field* field = focus_field(kEditTextObject);
    EXPECT_EQ(palette_focused_field_key(key), c.taken);
    EXPECT_EQ(calls(), c.calls);
    EXPECT_EQ(get_focused_edit_text(), c.still_focused ? field : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Keys, PaletteFieldKey, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& row) {
                             return std::string(row.param.name);
                         });

// The idle pass blinks the focused field's caret.
TEST_F(PaletteFocus, TheCaretIdleBlinksTheFocusedFieldsCaret)
{
    Field* field = focus_field(kEditTextObject);
    ASSERT_TRUE(field->record->caretShown) << "activation shows the caret at once";
    // Puts the last blink one tick more than the blink interval into the past, so the next idle
    // pass finds a blink due without waiting.
    field->record->caretTime = OktTickCount() - kOktCaretTicks - 1;
    palette_text_caret_idle();
    EXPECT_FALSE(field->record->caretShown);
    set_focused_edit_text(nullptr);
    // A blink is due again and the caret is hidden, so a pass that still reached this record would
    // show it.
    field->record->caretTime = OktTickCount() - kOktCaretTicks - 1;
    palette_text_caret_idle();
    EXPECT_FALSE(field->record->caretShown) << "no focus, no caret";
}

} // namespace
} // namespace palette_host_focus_test
