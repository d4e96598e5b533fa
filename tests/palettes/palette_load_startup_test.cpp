// The palette module's start-up: every palette of the interface file with
// its fixed role, the background marker and pattern written back (or not,
// into a read-only file), and the windows shown.
#include "palettes/palette_startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "palettes/palette_drawing.h"
#include "palettes/palette_loading.h"
#include "palettes/palette_records.h"
#include "palettes/palette_states.h"
#include "platform/okt_memory.h"
#include "platform/okt_windows.h"
#include "shell/toolbox.h"
#include "tests/palettes/palette_load_fixture.h"

namespace palette_load_startup_test {
namespace {

using palette_load_fixture::Header;
using palette_load_fixture::PaletteLoadTest;
using palette_load_fixture::put_header;
using palette_load_fixture::put_state;
using palette_load_fixture::State;
using palette_load_fixture::Stream;
using palette_load_fixture::TestResFile;

// Checks what the palette module does at start-up with resource files built on the spot: palettes
// and their roles, the background pattern, widget pictures and plug-in icons. The helpers make
// big-endian resource bytes, which a test adds to file_ before reopening it with the permission it
// needs. Reopening may change the reference number, so interface_res_file or prefs_file_refnum is
// set from file_.Ref() afterwards and before the module's code runs. Results are read from the
// module's globals and from the file, either as resources or as raw bytes.
constexpr OktResType kPalette = OktFourCC("P3PA");
constexpr OktResType kPattern = OktFourCC("P3BP");
constexpr OktResType kMarker = OktFourCC("STR ");

std::vector<uint8_t> file_bytes(const std::string& path)
{
    // Reads past the resource calls to the bytes on disk. A file that can't be opened gives an
    // empty vector, so callers must check for that before comparing.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Palette `number`, with states 1 (60 x 200) and 2 (70 x 210) for palette 1.
std::vector<uint8_t> palette_stream(int16_t number)
{
    Stream s;
    Header h;
    h.number = number;
    // Makes each palette's width its own: palette 3 is 103 x 40.
    h.width = int16_t(100 + number);
    h.height = 40;
    // Palette 1 stores state 2 so that the loader's choice of state 1 shows. The others store
    // state 1 but have no states at all.
    h.current_state = number == 1 ? 2 : 1;
    h.states = number == 1 ? 2 : 0;
    put_header(s, h);
    // The state records follow the header directly, and as many as it announces, because the
    // stream is read in order.
    for (int16_t st = 1; st <= h.states; ++st) {
        State state;
        state.number = st;
        state.width = int16_t(50 + 10 * st);
        state.height = int16_t(190 + 10 * st);
        put_state(s, state);
    }
    return s.bytes;
}

class PaletteStartup : public PaletteLoadTest {
  protected:
    void TearDown() override
    {
        // The pattern is a global that outlives the test. Left set, it would let a later check for
        // a non-null pattern pass without any work done.
        OktDisposeHandle(g_palette_pattern);
        g_palette_pattern = nullptr;
        PaletteLoadTest::TearDown();
    }
    TestResFile file_;
};

TEST_F(PaletteStartup, LoadsEveryPaletteWithItsFixedRole)
{
    ASSERT_TRUE(file_.ok());
    for (int16_t n = 1; n <= 4; ++n)
        file_.Add(kPalette, int16_t(128 + n), palette_stream(n));
    // Add needs a writable file. Reopening writes the four palettes out and lets the loader see
    // them read-only.
    file_.Reopen(kOktResReadOnly);
    interface_res_file = file_.Ref();
    current_tool = 5;
    ASSERT_TRUE(load_all_palettes(file_.Ref()));
    EXPECT_EQ(current_tool, kToolBrush);

    PaletteRecord* tools = palette_by_number(1);
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->current_state, 1); // visual styles are off: 1, whatever the resource says
    ASSERT_NE(tools->current_state_record, nullptr);
    // 60 x 200 is state 1's size, so the window follows the state, neither the header's 101 x 40
    // nor state 2's 70 x 210.
    EXPECT_EQ(tools->window->portRect.right - tools->window->portRect.left, 60);
    EXPECT_EQ(tools->window->portRect.bottom - tools->window->portRect.top, 200);

    for (int16_t n = 1; n <= 4; ++n) {
        PaletteRecord* p = palette_by_number(n);
        ASSERT_NE(p, nullptr) << n;
        auto* object = static_cast<PaletteWindowObject*>(window_object_from_window(p->window));
        ASSERT_NE(object, nullptr) << n;
        EXPECT_TRUE(window_object_has_flag(object, kWindowKindPalette)) << n;
        EXPECT_EQ(object->palette, p) << n;
        EXPECT_EQ(object->menu_item, 0) << n;
        // Palette 4 is the one that starts hidden. Loading only records this in shown and
        // was_shown; no window is visible until show_palette_windows runs.
        EXPECT_EQ(object->shown, n == 4 ? 0 : 1) << n;
        EXPECT_EQ(object->was_shown, n == 4 ? 0 : 1) << n;
        EXPECT_FALSE(p->window->visible) << n;
    }
    // The stream stores closed as 0, so the 1 comes from palette 4's fixed role.
    EXPECT_EQ(palette_by_number(4)->closed, 1);
    // The stored state 1 doesn't exist in palette 2, and the loader leaves 0.
    EXPECT_EQ(palette_by_number(2)->current_state, 0);

    show_palette_windows();
    for (int16_t n = 1; n <= 4; ++n)
        EXPECT_EQ(palette_by_number(n)->window->visible, n != 4) << n;
}

TEST_F(PaletteStartup, AFileWithoutPalettesLoadsNone)
{
    ASSERT_TRUE(file_.ok());
    file_.Reopen(kOktResReadOnly);
    interface_res_file = file_.Ref();
    EXPECT_FALSE(load_all_palettes(file_.Ref()));
    EXPECT_TRUE(g_palette_list.list_empty());
}

// 'P3BP' 0 2 high and 3 wide with two pattern values: of kind 0 (four
// bytes a pixel) or of another kind (one byte a pixel).
std::vector<uint8_t> stored_pattern(uint8_t kind = 0)
{
    // Byte 0 is the kind, byte 1 the inverse flag, bytes 2 to 9 the two values, then height and
    // width in two bytes each. Pixels start at byte 14.
    std::vector<uint8_t> b = {
        kind, uint8_t(kind == 0 ? 1 : 0), 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0, 2, 0, 3};
    for (int i = 0; i < 6; ++i) {
        // Six pixels take 24 bytes for kind 0, 38 in all, and 6 bytes for another kind, 20 in all.
        // The last byte counts up so that no two pixels are alike.
        if (kind == 0)
            b.insert(b.end(), {0x00, 0x10, 0x20, uint8_t(0x30 + i)});
        else
            b.push_back(uint8_t(0x30 + i));
    }
    return b;
}

class PatternRewrite : public PaletteStartup, public testing::WithParamInterface<uint8_t> {};

TEST_P(PatternRewrite, WritesTheMarkerAndTheButtonFacePattern)
{
    ASSERT_TRUE(file_.ok());
    file_.Add(kPattern, 0, stored_pattern(GetParam()));
    file_.Reopen(kOktResReadWrite);
    interface_res_file = file_.Ref();
    write_use_system_background();

    // Kind 0, inverse 1, the two values, height 2, width 3, then six pixels
    // of the face colour 0xD8D8D8: 14 + 4 x 3 x 2 = 38 bytes.
    std::vector<uint8_t> want = {0, 1, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0, 2, 0, 3};
    // The same result is wanted for both kinds. Kind 3 starts with inverse 0 and 20 bytes, so the
    // rewrite has to set the flag and enlarge the resource too.
    for (int i = 0; i < 6; ++i)
        want.insert(want.end(), {0x00, 0xD8, 0xD8, 0xD8});
    EXPECT_EQ(file_.Stored(kPattern, 0), want);
    uint8_t name[256] = {};
    bool found = false;
    EXPECT_EQ(file_.Stored(kMarker, kBackgroundMarkerId, &found, name), (std::vector<uint8_t>{1, 1}));
    EXPECT_TRUE(found);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]),
              "Use system background (Windows)");

    // The pattern drawn with: bounds, face pixels, then kind 0 and the values.
    ASSERT_NE(g_palette_pattern, nullptr);
    // Bounds take bytes 0 to 7, pixels 8 to 31, the kind byte 32 and the values 33 to 40: 41 in
    // all. Stored has closed the file by now, so this handle must not depend on it.
    ASSERT_EQ(OktGetHandleSize(g_palette_pattern), 8 + 24 + 9);
    const auto* p = reinterpret_cast<const uint8_t*>(*g_palette_pattern);
    // In memory the numbers are in the machine's own byte order, unlike the big-endian file.
    // Entries 2 and 3 are bottom and right, equal to height and width as the origin is 0.
    const auto* bounds = reinterpret_cast<const int16_t*>(p);
    EXPECT_EQ(bounds[2], 2);
    EXPECT_EQ(bounds[3], 3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(p + 8)[i], 0x00D8D8D8u) << i;
    EXPECT_EQ(p[32], 0);
    EXPECT_EQ(std::vector<uint8_t>(p + 33, p + 41),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    EXPECT_EQ(g_palette_pattern_kind, 0);
}

// A kind-3 pattern holds one byte a pixel: it is rewritten as kind 0 all the same.
INSTANTIATE_TEST_SUITE_P(Kinds, PatternRewrite, testing::Values(uint8_t(0), uint8_t(3)),
                         [](const testing::TestParamInfo<uint8_t>& c) {
                             return "Kind" + std::to_string(c.param);
                         });

TEST_F(PaletteStartup, LeavesAReadOnlyFileAsItWas)
{
    ASSERT_TRUE(file_.ok());
    file_.Add(kPattern, 0, stored_pattern());
    // Closing puts the added pattern on disk, so the bytes read next are the complete file.
    file_.Close();
    const std::vector<uint8_t> before = file_bytes(file_.Path());
    // Two failed reads would both be empty and compare equal, hiding a lost file.
    ASSERT_FALSE(before.empty());
    file_.Reopen(kOktResReadOnly);
    interface_res_file = file_.Ref();
    write_use_system_background();
    EXPECT_NE(g_palette_pattern, nullptr); // drawn with all the same
    // What the program reads from the file is what it held.
    OktUseResFile(file_.Ref());
    OktHandle h = OktGet1Resource(kPattern, 0);
    ASSERT_NE(h, nullptr);
    const auto* data = reinterpret_cast<const uint8_t*>(*h);
    EXPECT_EQ(std::vector<uint8_t>(data, data + OktSizeResource(h)), stored_pattern());
    // The marker must be missing from the open file's map as well, not just from the disk.
    EXPECT_EQ(OktGet1Resource(kMarker, kBackgroundMarkerId), nullptr);
    // Closing writes out any pending change, so one made by mistake would show in the comparison.
    file_.Close();
    EXPECT_EQ(file_bytes(file_.Path()), before);
}

// Patterns that size no new one: 0 high, and a kind-0 one holding only a
// byte a pixel (its measures are not trusted beyond its bytes).
class PatternRefused : public PaletteStartup, public testing::WithParamInterface<int> {};

TEST_P(PatternRefused, KeepsTheOldPattern)
{
    ASSERT_TRUE(file_.ok());
    // Height 0 and width 3, with no pixel after the 14 bytes of header.
    std::vector<uint8_t> refused = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3};
    if (GetParam() == 1) {
        refused = stored_pattern(3);
        // Relabelled as kind 0, the 2 x 3 pattern would need 14 + 24 = 38 bytes, but it holds 20.
        refused[0] = 0;
    }
    file_.Add(kPattern, 0, refused);
    file_.Reopen(kOktResReadWrite);
    interface_res_file = file_.Ref();
    // Only the handle's identity matters, so its contents stay unset. TearDown disposes of it.
    OktHandle old = OktNewHandle(8);
    g_palette_pattern = old;
    write_use_system_background();
    EXPECT_EQ(g_palette_pattern, old);
    EXPECT_EQ(file_.Stored(kPattern, 0), refused);
}

INSTANTIATE_TEST_SUITE_P(Cases, PatternRefused, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& c) {
                             return c.param == 0 ? std::string("NoRows") : std::string("PixelsShort");
                         });

// A 'P3PC'-layout picture of h x w opaque 32-bit pixels.
std::vector<uint8_t> picture(int16_t h, int16_t w)
{
    // Four zero bytes, then height and width, high byte first. A 3 x 5 picture is 8 + 4 x 15 = 68
    // bytes long.
    std::vector<uint8_t> b = {0, 0, 0, 0, uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8), uint8_t(w)};
    b.resize(8 + size_t(4 * h * w), 0);
    return b;
}

TEST_F(PaletteStartup, LoadsTheWidgetPicturesUpToTheFirstOneMissing)
{
    ASSERT_TRUE(file_.ok());
    file_.Add(OktFourCC("P3BB"), 1, picture(3, 5));
    file_.Add(OktFourCC("P3BB"), 2, picture(2, 7));
    file_.Add(OktFourCC("P3BB"), 4, picture(9, 11)); // after the gap: never read
    file_.Reopen(kOktResReadOnly);
    interface_res_file = file_.Ref();
    load_palette_widget_pictures();
    EXPECT_NE(g_palette_widget_pictures[kWidgetFrame1], nullptr);
    EXPECT_NE(g_palette_widget_pictures[kWidgetFrame2], nullptr);
    for (int i = kWidgetFrame3; i < kWidgetPictureCount; ++i)
        EXPECT_EQ(g_palette_widget_pictures[i], nullptr) << i;
    EXPECT_EQ(g_palette_widget_sizes.frame1_height, 3);
    EXPECT_EQ(g_palette_widget_sizes.frame1_width, 5);
    EXPECT_EQ(g_palette_widget_sizes.frame2_width, 7);
    // A picture that wasn't loaded leaves its sizes at 0.
    EXPECT_EQ(g_palette_widget_sizes.thumb_width, 0);
    // Resource 4 is in the file, yet nothing is returned for it, because loading stopped at the
    // missing 3.
    EXPECT_EQ(palette_widget_picture(4), nullptr);
    EXPECT_EQ(palette_widget_picture(0), nullptr);
    EXPECT_EQ(OktCurResFile(), file_.Ref());
}

TEST_F(PaletteStartup, KeepsPluginIconsInThePreferencesFileByNumber)
{
    ASSERT_TRUE(file_.ok());
    // Number 7 is never given out again in this test, so its absence later shows that the init
    // call deleted it and not that a new icon replaced it.
    file_.Add(OktFourCC("FSBI"), 7, picture(1, 1)); // left from an earlier run
    file_.Reopen(kOktResReadWrite);
    const int16_t saved_prefs = prefs_file_refnum;
    prefs_file_refnum = file_.Ref();
    init_plugin_palette_list();
    EXPECT_TRUE(list_is_empty(&g_plugin_palette_list));
    OktHandle first = OktNewHandle(8);
    OktHandle second = OktNewHandle(12);
    std::memset(*first, 1, 8);
    std::memset(*second, 2, 12);
    add_plugin_palette_record(first, 1, Counted("Mixer"));
    add_plugin_palette_record(second, 0, Counted("Layers"));
    EXPECT_EQ(list_count(&g_plugin_palette_list), 2);
    const auto* record = reinterpret_cast<const PluginPaletteRecord*>(g_plugin_palette_list.next);
    EXPECT_EQ(record->value, 1);
    // The record holds the very handle it was given, not a copy.
    EXPECT_EQ(record->icon, first);
    bool found = false;
    // The comma makes Stored run before found is read, and the extra parentheses keep the macro
    // from taking two arguments.
    EXPECT_FALSE((file_.Stored(OktFourCC("FSBI"), 7, &found), found));
    uint8_t name[256] = {};
    // Icons are numbered from 1 in the order they were added, and each resource takes the
    // plug-in's name.
    EXPECT_EQ(file_.Stored(OktFourCC("FSBI"), 1, &found, name), std::vector<uint8_t>(8, 1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Mixer");
    EXPECT_EQ(file_.Stored(OktFourCC("FSBI"), 2, &found, name), std::vector<uint8_t>(12, 2));
    // Stored left the file open read-only, but the second init has to delete icons from it.
    file_.Reopen(kOktResReadWrite);
    prefs_file_refnum = file_.Ref();
    init_plugin_palette_list();
    EXPECT_TRUE(list_is_empty(&g_plugin_palette_list));
    EXPECT_FALSE((file_.Stored(OktFourCC("FSBI"), 1, &found), found));
    // The fixture's TearDown restores interface_res_file but not this global, so the test does it
    // itself.
    prefs_file_refnum = saved_prefs;
}

} // namespace
} // namespace palette_load_startup_test
