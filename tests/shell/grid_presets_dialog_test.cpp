// Named perspective grid presets as a person keeps them: a name typed into
// the "Save Grid Preset" dialog stores the grid as a 36-byte 'PGPS' resource
// of the preferences file and lists it in the presets pop-up; saving under a
// name already there asks first and replaces the old one (the new one is
// written before the old one goes, so a failed write keeps the old); Cancel
// keeps the old one; Delete takes the chosen preset out of the file and the pop-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "palettes/popup_object.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_input.h"
#include "platform/okt_memory.h"
#include "platform/okt_menus.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "script/state_binding.h"
#include "shell/app_startup.h"
#include "shell/grid.h"
#include "tests/palettes/stored_object.h"
#include "tests/shell/front_view_fixture.h"
#include "tests/support/silent_alerts.h"
#include "tests/support/temp_folder.h"

namespace grid_presets_dialog_test {
namespace {

using front_view_test::text_of;
using window_test::click_dialog_item;
using window_test::press_key;
using window_test::Script;

// The grid the tests save, and its bytes worked by hand: nine big-endian
// 32-bit fields, a's h and v, b's h and v, the two show flags, the
// spacing, the horizontal and the vertical colour.
PerspectiveGrid sample_grid()
{
    PerspectiveGrid grid;
    grid.point_a.h = 10;
    grid.point_a.v = -2;
    grid.point_b.h = 300;
    grid.point_b.v = 20;
    grid.show_horizontal = 1;
    grid.show_vertical = 0;
    grid.spacing = 40;
    grid.horizontal_color = 0x00112233;
    grid.vertical_color = 0x00AABBCC;
    return grid;
}
const std::vector<uint8_t> kSampleBytes = {
    0x00, 0x00, 0x00, 0x0A, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00, 0x01, 0x2C,
    0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x28, 0x00, 0x11, 0x22, 0x33, 0x00, 0xAA, 0xBB, 0xCC,
};

// Typed into the front dialog's field, a key each.
void type(const std::string& text)
{
    for (char c : text)
        press_key(kOktKeyA, uint8_t(c));
}

// A preset as the preferences file holds it.
struct Stored {
    int16_t id = 0;
    std::string name;
    std::vector<uint8_t> bytes;
};

class GridPresetsDialog : public front_view_test::FrontViewTest {
  protected:
    void SetUp() override
    {
        FrontViewTest::SetUp();
        reset_grid_settings();
        saved_prefs_ = prefs_file_refnum;
        std::vector<uint8_t> empty;
        ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
        path_ = dir_.path() + "/prefs.rsr";
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(empty.data(), 1, empty.size(), file), empty.size());
        std::fclose(file);
        prefs_file_refnum = OktOpenResFile(path_.c_str(), kOktResReadWrite);
        ASSERT_GT(prefs_file_refnum, 0);
        // The pop-up of state 390, as the perspective grid's palette has it.
        const stored::Bytes bytes =
            stored::header(0, kPopupObject, 0, OktRect{}).zeros(popup_object::kPayloadSize);
        popup_ = stored::read<popup_object>(bytes);
        ASSERT_NE(popup_, nullptr);
        menu_ = OktNewMenu(kGridPresetsMenu, reinterpret_cast<const uint8_t*>("\x07Presets"));
        ASSERT_NE(menu_, nullptr);
        popup_->binding.menu = menu_;
        bind_state_object(true, kStateGridPresetsPopup, popup_.get());
        perspective_grid = sample_grid();
    }
    void TearDown() override
    {
        bind_state_object(false, kStateGridPresetsPopup, popup_.get());
        popup_->binding.menu = nullptr;
        popup_.reset();
        OktDisposeMenu(menu_);
        if (prefs_file_refnum > 0)
            OktCloseResFile(prefs_file_refnum);
        prefs_file_refnum = saved_prefs_;
        reset_grid_settings();
        FrontViewTest::TearDown();
    }

    // Save Grid Preset with `name` typed over the proposed one, then OK;
    // `then` runs on the next idle (an alert, if one comes).
    void save_as(const std::string& name, std::vector<std::function<void()>> then = {})
    {
        std::vector<std::function<void()>> steps{[this, name] {
            proposed_ = dialog_field();
            type(name);
            press_key(kOktKeyReturn, kOktCharReturn);
        }};
        for (auto& step : then)
            steps.push_back(std::move(step));
        Script script(std::move(steps));
        add_perspective_grid_preset();
    }
    static std::string dialog_field() { return item_text(3); }
    // The text of item `item` of the front dialog or alert.
    static std::string item_text(int16_t item)
    {
        auto* dialog = static_cast<OktDialogRecord*>(OktFrontWindow());
        if (dialog == nullptr)
            return "<no dialog>";
        OktHandle handle = nullptr;
        int16_t kind = 0;
        OktGetDialogItem(dialog, item, &kind, &handle, nullptr);
        uint8_t text[256];
        OktGetDialogItemText(handle, text);
        return text_of(text);
    }

    // Every 'PGPS' of the preferences file as it is on the disk: the file
    // is closed and opened again first.
    std::vector<Stored> on_disk()
    {
        OktCloseResFile(prefs_file_refnum);
        prefs_file_refnum = OktOpenResFile(path_.c_str(), kOktResReadWrite);
        EXPECT_GT(prefs_file_refnum, 0);
        std::vector<Stored> out;
        const int16_t saved = OktCurResFile();
        OktUseResFile(prefs_file_refnum);
        const int16_t count = OktCount1Resources(kGridPresetType);
        for (int16_t index = 1; index <= count; ++index) {
            OktHandle handle = OktGet1IndResource(kGridPresetType, index);
            if (handle == nullptr)
                continue;
            Stored s;
            OktResType type = 0;
            uint8_t name[256] = {};
            OktGetResInfo(handle, &s.id, &type, name);
            s.name = text_of(name);
            const auto* data = reinterpret_cast<const uint8_t*>(*handle);
            s.bytes.assign(data, data + OktGetHandleSize(handle));
            out.push_back(s);
        }
        OktUseResFile(saved);
        return out;
    }
    std::vector<std::string> popup_items() const
    {
        std::vector<std::string> out;
        for (int16_t item = 1; item <= OktCountMenuItems(menu_); ++item) {
            uint8_t text[256];
            OktGetMenuItemText(menu_, item, text);
            out.push_back(text_of(text));
        }
        return out;
    }

    TempFolder dir_;
    std::string path_;
    int16_t saved_prefs_ = -1;
    std::unique_ptr<popup_object> popup_;
    OktMenuHandle menu_ = nullptr;
    std::string proposed_;
};

TEST_F(GridPresetsDialog, ANamedPresetIsStoredAndListed)
{
    save_as("Room");
    EXPECT_FALSE(proposed_.empty()) << "the dialog proposes a name";
    const std::vector<Stored> stored = on_disk();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "Room");
    EXPECT_EQ(stored[0].bytes, kSampleBytes);
    EXPECT_EQ(popup_items(), std::vector<std::string>{"Room"});
    EXPECT_TRUE(alert_log().empty());

    // Read back by name, the grid is the one saved.
    perspective_grid = PerspectiveGrid{};
    const uint8_t room[] = {4, 'R', 'o', 'o', 'm'};
    load_perspective_grid_preset(room);
    EXPECT_EQ(perspective_grid.point_a.v, -2);
    EXPECT_EQ(perspective_grid.point_b.h, 300);
    EXPECT_EQ(perspective_grid.show_vertical, 0);
    EXPECT_EQ(perspective_grid.spacing, 40);
    EXPECT_EQ(perspective_grid.vertical_color, 0x00AABBCCu);
}

TEST_F(GridPresetsDialog, CancelAndAnEmptyNameStoreNothing)
{
    {
        Script script({[] { press_key(kOktKeyEscape, kOktCharEscape); }});
        add_perspective_grid_preset();
    }
    // The field emptied: OK is refused, the dialog stays until Cancel.
    bool still_open = false;
    {
        Script script({[] {
                           press_key(kOktKeyBackspace, kOktCharBackspace);
                           press_key(kOktKeyReturn, kOktCharReturn);
                       },
                       [&] {
                           still_open = OktFrontWindow() != nullptr && dialog_field().empty();
                           press_key(kOktKeyEscape, kOktCharEscape);
                       }});
        add_perspective_grid_preset();
    }
    EXPECT_TRUE(still_open);
    EXPECT_TRUE(on_disk().empty());
    EXPECT_TRUE(popup_items().empty());
}

TEST_F(GridPresetsDialog, TheSameNameReplacesTheOldPresetAfterAskingAndCancelKeepsIt)
{
    save_as("Room");
    const std::vector<Stored> first = on_disk();
    ASSERT_EQ(first.size(), 1u);

    // Replace: the question, then its first button.
    std::string question;
    {
        const LiveAlerts shown;
        perspective_grid.spacing = 77;
        save_as("Room", {[&] {
                    question = item_text(3);
                    click_dialog_item(1);
                }});
    }
    EXPECT_EQ(question, "A grid preset of that name exists. Replace it?");
    std::vector<Stored> now = on_disk();
    ASSERT_EQ(now.size(), 1u) << "the old preset is removed";
    EXPECT_EQ(now[0].name, "Room");
    EXPECT_NE(now[0].id, first[0].id) << "a new resource, not the old one rewritten";
    ASSERT_EQ(now[0].bytes.size(), kGridPresetSize);
    EXPECT_EQ(now[0].bytes[27], 77);
    EXPECT_EQ(popup_items(), std::vector<std::string>{"Room"});

    // Keep: the alert's second button.
    {
        const LiveAlerts shown;
        perspective_grid.spacing = 99;
        save_as("Room", {[] { click_dialog_item(2); }});
    }
    now = on_disk();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].bytes[27], 77) << "Cancel keeps the preset there was";

    // Another name is another preset.
    save_as("Hall");
    now = on_disk();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(popup_items().size(), 2u);
}

// When the new preset cannot be written (here: a preferences file that can
// only be read), the old one of that name is still there.
TEST_F(GridPresetsDialog, AReplacementThatCannotBeWrittenKeepsTheOldPreset)
{
    save_as("Room");
    ASSERT_EQ(on_disk().size(), 1u);
    OktCloseResFile(prefs_file_refnum);
    prefs_file_refnum = OktOpenResFile(path_.c_str(), kOktResReadOnly);
    ASSERT_GT(prefs_file_refnum, 0);
    perspective_grid.spacing = 77;
    save_as("Room");
    const int16_t saved = OktCurResFile();
    OktUseResFile(prefs_file_refnum);
    OktHandle kept = OktGet1NamedResource(kGridPresetType, reinterpret_cast<const uint8_t*>("\x04Room"));
    OktUseResFile(saved);
    ASSERT_NE(kept, nullptr) << "the old preset went before the new one was written";
    ASSERT_EQ(OktGetHandleSize(kept), int32_t(kGridPresetSize));
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(*kept)[27], 40);
    const std::vector<Stored> now = on_disk();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].bytes, kSampleBytes);
}

TEST_F(GridPresetsDialog, DeleteRemovesTheChosenPresetFromTheFileAndThePopup)
{
    save_as("Room");
    save_as("Hall");
    std::vector<std::string> items = popup_items();
    ASSERT_EQ(items.size(), 2u);
    const int16_t hall = int16_t(items[0] == "Hall" ? 0 : 1);
    popup_->SetIndexValue(hall, false);
    delete_perspective_grid_preset();
    const std::vector<Stored> now = on_disk();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].name, "Room");
    EXPECT_EQ(popup_items(), std::vector<std::string>{"Room"});

    // Nothing chosen: nothing is deleted.
    popup_->SetIndexValue(-1, false);
    delete_perspective_grid_preset();
    EXPECT_EQ(on_disk().size(), 1u);
}

} // namespace
} // namespace grid_presets_dialog_test
