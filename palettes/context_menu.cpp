// palettes/context_menu.cpp: the holders, the tables that choose a menu
// object for a tool or a list, the steps that run a menu, and the helpers
// the menus share.
#include "palettes/context_menu.h"

#include "palettes/context_menu_internal.h"
#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "script/command_dispatch.h"
#include "script/command_enable_rules.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "toolkit/counted_string.h"

namespace {

constexpr uint16_t kContextModifierMask = 0x1B00; // command, shift, option, control
constexpr uint16_t kControlModifier = 0x1000;
constexpr int16_t kMenuNotShownMessage = 632;

// Menus may come from a resource or be built in memory, and each needs its own way of being freed.
// Asking for resource information fails for a handle that is no resource, so the error code tells
// them apart.
void release_menu(OktMenuHandle menu)
{
    OktGetResInfo(reinterpret_cast<OktHandle>(menu), nullptr, nullptr, nullptr);
    if (OktResError() == 0)
        OktReleaseResource(reinterpret_cast<OktHandle>(menu));
    else
        OktDisposeMenu(menu);
}

// The steps both holders take once they have a menu object.
void run_context_menu(CContextMenu& object, uint16_t& last_item, const OktEventRecord* event)
{
    OktMenuHandle menu = object.BuildMenu(event);
    if (menu == nullptr) {
        caution_alert_message(kMenuNotShownMessage);
        return;
    }
    OktInitCursor();
    OktPoint where = event->where;
    // The event's point is taken as local to the current port, so the right port must be set
    // before a menu is run.
    OktLocalToGlobal(&where);
    const int32_t choice = OktPopUpMenuSelect(menu, where.v, where.h, int16_t(last_item));
    // The low word of the result is the item and the high word the menu id: 0x05DC0003 is item 3
    // of menu 1500. Item 0 means nothing was chosen.
    const auto item = int16_t(choice & 0xFFFF);
    if (item != 0) {
        // Kept in the holder, so a later run with the same holder pops up at this item.
        last_item = uint16_t(item);
        object.Execute(event, item);
    }
    // The menu is removed only after Execute, since a menu object may still hold its handle while
    // carrying out the choice. It leaves the menu list before its memory is released, so the list
    // never points at a freed menu.
    OktDeleteMenu(object.MenuId());
    release_menu(menu);
}

} // namespace

bool is_context_click(uint16_t modifiers)
{
    // Only the four masked keys count. 0x1000 passes, 0x1100 (control with command) fails, and
    // 0x1400 passes because caps lock is outside the mask.
    return (modifiers & kContextModifierMask) == kControlModifier;
}

// ---- Menu objects

OktMenuHandle CFixedContextMenu::BuildMenu(const OktEventRecord*)
{
    OktMenuHandle menu = load_context_menu(MenuId());
    // Runs once the menu is loaded and installed, so overrides can rely on a non-null handle.
    if (menu != nullptr)
        Prepare(menu);
    return menu;
}

// The caller owns the result. Tools that share a menu share a class, so the object does not know
// which tool it was made for.
std::unique_ptr<CContextMenu> make_tool_context_menu(int16_t tool)
{
    switch (tool) {
    case 1:
        return std::make_unique<CBrushContextMenu>();
    case 2:
        return std::make_unique<CLayerAdjusterContextMenu>();
    case 3:
    case 4:
    case 5:
    case 6:
    case 8:
        return std::make_unique<CSelectionContextMenu>();
    case 7:
        return std::make_unique<CCropContextMenu>();
    case 9:
    case 10:
        return std::make_unique<CShapeDesignContextMenu>();
    case 11:
    case 12:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 25:
        return std::make_unique<CShapeContextMenu>();
    case 19:
        return std::make_unique<CDropperContextMenu>();
    case 20:
        return std::make_unique<CBucketContextMenu>();
    case 21:
        return std::make_unique<CMagnifierContextMenu>();
    case 22:
        return std::make_unique<CGrabberContextMenu>();
    case 23:
        return std::make_unique<CRotateContextMenu>();
    case 24:
        return std::make_unique<CPerspectiveGridContextMenu>();
    default: // 13 and the numbers outside 1 to 25 have no menu
        return nullptr;
    }
}

std::unique_ptr<CContextMenu> make_list_palette_context_menu(ListPaletteMenuHolder*, int16_t kind)
{
    switch (kind) {
    case kLayerListMenuKind:
        return std::make_unique<CLayerListPContextMenu>();
    case kMaskListMenuKind:
        return std::make_unique<CMaskListPContextMenu>();
    case kScriptListMenuKind:
        return std::make_unique<CScriptListPContextMenu>();
    case kLayerMaskMenuKind:
        return std::make_unique<CLayerListPLayerMaskContextMenu>();
    default:
        return nullptr;
    }
}

// ---- Holders

std::unique_ptr<ContextMenuHolder> new_context_menu_holder()
{
    return std::make_unique<ContextMenuHolder>();
}

void ContextMenuHolder::Run(const OktEventRecord* event, int16_t tool)
{
    // An existing object is used again whatever `tool` says; Release must come first for another
    // tool's menu to appear.
    if (!menu)
        menu = make_tool_context_menu(tool);
    if (menu)
        run_context_menu(*menu, last_item, event);
}

void ContextMenuHolder::Release()
{
    // Only the menu object goes; `last_item` keeps its value.
    menu.reset();
}

std::unique_ptr<ListPaletteMenuHolder> new_script_list_context_menu()
{
    return std::make_unique<ListPaletteMenuHolder>();
}

std::unique_ptr<ListPaletteMenuHolder> new_layers_list_context_menu(FloaterRecord* floater)
{
    auto holder = std::make_unique<ListPaletteMenuHolder>();
    holder->floater = floater;
    return holder;
}

std::unique_ptr<ListPaletteMenuHolder> new_channel_list_context_menu(ChannelNode* node)
{
    auto holder = std::make_unique<ListPaletteMenuHolder>();
    holder->channel = node;
    return holder;
}

void show_list_palette_context_menu(ListPaletteMenuHolder* holder, const OktEventRecord* event, int16_t kind)
{
    // As in ContextMenuHolder::Run, `kind` matters only while the holder has no object.
    if (!holder->menu)
        holder->menu = make_list_palette_context_menu(holder, kind);
    if (holder->menu)
        run_context_menu(*holder->menu, holder->last_item, event);
}

void show_list_palette_context_menu_at(ListPaletteMenuHolder* holder, OktWindowRecord* window, OktPoint point,
                                       uint32_t ticks, uint16_t modifiers, int16_t kind)
{
    OktEventRecord event{};
    event.what = kOktMouseDown;
    event.when = ticks;
    event.modifiers = modifiers;
    // Running the menu takes the point as local to the current port.
    event.where = point;
    // The port must be the palette's window before the menu runs, or the local point would be
    // converted from another window's origin. It is not put back afterwards.
    OktSetPort(window);
    show_list_palette_context_menu(holder, &event, kind);
}

void free_list_palette_context_menu(ListPaletteMenuHolder* holder)
{
    // The holder itself stays with its owner and can make a new menu object at the next click.
    holder->menu.reset();
}

// ---- Shared helpers

OktMenuHandle load_context_menu(int16_t id)
{
    OktMenuHandle menu = OktGetMenu(id);
    // Inserting it as a hierarchical menu puts it in the menu list, where a pop-up menu has to be,
    // without showing it in the menu bar.
    if (menu != nullptr)
        OktInsertMenu(menu, kOktHierMenu);
    return menu;
}

void enable_menu_item(OktMenuHandle menu, int16_t item, bool enabled)
{
    if (enabled)
        OktEnableMenuItem(menu, item);
    else
        OktDisableMenuItem(menu, item);
}

void enable_menu_items(OktMenuHandle menu, std::initializer_list<int16_t> items, bool enabled)
{
    for (int16_t item : items)
        enable_menu_item(menu, item, enabled);
}

void set_menu_item_text_from_list(OktMenuHandle menu, int16_t item, int16_t list, int16_t index)
{
    // A zeroed buffer is an empty counted string, with room for the length byte and 255
    // characters.
    uint8_t text[256] = {};
    OktGetIndString(text, list, index);
    OktSetMenuItemText(menu, item, text);
}

void append_menu_item_text(OktMenuHandle menu, const uint8_t* text)
{
    // Appended under a plain name first: the real text is set as it is, so
    // that no character of it is read as a metacharacter.
    static constexpr uint8_t kPlaceholder[] = {1, 'x'};
    OktAppendMenu(menu, kPlaceholder);
    // The item just appended is the last one, so the count is also its number.
    OktSetMenuItemText(menu, OktCountMenuItems(menu), text);
}

// Any value other than 0 counts as holding. The rules are evaluated in order up to the first 0,
// and an empty list gives true.
bool rules_hold(std::initializer_list<int> rules)
{
    for (int rule : rules)
        if (command_enable_rule(rule) == 0)
            return false;
    return true;
}

// Compares exact values, unlike rules_hold: a rule giving 2 holds there but does not match 1 here.
// An empty list gives false.
bool any_rule_is(std::initializer_list<int> rules, int16_t value)
{
    for (int rule : rules)
        if (command_enable_rule(rule) == value)
            return true;
    return false;
}

// Not the opposite of rules_hold: for rules giving 1 and 0, both functions return false. An empty
// list gives true.
bool no_rule_holds(std::initializer_list<int> rules)
{
    for (int rule : rules)
        if (command_enable_rule(rule) != 0)
            return false;
    return true;
}

// The first entry for the item wins. True means that the table had the item, not that its command
// succeeded; false lets the caller handle the item in another way.
bool run_item_command(std::initializer_list<MenuItemCommand> table, int16_t item)
{
    for (const MenuItemCommand& entry : table) {
        if (entry.item == item) {
            run_menu_command(entry.command);
            return true;
        }
    }
    return false;
}

namespace {

// Stands in for a control, so that a command which asks its source for an index receives the menu
// choice.
class ChoiceSource : public CommandSourceControl {
  public:
    explicit ChoiceSource(int16_t choice) : choice_(choice) {}
    bool HasIndexValue() override { return true; }
    int16_t GetIndexValue() override { return choice_; }

  private:
    int16_t choice_;
};

void dispatch_by_name(const char* name, CommandSourceControl* source)
{
    uint8_t counted[256] = {};
    cstr_to_pstr(name, counted);
    dispatch_named_command(counted, source, 0, 0);
}

} // namespace

void run_menu_command(const char* name)
{
    // No source is passed, so this is for commands that need no index from a control.
    dispatch_by_name(name, nullptr);
}

void run_menu_choice_command(const char* name, int16_t choice)
{
    // The source lives on the stack and is gone when this call returns, so it serves only commands
    // that read the index during the dispatch.
    ChoiceSource source(choice);
    dispatch_by_name(name, &source);
}

// A front document without a window counts as none, so a non-null result can be used together with
// its window.
DocumentRecord* front_document_with_window()
{
    DocumentRecord* document = front_document();
    return document != nullptr && document->window != nullptr ? document : nullptr;
}
