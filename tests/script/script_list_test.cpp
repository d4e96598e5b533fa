/*
 * Checks how a stored script is shown as rows and edited through them: walking its tokens, clicks,
 * clipboard commands, following playback, and turning parameter values into text and back. Helpers
 * build token bytes, the fixture stores them as a named script in the session library, and most
 * tests compare the bytes read back afterwards. Selected and opened marks are bits 0x4000 and
 * 0x8000 of a token's aux word, so a mere click changes the stored script. The shown script and
 * the clipboard live in one global state, which the fixture resets around each of its tests. The
 * geometry and value tests at the end run without a library.
 */
#include "script/script_list.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_events.h"
#include "script/command_enable_rules.h"
#include "script/script_list_edit.h"
#include "script/script_list_internal.h"
#include "script/script_list_values.h"
#include "script/script_registry.h"
#include "script/session.h"
#include "script/session_file.h"
#include "shell/alerts.h"
#include "tests/script/script_library_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Ids of the vocabulary with handlers: 125 takes no payload, 59 a counted
// string (the file name, described as kind 16), 1 and 3 bracket a stroke;
// extended id 125 is a 32-bit slider (kind 6 from 0 to 1).
constexpr int16_t kPlain = 125;
constexpr int16_t kNamed = 59;
constexpr int16_t kBegin = 1;
constexpr int16_t kEnd = 3;
// Not a token id: slider() puts it into the low bits of aux, under token id 5.
constexpr uint8_t kSliderId = 125;

// Stored numbers have their high byte first whatever the machine's order: 0x1234 becomes 12 34.
void put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void put32(Bytes& b, uint32_t v)
{
    put16(b, uint16_t(v >> 16));
    put16(b, uint16_t(v));
}

// One stored token: id, aux, the whole length, then the payload.
Bytes token(int16_t id, uint16_t aux = 0, const Bytes& payload = {})
{
    Bytes b;
    put16(b, uint16_t(id));
    put16(b, aux);
    // The length includes the 8 header bytes, so a token without payload stores 8 and not 0.
    put32(b, uint32_t(8 + payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}
Bytes named(const std::string& text, uint16_t aux = 0)
{
    // The length byte counts the text only, while the payload is padded to an even size. "ab"
    // gives 2, 'a', 'b', 0 and "abc" gives 3, 'a', 'b', 'c', both 4 bytes.
    Bytes payload{uint8_t(text.size())};
    payload.insert(payload.end(), text.begin(), text.end());
    if (payload.size() % 2)
        payload.push_back(0);
    return token(kNamed, aux, payload);
}
Bytes slider(uint32_t value, uint16_t aux = 0)
{
    Bytes payload;
    put32(payload, value);
    // Marks and extended id share the aux word: a selected slider has 0x4000 | 125 = 0x407D. With
    // its 4-byte value the token is 12 bytes long.
    return token(5, uint16_t(aux | kSliderId), payload);
}
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The walk reports rows to a plain function, so they are gathered in a global. A test that reads
// them has to clear it first.
std::vector<ParamDescriptor> g_rows;
void keep_row(const ParamDescriptor& d, int32_t)
{
    g_rows.push_back(d);
}

class ScriptList : public script_library_test::LibraryTest {
  protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // The library must be open before a script can be stored, and the list state is reset
        // after that so that the test starts with nothing shown.
        open_session_library();
        script_list_state() = ScriptListState{};
    }
    void TearDown() override
    {
        script_list_state() = ScriptListState{};
        LibraryTest::TearDown();
    }

    // A script holding exactly `bytes`; its entry.
    static int16_t store(const Bytes& bytes, const char* name = "list")
    {
        Session* session = session_create(kSessionFileEntry, 1);
        EXPECT_NE(session, nullptr);
        if (!session)
            return -1;
        // Long scripts are written in pieces of at most 30000 bytes: 150000 bytes take five calls,
        // an empty script none.
        for (size_t at = 0; at < bytes.size(); at += 30000) {
            const size_t n = std::min<size_t>(30000, bytes.size() - at);
            EXPECT_TRUE(session_put_bytes(session, bytes.data() + at, int32_t(n), kItemBytes));
        }
        session_flush(session);
        // Read while the session still exists; it is freed before the function returns.
        const int16_t id = session->entry;
        EXPECT_TRUE(name_library_script(session, Counted(name)));
        EXPECT_TRUE(session_file_flush(session->session_file));
        session_free(session);
        return id;
    }
    // Reads the script through a session of its own, so a test sees what was really stored and not
    // what the list holds in memory.
    static Bytes stored(int16_t id)
    {
        Session* session = session_open(kSessionFileEntry, id, 1, nullptr);
        EXPECT_NE(session, nullptr);
        if (!session)
            return {};
        Bytes bytes(size_t(session_entry_length(session)));
        // An empty script skips the read, as there is no buffer to read into.
        EXPECT_TRUE(bytes.empty() || session_read_at(session, 0, bytes.data(), int32_t(bytes.size())));
        close_script_session(session);
        return bytes;
    }
    // Shows the script of `bytes`; its entry.
    int16_t show(const Bytes& bytes)
    {
        const int16_t id = store(bytes);
        script_list_show(id);
        EXPECT_EQ(script_list_shown_script(), id);
        return id;
    }
    // Shows the script of `bytes` with the marks they carry, as after the
    // user's clicks; its entry.
    static int16_t present(const Bytes& bytes)
    {
        const int16_t id = store(bytes);
        // Setting the field directly goes round script_list_show, so the list sees the stored
        // marks just as the test wrote them.
        script_list_state().shown = id;
        return id;
    }
    static std::vector<ParamDescriptor> rows()
    {
        std::vector<ParamDescriptor> all;
        EXPECT_TRUE(collect_script_rows(&all));
        return all;
    }
    static bool has_alert(int16_t index)
    {
        // Both list and index must match, since an index alone does not identify a message.
        for (const AlertLogEntry& e : alert_log())
            if (e.list == kScriptMessagesList && e.index == index)
                return true;
        return false;
    }

    // A click on row `row` of a list at (0, 0), `h` pixels from its left.
    void click(int32_t row, int16_t h, uint16_t modifiers = 0, uint32_t when = 0)
    {
        OktEventRecord event{};
        event.modifiers = modifiers;
        // A time of 0 asks for the next one, 1000 ticks after the last, so clicks in a row carry
        // times well apart. A time of 0 itself therefore cannot be passed.
        event.when = when == 0 ? (tick_ += 1000) : when;
        // Points have the vertical coordinate first. The click lands 5 pixels below the top of the
        // row.
        const OktPoint local{int16_t(row * kScriptListRowHeight + 5), h};
        event.where = local;
        (void)script_list_click_row(kList, local, event);
    }

    // 161 pixels high, which the geometry test below finds to be 8 rows, so a click on row 7 of a
    // six-row script still falls inside the list.
    static constexpr OktRect kList{0, 0, 161, 200};
    uint32_t tick_ = 1;
};

// ---- The walk

struct DamagedCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    Bytes bytes;
};

class DamagedSession : public ScriptList, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedSession, IsABadTokenAndIsNeverShown)
{
    const int16_t id = store(GetParam().bytes);
    // The walk reports damage as -1, and script_list_show then leaves no script shown, so there
    // are no rows to count.
    EXPECT_EQ(script_outline_walk(id, keep_row, 1, false), -1);
    script_list_show(id);
    EXPECT_EQ(script_list_shown_script(), -1);
    EXPECT_EQ(script_row_count(), 0);
}

Bytes with_length(Bytes b, uint32_t length)
{
    // Overwrites only the length field at bytes 4 to 7 and leaves the real size alone, so the
    // header no longer matches its bytes. 400 is stored as 00 00 01 90.
    b[4] = uint8_t(length >> 24);
    b[5] = uint8_t(length >> 16);
    b[6] = uint8_t(length >> 8);
    b[7] = uint8_t(length);
    return b;
}

// Lengths 0 and 7 are below the 8-byte header, and 0 would also never move a walk forward. A
// length of 10 in the last token runs 2 bytes past the end. In the last case 10 stays within the
// script's 20 bytes, but a slider needs 12, so a check against the end alone would not catch it.
const DamagedCase kDamaged[] = {
    {"length_0", cat({token(kPlain), with_length(token(kPlain), 0)})},
    {"length_7", cat({token(kPlain), with_length(token(kPlain), 7)})},
    {"length_past_the_end", cat({token(kPlain), with_length(token(kPlain), 10)})},
    {"header_cut_short", cat({token(kPlain), Bytes{0, 125, 0, 0, 0}})},
    {"group_begin_without_end", cat({token(kBegin), token(kPlain), token(kPlain)})},
    {"group_with_damaged_member", cat({token(kBegin), with_length(token(kPlain), 400), token(kEnd)})},
    {"id_past_the_table", cat({token(kPlain), token(400)})},
    {"extended_token_of_the_wrong_length", cat({with_length(slider(0, 0x8000), 10), token(kPlain)})},
};
INSTANTIATE_TEST_SUITE_P(Cases, DamagedSession, testing::ValuesIn(kDamaged),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ScriptList, RowsFollowTheOpenedMarksOfTheStoredHeaders)
{
    const Bytes closed_group = cat({token(kBegin), token(kPlain), token(kEnd)});
    // Token starts: slider 0, closed group 12, opened group 36 with its member at 44 and its end
    // at 52, last command 60. The rows number 2 + 1 + 3 + 1 = 7.
    const int16_t id = store(cat({slider(0x8000, 0x8000), closed_group, token(kBegin, 0x8000), token(kPlain),
                                  token(kEnd), token(kPlain, 0x4000)}));
    g_rows.clear();
    ASSERT_EQ(script_outline_walk(id, keep_row, 1, false), 7);
    ASSERT_EQ(g_rows.size(), 7u);
    // The opened extended row, then its value one level deeper.
    EXPECT_EQ(g_rows[0].kind, kDescribeExtendedRow);
    EXPECT_EQ(g_rows[0].flags, kDescribeOpened);
    EXPECT_EQ(g_rows[1].kind, kDescribeSlider);
    // A value row points at the payload, just after the 8-byte header, not at the start of its
    // token.
    EXPECT_EQ(g_rows[1].position, 8);
    EXPECT_EQ(g_rows[1].depth, 2);
    // A closed group is one row over the whole group.
    EXPECT_EQ(g_rows[2].position, 12);
    EXPECT_EQ(g_rows[2].size, 24);
    // An opened group is its begin row (8 bytes) and its members one level deeper.
    EXPECT_EQ(g_rows[3].position, 36);
    EXPECT_EQ(g_rows[3].size, 8);
    EXPECT_EQ(g_rows[3].depth, 1);
    EXPECT_EQ(g_rows[4].depth, 2);
    // The group's end token is a row too, at the depth of the members; only the command after it
    // returns to depth 1.
    EXPECT_EQ(g_rows[5].depth, 2);
    EXPECT_EQ(g_rows[6].position, 60);
    EXPECT_EQ(g_rows[6].depth, 1);
    EXPECT_EQ(g_rows[6].flags, kDescribeSelected);
}

TEST_F(ScriptList, AnUnknownCommandEndsTheOutlineAndIsAlertedOnce)
{
    // Looks for an id without a handler instead of fixing one, so the test survives additions to
    // the vocabulary. The two parameter tokens are passed over even if their entries have no
    // handler.
    int16_t unknown = 0;
    for (int16_t id = 2; id < kScriptTokenIdCount && unknown == 0; ++id)
        if (script_token_entry(id)->handler == nullptr && id != kScriptParam32Token &&
            id != kScriptParam16Token)
            unknown = id;
    ASSERT_NE(unknown, 0);
    clear_alert_log();
    show(cat({token(kPlain), token(unknown), token(kPlain)}));
    EXPECT_EQ(script_row_count(), 1); // the rows before it
    // Counting again goes over the same unknown command, and this must not raise a second alert.
    EXPECT_EQ(script_row_count(), 1);
    int alerts = 0;
    for (const AlertLogEntry& e : alert_log())
        alerts += e.list == kScriptMessagesList && e.index == kAlertNoTokenHandler;
    EXPECT_EQ(alerts, 1);
}

TEST_F(ScriptList, EmptyScriptHasNoRowsAndNothingShownCountsNone)
{
    EXPECT_EQ(script_row_count(), 0);
    // Here a script is shown but has no tokens; above, no script was shown at all. Both count 0
    // rows.
    show({});
    EXPECT_EQ(script_row_count(), 0);
}

TEST_F(ScriptList, RulesFollowTheShownScriptSelectionAndClipboard)
{
    // 55 turns "Open Script" off and "Close Script" on; 56 needs a selected
    // row; 57 a clipboard and a script to paste into.
    EXPECT_EQ(command_enable_rule(55), 0);
    // A full clipboard is not enough for 57 as long as no script is shown.
    script_list_state().clipboard = token(kPlain);
    EXPECT_EQ(command_enable_rule(57), 0);
    present(cat({token(kPlain), token(kPlain, 0x4000)}));
    script_list_redraw(false);
    EXPECT_EQ(command_enable_rule(55), 1);
    EXPECT_EQ(command_enable_rule(56), 1);
    EXPECT_EQ(command_enable_rule(57), 1);
    script_list_deselect_all();
    EXPECT_EQ(command_enable_rule(56), 0);
    script_list_close();
    EXPECT_EQ(command_enable_rule(55), 0);
}

// ---- Clicks

TEST_F(ScriptList, TriangleClickKeepsTheOpenedMarkInTheStoredHeader)
{
    const int16_t id = show(cat({slider(0x10000), token(kPlain)}));
    // The slider is still closed, so its value has no row yet.
    ASSERT_EQ(script_row_count(), 2);
    click(0, 5); // the triangle: the 16 pixels before a depth-1 label
    // The click on the triangle does two things: it opens the row (0x8000) and selects it
    // (0x4000).
    Bytes want = cat({slider(0x10000, 0x8000 | 0x4000), token(kPlain)});
    EXPECT_EQ(stored(id), want);
    // Reopened, the row is still opened: its value row follows it.
    script_list_close();
    script_list_show(id);
    const std::vector<ParamDescriptor> all = rows();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].kind, kDescribeSlider);
    // Byte 2 of a token is the high byte of aux, so 0x80 there is the opened mark 0x8000.
    EXPECT_EQ(stored(id)[2] & 0x80, 0x80);
}

TEST_F(ScriptList, ShiftClickThreeRowsBelowASingleSelectionSelectsFour)
{
    const int16_t id =
        show(cat({token(kPlain), token(kPlain), token(kPlain), token(kPlain), token(kPlain), token(kPlain)}));
    // 40 pixels from the left is past the triangle, so the click selects without opening. It also
    // sets the row from which the shift-click extends: rows 1 to 4.
    click(1, 40);
    click(4, 40, kOktShiftKey);
    const Bytes bytes = stored(id);
    // Each plain token is 8 bytes, so row i has the high byte of its aux at i * 8 + 2, where 0x40
    // is the selected mark.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ((bytes[size_t(i * 8 + 2)] & 0x40) != 0, i >= 1 && i <= 4) << "row " << i;
    // A plain click on another row leaves it alone selected.
    click(5, 40);
    const Bytes after = stored(id);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ((after[size_t(i * 8 + 2)] & 0x40) != 0, i == 5) << "row " << i;
    // A click below the last row deselects everything.
    click(7, 40);
    EXPECT_EQ(stored(id), cat({token(kPlain), token(kPlain), token(kPlain), token(kPlain), token(kPlain),
                               token(kPlain)}));
}

TEST_F(ScriptList, AnEditedParameterIsWrittenInPlace)
{
    const int16_t id = show(cat({slider(0, 0x8000), token(kPlain)}));
    const std::vector<ParamDescriptor> all = rows();
    ASSERT_EQ(all.size(), 3u);
    ASSERT_EQ(all[1].kind, kDescribeSlider);
    // The callback stands in for the dialog: it fills in the new bytes, and its result says
    // whether they are to be written.
    ASSERT_TRUE(edit_parameter_row(
        all, 1, [](const ParamDescriptor& d, uint8_t* value) { return param_parse_edit(d, "0.25", value); }));
    // 0.25 x 65536 = 16384 = 0x4000. Here that is the slider's value and has nothing to do with
    // the selected mark; the opened mark stays as it was.
    EXPECT_EQ(stored(id), cat({slider(0x4000, 0x8000), token(kPlain)}));
    // Command rows have no editor.
    EXPECT_FALSE(edit_parameter_row(all, 0, [](const ParamDescriptor&, uint8_t*) { return true; }));
}

// ---- Clipboard

TEST_F(ScriptList, CopyStopsAtAGapWithAlert25)
{
    // The unselected b is the gap between a and c. Only the first run, a, is copied, and it keeps
    // its selected mark in the clipboard.
    const Bytes a = named("ab", 0x4000), b = token(kPlain), c = token(kPlain, 0x4000);
    present(cat({a, b, c}));
    clear_alert_log();
    script_list_copy();
    EXPECT_TRUE(has_alert(kAlertSelectionGap));
    EXPECT_EQ(script_list_state().clipboard, a);
    // The alert does not undo the copy: what was taken before the gap can be pasted.
    EXPECT_TRUE(script_list_clipboard_ready());
}

TEST_F(ScriptList, PasteNeedsExactlyOneSelectedRowOrAnEmptyScript)
{
    // One token is marked and one is not, so the results below show that pasting neither sets nor
    // clears marks.
    script_list_state().clipboard = cat({token(kPlain, 0x4000), named("x")});
    const Bytes two_selected = cat({token(kPlain, 0x4000), token(kPlain, 0x4000)});
    const int16_t id = present(two_selected);
    script_list_paste();
    EXPECT_EQ(stored(id), two_selected);

    // An empty script has no row to paste before, so the clipboard becomes its whole content.
    const int16_t empty = present({});
    script_list_paste();
    EXPECT_EQ(stored(empty), script_list_state().clipboard);

    // Before the one selected row, which is deselected; the pasted tokens
    // keep their marks.
    const int16_t one = present(cat({token(kPlain), token(kPlain, 0x4000)}));
    script_list_paste();
    EXPECT_EQ(stored(one), cat({token(kPlain), token(kPlain, 0x4000), named("x"), token(kPlain)}));
}

TEST_F(ScriptList, CutTakesEveryRunOfSelectedCommands)
{
    const Bytes keep1 = token(kPlain), keep2 = named("keep");
    const Bytes run1 = cat({named("a", 0x4000), token(kPlain, 0x4000)}), run2 = slider(7, 0x4000);
    const int16_t id = present(cat({keep1, run1, keep2, run2}));
    // Cut fills the clipboard as copy does but removes all runs: run2 leaves the script without
    // reaching the clipboard. Of 8 + 18 + 14 + 12 = 52 bytes, 22 remain.
    script_list_cut();
    EXPECT_EQ(stored(id), cat({keep1, keep2}));
    // The clipboard stopped at the gap between the two runs.
    EXPECT_EQ(script_list_state().clipboard, run1);
    script_list_clear(); // nothing selected: nothing changes
    EXPECT_EQ(stored(id), cat({keep1, keep2}));
}

TEST_F(ScriptList, SelectAllMarksEveryRowAndDeselectClearsThem)
{
    // Five tokens but three rows, because the closed group counts as one.
    const int16_t id =
        show(cat({token(kPlain), cat({token(kBegin), token(kPlain), token(kEnd)}), slider(1)}));
    script_list_select_all();
    EXPECT_TRUE(script_list_item_selected());
    // Tokens inside the closed group are not rows and keep their headers.
    EXPECT_EQ(stored(id), cat({token(kPlain, 0x4000),
                               cat({token(kBegin, 0x4000), token(kPlain), token(kEnd)}), slider(1, 0x4000)}));
    script_list_deselect_all();
    EXPECT_FALSE(script_list_item_selected());
    EXPECT_EQ(stored(id), cat({token(kPlain), cat({token(kBegin), token(kPlain), token(kEnd)}), slider(1)}));
}

TEST_F(ScriptList, SelectCurrentItemLeavesTheLastClickedRowAloneSelected)
{
    const int16_t id = show(cat({token(kPlain), token(kPlain), token(kPlain), token(kPlain)}));
    script_list_select_item(); // no current item yet: nothing changes
    EXPECT_EQ(stored(id), cat({token(kPlain), token(kPlain), token(kPlain), token(kPlain)}));
    click(2, 40);
    // The current item is remembered apart from the selection marks: row 2 stays current through
    // both select all and deselect all.
    script_list_select_all();
    script_list_select_item();
    EXPECT_EQ(stored(id), cat({token(kPlain), token(kPlain), token(kPlain, 0x4000), token(kPlain)}));
    script_list_deselect_all();
    script_list_select_item();
    EXPECT_EQ(stored(id), cat({token(kPlain), token(kPlain), token(kPlain, 0x4000), token(kPlain)}));
}

TEST_F(ScriptList, SelectCurrentItemFallsBackToTheRowPlaybackMarked)
{
    const int16_t id = store(cat({token(kPlain), token(kPlain), token(kPlain)}));
    // Byte 16 is where the third token starts, row 2. Nothing has been clicked, so this row is the
    // only one that can serve as the current item.
    script_list_follow(id, 16);
    script_list_select_all();
    script_list_select_item();
    EXPECT_EQ(stored(id), cat({token(kPlain), token(kPlain), token(kPlain, 0x4000)}));
}

// ---- Kind 16: the command grows or shrinks with its string

TEST_F(ScriptList, EditingAStringResizesItsCommandAndMovesWhatFollows)
{
    struct Case {
        const char* from;
        const char* to;
    };
    // Three ways the size can go, counting length byte and padding: 4 to 6 bytes, 6 to 4, and 4 to
    // 4, where nothing has to move.
    for (const Case& c : {Case{"abc", "abcd"}, Case{"abcd", "ab"}, Case{"abc", "xyz"}}) {
        const Bytes tail = cat({token(kPlain), slider(0x12345678)});
        const int16_t id = show(cat({named(c.from, 0x8000), tail}));
        const std::vector<ParamDescriptor> all = rows();
        ASSERT_EQ(all[1].kind, kDescribeBytes) << c.from;
        // Static so that the lambda can read it without a capture; it is set anew in each round.
        static const char* g_to;
        g_to = c.to;
        ASSERT_TRUE(edit_parameter_row(all, 1, [](const ParamDescriptor&, uint8_t* value) {
            value[0] = uint8_t(std::strlen(g_to));
            std::memcpy(value + 1, g_to, value[0]);
            // The length byte plus an even number of characters is odd, so a zero is added to make
            // the payload even.
            if (value[0] % 2 == 0)
                value[value[0] + 1] = 0;
            return true;
        })) << c.from;
        // The token's length field must follow the new text, the opened mark must survive, and the
        // tail must arrive unchanged at its new place.
        EXPECT_EQ(stored(id), cat({named(c.to, 0x8000), tail})) << c.from << " -> " << c.to;
    }
    // "abc" (4 bytes) to "abcd" (6 bytes) grows the token by 2: 12 to 14.
    EXPECT_EQ(named("abc").size(), 12u);
    EXPECT_EQ(named("abcd").size(), 14u);
    EXPECT_EQ(counted_text_size(3), 4);
    EXPECT_EQ(counted_text_size(4), 6);
}

TEST_F(ScriptList, TailMovesAcrossBlocksAndPiecesByteForByte)
{
    Bytes big(150000);
    // Neighbouring bytes differ by 31 or 32, so data moved even one byte too far shows up in the
    // comparison.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 31 + i / 7);
    const int16_t id = store(big);
    // These bytes do not form valid tokens, and script_list_show would refuse them, so the field
    // is set directly.
    script_list_state().shown = id;
    Session* session = open_shown_script_for_writing();
    ASSERT_NE(session, nullptr);
    // The inserted gap is expected to hold zeros. The positions of the second call refer to the
    // script as it is after the first.
    ASSERT_TRUE(script_session_insert_bytes(session, 70000, 6));
    ASSERT_TRUE(script_session_delete_bytes(session, 10, 4));
    // The script is now 150000 + 6 - 4 = 150002 bytes long, so 10 bytes from 150000 are not there.
    // The failed call must leave the content alone, as the comparison at the end shows.
    EXPECT_FALSE(script_session_delete_bytes(session, 150000, 10)); // past the end
    close_script_session(session);
    Bytes want = big;
    want.insert(want.begin() + 70000, 6, uint8_t(0));
    want.erase(want.begin() + 10, want.begin() + 14);
    EXPECT_EQ(stored(id), want);
}

// ---- Following playback

TEST_F(ScriptList, FollowingMarksTheRowPlayedAndUnmarksTheLastOne)
{
    const int16_t id = store(cat({token(kPlain), token(kPlain), token(kPlain)}));
    script_list_follow(id, 8);
    // Following also shows the script, which was only stored before.
    EXPECT_EQ(script_list_shown_script(), id);
    EXPECT_EQ(stored(id), cat({token(kPlain), token(kPlain, 0x4000), token(kPlain)}));
    script_list_follow(id, 9); // past row 1's start: the next row
    EXPECT_EQ(stored(id), cat({token(kPlain), token(kPlain), token(kPlain, 0x4000)}));
}

// The row to bring into view, the number of rows, the first row shown now, how many rows fit, and
// the expected first row.
struct FollowCase {
    int32_t row, rows, first, visible, want;
};
TEST(ScriptListGeometry, FollowScrollsByHalfPages)
{
    // Half a page is 8 / 2 = 4 rows. Row 3 is below 4, giving 0; row 97 is in the last 4 of 100,
    // giving 100 - 8 = 92; row 40 gives 40 - 4 = 36. From first row 3 the view ends at row 10, so
    // row 11 scrolls to 7.
    const FollowCase cases[] = {
        {5, 100, 3, 8, 3},    // already shown
        {3, 100, 50, 8, 0},   // within the first half page
        {97, 100, 10, 8, 92}, // within the last half page: the last page
        {40, 100, 0, 8, 36},  // otherwise half a page above the row
        {11, 100, 3, 8, 7},   // just below the view
    };
    for (const FollowCase& c : cases)
        EXPECT_EQ(script_list_follow_first_row(c.row, c.rows, c.first, c.visible), c.want) << c.row;
}

TEST(ScriptListGeometry, VisibleRowsAreAtLeastOne)
{
    script_list_resized(OktRect{10, 0, 171, 100});
    EXPECT_EQ(script_list_visible_rows(), 8);
    // Only 5 pixels high, too little for a whole row, yet the count does not drop to 0.
    script_list_resized(OktRect{10, 0, 15, 100});
    EXPECT_EQ(script_list_visible_rows(), 1);
    // This test has no fixture to reset the global state, so it does that itself.
    script_list_state() = ScriptListState{};
}

// ---- Values

ParamDescriptor descriptor(int16_t kind, int32_t c = 0, int32_t d = 0, double e = 0, double f = 0)
{
    ParamDescriptor p{};
    p.kind = kind;
    // The width depends on the kind, so the kind has to be set first.
    p.size = param_value_width(p);
    p.c = c;
    p.d = d;
    p.e = e;
    p.f = f;
    return p;
}

struct ParseCase {
    const char* name;
    ParamDescriptor d;
    const char* text;
    bool accepted;
    // Stays empty for refused text, where there are no bytes to compare.
    Bytes want;
};

const ParseCase kParse[] = {
    {"long_bounds_1_0_any",
     descriptor(kDescribeLongRange, 1, 0),
     "-2000000000",
     true,
     {0x88, 0xCA, 0x6C, 0x00}},
    {"long_bounds_1_0_large", descriptor(kDescribeLongRange, 1, 0), "100000", true, {0x00, 0x01, 0x86, 0xA0}},
    {"long_in_range", descriptor(kDescribeLongRange, 0, 10), "10", true, {0, 0, 0, 10}},
    {"long_past_range", descriptor(kDescribeLongRange, 0, 10), "11", false, {}},
    {"long_not_a_number", descriptor(kDescribeLongRange), "12a", false, {}},
    // 1.5 x 65536 + 0.5 = 98304.5, truncated.
    {"fixed_16_16", descriptor(kDescribeSlider), "1.5", true, {0x00, 0x01, 0x80, 0x00}},
    // -1.5 x 65536 + 0.5 = -98303.5, truncated towards zero: -98303.
    {"fixed_negative", descriptor(kDescribeLongPair), "-1.5", true, {0xFF, 0xFE, 0x80, 0x01}},
    // 0.3 x 65536 + 0.5 = 19661.3: 19661 = 0x4CCD.
    {"fixed_rounds", descriptor(kDescribeSlider), "0.3", true, {0x00, 0x00, 0x4C, 0xCD}},
    {"fixed_range_stored", descriptor(kDescribeSlider, 0, 0x10000), "1.5", false, {}},
    // 0.1 x 2^30 + 0.5 = 107374182.9: 107374182 = 0x06666666.
    {"fract_2_30", descriptor(kDescribeLongBounds), "0.1", true, {0x06, 0x66, 0x66, 0x66}},
    {"fract_too_large", descriptor(kDescribeLongBounds), "2", false, {}},
    {"short_16_bit", descriptor(kDescribeShortSlider), "-32768", true, {0x80, 0x00}},
    {"short_past_16_bit", descriptor(kDescribeShort), "32768", false, {}},
    {"float_in_range", descriptor(kDescribeFloat, 0, 0, 0.0, 4.0), "2.5", true, {0x40, 0x20, 0x00, 0x00}},
    {"float_past_range", descriptor(kDescribeFloat, 0, 0, 0.0, 4.0), "4.5", false, {}},
    {"real_not_finite", descriptor(kDescribeDouble4), "inf", false, {}},
};

class ParseEdit : public testing::TestWithParam<ParseCase> {};
TEST_P(ParseEdit, StoresTheKindsBytes)
{
    const ParseCase& c = GetParam();
    uint8_t value[16];
    // The filler 0xEE makes stray writes visible, both for refused text and just past the last
    // byte of accepted text.
    std::memset(value, 0xEE, sizeof value);
    ASSERT_EQ(param_parse_edit(c.d, c.text, value), c.accepted);
    if (!c.accepted) {
        EXPECT_EQ(value[0], 0xEE); // untouched
        return;
    }
    EXPECT_EQ(Bytes(value, value + c.want.size()), c.want);
    EXPECT_EQ(value[c.want.size()], 0xEE); // nothing past the kind's width
}
INSTANTIATE_TEST_SUITE_P(Cases, ParseEdit, testing::ValuesIn(kParse),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ScriptListValues, RangeShortMenuAndColourEditors)
{
    ParamDescriptor range = descriptor(kDescribeShortRange);
    // This kind keeps its bounds in a and b, not in c and d as the long kinds do.
    range.a = 1;
    range.b = 10;
    uint8_t v[4] = {};
    EXPECT_FALSE(param_parse_edit(range, "11", v));
    EXPECT_TRUE(param_parse_edit(range, "10", v));
    EXPECT_EQ(param_editor_dialog(range), kEditRangeDialog);
    ParamDescriptor menu = descriptor(kDescribeMenuChoice);
    // Menu choices count from 1, so with b = 3 the text "0" is refused and "3" is the last one
    // accepted.
    menu.b = 3;
    EXPECT_FALSE(param_parse_edit(menu, "0", v));
    EXPECT_TRUE(param_parse_edit(menu, "3", v));
    // With bounds 1 and 0 there is no range to show, so the plain value dialog is used even for a
    // range kind.
    EXPECT_EQ(param_editor_dialog(descriptor(kDescribeLongRange, 1, 0)), kEditValueDialog);

    const char* good[3] = {"1", "2", "255"};
    ASSERT_TRUE(param_parse_color(good, v));
    // A colour takes 4 bytes: a leading zero, then one byte for each part, which is why 256 is
    // refused below.
    EXPECT_EQ(Bytes(v, v + 4), (Bytes{0, 1, 2, 255}));
    const char* bad[3] = {"1", "256", "3"};
    EXPECT_FALSE(param_parse_color(bad, v));
}

TEST(ScriptListValues, ChoiceIndexesOnlyWithinItsChoices)
{
    ParamDescriptor d = descriptor(kDescribeShort);
    // a is the index of the first choice and b their number: value 3 gives 159 + 3 = 162, while 4
    // is already past the end. FF FF is out of range whether read as -1 or as 65535.
    d.a = 159;
    d.b = 4;
    const struct {
        Bytes value;
        int32_t want;
    } cases[] = {{{0, 0}, 159}, {{0, 3}, 162}, {{0, 4}, -1}, {{0xFF, 0xFF}, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(param_choice_index(d, c.value.data()), c.want);
}

TEST(ScriptListValues, RowTextsByKind)
{
    // Checkbox and byte values pick their word by number, 0 for "off" and 1 for "on".
    const char* const words[2] = {"off", "on"};
    char text[64];
    const struct {
        ParamDescriptor d;
        Bytes value;
        const char* want;
    } cases[] = {
        {descriptor(kDescribeCheckbox), {0, 1}, " on"},
        {descriptor(kDescribeByte), {0}, " off"},
        {descriptor(kDescribeShortRange), {0xFF, 0xFE}, " -2"},
        {descriptor(kDescribeSlider), {0, 1, 0x80, 0}, " 1.500000"},
        {descriptor(kDescribeLongBounds), {0x20, 0, 0, 0}, " 0.500000"},
        {descriptor(kDescribeLongRange), {0xFF, 0xFF, 0xFF, 0xFF}, " -1"},
        {descriptor(kDescribeLong), {0, 10, 20, 30}, " R 10 G 20 B 30"},
    };
    // Values start with a space so that they can follow a label. 0x18000 / 65536 = 1.5 and
    // 0x20000000 / 2^30 = 0.5; the colour skips its first byte.
    for (const auto& c : cases) {
        param_value_text(c.d, c.value.data(), words, " R %d G %d B %d", text, sizeof text);
        EXPECT_STREQ(text, c.want);
    }
    // A counted string is shown only as far as its stored size reaches.
    ParamDescriptor bytes = descriptor(kDescribeBytes);
    // Size 4 leaves room for 3 characters after the length byte, so the claimed length of 200 is
    // cut to 3.
    bytes.size = 4;
    const uint8_t overlong[] = {200, 'a', 'b', 'c'};
    param_value_text(bytes, overlong, words, "", text, sizeof text);
    EXPECT_STREQ(text, " \"abc\"");
    // A colour format that is not three %d is not used.
    param_value_text(descriptor(kDescribeLong), Bytes{0, 1, 2, 3}.data(), words, "%s", text, sizeof text);
    EXPECT_STREQ(text, " 1 2 3");
}

} // namespace
