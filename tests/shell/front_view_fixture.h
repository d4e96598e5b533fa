// tests/shell/front_view_fixture.h: a headless screen with the program's
// resources open, a started tile cache and documents to put in front, for
// the front-document, view-scale, title and menu tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_backend.h"
#include "platform/okt_headless.h"
#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "script/command_binding.h"
#include "script/dynamic_menu.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/front_view_state.h"
#include "tests/platform/window_test_support.h"
#include "tests/raster/tile_store_fixture.h"
#include "toolkit/user_abort.h"

namespace front_view_test {

inline std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

inline void set_counted(uint8_t* counted, const std::string& text)
{
    counted[0] = uint8_t(text.size());
    std::memcpy(counted + 1, text.data(), text.size());
}

class FrontViewTest : public TileStoreTest {
  protected:
    void SetUp() override
    {
        OktSetBackend(OktMakeHeadlessBackend(window_test::kScreen));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        OktHeadlessResetMenus();
        OktSetPort(nullptr);
        TileStoreTest::SetUp();
        ASSERT_TRUE(undo_pool_init());
        was_silent_ = alerts_silent();
        set_alerts_silent(true);
        reset_dynamic_menus();
        reset_command_bindings();
        reset_last_effects();
    }
    void TearDown() override
    {
        OktHeadlessSetIdleHook(nullptr);
        g_front_document = nullptr;
        for (DocumentRecord* document : documents_)
            picture_release(document);
        documents_.clear();
        undo_pool_close();
        reset_command_bindings();
        reset_dynamic_menus();
        set_alerts_silent(was_silent_);
        TileStoreTest::TearDown();
        OktHeadlessResetMenus();
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetPort(nullptr);
        OktSetBackend(nullptr);
    }

    // A document of height x width named `name`, released at the end.
    DocumentRecord* make_document(int16_t height, int16_t width, const std::string& name)
    {
        DocumentRecord* document = picture_new_default(height, width, nullptr, 0xFFFFFFFFu, 0);
        EXPECT_NE(document, nullptr);
        if (document != nullptr) {
            set_counted(document->file_name, name);
            documents_.push_back(document);
        }
        return document;
    }

    // Loads menu `id` of the localized library, binds the items of a dynamic
    // menu to their commands as start-up does and puts it in the bar (or in the list of
    // hierarchical menus).
    static OktMenuHandle install_menu(int16_t id, bool hierarchical)
    {
        OktMenuHandle menu = OktGetMenu(id);
        EXPECT_NE(menu, nullptr) << "menu " << id;
        if (menu == nullptr)
            return nullptr;
        // Menus 1 and 133 are plain menus whose owners read the item numbers.
        if (id != 1 && id != 133)
            refresh_dynamic_menu(menu);
        OktInsertMenu(menu, hierarchical ? kOktHierMenu : 0);
        return menu;
    }

  private:
    std::vector<DocumentRecord*> documents_;
    bool was_silent_ = false;
};

} // namespace front_view_test
