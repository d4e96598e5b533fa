// tests/palettes/drop_down_fixture.h: a headless screen with the shared
// pop-up window and a preferences file, and a selector with named cells.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "palettes/drop_down_list.h"
#include "platform/okt_backend.h"
#include "platform/okt_headless.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "shell/app_startup.h"
#include "shell/main_event_loop.h"
#include "shell/window_object.h"
#include "tests/shell/settings_test_support.h"

namespace drop_down_fixture {

// A selector whose cells are named "cell 0", "cell 1", ...; it counts its
// syncs.
class NamedSelector : public CDropDownListControl {
  public:
    // Without an id the selector is an unstored one, whose geometry never reaches the preferences
    // file. Tests that look at stored bytes pass a real id.
    explicit NamedSelector(int cells, int16_t id = kSelectorUnstored, OktMenuHandle view_menu = nullptr)
        : CDropDownListControl(OktRect{}, nullptr, view_menu)
    {
        set_selector_id(id);
        for (int i = 0; i < cells; ++i) {
            const std::string text = "cell " + std::to_string(i);
            // The length goes in byte 0 and the text after it. "cell " and the digits of an int
            // stay far below 255 characters, so the length fits in its byte.
            uint8_t name[256] = {uint8_t(text.size())};
            text.copy(reinterpret_cast<char*>(name + 1), text.size());
            AddCell(new CellInfo(nullptr, name));
        }
    }
    // This only counts and does not call the base class, so a test can tell one choice from none
    // or from two.
    void SyncSelection() override { ++syncs; }
    using CDropDownListControl::set_current_cell;
    using CDropDownListControl::set_view_item_offset;

    int syncs = 0;
};

inline std::string name_of(const uint8_t* counted)
{
    return counted == nullptr ? "(none)"
                              : std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// The window's pixels against the golden picture `name` (a binary PPM in
// tests/data/palettes/); LUMARTI_UPDATE_GOLDEN=1 writes what is seen.
inline void expect_golden(const OktWindowRecord* window, const std::string& name)
{
    const OktHeadlessPixels pixels = OktHeadlessWindowPixels(window);
    ASSERT_NE(pixels.pixels, nullptr);
    // The header gives width before height, so the horizontal size comes first. Each pixel then
    // adds three bytes, red, green and blue, row by row from the top: 0x3070C0 becomes 30 70 C0,
    // and the top byte is dropped.
    std::string seen =
        "P6\n" + std::to_string(pixels.size.h) + " " + std::to_string(pixels.size.v) + "\n255\n";
    for (int v = 0; v < pixels.size.v; ++v) {
        for (int h = 0; h < pixels.size.h; ++h) {
            const uint32_t c = pixels.at(h, v);
            seen += {char(c >> 16), char(c >> 8), char(c)};
        }
    }
    const std::string path = std::string(LUMARTI_TEST_DATA_DIR) + "/palettes/" + name;
    // The temporary stream is closed at the end of this statement, so the read below finds the
    // whole file. An update run therefore goes on to compare the picture with itself.
    if (std::getenv("LUMARTI_UPDATE_GOLDEN") != nullptr)
        std::ofstream(path, std::ios::binary) << seen;
    std::ifstream in(path, std::ios::binary);
    const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The loop below indexes both strings by the same position, so the sizes must agree first. A
    // missing golden file reads as empty and stops here with its path.
    ASSERT_EQ(golden.size(), seen.size()) << path;
    size_t differ = 0;
    for (size_t i = 0; i < seen.size(); ++i)
        differ += golden[i] != seen[i];
    EXPECT_EQ(differ, 0u) << path;
}

class DropDownTest : public PrefsFileTest {
  protected:
    // The backend has to be in place before a window can be made. The pop-up starts hidden and one
    // pixel large; PopUp gives it its real size and place.
    void SetUp() override
    {
        PrefsFileTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{800, 1000}));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        const OktRect bounds{0, 0, 1, 1};
        const uint8_t no_title[1] = {0};
        popup_window = OktNewCWindow(nullptr, &bounds, no_title, false, kOktPlainBoxProc, nullptr, false, 0);
        ASSERT_NE(popup_window, nullptr);
        window_object_list_init();
        window_object_init(&popup_object_, kWindowKindObjectOwned);
        popup_object_.attach(&popup_object_, popup_window);
        popup_window_object = &popup_object_;
    }
    // This undoes SetUp in reverse: the object is detached while its window still exists, the
    // globals are cleared so that nothing points at the dead test object, and the backend goes
    // after the window.
    void TearDown() override
    {
        popup_object_.detach(&popup_object_);
        popup_window_object = nullptr;
        OktDisposeWindow(popup_window);
        popup_window = nullptr;
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
        PrefsFileTest::TearDown();
    }
    // The pop-up's content rectangle on the screen.
    static OktRect popup_rect() { return popup_window->contentRect; }

    OwnedWindowObject popup_object_;
};

} // namespace drop_down_fixture
