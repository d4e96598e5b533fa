// Command binding: the index lists, binding by name, and the pass that
// enables, checks and re-labels bound items after a command.
#include <array>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "palettes/palette_obj.h"
#include "platform/okt_menus.h"
#include "script/command_binding.h"
#include "script/command_dispatch.h"
#include "script/dispatch_services.h"
#include "script/dynamic_menu.h"
#include "script/menu_services.h"

namespace {

// Exercises command binding in two set-ups. BoundCommandItems swaps menu_command_links() for a
// small fake table, settable rule answers and one fake text, then builds menu 310 so that
// refresh_dynamic_menu binds its four items. A pass by update_all_command_states asks the rule of
// an index and applies the answer to the records listed there: 0 is false, 1 true, and 2 leaves
// things as they are. CommandBindingWithRules uses the real table and rules and fakes services
// around them. Both reset the shared menus and lists before and after a test.
struct BindText {
    explicit BindText(const std::string& text)
    {
        // The length sits in byte 0 and no terminator is needed. The text must be at most 255
        // characters to fit the count and the 256-byte buffer.
        bytes[0] = uint8_t(text.size());
        std::memcpy(bytes + 1, text.data(), text.size());
    }
    uint8_t bytes[256]{};
};

// A small binding table in the shape the rules give.
const CommandBindingPair kBindCopyPairs[] = {{1, 0, 1}, {17, 0, 1}, {27, 0, 2}};
const CommandBindingPair kBindAdjustPairs[] = {{2, 0, 2}, {17, 0, 1}};
// Neither checks nor disables: index 10 is bound just to have its item re-labelled.
const CommandBindingPair kBindImpastoPairs[] = {{10, 0, 0}};
// Check mode 1 with sense 0: rule 91 sets the mark and leaves the item enabled.
const CommandBindingPair kBindGridPairs[] = {{91, 1, 0}};
// A trap for ids 0 and 1: if binding consulted the table for them, the list of index 2 would gain
// a record and the primary index would come back as 2 instead of -1.
const CommandBindingPair kBindSquarePairs[] = {{2, 0, 2}};

CommandBinding binding_fake_bindings(int id)
{
    // The second member is the command's primary index, the value kPrimaryIndexOfCommand hands
    // back. The pairs live at file level, so they outlast the call.
    if (id == command_id_from_name("Copy"))
        return {kBindCopyPairs, 1};
    if (id == command_id_from_name("Adjust Colors"))
        return {kBindAdjustPairs, 2};
    if (id == command_id_from_name("Canvas Toggle Impasto"))
        return {kBindImpastoPairs, 10};
    if (id == command_id_from_name("Show Grid"))
        return {kBindGridPairs, 91};
    // Ids 0 and 1 must never reach the table.
    if (id == command_id_from_name("16 x 16 Pixels") || id == command_id_from_name("24 x 24 Pixels"))
        return {kBindSquarePairs, 2};
    return {};
}

// One answer per rule index, set by the tests in place of real program state.
std::array<int16_t, kCommandIndexCount> g_binding_rules;
int16_t binding_fake_rule(int index)
{
    return g_binding_rules[size_t(index)];
}

std::string g_binding_impasto_text;
void binding_fake_state_text(int16_t index, uint8_t* text)
{
    // Starts as an empty counted string, so an index other than 10 offers no text.
    text[0] = 0;
    if (index == 10) {
        text[0] = uint8_t(g_binding_impasto_text.size());
        std::memcpy(text + 1, g_binding_impasto_text.data(), g_binding_impasto_text.size());
    }
}

class BindingTestButton : public palette_obj {
  public:
    BindingTestButton() : palette_obj(0, kRectRbIconObject, 0, nullptr, nullptr, nullptr, nullptr) {}
    // Keeps the last request for a test to read back; the button starts out disabled.
    void SetEnabled(bool enable, bool) override { enabled = enable; }
    bool enabled = false;
};

class BoundCommandItems : public testing::Test {
  protected:
    void SetUp() override
    {
        // Saved before the fakes go in, so that TearDown can put the program's own links back for
        // later tests.
        saved_ = menu_command_links();
        menu_command_links().bindings_of = binding_fake_bindings;
        menu_command_links().enable_rule = binding_fake_rule;
        menu_command_links().state_text = binding_fake_state_text;
        // Every rule starts by leaving its items alone, so a test sees the effect of just the
        // rules it sets itself.
        g_binding_rules.fill(2);
        g_binding_impasto_text.clear();
        OktHeadlessResetMenus();
        reset_dynamic_menus();
        reset_command_bindings();
        menu_ = OktNewMenu(310, BindText("Edit").bytes);
        // A semicolon separates items, and a bar separates the shown text from the command name:
        // item 3 shows Show Impasto but is bound as Canvas Toggle Impasto. Items count from 1.
        OktAppendMenu(menu_, BindText("Copy;Adjust Colors;Show Impasto|Canvas Toggle Impasto;"
                                      "Grid|Show Grid")
                                 .bytes);
        // Binds the items through bindings_of, so the fake table must already be in place.
        refresh_dynamic_menu(menu_);
        slot_ = find_dynamic_menu(310);
    }
    void TearDown() override
    {
        // Slots and binding records go before the menus they refer to, and the links come back
        // last.
        reset_dynamic_menus();
        reset_command_bindings();
        OktHeadlessResetMenus();
        menu_command_links() = saved_;
    }
    std::string shown(int16_t item) const
    {
        uint8_t text[256];
        OktGetMenuItemText(menu_, item, text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    MenuCommandLinks saved_{};
    OktMenuHandle menu_ = nullptr;
    DynamicMenu* slot_ = nullptr;
};

TEST_F(BoundCommandItems, IndexListsDoubleWhenFullAndReuseFreedSlots)
{
    // Drops what the fixture bound, so the lists start empty and the growth of list 40 from 1 to 2
    // to 4 can be followed.
    reset_command_bindings();
    // a and b differ in sense alone, which the removal below does not compare.
    BoundItem* a = make_bound_item(nullptr, 0, 0, 1, nullptr);
    BoundItem* b = make_bound_item(nullptr, 0, 0, 2, nullptr);
    BoundItem* c = make_bound_item(slot_, 1, 0, 1, nullptr);
    BoundItem* d = make_bound_item(slot_, 2, 0, 1, nullptr);
    ASSERT_TRUE(add_bound_item(40, a));
    EXPECT_EQ(command_index_list(40).size(), 1u);
    ASSERT_TRUE(add_bound_item(40, b));
    EXPECT_EQ(command_index_list(40).size(), 2u);
    ASSERT_TRUE(add_bound_item(40, c));
    EXPECT_EQ(command_index_list(40).size(), 4u);
    EXPECT_EQ(command_index_list(40)[3], nullptr);

    remove_bound_item(40, nullptr, 0, nullptr); // the first record with these values: a
    // Removal leaves a null hole instead of moving later records down, so a walk over a list has
    // to skip nulls.
    EXPECT_EQ(command_index_list(40)[0], nullptr);
    EXPECT_EQ(command_index_list(40)[1], b);
    ASSERT_TRUE(add_bound_item(40, d));
    EXPECT_EQ(command_index_list(40)[0], d) << "the freed slot is reused";
    EXPECT_EQ(command_index_list(40).size(), 4u);

    EXPECT_FALSE(add_bound_item(41, nullptr)) << "a null record is never stored";
    EXPECT_TRUE(command_index_list(41).empty());
    // Indices outside the table are refused, and reading the list of 151 gives an empty list
    // instead of failing.
    EXPECT_FALSE(add_bound_item(151, a));
    EXPECT_FALSE(add_bound_item(-1, a));
    EXPECT_TRUE(command_index_list(151).empty());
}

TEST_F(BoundCommandItems, BindingByNameSharesOneRecordPerSenseAndUnbindsIt)
{
    // refresh_dynamic_menu bound "Copy" (item 1) to 1, 17 and 27.
    ASSERT_NE(slot_, nullptr);
    ASSERT_EQ(command_index_list(1).size(), 1u);
    const BoundItem* off_when_true = command_index_list(1)[0];
    EXPECT_EQ(off_when_true->slot, slot_);
    EXPECT_EQ(off_when_true->item, 1);
    EXPECT_EQ(off_when_true->sense, kSenseOffWhenTrue);
    // The same pointer, not an equal copy: the rows for 1 and 17 have one sense and share a
    // record. The row for 27 has the other sense and needs its own.
    EXPECT_EQ(command_index_list(17)[0], off_when_true);
    ASSERT_EQ(command_index_list(27).size(), 1u);
    EXPECT_NE(command_index_list(27)[0], off_when_true);
    EXPECT_EQ(command_index_list(27)[0]->sense, kSenseOffWhenFalse);

    // Preset to a value none of these calls should return, so an output left unwritten would be
    // noticed.
    int16_t index = 99;
    command_binding_by_name(kPrimaryIndexOfCommand, nullptr, 0, nullptr, BindText("Copy").bytes, &index);
    EXPECT_EQ(index, 1);
    for (const char* unbound : {"Not A Command", "", "16 x 16 Pixels", "24 x 24 Pixels"}) {
        index = 99;
        command_binding_by_name(kPrimaryIndexOfCommand, nullptr, 0, nullptr, BindText(unbound).bytes, &index);
        EXPECT_EQ(index, -1) << unbound;
    }
    command_binding_by_name(kBindCommand, slot_, 1, nullptr, BindText("16 x 16 Pixels").bytes, &index);
    EXPECT_EQ(command_index_list(2).size(), 1u) << "only Adjust Colors sits in index 2";

    command_binding_by_name(kUnbindCommand, slot_, 1, nullptr, BindText("Copy").bytes, &index);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(command_index_list(1)[0], nullptr);
    EXPECT_EQ(command_index_list(17)[0], nullptr);
    EXPECT_EQ(command_index_list(27)[0], nullptr);
    // Copy was bound first and held entry 0 of list 17, Adjust Colors entry 1. Unbinding clears
    // the first and does not shift the second.
    EXPECT_NE(command_index_list(17)[1], nullptr) << "Adjust Colors stays";
}

TEST_F(BoundCommandItems, AClearedMenuTakesItsBindingsAndHandleWithIt)
{
    ASSERT_NE(command_index_list(27)[0], nullptr);
    // Empties the dynamic menu slot, while the platform menu itself lives on and can still be
    // asked about its state.
    clear_dynamic_menu(310);
    EXPECT_EQ(command_index_list(27)[0], nullptr);
    EXPECT_EQ(command_index_list(1)[0], nullptr);

    // Item 0 is the menu as a whole. It would turn disabled if the cleared slot still held the
    // handle.
    enable_dynamic_menus(false);
    EXPECT_TRUE(OktIsMenuItemEnabled(menu_, 0)) << "a cleared menu is no longer reached";

    // Another menu takes the freed slot; the old "Copy" rules must not reach it.
    OktMenuHandle other = OktNewMenu(311, BindText("Other").bytes);
    OktAppendMenu(other, BindText("Custom Palette Organizer").bytes);
    refresh_dynamic_menu(other);
    ASSERT_EQ(find_dynamic_menu(311), slot_);
    // A leftover Copy record would point at this same slot, item 1, and a false rule 27 would
    // disable the new menu's first item.
    g_binding_rules[27] = 0;
    update_all_command_states();
    EXPECT_TRUE(OktIsMenuItemEnabled(other, 1));
    OktDisposeMenu(other);
}

struct BindingPassCase {
    const char* name;
    int16_t document_rule; // index 2, off when false
    int16_t floaters_rule; // index 17, off when true
    bool enabled;
};

// Rules 2 and 17 belong to Adjust Colors. One objecting rule is enough: in several_floaters rule 2
// is satisfied, yet a true rule 17 turns the item off.
const BindingPassCase kBindingPassCases[] = {
    {"document_one_floater", 1, 0, true},
    {"no_document", 0, 0, false},
    {"several_floaters", 1, 1, false},
    {"both_unchanged", 2, 2, true},
    {"no_document_several_floaters", 0, 1, false},
};

class UpdatePass : public BoundCommandItems, public testing::WithParamInterface<BindingPassCase> {};

TEST_P(UpdatePass, AnItemIsEnabledOnlyWhileNoRuleTurnsItOff)
{
    const BindingPassCase& c = GetParam();
    // Disabled beforehand because the pass enables items before it applies the rules. Without this
    // line, both_unchanged would succeed even if the pass did nothing.
    OktDisableMenuItem(menu_, 2);
    g_binding_rules[2] = c.document_rule;
    g_binding_rules[17] = c.floaters_rule;
    update_all_command_states();
    EXPECT_EQ(OktIsMenuItemEnabled(menu_, 2), c.enabled);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdatePass, testing::ValuesIn(kBindingPassCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(BoundCommandItems, ThePassChecksAndRelabelsAndKeepsTextsOnLeaveUnchanged)
{
    g_binding_rules[91] = 1;
    g_binding_rules[10] = 1;
    g_binding_impasto_text = "Hide Impasto";
    // Cleared so that the pass itself must raise it after changing the menu.
    menu_bar_dirty = false;
    update_all_command_states();
    EXPECT_TRUE(menu_bar_dirty);
    EXPECT_EQ(OktGetItemMark(menu_, 4), kOktCheckMark);
    EXPECT_TRUE(OktIsMenuItemEnabled(menu_, 4)) << "a checked item is not disabled";
    EXPECT_EQ(shown(3), "Hide Impasto");

    g_binding_rules[91] = 0;
    g_binding_rules[10] = 2;
    // A different text is on offer, so keeping the old one can come from the rule's answer of 2
    // and not from equal texts.
    g_binding_impasto_text = "Show Impasto Again";
    update_all_command_states();
    EXPECT_EQ(OktGetItemMark(menu_, 4), kOktNoMark);
    EXPECT_EQ(shown(3), "Hide Impasto") << "rule value 2 keeps the old text";

    // Answer 0 would allow a new text, so here the empty text alone keeps the old one.
    g_binding_rules[10] = 0;
    g_binding_impasto_text.clear();
    update_all_command_states();
    EXPECT_EQ(shown(3), "Hide Impasto") << "an empty text is not shown";
}

TEST_F(BoundCommandItems, PaletteButtonsAreEnabledFirstAndDisabledByTheirRules)
{
    BindingTestButton button;
    // A palette binding has no slot and item 0; the button takes their place. The index output may
    // be null when binding.
    command_binding_by_name(kBindCommand, nullptr, 0, &button, BindText("Copy").bytes, nullptr);
    // Rule 1 false and rule 27 true both suit Copy, and rule 17 still answers 2, so nothing turns
    // the button off.
    g_binding_rules[1] = 0;
    g_binding_rules[27] = 1;
    update_all_command_states();
    EXPECT_TRUE(button.enabled);
    g_binding_rules[27] = 0;
    update_all_command_states();
    EXPECT_FALSE(button.enabled);
    EXPECT_FALSE(OktIsMenuItemEnabled(menu_, 1)) << "the menu item of Copy follows the same rule";

    // A palette binding without its button is skipped by every walk.
    ASSERT_TRUE(add_bound_item(27, make_bound_item(nullptr, 0, 0, 2, nullptr)));
    // Rule 27 is still 0 and would turn the new record off, so the walk has to notice first that
    // it has neither slot nor button. The walk of a single index on the next line must do the
    // same.
    update_all_command_states();
    set_command_item_state(27, 0);
    EXPECT_FALSE(button.enabled);
}

TEST_F(BoundCommandItems, ItemsOfOneCommandAreFoundAndSwitchedByName)
{
    // Preset to -5 to show that a failed search writes zeros instead of leaving the outputs alone.
    int16_t menu_id = -5;
    int16_t item = -5;
    find_command_item(27, BindText("Copy").bytes, &menu_id, &item);
    EXPECT_EQ(menu_id, 310);
    EXPECT_EQ(item, 1);
    find_command_item(27, BindText("Cut").bytes, &menu_id, &item);
    EXPECT_EQ(menu_id, 0);
    EXPECT_EQ(item, 0);
    menu_id = item = -5;
    find_command_item(-1, BindText("Copy").bytes, &menu_id, &item);
    EXPECT_EQ(menu_id, 0);
    EXPECT_EQ(item, 0);

    set_command_items_by_name(BindText("Copy").bytes, false);
    EXPECT_FALSE(OktIsMenuItemEnabled(menu_, 1));
    EXPECT_TRUE(OktIsMenuItemEnabled(menu_, 2));
    set_command_items_by_name(BindText("Copy").bytes, true);
    EXPECT_TRUE(OktIsMenuItemEnabled(menu_, 1));

    // This form is limited to one menu and goes by the command name too: Show Grid finds item 4,
    // although that item reads Grid.
    set_command_menu_items(BindText("Show Grid").bytes, menu_, false);
    EXPECT_FALSE(OktIsMenuItemEnabled(menu_, 4));
    EXPECT_TRUE(OktIsMenuItemEnabled(menu_, 3));
}

} // namespace

namespace {

uint32_t g_binding_last_effect_key = 0;
// A key packs the menu id above the item number, and 0 means that no effect is remembered.
uint32_t binding_last_effect_key(int which)
{
    return which == 0 ? g_binding_last_effect_key : 0;
}

// -1 marks that no command was reported; 0 would not do, since it is a real command id.
CommandId g_binding_not_available = -1;
void binding_not_available(const CommandRequest&, CommandId id, const char*)
{
    g_binding_not_available = id;
}

// The program's own rules and binding table, with no document open.
class CommandBindingWithRules : public testing::Test {
  protected:
    void SetUp() override
    {
        OktHeadlessResetMenus();
        reset_dynamic_menus();
        reset_command_bindings();
        // The reset comes before the fake is installed, because it would wipe it out again.
        reset_dispatch_services();
        dispatch_services().last_effect_menu_key = binding_last_effect_key;
        g_binding_not_available = -1;
        set_command_not_available_hook(binding_not_available);
    }
    void TearDown() override
    {
        set_command_not_available_hook(nullptr);
        reset_dispatch_services();
        reset_dynamic_menus();
        reset_command_bindings();
        OktHeadlessResetMenus();
    }
    static std::string shown(OktMenuHandle menu, int16_t item)
    {
        uint8_t text[256];
        OktGetMenuItemText(menu, item, text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
};

TEST_F(CommandBindingWithRules, WithoutADocumentItsCommandsAreOffAndTheLastEffectIsRelabelled)
{
    OktMenuHandle effects = OktNewMenu(320, BindText("Effects").bytes);
    OktAppendMenu(effects, BindText("Soften;Sharpen").bytes);
    // Put in the menu bar because the last effect is known just by its key, so its menu has to be
    // found from the id 320.
    OktInsertMenu(effects, 0);
    OktMenuHandle edit = OktNewMenu(321, BindText("Edit").bytes);
    OktAppendMenu(edit, BindText("Close;Copy;Custom Palette Organizer;Last Effect").bytes);
    refresh_dynamic_menu(edit);

    update_all_command_states();
    EXPECT_FALSE(OktIsMenuItemEnabled(edit, 1)) << "Close needs a document";
    EXPECT_FALSE(OktIsMenuItemEnabled(edit, 2)) << "Copy needs a selection or a floater";
    EXPECT_TRUE(OktIsMenuItemEnabled(edit, 3)) << "an unbound command stays enabled";
    EXPECT_EQ(shown(edit, 4), "Last Effect") << "rule 113 leaves the text to its feature";

    // The feature that remembers an effect refreshes the item's text.
    g_binding_last_effect_key = (320u << 16) | 2u;
    // Updates the items of index 113 without a whole pass. The high half of the key, 320, names
    // the Effects menu and the low half, 2, its second item, so Sharpen replaces Last Effect.
    set_command_item_state(113, kRuleTrue);
    EXPECT_EQ(shown(edit, 4), "Sharpen");

    // A pick reaches the dispatcher, whose row for the organizer has no
    // routine yet; the pass after the command runs the rules again.
    OktEnableMenuItem(edit, 1);
    // Item 3 is the organizer. Close was enabled by hand just before, so finding it disabled
    // afterwards proves that a pass followed the command.
    dynamic_menu_run_item(find_dynamic_menu(321), (321u << 16) | 3u, 0, nullptr);
    EXPECT_EQ(g_binding_not_available, 85);
    EXPECT_FALSE(OktIsMenuItemEnabled(edit, 1)) << "the pass after the command";
    OktDisposeMenu(edit);
    OktDisposeMenu(effects);
}

} // namespace
