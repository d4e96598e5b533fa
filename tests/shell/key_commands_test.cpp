// The keys that are not menu shortcuts: function keys by key code, opacity
// and brush size by key, tool letters, the developer meaning of letters,
// nudging a layer, Delete, the cmd shortcuts and the typed-text pass.
#include "shell/key_commands.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/variant_record.h"
#include "layers/floater_tree.h"
#include "mosaic/clone_source.h"
#include "palettes/palette_loading.h"
#include "palettes/palette_records.h"
#include "palettes/palette_startup.h"
#include "platform/okt_events.h"
#include "platform/okt_files.h"
#include "platform/okt_input.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/document_window.h"
#include "shell/function_keys.h"
#include "shell/general_prefs.h"
#include "shell/grid.h"
#include "shell/input_services.h"
#include "shell/mask_mode.h"
#include "shell/render_services.h"
#include "shell/toolbox.h"
#include "shell/window_object.h"
#include "tests/layers/selection_fixture.h"
#include "tests/script/dispatch_recorder.h"
#include "tests/shell/document_window_fixture.h"
#include "tests/support/not_available_notes.h"
#include "tests/support/silent_alerts.h"
#include "toolkit/be_io.h"
#include "toolkit/circular_list.h"
#include "toolkit/counted_string.h"

namespace key_commands_test {
namespace {

// Packs the key code into bits 8 to 15 of the message and the character into the low byte: code
// 0x7A gives 0x7A00 plus the character. A test that leaves the code at 0 sends the character
// alone.
OktEventRecord key(uint8_t character, uint8_t code = 0, uint16_t modifiers = 0, int16_t what = kOktKeyDown)
{
    OktEventRecord event{};
    event.what = what;
    event.message = uint32_t(code) << 8 | character;
    event.modifiers = modifiers;
    return event;
}

// Hands the event straight to the handler, past the event queue, so the effect can be checked on
// the next line.
void press(uint8_t character, uint8_t code = 0, uint16_t modifiers = 0)
{
    OktEventRecord event = key(character, code, modifiers);
    handle_key_down(&event);
}

std::string not_available(const char* feature)
{
    return std::string(feature) + " is not available in this version.";
}

// Keeps one test's changes to global state from reaching the next: SetUp saves the interface file,
// brush variant, tool and size step, and TearDown puts them back. Tests may therefore write to
// these freely.
class KeyCommands : public SelectionTest {
  protected:
    void SetUp() override
    {
        SelectionTest::SetUp();
        // The shipped palettes: tools change only with a property bar to show their panels.
        if (window_object_list.next == nullptr)
            window_object_list_init();
        interface_ = OktOpenResFile(LUMARTI_RUNTIME_DIR "/Lumarti8.rsr", kOktResReadOnly);
        ASSERT_GT(interface_, 0);
        saved_interface_ = interface_res_file;
        interface_res_file = interface_;
        ASSERT_TRUE(load_all_palettes(interface_));
        saved_variant_ = current_variant;
        saved_tool_ = current_tool;
        saved_step_ = general_prefs().brush_size_step;
        // Off at the start, because letters pick no tools while it is on.
        developer_keys = 0;
        clear_alert_log();
    }
    void TearDown() override
    {
        dispatch_recorder::stop();
        if (layer_ != nullptr) {
            // The document lets go of the layer before it is unlinked and released, so
            // current_floater does not point at a released record when SelectionTest::TearDown
            // runs.
            document_->current_floater = nullptr;
            list_unlink(layer_);
            picture_release(layer_);
        }
        current_variant = saved_variant_;
        // The perspective grid's tool, picked by its letter, showed its grid.
        current_tool = saved_tool_;
        perspective_tool_active = 0;
        reset_grid_settings();
        general_prefs().brush_size_step = saved_step_;
        developer_keys = 0;
        // A mask of all 32 bits with values of 0 clears every option bit, including those the
        // developer letters set.
        OktSetOptionBits(0xFFFFFFFFu, 0, 0, 0);
        // Asks for the first record anew each time instead of following a link out of a freed one.
        // The loop relies on the freeing to take the record off the list.
        while (!g_palette_list.list_empty())
            free_palette_record(static_cast<PaletteRecord*>(g_palette_list.first()));
        g_palette_window_table.clear();
        // Restored before the file is closed, so the global does not name a closed file.
        interface_res_file = saved_interface_;
        OktCloseResFile(interface_);
        SelectionTest::TearDown();
    }
    // Adds the layer the nudge tests move, selected and current. TearDown releases it, so a test
    // calls this at most once.
    void add_layer()
    {
        layer_ = layer_new_image(40, 60, 0);
        ASSERT_NE(layer_, nullptr);
        layer_->h = 30;
        layer_->v = 20;
        // The order is top, left, bottom, right: 40 high and 60 wide, with the top left corner at
        // the v and h set above.
        layer_->bounds = OktRect{20, 30, 60, 90};
        layer_->selected = 1;
        // The list is a ring, so the head's previous link is the last floater and the layer goes
        // in at the end.
        list_insert_after(document_->floaters.previous, layer_);
        document_->current_floater = layer_;
    }

    int16_t interface_ = 0, saved_interface_ = 0;
    // A copy of the whole variant, so changes to opacity and radius are undone together.
    BrushVariant saved_variant_;
    int16_t saved_tool_ = 0;
    float saved_step_ = 1.0f;
    // Stays null unless add_layer ran; TearDown uses that to tell whether there is a layer to
    // release.
    FloaterRecord* layer_ = nullptr;
};

// ---- Function keys

struct FunctionKeyCase {
    uint8_t code;
    int16_t number;
};
// The key codes do not follow the order of the function keys (F1 is 0x7A, F3 is 0x63), so each is
// paired with its number.
constexpr FunctionKeyCase kFunctionKeys[] = {{0x7A, 1}, {0x78, 2},  {0x63, 3},  {0x76, 4},
                                             {0x60, 5}, {0x61, 6},  {0x62, 7},  {0x64, 8},
                                             {0x65, 9}, {0x6D, 10}, {0x67, 11}, {0x6F, 12}};

// Runs each command twice, first by name and then by its key, and compares the two logs. The
// expected calls are thus taken from the dispatcher and need not be written out here.
TEST_F(KeyCommands, EachFunctionKeyRunsTheCommandOfItsNumber)
{
    // Twelve commands, one per key, each reaching a routine of its own.
    const char* const kNames[] = {
        "Undo",     "Redo", "Cut",           "Copy",          "Clear",           "Select All",
        "Deselect", "Fill", "Tracing Paper", "Record Script", "Playback Script", "Revert"};
    std::vector<std::string> routines;
    for (int16_t n = 1; n <= 12; ++n) {
        const char* name = kNames[n - 1];
        const CommandTableRow* row = command_table_row(command_id_from_name(name));
        ASSERT_NE(row, nullptr) << name;
        routines.push_back(row->routine);
        // The table counts from 0, so F5 is keys[4]. The entry is emptied first, leaving the plain
        // command as the only thing set in it.
        FunctionKeyEntry& entry = function_key_table().keys[n - 1];
        entry = FunctionKeyEntry{};
        cstr_to_pstr(name, entry.plain_command);
    }
    // Binds the recorder in place of the real routines, so that pressing the key for Cut or Revert
    // only leaves a line in the log.
    for (const std::string& routine : routines)
        bind_command_routine(routine.c_str(), dispatch_recorder::recording_routine);
    set_command_not_available_hook(dispatch_recorder::recording_not_available);
    for (const FunctionKeyCase& c : kFunctionKeys) {
        dispatch_recorder::g_log.clear();
        dispatch_named_command(function_key_table().keys[c.number - 1].plain_command, nullptr, 0, 0);
        const dispatch_recorder::Calls expected = dispatch_recorder::g_log;
        // With an empty expected log, a key that does nothing would pass the comparison below.
        ASSERT_FALSE(expected.empty()) << "F" << c.number;
        dispatch_recorder::g_log.clear();
        press(kOktCharFunctionKey, c.code);
        EXPECT_EQ(dispatch_recorder::g_log, expected) << "F" << c.number;
    }
    // The fixture does not restore the function key table, so the test empties it itself.
    clear_function_keys();
}

// ---- Opacity and size

TEST_F(KeyCommands, DigitsSetTheBrushOpacityAndZeroIsFull)
{
    current_tool = kToolBrush;
    // A digit stands for tenths, so 5 gives 0.5; 0 is the exception and gives 1.0.
    press('5');
    EXPECT_FLOAT_EQ(current_variant.opacity, 0.5f);
    press('0');
    EXPECT_FLOAT_EQ(current_variant.opacity, 1.0f);
    // Each is recorded as the opacity parameter (extended 2) with its 16.16 value.
    const std::vector<RecordedHeader> headers = recorded();
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0], (RecordedHeader{5, 2}));
    EXPECT_EQ(headers[1], (RecordedHeader{5, 2}));
}

// The keys 1 to 3 typing another character (here with shift) choose the
// mask mode: everywhere, outside the selection, inside it; nothing is
// recorded and nothing says "not available".
TEST_F(KeyCommands, ShiftedOneToThreeChooseTheMaskMode)
{
    bind_mask_mode_commands();
    // The cases share one document, so each starts from the flags the one before it left. The last
    // one finds the limit on and must switch it off, while draw_limit_outside is still 1.
    const struct {
        uint8_t character, code;
        uint8_t limit_on, outside;
    } cases[] = {{'@', kOktKey2, 1, 0}, {'#', kOktKey3, 1, 1}, {'!', kOktKey1, 0, 1}};
    for (const auto& c : cases) {
        press(c.character, c.code, kOktShiftKey);
        EXPECT_EQ(document_->draw_limit_on, c.limit_on) << c.character;
        EXPECT_EQ(document_->draw_limit_outside, c.outside) << c.character;
    }
    EXPECT_TRUE(alert_log().empty());
    EXPECT_TRUE(recorded().empty());
    // Undoes the binding made at the top of the test, which the fixture's TearDown does not do.
    reset_command_routines();
}

TEST_F(KeyCommands, FiveRecordsHalfOpacityAs32768)
{
    current_tool = kToolBrush;
    std::vector<uint8_t> bytes;
    // Collects the raw bytes a session sends, because the fixture's recorded() gives headers only
    // and this test needs the value behind them.
    struct Sink : SessionStream {
        std::vector<uint8_t>* out;
        void send_session_data(const uint8_t* data, int32_t count, int32_t, bool) override
        {
            out->insert(out->end(), data, data + count);
        }
    } sink;
    sink.out = &bytes;
    // From here the keystroke is recorded into the session opened below and no longer into the
    // fixture's recorder.
    recorder_.detach();
    Session* target = session_open(kSessionNetworkStream, 0, 0, nullptr);
    ASSERT_NE(target, nullptr);
    target->stream = &sink;
    target->flags = 0x0042;
    list_insert_after(session_list()->previous, &target->links);
    press('5');
    // Taken out and freed before the checks: a failed ASSERT returns at once, and the session list
    // must not keep a session whose stream is the local sink.
    list_unlink(&target->links);
    session_free(target);
    ASSERT_EQ(bytes.size(), 12u);
    // The value is the last four of the 12 bytes, high byte first, in 16.16 form: 0.5 * 65536 =
    // 32768.
    EXPECT_EQ(load_be32(&bytes[8]), 32768u);
}

struct SizeCase {
    const char* name;
    float radius;
    // May be unusable on purpose: a NaN or negative step counts as 1.
    float step;
    uint8_t key;
    float expected;
};

class BrushSizeKeys : public KeyCommands, public testing::WithParamInterface<SizeCase> {};

// One key press adds or subtracts the step and then holds the result within 1 to 750: 749.5 + 1 =
// 750.5 becomes 750, and 1.5 - 1 = 0.5 becomes 1. A step of -3 with '[' gives 10 - 1 = 9, not 13.
TEST_P(BrushSizeKeys, StepWithinOneTo750AndRecordTheSize)
{
    current_variant.radius = GetParam().radius;
    general_prefs().brush_size_step = GetParam().step;
    press(GetParam().key);
    EXPECT_FLOAT_EQ(current_variant.radius, GetParam().expected);
    // The size first; a stale dab rebuilt after it records its "build".
    const std::vector<RecordedHeader> headers = recorded();
    ASSERT_FALSE(headers.empty());
    EXPECT_EQ(headers[0], (RecordedHeader{5, 105}));
}

// The case names become part of the test names, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, BrushSizeKeys,
                         testing::Values(SizeCase{"UpToTheTop", 749.5f, 1.0f, ']', 750.0f},
                                         SizeCase{"DownToTheBottom", 1.5f, 1.0f, '[', 1.0f},
                                         SizeCase{"PlainStep", 10.0f, 2.5f, ']', 12.5f},
                                         SizeCase{"NaNStepCountsAsOne", 10.0f,
                                                  std::numeric_limits<float>::quiet_NaN(), ']', 11.0f},
                                         SizeCase{"NegativeStepCountsAsOne", 10.0f, -3.0f, '[', 9.0f}),
                         [](const testing::TestParamInfo<SizeCase>& c) { return std::string(c.param.name); });

// ---- Tool letters

struct LetterCase {
    uint8_t letter;
    int16_t tool;
};
// Covers each tool number from 1 to 24. Tool 1 has two letters, b and v, and tool 10 answers to q
// in both cases. Tool 25 has no letter, which lets the tests use it as the mark for "nothing
// picked".
constexpr LetterCase kToolLetters[] = {
    {'.', 24}, {'a', 16}, {'b', 1},  {'c', 7}, {'d', 19}, {'e', 23}, {'f', 2},  {'g', 22}, {'h', 14},
    {'i', 11}, {'j', 12}, {'k', 20}, {'l', 5}, {'m', 21}, {'o', 4},  {'p', 9},  {'q', 10}, {'Q', 10},
    {'r', 3},  {'s', 8},  {'t', 13}, {'v', 1}, {'w', 6},  {'x', 17}, {'y', 18}, {'z', 15},
};

TEST_F(KeyCommands, EachToolLetterPicksItsTool)
{
    for (const LetterCase& c : kToolLetters) {
        // Starts from a tool other than the expected one, so a letter that does nothing cannot
        // pass. With the table as it stands the start is 25.
        current_tool = c.tool == 25 ? 24 : 25;
        press(c.letter);
        EXPECT_EQ(current_tool, c.tool) << c.letter;
    }
}

TEST_F(KeyCommands, ABrushCreatorCanvasTakesOnlyTheLettersMeantForIt)
{
    document_->brush_creator_canvas = 1;
    for (const LetterCase& c : kToolLetters) {
        // Set again for each letter, so a tool picked by the letter before cannot be mistaken for
        // the result of this one.
        current_tool = 25;
        press(c.letter);
        // Only b, v, g, l, m, o and r work there.
        const bool taken = std::string("bvglmor").find(char(c.letter)) != std::string::npos;
        EXPECT_EQ(current_tool, taken ? c.tool : 25) << c.letter;
    }
}

// ---- The developer meaning of letters

TEST_F(KeyCommands, EscapeSwitchesTheDeveloperMeaningOfLetters)
{
    NotAvailableNotes notes;
    dispatch_recorder::start({"correct_colors", "convert_old_color_sets"});
    current_tool = 25;
    press('K');
    press('s');
    EXPECT_EQ(current_tool, 8);
    press(kOktCharEscape);
    EXPECT_EQ(developer_keys, 1);
    // The earlier s left tool 8 here; 25 shows whether the next letters pick anything.
    current_tool = 25;
    // Both bits are set beforehand, so that finding them at 0 below proves that s and w cleared
    // them.
    OktSetOptionBits(0x110, 0x110, 0, 0);
    press('s');
    press('w');
    EXPECT_EQ(current_tool, 25); // no tool while the developer keys are on
    EXPECT_EQ(OktGetOptionBits(0) & 0x110, 0u);
    // The capitals set what the small letters cleared, one bit each: S gives 0x100, then W adds
    // 0x010 for 0x110.
    press('S');
    EXPECT_EQ(OktGetOptionBits(0) & 0x110, 0x100u);
    press('W');
    EXPECT_EQ(OktGetOptionBits(0) & 0x110, 0x110u);
    press('K');
    press('I'); // the icon converter: the front document holds no icons
    press('C');
    press(kOktCharEscape);
    EXPECT_EQ(developer_keys, 0);
    press('I'); // the memory report
    press('C');
    press('S');
    EXPECT_EQ(OktGetOptionBits(0) & 0x110, 0x110u); // S without them does nothing
    EXPECT_EQ(dispatch_recorder::g_log,
              (dispatch_recorder::Calls{"correct_colors(0)", "convert_old_color_sets(0)"}));
    const std::vector<std::string>& shown = NotAvailableNotes::texts();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "icons expected in icons file background note text");
    EXPECT_EQ(shown[1], not_available("The rendering debug view"));
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the figures after it open.
    EXPECT_EQ(shown[2].rfind("Tiles in memory: ", 0), 0u) << shown[2];
}

TEST_F(KeyCommands, AKeyWhoseRoutineNobodyProvidesSaysNotAvailable)
{
    NotAvailableNotes notes;
    press('J');
    // Compares the whole list, so a second note would fail the test as well.
    EXPECT_EQ(NotAvailableNotes::texts(), std::vector<std::string>{not_available("Join Endpoints")});
}

// ---- Nudging

struct NudgeCase {
    const char* name;
    // In 16.16 form: 0x10000 is 100%, 0x8000 is 50%.
    int32_t zoom;
    uint8_t arrow;
    uint16_t modifiers;
    // The expected move in picture pixels, positive to the right and down.
    int16_t dh, dv;
};

class NudgeKeys : public KeyCommands, public testing::WithParamInterface<NudgeCase> {};

// A plain arrow moves by 1 and shift by 10 at 100%. Below that the shifted step grows as the zoom
// shrinks, 20 at 50% and 40 at 25%, but at 200% it stays 10.
TEST_P(NudgeKeys, MoveTheCurrentLayerByTheStep)
{
    add_layer();
    document_->zoom = GetParam().zoom;
    current_tool = 16;
    press(GetParam().arrow, 0, GetParam().modifiers);
    EXPECT_EQ(layer_->h, 30 + GetParam().dh);
    EXPECT_EQ(layer_->v, 20 + GetParam().dv);
    // The bounds must move along with h and v and keep their size: 20 up turns 20, 30, 60, 90 into
    // 0, 30, 40, 90.
    EXPECT_EQ(layer_->bounds, (OktRect{int16_t(20 + GetParam().dv), int16_t(30 + GetParam().dh),
                                       int16_t(60 + GetParam().dv), int16_t(90 + GetParam().dh)}));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, NudgeKeys,
    testing::Values(NudgeCase{"RightAt100", 0x10000, kOktCharRight, 0, 1, 0},
                    NudgeCase{"ShiftRightAt100", 0x10000, kOktCharRight, kOktShiftKey, 10, 0},
                    NudgeCase{"ShiftLeftAt200", 0x20000, kOktCharLeft, kOktShiftKey, -10, 0},
                    NudgeCase{"ShiftUpAt50", 0x8000, kOktCharUp, kOktShiftKey, 0, -20},
                    NudgeCase{"ShiftDownAt25", 0x4000, kOktCharDown, kOktShiftKey, 0, 40}),
    [](const testing::TestParamInfo<NudgeCase>& c) { return std::string(c.param.name); });

// ---- Delete and the cmd shortcuts

TEST_F(KeyCommands, DeleteClearsTheSelectionAndRecordsDelete)
{
    document_->paper_color = 0x00FFFFFF;
    // The selection is written straight into the document, so that the only thing recorded is the
    // Delete itself.
    document_->has_selection = 1;
    document_->rect_selection = 1;
    document_->selection_rect = OktRect{5, 5, 10, 10};
    press(kOktCharDelete);
    // The paper colour arrives with its high byte set to 0xFF. The rectangle's bottom and right
    // edges are exclusive, so pixel 9 is the last one cleared and 10 keeps the fill.
    EXPECT_EQ(canvas_at(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(canvas_at(10, 10), kCanvasFill);
    EXPECT_EQ(recorded(), (std::vector<RecordedHeader>{{49, 0}}));
}

TEST_F(KeyCommands, CmdTabOnTheOnlyDocumentDoesNothing)
{
    // Linked in by hand so that the shortcut has one open document to walk; it is unlinked at the
    // end so the ring does not keep the fixture's document.
    list_insert_after(&open_documents, document_);
    press(kOktCharTab, kOktKeyTab, kOktCmdKey);
    press(kOktCharTab, kOktKeyTab, kOktCmdKey | kOktShiftKey);
    EXPECT_EQ(front_document(), document_);
    list_unlink(document_);
}

TEST_F(KeyCommands, CmdShiftEqualsZoomsInByTenNinthsUpToSixteen)
{
    document_->zoom = 0x10000;
    // Sent once as '+' and once as '=' with the same key code. In 16.16 the new zoom is about
    // 72818, and the tolerance leaves room for rounding.
    press('+', kOktKeyEqual, kOktCmdKey | kOktShiftKey);
    EXPECT_NEAR(document_->zoom / 65536.0, 10.0 / 9.0, 1e-3);
    // 16 << 16 is 1600%, the upper limit, so a further step must leave the zoom exactly there.
    document_->zoom = 16 << 16;
    press('=', kOktKeyEqual, kOktCmdKey | kOktShiftKey);
    EXPECT_EQ(document_->zoom, 16 << 16);
}

TEST_F(KeyCommands, CmdShiftBOffersToTurnTracingPaperOffFirst)
{
    // Alerts answer their first button here: "Turn Off".
    g_clone_source = document_;
    // Both the source and the switch are set, and the single press must do two things: turn the
    // paper off and still go on to the dialog.
    tracing_paper_on = 1;
    dispatch_recorder::start({"brightness_contrast_dialog"});
    press('B', kOktKeyB, kOktCmdKey | kOktShiftKey);
    EXPECT_EQ(tracing_paper_on, 0);
    EXPECT_EQ(dispatch_recorder::g_log, (dispatch_recorder::Calls{"brightness_contrast_dialog(0)"}));
    g_clone_source = nullptr;
}

// ---- Typed text

TEST_F(KeyCommands, TypingIntoATextLayerTakesThePendingKeysInOnePass)
{
    // Lives on the stack and is never linked into the floaters; only current_floater points to it,
    // so that is cleared before the test returns.
    FloaterRecord text;
    text.type = kFloaterText;
    text.selected = 1;
    document_->current_floater = &text;
    current_tool = 13;
    dispatch_recorder::start({"text_tool_command_b", "text_tool_command_a"});
    // The queue holds 64 events: the first key and 63 behind it.
    const std::string typed = "The quick brown fox jumps over the lazy dog, again and again and";
    ASSERT_EQ(typed.size(), 64u);
    // Starts at 1 because press delivers the first character itself. Odd places are posted as
    // key-downs and even ones as auto-repeats, to show that both kinds are taken.
    for (size_t i = 1; i < typed.size(); ++i)
        ASSERT_EQ(OktPPostEvent(i % 2 ? kOktKeyDown : kOktAutoKey, uint8_t(typed[i]), nullptr), 0);
    press(uint8_t(typed[0]));
    dispatch_recorder::Calls expected;
    for (char c : typed)
        expected.push_back("text_tool_command_b(" + std::to_string(uint8_t(c)) + ")");
    // One call for each character, in typing order, and none to text_tool_command_a.
    EXPECT_EQ(dispatch_recorder::g_log, expected);
    OktEventRecord left;
    // Nothing may be left behind: the one press has to empty the queue of both kinds of key event.
    EXPECT_FALSE(OktGetNextEvent(kOktKeyDownMask | kOktAutoKeyMask, &left));
    document_->current_floater = nullptr;
}

// ---- The cmd shortcuts over document windows

namespace windows {

class KeyCommandsOverWindows : public DocumentWindowTest {};

// Does the same as press, but without defaults, so each call spells out its key code and
// modifiers.
void press_command(uint8_t character, uint8_t code, uint16_t modifiers)
{
    OktEventRecord event = key(character, code, modifiers);
    handle_key_down(&event);
}

TEST_F(KeyCommandsOverWindows, CmdTabWalksTheOpenDocumentsBothWaysAroundTheEnds)
{
    DocumentRecord* first = open_untitled();
    DocumentRecord* second = open_untitled();
    DocumentRecord* third = open_untitled();
    ASSERT_TRUE(first && second && third);
    // The order of open_documents, which the keys follow.
    std::vector<DocumentRecord*> order;
    // Reads the order from the ring instead of assuming it is the order of opening. The head is
    // not a document, so the walk stops on reaching it.
    for (CircularList* link = open_documents.next; link != &open_documents; link = link->next)
        order.push_back(static_cast<DocumentRecord*>(link));
    ASSERT_EQ(order.size(), 3u);
    const auto at = [&](DocumentRecord* d) {
        return size_t(std::find(order.begin(), order.end(), d) - order.begin());
    };
    // Four steps over three documents are sure to cross the end of the list once, whichever one is
    // in front.
    for (int step = 0; step < 4; ++step) {
        const size_t from = at(front_document());
        press_command(kOktCharTab, kOktKeyTab, kOktCmdKey);
        EXPECT_EQ(front_document(), order[(from + 1) % 3]) << "step " << step;
    }
    for (int step = 0; step < 4; ++step) {
        const size_t from = at(front_document());
        press_command(kOktCharTab, kOktKeyTab, kOktCmdKey | kOktShiftKey);
        // Adding 2 modulo 3 is one step back without going below zero: from 0 it gives 2.
        EXPECT_EQ(front_document(), order[(from + 2) % 3]) << "back, step " << step;
    }
}

TEST_F(KeyCommandsOverWindows, CmdShiftWClosesEveryDocument)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(open_untitled(), nullptr);
    // One press must close all three windows, not just the front one.
    press_command('W', kOktKeyW, kOktCmdKey | kOktShiftKey);
    EXPECT_EQ(open_document_count(), 0);
    EXPECT_EQ(front_document(), nullptr);
}

} // namespace windows

} // namespace
} // namespace key_commands_test
