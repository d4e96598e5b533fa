// shell/image_menus.cpp: the open documents in the window menu and in the
// clone-source menu.
#include "materials/pattern_library.h"
#include "mosaic/clone_source.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "script/command_binding.h"
#include "script/dynamic_menu.h"
#include "shell/app_startup.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/frontview_services.h"
#include "shell/menu_state.h"
#include "shell/window_title.h"
#include "toolkit/counted_string.h"

namespace {

constexpr char kSetCurrentImage[] = "Set Current Image";
constexpr char kSetCloneSource[] = "Set Clone Source";
constexpr int16_t kImageMenuTitlesList = 400;
constexpr int16_t kCurrentPatternTitle = 156;
constexpr uint8_t kOtherTextStyle = 2; // the names of hidden windows

void image_menu_title(DocumentRecord* document, uint8_t* title)
{
    if (document->window != nullptr)
        OktGetWTitle(document->window, title);
    else
        document_window_title(*document, title);
}

// Appends one item per document of the window menu's table, bound to
// `command` in the menu's dynamic slot; `each` then marks and styles it.
template <class Each>
void append_documents(OktMenuHandle menu, int16_t menu_id, const char* command, Each each)
{
    for (DocumentRecord* document : window_menu_documents) {
        if (document == nullptr)
            break;
        uint8_t title[256];
        image_menu_title(document, title);
        const int16_t item = append_menu_text_item(menu, title);
        dynamic_menu_insert_item(menu_id, item, command);
        each(document, item);
    }
}

void rebuild_window_menu()
{
    OktMenuHandle menu = OktGetMenuHandle(kMenuWindow);
    DynamicMenu* slot = find_dynamic_menu(kMenuWindow);
    // The fixed items are those the menu had when start-up built it (counted
    // then); a separator and the documents follow them.
    if (menu == nullptr || menu_bar_state.first_free_item_185 < 2)
        return;
    const int16_t fixed = int16_t(menu_bar_state.first_free_item_185 - 2);
    for (int16_t item = OktCountMenuItems(menu); item > fixed; --item) {
        if (slot != nullptr && item <= slot->count) {
            command_binding_by_name(kUnbindCommand, slot, item, nullptr, slot->items[size_t(item)]->command,
                                    nullptr);
            dynamic_menu_delete_item(kMenuWindow, item);
        }
        OktDeleteMenuItem(menu, item);
    }
    if (window_menu_documents[0] == nullptr)
        return;
    static constexpr uint8_t kSeparator[] = {1, '-'};
    const int16_t separator = append_menu_text_item(menu, kSeparator);
    dynamic_menu_insert_item(kMenuWindow, separator, "-");
    const DocumentRecord* front = front_document();
    const bool session = menus_in_session_mode();
    append_documents(menu, kMenuWindow, kSetCurrentImage, [&](DocumentRecord* document, int16_t item) {
        OktCheckMenuItem(menu, item, document == front);
        if (session)
            OktDisableMenuItem(menu, item);
    });
}

void rebuild_clone_source_menu()
{
    clear_dynamic_menu(kMenuCloneSource);
    if (OktMenuHandle old = OktGetMenuHandle(kMenuCloneSource)) {
        OktDeleteMenu(kMenuCloneSource);
        OktDisposeMenu(old);
    }
    OktMenuHandle menu = OktGetMenu(kMenuCloneSource);
    if (menu == nullptr)
        return;
    refresh_dynamic_menu(menu);
    uint8_t text[256];
    OktGetIndString(text, kImageMenuTitlesList, kCurrentPatternTitle);
    OktSetMenuItemText(menu, 1, text);
    OktCheckMenuItem(menu, 1, clone_source_is_current_pattern());
    const DocumentRecord* source = clone_source_document();
    append_documents(menu, kMenuCloneSource, kSetCloneSource, [&](DocumentRecord* document, int16_t item) {
        OktCheckMenuItem(menu, item, document == source);
        if (document->window == nullptr || !document->window->visible)
            OktSetItemStyle(menu, item, kOtherTextStyle);
    });
    OktInsertMenu(menu, kOktHierMenu);
    if (menus_in_session_mode())
        OktDisableMenuItem(menu, 0);
}

} // namespace

int16_t append_menu_text_item(OktMenuHandle menu, const uint8_t* text)
{
    static constexpr uint8_t kPlaceholder[] = {1, 'x'};
    OktAppendMenu(menu, kPlaceholder);
    const int16_t item = OktCountMenuItems(menu);
    OktSetMenuItemText(menu, item, text);
    return item;
}

void rebuild_image_menus()
{
    rebuild_window_menu();
    // The clone-source menu is rebuilt even with no document left, so that a
    // closed document's name does not stay in it.
    rebuild_clone_source_menu();
}
