// 'MENU': a menu's title and items.
#include "tools/rescomp/rescomp_numbers.h"
#include "tools/rescomp/rescomp_parser.h"

#include <optional>

namespace {

constexpr uint8_t kHierarchical = 0x1B; // the command character of an item with a submenu
constexpr uint8_t kCheckMark = 0x12;    // the mark a checked item shows
constexpr int kLastFlaggedItem = 31;    // items past it have no enable bit: always enabled

// One item as read from the source. A zero `key` or `mark` means none; a submenu takes the place
// of both when the item is written.
struct MenuItem {
    std::string name;
    uint8_t key = 0, mark = 0;
    std::optional<int16_t> submenu;
    bool disabled = false;
};

// An item's options after its name: each at most once, in any order.
Result item_options(Parser& p, MenuItem& item, Body& body)
{
    // Separate flags are needed because `mark none` leaves the byte at zero yet counts as written.
    // A repeated option is not accepted here; it ends the loop and compile_menu reports it.
    bool key = false, mark = false;
    while (true) {
        const int line = p.peek().line;
        if (!key && p.accept("key")) {
            key = true;
            if (auto f = p.character(Charset::Windows1252, item.key))
                return f;
            // This also keeps a typed key from being 0x1B, which would turn the item into one with
            // a submenu.
            if (item.key < 0x20)
                return Failure{line, "a command key is a printable character"};
        } else if (!mark && p.accept("mark")) {
            mark = true;
            if (p.accept("check"))
                item.mark = kCheckMark;
            else if (!p.accept("none"))
                if (auto f = p.character(Charset::Windows1252, item.mark))
                    return f;
        } else if (!item.submenu && p.accept("submenu")) {
            int64_t id = 0;
            // The id is stored in the item's one-byte mark, hence the limit of 255.
            if (auto f = p.number(1, 255, id))
                return f;
            item.submenu = int16_t(id);
            body.references.push_back(Reference{kMenuType, int16_t(id), line});
        } else if (!item.disabled && p.accept("disabled")) {
            item.disabled = true;
        } else {
            break;
        }
        // Checked after each option, so the clash is found in whichever order they are written.
        if (item.submenu && (key || mark))
            return Failure{line, "an item with a submenu has no key or mark"};
    }
    return std::nullopt;
}

} // namespace

Result compile_menu(Parser& p, int line, int16_t id, Body& body)
{
    std::optional<std::string> title;
    bool menuDisabled = false;
    // Bit 0 stands for the whole menu and bit n for item n. Disabling item 3 clears the bit worth
    // 8, leaving 0xFFFFFFF7.
    uint32_t enableFlags = 0xFFFFFFFF;
    std::vector<uint8_t> items;
    int count = 0;
    while (!p.at_block_end()) {
        const int itemLine = p.peek().line;
        // The title may come after items, since they gather in their own vector and are joined to
        // it at the end.
        if (!title && p.accept("title")) {
            title.emplace();
            if (auto f = p.text(Charset::Windows1252, *title))
                return f;
            menuDisabled = p.accept("disabled");
            continue;
        }
        if (p.at_word("title"))
            return p.fail("a menu has one title");
        MenuItem item;
        if (p.accept("separator")) {
            // A separator is stored as a disabled item named `-`.
            item.name.assign(1, '-');
            item.disabled = true;
        } else if (p.accept("item")) {
            if (auto f = p.text(Charset::Windows1252, item.name))
                return f;
            if (item.name.empty())
                return Failure{itemLine, "a menu item needs a name"};
            if (item.name[0] == '-')
                return Failure{itemLine, "a name beginning with '-' makes a separator: write separator"};
            if (auto f = item_options(p, item, body))
                return f;
        } else {
            return p.fail(title ? "an item, a separator or '}' was expected"
                                : "a title, an item, a separator or '}' was expected");
        }
        ++count;
        // The limit also keeps the shift below 32. Past it a separator is still accepted, though
        // it has no bit to clear; a named item cannot be disabled there.
        if (item.disabled && count <= kLastFlaggedItem)
            enableFlags &= ~(uint32_t(1) << count);
        else if (item.disabled && item.name != "-")
            return Failure{itemLine, "only items 1 to 31 can be disabled"};
        put_counted(items, item.name);
        // The four bytes after the name are icon, command character, mark and style. Submenu 5
        // gives 00 1B 05 00; a plain item with the key S gives 00 53 00 00.
        items.insert(items.end(), {0, item.submenu ? kHierarchical : item.key,
                                   item.submenu ? uint8_t(*item.submenu) : item.mark, 0});
    }
    // Only the presence of a title is required here; its text is not tested for being empty.
    if (!title)
        return Failure{line, "a 'MENU' resource needs a title"};
    if (menuDisabled)
        enableFlags &= ~uint32_t(1);
    body.data.clear();
    put_u16(body.data, uint16_t(id));        // the menu id is the resource's
    body.data.insert(body.data.end(), 8, 0); // width, height, procID, filler
    put_u32(body.data, enableFlags);
    put_counted(body.data, *title);
    body.data.insert(body.data.end(), items.begin(), items.end());
    // The zero ends the list where the next name's length would stand, which is why an item with
    // an empty name is refused above.
    body.data.push_back(0);
    return std::nullopt;
}
