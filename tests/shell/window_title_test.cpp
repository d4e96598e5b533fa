// Document window titles: the formats with their argument orders, frame
// numbers of a movie, the output-preview suffix, and names kept as data.
#include "shell/window_title.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/enable_rule_services.h"
#include "shell/frontview_services.h"
#include "tests/shell/front_view_fixture.h"

namespace window_title_test {
namespace {

using front_view_test::FrontViewTest;
using front_view_test::set_counted;
using front_view_test::text_of;

// Checks document window titles from the text filler up to the window itself. format_title puts
// numbered arguments into a format; document_window_title chooses name and zoom, or name and frame
// numbers when the document has a frame stack; the update and refresh calls put the result on a
// window, from which shown_title reads it back. Names and titles are counted strings, a length
// byte followed by at most 255 characters, so set_counted and text_of convert at the edges. The
// output-preview plug-in is a shared switch, and a test that turns it on must reset it.
struct FormatCase {
    const char* name;
    const char* format;
    std::vector<std::string> args;
    std::string title;
};

class FormatTitle : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTitle, FillsTheArgumentsOnce)
{
    const FormatCase& c = GetParam();
    uint8_t format[256], title[256];
    // Owns the argument buffers, while args only borrows pointers into them, so stored has to live
    // until format_title has returned.
    std::vector<std::vector<uint8_t>> stored;
    std::vector<const uint8_t*> args;
    for (const std::string& arg : c.args) {
        stored.emplace_back(256);
        set_counted(stored.back().data(), arg);
    }
    for (const auto& arg : stored)
        args.push_back(arg.data());
    set_counted(format, c.format);
    format_title(format, args.data(), int(args.size()), title);
    EXPECT_EQ(text_of(title), c.title);
}

// A leading tilde moves the name from first argument to last. With Pic and 50%, "~^0 - ^1" takes
// ^0 as 50% and ^1 as Pic; with Film, 2 and 9, "~^0/^1 ^2" gives 2/9 Film. The tilde itself is not
// shown. A caret that names no argument, such as ^7 with two given, or one at the very end, stays
// as written. CutAt255 asks for 200 + 200 = 400 characters and keeps the first 255, all that a
// length byte can count.
INSTANTIATE_TEST_SUITE_P(
    Formats, FormatTitle,
    testing::Values(FormatCase{"NameThenZoom", "^0 @ ^1", {"Pic", "50%"}, "Pic @ 50%"},
                    FormatCase{"TildeZoomFirst", "~^0 - ^1", {"Pic", "50%"}, "50% - Pic"},
                    FormatCase{
                        "FrameNumbers", "^0 (frame ^1 of ^2)", {"Film", "6", "6"}, "Film (frame 6 of 6)"},
                    FormatCase{"TildeFramesFirst", "~^0/^1 ^2", {"Film", "2", "9"}, "2/9 Film"},
                    // A name is data: its own carets and digits are never filled in.
                    FormatCase{"CaretInName", "^0 @ ^1", {"a^1b^0", "50%"}, "a^1b^0 @ 50%"},
                    FormatCase{"UnknownParameter", "^0 ^7", {"Pic", "5%"}, "Pic ^7"},
                    FormatCase{"CaretAtTheEnd", "^0^", {"Pic", "5%"}, "Pic^"},
                    FormatCase{"CutAt255", "^0^0", {std::string(200, 'n'), "5%"}, std::string(255, 'n')}),
    [](const testing::TestParamInfo<FormatCase>& param_info) { return std::string(param_info.param.name); });

struct FrameCase {
    const char* name;
    int32_t frame, count;
    const char* title;
};

// FrontViewTest is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class FrameTitle : public FrontViewTest, public testing::WithParamInterface<FrameCase> {};

// A movie's title counts frames from 1; standing past the last frame (index
// equal to the count) shows one frame more.
TEST_P(FrameTitle, CountsFramesFromOne)
{
    const FrameCase& c = GetParam();
    // This name must not appear in the title: once a frame stack is set, its own file_name is
    // used.
    DocumentRecord* document = make_document(20, 20, "Ignored");
    FrameStack stack;
    set_counted(stack.file_name, "Walk");
    stack.current_frame = c.frame;
    stack.frame_count = c.count;
    document->frame_stack = &stack;
    uint8_t title[256];
    document_window_title(*document, title);
    // The stack is a local variable, so the document must let go of it before the test ends and
    // the pointer goes stale.
    document->frame_stack = nullptr;
    EXPECT_EQ(text_of(title), c.title);
}

// Index 0 gives frame 1 and index 4 gives frame 5, both of 5. Index 5 gives 6, and the total rises
// with it to 6, so the title does not read 6 of 5.
INSTANTIATE_TEST_SUITE_P(Frames, FrameTitle,
                         testing::Values(FrameCase{"First", 0, 5, "Walk (frame 1 of 5)"},
                                         FrameCase{"Last", 4, 5, "Walk (frame 5 of 5)"},
                                         FrameCase{"PastTheLast", 5, 5, "Walk (frame 6 of 6)"}),
                         [](const testing::TestParamInfo<FrameCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

// The output-preview suffix needs both the document's flag and the plug-in.
TEST_F(FrontViewTest, OutputPreviewSuffixNeedsThePlugin)
{
    DocumentRecord* document = make_document(20, 20, "Print");
    // Zoom is a fixed-point number with 16 fraction bits: 0x10000 is 1.0, shown as 100%.
    document->zoom = 0x10000;
    document->output_preview = 1;
    uint8_t title[256];
    document_window_title(*document, title);
    EXPECT_EQ(text_of(title), "Print @ 100%");
    enable_rule_stand_ins().output_preview_plugin = true;
    document_window_title(*document, title);
    // Reset as soon as the title is made, since the switch is shared and would otherwise leak into
    // later tests.
    reset_enable_rule_stand_ins();
    EXPECT_EQ(text_of(title), "Print @ 100% (Output Preview)");
}

// A document window titled "x".
OktWindowRecord* new_window()
{
    // The caller owns the window and ends its test with OktDisposeWindow.
    const OktRect bounds{60, 40, 200, 300};
    return OktNewCWindow(nullptr, &bounds, reinterpret_cast<const uint8_t*>("\x01x"), true, kOktDocumentProc,
                         kOktInFront, true, 0);
}

std::string shown_title(OktWindowRecord* window)
{
    uint8_t title[256];
    OktGetWTitle(window, title);
    return text_of(title);
}

TEST_F(FrontViewTest, UpdateSetsTheWindowTitle)
{
    DocumentRecord* document = make_document(20, 20, "Sketch;(1)");
    // 0x4000 / 0x10000 = 0.25, hence the 25%.
    document->zoom = 0x4000;
    OktWindowRecord* window = new_window();
    ASSERT_NE(window, nullptr);
    update_document_window_title(window, document);
    EXPECT_EQ(shown_title(window), "Sketch;(1) @ 25%");
    update_document_window_title(window, nullptr); // nothing without a document
    EXPECT_EQ(shown_title(window), "Sketch;(1) @ 25%");
    OktDisposeWindow(window);
}

// The refresh every dab asks for keeps the title current through every change
// of what it is made of, and puts back a title set from elsewhere.
TEST_F(FrontViewTest, RefreshKeepsTheTitleCurrent)
{
    DocumentRecord* document = make_document(20, 20, "Sketch");
    document->zoom = 0x4000;
    OktWindowRecord* window = new_window();
    ASSERT_NE(window, nullptr);
    const auto shown = [window] { return shown_title(window); };
    refresh_document_window_title(window, document);
    EXPECT_EQ(shown(), "Sketch @ 25%");
    refresh_document_window_title(window, document);
    EXPECT_EQ(shown(), "Sketch @ 25%");
    document->zoom = 0x20000;
    refresh_document_window_title(window, document);
    EXPECT_EQ(shown(), "Sketch @ 200%");
    set_counted(document->file_name, "Sketch 2");
    refresh_document_window_title(window, document);
    EXPECT_EQ(shown(), "Sketch 2 @ 200%");
    document->output_preview = 1;
    enable_rule_stand_ins().output_preview_plugin = true;
    refresh_document_window_title(window, document);
    EXPECT_EQ(shown(), "Sketch 2 @ 200% (Output Preview)");
    // The document's own flag stays at 1 here. Only the plug-in goes away, and that alone has to
    // drop the suffix at the next refresh.
    reset_enable_rule_stand_ins();
    refresh_document_window_title(window, document);
    EXPECT_EQ(shown(), "Sketch 2 @ 200%");
    // current_frame is left at its initial value, which the title counts as frame 1.
    FrameStack stack;
    set_counted(stack.file_name, "Walk");
    stack.frame_count = 5;
    document->frame_stack = &stack;
    refresh_document_window_title(window, document);
    EXPECT_EQ(shown(), "Walk (frame 1 of 5)");
    stack.current_frame = 3;
    refresh_document_window_title(window, document);
    EXPECT_EQ(shown(), "Walk (frame 4 of 5)");
    // Without the stack the title must go back to the document's name and zoom, replacing the text
    // set directly on the window in the next line.
    document->frame_stack = nullptr;
    OktSetWTitle(window, reinterpret_cast<const uint8_t*>("\x05other"));
    refresh_document_window_title(window, document);
    EXPECT_EQ(shown(), "Sketch 2 @ 200%");
    // Another document in the same window.
    DocumentRecord* other = make_document(20, 20, "Other");
    other->zoom = 0x10000;
    refresh_document_window_title(window, other);
    EXPECT_EQ(shown(), "Other @ 100%");
    OktDisposeWindow(window);
}

} // namespace
} // namespace window_title_test
