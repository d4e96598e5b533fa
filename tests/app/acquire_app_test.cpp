// TWAIN Acquire and Select TWAIN Source in a person's hands, with SANE's
// test backend as the only scanner (a private SANE configuration given to
// the program): File > Acquire > TWAIN Acquire opens a new untitled window
// showing, pixel for pixel at 100 %, what SANE's scanimage reads from the
// same device; Select TWAIN Source pops up the devices. With no scanner,
// TWAIN Acquire says so in the not-available note and no window opens.
#include <fstream>

#include "tests/app/file_fixture.h"
#include "tests/app/layer_drops_fixture.h"
#include "tests/support/sane_test_device.h"

namespace program_test {
namespace {

class AcquireApp : public LayerDropsProgram {
  protected:
    static constexpr size_t kFileTitle = 1;
    // File: 13 Select TWAIN Source, 14 the Acquire submenu (1 TWAIN Acquire).
    static constexpr int kSelectSource = 13, kAcquireMenu = 14, kTwainAcquire = 1;

    void SetUp() override
    {
        if (const std::string missing = SaneTestDevice::missing(); !missing.empty())
            GTEST_SKIP() << missing;
        LayerDropsProgram::SetUp();
    }

    // Starts the program with no document and SANE's configuration in
    // the device's folder.
    bool start_program(const SaneTestDevice& device)
    {
        std::vector<std::string> environment = child_environment();
        environment.push_back("SANE_CONFIG_DIR=" + device.config_folder());
        log_ = home_.path() + "/program.log";
        pid_ = start_with(environment, {}, home_.path(), log_);
        frame_ = wait_for_ready_frame(30);
        return frame_ != 0 && hide_palettes(frame_);
    }

    // Where the frame shows the reference picture pixel for pixel, if it does.
    std::optional<OktPoint> find_picture(const PortableMap& map)
    {
        const Shot s = shot(whole_frame());
        const auto pixel = [&](int x, int y) {
            const size_t at = (size_t(y) * size_t(map.width) + size_t(x)) * 3;
            return uint32_t(map.bytes[at]) << 16 | uint32_t(map.bytes[at + 1]) << 8 | map.bytes[at + 2];
        };
        for (int top = 0; top + map.height <= s.area.height(); ++top)
            for (int left = 0; left + map.width <= s.area.width(); ++left) {
                bool same = true;
                for (int y = 0; same && y < map.height; ++y)
                    for (int x = 0; same && x < map.width; ++x)
                        same = s.at(left + x, top + y) == pixel(x, y);
                if (same)
                    return OktPoint{int16_t(top), int16_t(left)};
            }
        return std::nullopt;
    }

    // Whether the not-available note shows `text` as the platform draws it.
    bool not_available_shown(const std::string& text)
    {
        const ScreenRect all = whole_frame();
        return not_available_note_shows(
            all.width(), all.height(),
            [&](int x, int y, int w, int h) {
                const Shot seen = shot(ScreenRect{x, y, x + w, y + h});
                return Pixels{seen.area.width(), seen.area.height(), seen.pixels};
            },
            text);
    }
};

TEST_F(AcquireApp, TwainAcquireOpensTheScannedPictureInANewWindow)
{
    // 227 x 170 pixels: large enough for its new window to show it at 100 %.
    SaneTestDevice device(
        "three-pass false\ntest-picture \"Color pattern\"\nresolution 72.0\nbr_x 80.0\nbr_y 60.0\n");
    const PortableMap reference = device.reference("Color");
    ASSERT_TRUE(reference.ok());
    ASSERT_GT(reference.width, 150);
    ASSERT_TRUE(start_program(device)) << read_text(log_);
    ASSERT_FALSE(find_picture(reference)) << "the picture shows before it was acquired";

    ASSERT_TRUE(submenu_item(kFileTitle, kFileSeparators, kAcquireMenu, kTwainAcquire)) << read_text(log_);
    std::optional<OktPoint> at;
    ASSERT_TRUE(wait_until([&] { return (at = find_picture(reference)).has_value(); }, 20))
        << "the acquired picture does not show\n"
        << read_text(log_);
    // Nothing else of the frame changed but the new window round it.
    EXPECT_GE(at->v, kMenuBarHeight);
}

TEST_F(AcquireApp, WithNoScannerAcquireSaysSoAndSelectSourceShowsNone)
{
    SaneTestDevice device("", 0);
    ASSERT_TRUE(start_program(device)) << read_text(log_);
    const Shot empty = shot(whole_frame());

    ASSERT_TRUE(submenu_item(kFileTitle, kFileSeparators, kAcquireMenu, kTwainAcquire)) << read_text(log_);
    const std::string note =
        "TWAIN Acquire (no scanner or camera was found) is not available in this version.";
    ASSERT_TRUE(wait_until([&] { return not_available_shown(note); }, 20)) << read_text(log_);
    key(frame_, XK_Return);
    ASSERT_TRUE(wait_until([&] { return shot(whole_frame()) == empty; }, 20)) << "something stayed open";

    // Select TWAIN Source pops its list up; Escape closes it, choosing nothing.
    ASSERT_TRUE(choose_menu_item(frame_, kFileTitle, kSelectSource, kFileSeparators)) << read_text(log_);
    ASSERT_TRUE(wait_until([&] { return shot(whole_frame()) != empty; }, 20)) << "no source list showed";
    key(frame_, XK_Escape);
    EXPECT_TRUE(wait_until([&] { return shot(whole_frame()) == empty; }, 20)) << "the source list stayed";
}

} // namespace
} // namespace program_test
