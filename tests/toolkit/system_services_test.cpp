/*
 * Exercises the toolkit's services around the platform layer: port colours, version text, opening
 * documents, key translation, clipboard, colour chooser, keyboard script, resources and small
 * system queries. Tests that would need a user or a desktop set up a replacement first, such as a
 * harmless opener program or a queued chooser reply, then call the toolkit and look at what
 * reached the platform. Much of that platform state is process-wide, so several tests reset it
 * before they start, after they finish, or both.
 */
#include "toolkit/system_services.h"

#include <cstring>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/okt_colorpicker.h"
#include "platform/okt_colors.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_scrap.h"
#include "platform/plat_shell.h"
#include "tests/support/temp_folder.h"
#include "tests/toolkit/temp_res_file.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_string.h"

namespace {

// A file that exists for the length of one test.
class TempFile {
  public:
    // Runs after folder_ and path_ are built. An empty file is enough, since the tests only need
    // the path to exist.
    TempFile() { write_file_bytes(path_, std::string_view("")); }
    // The pointer belongs to path_ and is valid only while this object lives.
    const char* path() const { return path_.c_str(); }

  private:
    // Must stay declared before path_, whose initializer uses it; members are built in declaration
    // order.
    TempFolder folder_;
    std::string path_ = folder_ / "lumarti_open";
};

// Runs `true` instead of the desktop's opener, so that opening starts nothing.
class QuietOpener : public testing::Test {
  protected:
    // The command true ignores its arguments and exits with success, so an open that reaches it
    // counts as successful.
    void SetUp() override { plat_shell_set_opener("true"); }
    // Also runs after a failed assertion, and replaces an opener that the test body set itself.
    void TearDown() override { plat_shell_set_opener(nullptr); }
};

} // namespace

// Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 0x80 becomes 0x8080 =
// 32896, and 0xFF becomes exactly 65535.
TEST(PortColors, PackedRgbWidensEachChannelBy257)
{
    OktPort port;
    // The colour calls take no port and act on the current one, so this has to come first.
    OktSetPort(&port);
    set_fore_color_rgb(0xFF8000);
    set_back_color_rgb(0x0140FE);
    OktRGBColor fore, back;
    OktGetForeColor(&fore);
    OktGetBackColor(&back);
    EXPECT_EQ(fore, (OktRGBColor{65535, 32896, 0}));
    EXPECT_EQ(back, (OktRGBColor{257, 64 * 257, 254 * 257}));
    // The port is a local variable; without this the current port would point at a dead object
    // after the test.
    OktSetPort(nullptr);
}

// Parsing stops at the first part that is not a number, so 9.x.3 loses its 3 as well. Without a
// first number the major version is 1. A nonzero fourth number becomes the build and sets the
// stage to 98, while a fourth number of 0 leaves both at 0. A number too large for int32_t clamps
// to 2147483647, and parsing goes on behind it.
TEST(VersionText, ParsesUpToFourNumbers)
{
    struct Case {
        const char* text;
        int32_t major, minor, fix;
        uint8_t stage;
        int32_t build;
    };
    const Case cases[] = {
        {"8.0.86", 8, 0, 86, 0, 0},    {"8.1.0.2", 8, 1, 0, 98, 2},
        {"8.0.0.0", 8, 0, 0, 0, 0},    {"7", 7, 0, 0, 0, 0},
        {"6.5", 6, 5, 0, 0, 0},        {"", 1, 0, 0, 0, 0},
        {"x.2", 1, 0, 0, 0, 0},        {"9.x.3", 9, 0, 0, 0, 0},
        {" 3. 4", 3, 4, 0, 0, 0}, // each number may have leading blanks
        {"1.2.3.-1", 1, 2, 3, 98, -1}, {"99999999999.1", 2147483647, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // No row wants these starting values, so an output that the parser leaves unset shows up
        // as a failure.
        int32_t major = -5, minor = -5, fix = -5, build = -5;
        uint8_t stage = 7;
        parse_version_text(c.text, major, minor, fix, stage, build);
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
        EXPECT_EQ(fix, c.fix) << c.text;
        EXPECT_EQ(stage, c.stage) << c.text;
        EXPECT_EQ(build, c.build) << c.text;
    }
}

TEST(VersionText, ProgramVersionIsTheProjectVersion)
{
    // Each start value differs from the wanted one, so every output has to be written for the test
    // to pass.
    int32_t major = 0, minor = -1, fix = -1, build = -1;
    uint8_t stage = 1;
    get_app_version(major, minor, fix, stage, build);
    EXPECT_EQ(major, 8);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(fix, 0);
    EXPECT_EQ(stage, 0);
    EXPECT_EQ(build, 0);
}

TEST_F(QuietOpener, OpeningReportsMissingFilesAndOpenerFailures)
{
    TempFile file;
    EXPECT_EQ(open_document_by_name(TQZString1023(file.path())), kQZNoError);
    EXPECT_EQ(open_document_by_name(TQZString1023("/nonexistent/lumarti/missing.rif")), kQZCannotOpen);
    // A URL names no file here.
    EXPECT_EQ(open_document_by_name(TQZString1023("https://example.invalid/a%20b")), kQZNoError);
    plat_shell_set_opener("lumarti-no-such-opener");
    // The same file opened before, so this error comes from the opener that cannot be started and
    // not from the path.
    EXPECT_EQ(open_document_by_name(TQZString1023(file.path())), kQZCannotOpen);
}

TEST_F(QuietOpener, FileObjectsOpenOnlyWhenTheyExist)
{
    TempFile file;
    QZRef<IQZFile> ref;
    new_file_object(ref.Address());
    // Fatal on purpose, because the lines below dereference the object.
    ASSERT_NE(ref.Get(), nullptr);
    // Setting a path to a missing file succeeds; the error appears only when the object is opened.
    ASSERT_EQ(ref->SetFullPath(TQZString1023("/nonexistent/lumarti/missing.rif"), false), kQZNoError);
    EXPECT_EQ(open_file_object(ref.Get()), kQZCannotOpen);
    // The same object can be given another path after a failed open.
    ASSERT_EQ(ref->SetFullPath(TQZString1023(file.path()), false), kQZNoError);
    EXPECT_EQ(open_file_object(ref.Get()), kQZNoError);
}

// Function keys share key code 16 and are told apart by the function number, to which shift adds
// 16: 0x7B is 12, with shift 28. Key 0x12 also gives 16, but with function 0. The digit codes
// tried here, 0x60 and 0x69, translate with the keypad flag set, while 0x65 without it gives 0.
// Codes with no translation, such as 0x41, give 0 for both outputs.
TEST(VirtualKeys, TranslateToTheProgramsKeyCodes)
{
    struct Case {
        uint32_t vk;
        bool shift, keypad;
        int16_t key, function;
    };
    const Case cases[] = {
        {0x11, false, false, 6, 0},  {0x12, false, false, 16, 0},  {0x21, false, false, 11, 0},
        {0x22, false, false, 12, 0}, {0x23, false, false, 4, 0},   {0x24, false, false, 1, 0},
        {0x25, false, false, 28, 0}, {0x26, false, false, 30, 0},  {0x27, false, false, 29, 0},
        {0x28, false, false, 31, 0}, {0x2D, false, false, 5, 0},   {0x2E, false, false, 127, 0},
        {0x5B, false, false, 14, 0}, {0x5C, false, false, 15, 0},  {0x5D, false, false, 17, 0},
        {0x60, false, true, '0', 0}, {0x69, false, true, '9', 0},  {0x65, false, false, 0, 0},
        {0x70, false, false, 16, 1}, {0x7B, false, false, 16, 12}, {0x70, true, false, 16, 17},
        {0x7B, true, false, 16, 28}, {0x7C, false, false, 0, 0},   {0x41, true, true, 0, 0},
        {0x11, true, true, 6, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that both outputs are written even for a code with no translation.
        int16_t key = -1, function = -1;
        virtual_key_to_mac_key(c.vk, c.shift, key, function, c.keypad);
        EXPECT_EQ(key, c.key) << std::hex << c.vk;
        EXPECT_EQ(function, c.function) << std::hex << c.vk;
    }
}

TEST(ClipboardText, TextRoundTripsAndEndsAtItsFirstNul)
{
    // The clipboard outlives a single test, so text left by earlier code would break the checks
    // for an empty one.
    OktSystemClipboardClear();
    TQZString255 out("unchanged");
    EXPECT_FALSE(clipboard_has_text());
    EXPECT_FALSE(paste_text_from_clipboard(out));
    // A failed paste leaves the caller's string as it was.
    EXPECT_STREQ(out.Text(), "unchanged");

    ASSERT_TRUE(copy_text_to_clipboard(TQZString255("caf\xE9 au lait")));
    EXPECT_TRUE(clipboard_has_text());
    ASSERT_TRUE(paste_text_from_clipboard(out));
    EXPECT_STREQ(out.Text(), "caf\xE9 au lait");

    // The explicit length carries the NUL and the two bytes after it into the string; pasting
    // gives back only "ab".
    ASSERT_TRUE(copy_text_to_clipboard(TQZString255("ab\0cd", 5)));
    ASSERT_TRUE(paste_text_from_clipboard(out));
    EXPECT_EQ(out.ByteLength(), 2u);

    // A fixed string takes what fits.
    ASSERT_TRUE(copy_text_to_clipboard(TQZString255("0123456789abcdefghij")));
    // Holds 15 characters, so the paste succeeds with the first 15 of 20 and drops the rest
    // without an error.
    TQZString15 small;
    ASSERT_TRUE(paste_text_from_clipboard(small));
    EXPECT_STREQ(small.Text(), "0123456789abcde");
    OktSystemClipboardClear();
}

// The low byte of each chosen channel is dropped, so full intensity 0xFFFF is stored as 0xFF00. In
// the other direction the high byte is repeated for display: 0xAB12 is shown as 0xABAB, and 0x00FF
// as 0.
TEST(ColorChooser, ConfirmedChannelsAreStoredTimes256)
{
    OktHeadlessResetColorReplies();
    // The reply must be queued before the dialog call, which takes its answer from the queue.
    OktHeadlessQueueColorReply(true, OktRGBColor{0x1212, 0x3434, 0xFFFF});
    OktRGBColor color{0xAB12, 0xCD34, 0x00FF};
    ASSERT_TRUE(choose_color_dialog(color));
    EXPECT_EQ(color, (OktRGBColor{0x1200, 0x3400, 0xFF00}));
    // The chooser starts on the high bytes of the channels.
    EXPECT_EQ(OktHeadlessLastColorShown(), (OktRGBColor{0xABAB, 0xCDCD, 0x0000}));
}

// The channel is cut and not rounded: 0x80FF stays at 0x8000 and 0xFFFE does not reach the next
// step.
TEST(ColorChooser, EachChannelKeepsItsHighByte)
{
    struct Case {
        uint16_t chosen, stored;
    };
    const Case cases[] = {
        {0x8000, 0x8000}, {0x7FFF, 0x7F00}, {0x80FF, 0x8000}, {0x0000, 0x0000}, {0x00FF, 0x0000},
        {0x0100, 0x0100}, {0xFEFF, 0xFE00}, {0xFFFE, 0xFF00}, {0xFFFF, 0xFF00},
    };
    for (const Case& c : cases) {
        OktHeadlessResetColorReplies();
        OktHeadlessQueueColorReply(true, OktRGBColor{c.chosen, c.chosen, c.chosen});
        // None of these values is a wanted result, so a colour left untouched cannot pass.
        OktRGBColor color{1, 2, 3};
        ASSERT_TRUE(choose_color_dialog(color));
        EXPECT_EQ(color, (OktRGBColor{c.stored, c.stored, c.stored})) << std::hex << c.chosen;
    }
}

TEST(ColorChooser, CancelAndAnEmptyQueueLeaveTheColour)
{
    OktHeadlessResetColorReplies();
    OktHeadlessQueueColorReply(false, OktRGBColor{1, 2, 3});
    OktRGBColor color{0x1000, 0x2000, 0x3000};
    EXPECT_FALSE(choose_color_dialog(color));
    // The single queued reply was used up by the call before; an empty queue counts as a cancel
    // too.
    EXPECT_FALSE(choose_color_dialog(color));
    EXPECT_EQ(color, (OktRGBColor{0x1000, 0x2000, 0x3000}));
}

TEST(KeyboardScript, RomanScriptNeedsNoSwitch)
{
    OktHeadlessResetEvents();
    // An arbitrary marker: the function may store a script here only when it really switches.
    int16_t saved = 77;
    EXPECT_FALSE(keyboard_script_to_roman(saved));
    EXPECT_EQ(saved, 77);
    // -1 means that no script has been set since the reset.
    EXPECT_EQ(OktHeadlessLastKeyScript(), -1);
    // With Roman current, restoring to a saved Roman script does nothing ...
    keyboard_script_restore(0);
    EXPECT_EQ(OktHeadlessLastKeyScript(), -1);
    // ... and to another script switches back to it.
    keyboard_script_restore(1);
    EXPECT_EQ(OktHeadlessLastKeyScript(), 1);
    // Clears the recorded script switch, so that later tests do not see it.
    OktHeadlessResetEvents();
}

TEST(LoadStringResource, LoadTheProgramsStrings)
{
    OktResItem damaged = string_resource(4100, "ab");
    // The first byte is the length of the counted string. Loading must limit it to the two
    // characters present, and the load still reports success.
    damaged.data[0] = 10; // claims more characters than it holds
    TempResFile file({string_resource(4097, "Lumarti Document"), string_resource(4099, ""), damaged});
    ASSERT_TRUE(file.open());
    TQZString255 text("old");
    EXPECT_EQ(load_string_resource(4097, text), 0u);
    EXPECT_STREQ(text.Text(), "Lumarti Document");
    EXPECT_EQ(load_string_resource(4099, text), kResourceNameNotFound);
    EXPECT_STREQ(text.Text(), "");
    // Filled again so that the next check proves a failed load does not leave the old text behind.
    text.AssignCString("old");
    EXPECT_EQ(load_string_resource(4098, text), kResourceNameNotFound);
    EXPECT_STREQ(text.Text(), "");
    EXPECT_EQ(load_string_resource(4100, text), 0u);
    EXPECT_STREQ(text.Text(), "ab");
}

TEST(RemoveAndDisposeResource, TakesTheResourceOutOfItsFile)
{
    // Opened for writing, because removing a resource changes the file's contents.
    TempResFile file({string_resource(200, "gone"), string_resource(201, "kept")}, kOktResReadWrite);
    ASSERT_TRUE(file.open());
    OktHandle h = OktGet1Resource(OktFourCC("STR "), 200);
    ASSERT_NE(h, nullptr);
    // After a true result the handle has been disposed of and must not be used again.
    EXPECT_TRUE(remove_and_dispose_resource(h));
    EXPECT_EQ(OktGet1Resource(OktFourCC("STR "), 200), nullptr);
    EXPECT_NE(OktGet1Resource(OktFourCC("STR "), 201), nullptr);
}

// A false result means nothing was freed: the handle stays valid and still belongs to the resource
// file. Freeing it anyway would leave the file with a dangling handle.
TEST(RemoveAndDisposeResource, AProtectedResourceStaysWithItsHandle)
{
    OktResItem locked = string_resource(200, "locked");
    locked.attributes = kOktResProtected;
    TempResFile file({locked}, kOktResReadWrite);
    ASSERT_TRUE(file.open());
    OktHandle h = OktGet1Resource(OktFourCC("STR "), 200);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(remove_and_dispose_resource(h));
    // Still the file's resource, with its data: the handle was not freed.
    EXPECT_EQ(OktGet1Resource(OktFourCC("STR "), 200), h);
    // Fatal on a mismatch, so that memcmp below cannot read past the end of a shorter block.
    ASSERT_EQ(OktGetHandleSize(h), int32_t(locked.data.size()));
    EXPECT_EQ(std::memcmp(*h, locked.data.data(), locked.data.size()), 0);
}

TEST(SystemServicesInfo, UserNameMemoryAndBell)
{
    TQZString255 name;
    ASSERT_TRUE(get_user_name(name));
    EXPECT_GT(name.ByteLength(), 0u);

    QZMemoryStatus status;
    get_memory_status(status);
    EXPECT_GT(status.totalPhysical, 0u);
    EXPECT_LE(status.available, status.totalPhysical);

    // The count runs for the whole process, so only the difference across one call is meaningful.
    const uint32_t rings = plat_beep_count();
    system_beep(200);
    EXPECT_EQ(plat_beep_count(), rings + 1);
}

TEST(DebugMessage, WritesTheTextAsACountedString)
{
    // Has to be a writable array and not a pointer to a literal, since the call changes it. Its 10
    // bytes hold 9 characters and a terminator, which is just enough for a length byte and the 9
    // characters.
    char text[] = "tile lost";
    // Capturing has to start before the call, or the message goes to the real stderr.
    testing::internal::CaptureStderr();
    debug_message(text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tile lost\n");
    EXPECT_EQ(text[0], 9); // converted in place
}

TEST(MouseCapture, FollowsTheFlag)
{
    set_mouse_capture(true);
    EXPECT_TRUE(OktMouseCaptured());
    // Also releases the mouse, so that the capture does not carry over into later tests.
    set_mouse_capture(false);
    EXPECT_FALSE(OktMouseCaptured());
}
