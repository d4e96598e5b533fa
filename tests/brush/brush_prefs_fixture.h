// tests/brush/brush_prefs_fixture.h: a headless screen with the program's
// resource files open and a preferences file of the test's own, for the
// brush tracking page and the saved strokes (whose library is the
// preferences file).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "brush/brush_looks.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "script/session.h"
#include "shell/app_startup.h"
#include "shell/popup_binding.h"
#include "tests/platform/menu_test_support.h"
#include "tests/shell/alert_screen_fixture.h"
#include "tests/support/default_folder.h"
#include "tests/support/temp_folder.h"

namespace brush_prefs {

class BrushPrefsScreen : public alert_screen::AlertScreen {
  protected:
    void SetUp() override
    {
        AlertScreen::SetUp();
        ASSERT_TRUE(folder_.made());
        ASSERT_TRUE(scope_.ok());
        spec_.volume = scope_.volume();
        spec_.parID = scope_.dir();
        std::memcpy(spec_.name, "\x05Prefs", 6);
        OktFSpCreateResFile(&spec_, 0, 0, 0);
        ASSERT_EQ(OktResError(), kOktNoErr);
        Reopen();
    }
    void TearDown() override
    {
        OktCloseResFile(prefs_file_refnum);
        prefs_file_refnum = -1;
        session_library_files().brush_look_library = -1;
        AlertScreen::TearDown();
    }
    // Closes the preferences file (writing what changed) and opens it again,
    // so that what a test reads afterwards is what the file holds.
    void Reopen()
    {
        if (prefs_file_refnum > 0)
            OktCloseResFile(prefs_file_refnum);
        prefs_file_refnum = OktFSpOpenResFile(&spec_, kOktResReadWrite);
        ASSERT_GT(prefs_file_refnum, 0);
        // The saved strokes live in the look library, the preferences file
        // as at start-up.
        ASSERT_TRUE(open_brush_look_library_from_prefs());
    }
    // Adds (type, id, name) holding `bytes` to the preferences file.
    void Add(OktResType type, int16_t id, const std::vector<uint8_t>& bytes, const std::string& name = "")
    {
        const int16_t saved = OktCurResFile();
        OktUseResFile(prefs_file_refnum);
        OktHandle h = OktNewHandle(int32_t(bytes.size()));
        ASSERT_NE(h, nullptr);
        if (!bytes.empty())
            std::memcpy(*h, bytes.data(), bytes.size());
        OktAddResource(h, type, id, Counted(name));
        ASSERT_EQ(OktResError(), kOktNoErr);
        OktWriteResource(h);
        OktUpdateResFile(prefs_file_refnum);
        OktUseResFile(saved);
    }
    // Removes (type, id) from the preferences file; it must be there.
    void Remove(OktResType type, int16_t id)
    {
        const int16_t saved = OktCurResFile();
        OktUseResFile(prefs_file_refnum);
        OktHandle h = OktGet1Resource(type, id);
        ASSERT_NE(h, nullptr);
        OktRemoveResource(h);
        OktDisposeHandle(h);
        OktUpdateResFile(prefs_file_refnum);
        OktUseResFile(saved);
    }
    // The resources of `type` in the file as it is on disk: name and data, in index order.
    struct Stored {
        std::string name;
        int16_t id = 0;
        std::vector<uint8_t> bytes;
    };
    std::vector<Stored> StoredOf(OktResType type)
    {
        Reopen();
        const int16_t saved = OktCurResFile();
        OktUseResFile(prefs_file_refnum);
        std::vector<Stored> out;
        for (int16_t i = 1; i <= OktCount1Resources(type); ++i) {
            OktHandle h = OktGet1IndResource(type, i);
            if (h == nullptr)
                break;
            Stored s;
            uint8_t name[256] = {};
            OktGetResInfo(h, &s.id, nullptr, name);
            s.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
            const auto* data = reinterpret_cast<const uint8_t*>(*h);
            s.bytes.assign(data, data + OktSizeResource(h));
            OktReleaseResource(h);
            out.push_back(std::move(s));
        }
        OktUseResFile(saved);
        return out;
    }

    static OktDialogRecord* front() { return static_cast<OktDialogRecord*>(OktFrontWindow()); }
    // The global point at (dv, dh) from the top-left of item `item` of the front dialog.
    static OktPoint item_point(int16_t item, int16_t dv, int16_t dh)
    {
        OktRect box{};
        OktGetDialogItem(front(), item, nullptr, nullptr, &box);
        const OktRect& content = front()->contentRect;
        return OktPoint{int16_t(content.top + box.top + dv), int16_t(content.left + box.left + dh)};
    }
    static std::function<void()> click(std::function<OktPoint()> where)
    {
        return [where] {
            const OktPoint at = where();
            OktHeadlessPostMouse(at.h, at.v, 1, true);
            OktHeadlessPostMouse(at.h, at.v, 1, false);
        };
    }
    // A click in the middle of the track of slider item `item` of the front dialog.
    static std::function<void()> click_slider(int16_t item)
    {
        return click([item] {
            OktRect box{};
            OktGetDialogItem(front(), item, nullptr, nullptr, &box);
            return item_point(item, int16_t((box.bottom - box.top) / 2 - 2),
                              int16_t((box.right - box.left) / 2));
        });
    }
    static std::string item_text(int16_t item)
    {
        OktHandle handle = nullptr;
        OktGetDialogItem(front(), item, nullptr, &handle, nullptr);
        uint8_t text[256];
        OktGetDialogItemText(handle, text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }

    // The steps that choose item `page` of the front page's page pop-up
    // (item 11 unless said), which opens with the current page over the pop-up item.
    std::vector<std::function<void()>> choose_page(int16_t page, int16_t popup_item = kPagePopupItem)
    {
        const auto press = [this, popup_item] {
            PopupBinding* binding = dialog_find_popup(front(), popup_item);
            ASSERT_NE(binding, nullptr);
            const OktRect& r = binding->item_rect;
            const OktRect& content = front()->contentRect;
            const OktPoint corner{int16_t(content.top + r.top), int16_t(content.left + r.left)};
            const menu_test::Laid laid = menu_test::lay_out(binding->menu, OktPoint{0, 0});
            // The menu opens with the page shown over the item, kept below the menu bar.
            const OktRect& shown = laid.items[size_t(*binding->value - 1)];
            const int16_t top = std::max<int16_t>(int16_t(corner.v - shown.top), OktGetMBarHeight());
            placed_ = menu_test::lay_out(binding->menu, OktPoint{top, int16_t(corner.h - shown.left)});
            OktHeadlessPostMouse(int16_t(corner.h + 4), int16_t(corner.v + 4), 1, true);
        };
        return {
            press, [this, page] { OktHeadlessPostMove(placed_.center(page).h, placed_.center(page).v); },
            [this, page] { OktHeadlessPostMouse(placed_.center(page).h, placed_.center(page).v, 1, false); }};
    }

    TempFolder folder_;
    DefaultFolderScope scope_{folder_.path()};
    OktFileSpec spec_;

  private:
    static constexpr int16_t kPagePopupItem = 11;
    menu_test::Laid placed_;
};

} // namespace brush_prefs
