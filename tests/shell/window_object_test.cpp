// Window records: building by kind, the list order kept by attach and by
// bringing a window to the front, the guard on reference values, the
// floating and object-owned kinds' callbacks and the window questions.
#include "platform/okt_resources.h"
#include "shell/palette_visibility.h"
#include "shell/window_object.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/okt_events.h"
#include "platform/okt_menus.h"
#include "platform/okt_windows.h"
#include "shell/main_event_loop.h"
#include "tests/shell/window_object_fixture.h"

namespace window_object_test {
namespace {

using window_object_fixture::calls;
using window_object_fixture::WindowObjectTest;

// Drives window records through the callbacks that window_object_init stores in them, each called
// with the record itself as first argument. The first tests build bare records with no window and
// look at flags, fields and list links. The later ones use the WindowObjectTest fixture: open
// gives a window with a record attached, list_order reads back the record order, and calls is the
// log that callbacks write to. A window finds its record through its reference value, so attach
// must come before any lookup and detach ends it. The record list, mouse_up_target and the hidden
// state of the palettes are shared by all records.
struct KindCase {
    const char* name;
    uint32_t kind;
    uint32_t flags; // every kind bit the record is built through
    bool floating;  // carries the floating fields, restorable set
};

// Each flags value is the kind's own bit plus the bits of the kinds beneath it. Dialog is 0x10 +
// 0x4 + 0x2 + 0x1 = 0x17, so it also counts as floating, plain and list node. Document is 0x8 +
// 0x1 = 0x9 and leaves out the plain bit 0x2, so asking a document record for the plain flag must
// answer false.
const KindCase kKinds[] = {
    {"ListNode", 0x1, 0x1, false},
    {"Plain", 0x2, 0x3, false},
    {"Floating", 0x4, 0x7, true},
    {"Document", 0x8, 0x9, false},
    {"Dialog", 0x10, 0x17, true},
    {"ObjectOwned", 0x100, 0x103, false},
    {"ColourSet", 0x20000, 0x20017, true},
    {"FrameStack", 0x100000, 0x100017, true},
    {"Palette", 0x80000000u, 0x80000017u, true},
};

class InitByKind : public testing::TestWithParam<KindCase> {};

// A record of the type the kind asks for, built by window_object_init.
std::shared_ptr<WindowObjectLink> build(uint32_t kind)
{
    // The object has to be of the right type before init runs, because init fills in the fields of
    // the kind it is given. ColourSet, FrameStack and Palette have no branch of their own and fall
    // through to the dialog type. A shared_ptr made by make_shared remembers the type it created,
    // so the derived record is destroyed properly through the base pointer.
    std::shared_ptr<WindowObjectLink> record;
    if (kind == kWindowKindListNode)
        record = std::make_shared<WindowObjectLink>();
    else if (kind == kWindowKindPlain)
        record = std::make_shared<WindowObject>();
    else if (kind == kWindowKindDocument)
        record = std::make_shared<DocumentWindowObject>();
    else if (kind == kWindowKindObjectOwned)
        record = std::make_shared<OwnedWindowObject>();
    else if (kind == kWindowKindFloating)
        record = std::make_shared<FloatingWindowObject>();
    else
        record = std::make_shared<DialogWindowObject>();
    // 0x40 belongs to no row of kKinds. A record that still carried it after init would fail the
    // exact comparison with c.flags, so init has to replace the flags and not merely add to them.
    record->kind_flags = 0x40;
    window_object_init(record.get(), kind);
    return record;
}

// The checks follow the type build chose: link fields first, then the WindowObject callbacks, then
// the floating fields, then item_hit. Each early return keeps a record from being cast to a type
// it was not made as.
TEST_P(InitByKind, SetsTheBitsOfEveryKindItBuildsOnAndTheirCallbacks)
{
    const KindCase& c = GetParam();
    const std::shared_ptr<WindowObjectLink> link = build(c.kind);
    EXPECT_EQ(link->kind_flags, c.flags);
    EXPECT_NE(link->link, nullptr);
    EXPECT_NE(link->list_count, nullptr);
    // Asks the record about every kind in the table, not just its own. For Floating, 0x7, the
    // answer is true for ListNode, Plain and Floating and false for the other six.
    for (const KindCase& other : kKinds)
        EXPECT_EQ(window_object_has_flag(link.get(), other.kind), (c.flags & other.kind) != 0) << other.name;
    if (c.kind == kWindowKindListNode)
        return;
    const auto* record = static_cast<const WindowObject*>(link.get());
    EXPECT_NE(record->attach, nullptr);
    EXPECT_NE(record->detach, nullptr);
    EXPECT_NE(record->idle, nullptr);
    EXPECT_NE(record->zoom, nullptr);
    EXPECT_NE(record->mouse_region, nullptr);
    if (!c.floating)
        return;
    const auto* floating = static_cast<const FloatingWindowObject*>(record);
    EXPECT_EQ(floating->restorable, 1);
    EXPECT_NE(floating->toggle, nullptr);
    EXPECT_NE(floating->show_hide, nullptr);
    // The floating rows other than Floating itself were built as DialogWindowObject, so only they
    // have an item_hit to look at.
    if (c.kind != kWindowKindFloating) {
        EXPECT_NE(static_cast<const DialogWindowObject*>(record)->item_hit, nullptr);
    }
}

TEST(WindowObjectInit, PlainCallbacksAnswerTheirDefaults)
{
    WindowObject record;
    window_object_init(&record, kWindowKindPlain);
    OktEventRecord event;
    // The record was never attached, so these default callbacks have to answer without a window.
    EXPECT_EQ(record.idle(&record, &event), 100);
    EXPECT_EQ(record.mouse_region(&record, OktPoint{}, true, nullptr), kMouseRegionNone);
}

INSTANTIATE_TEST_SUITE_P(WindowObject, InitByKind, testing::ValuesIn(kKinds),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(WindowObjectInit, AnUnknownKindClearsTheFlagsAndLeavesTheCallbacks)
{
    WindowObject record;
    // A valid init comes first so that there is a known attach callback to compare with after the
    // refused one.
    window_object_init(&record, kWindowKindPlain);
    const auto attach = record.attach;
    window_object_init(&record, 0x40);
    EXPECT_EQ(record.kind_flags, 0u);
    EXPECT_EQ(record.attach, attach);
    // Two valid kinds joined, 0x2 | 0x4 = 0x6, are not a kind: the argument must be exactly one of
    // the known values.
    window_object_init(&record, kWindowKindPlain | kWindowKindFloating);
    EXPECT_EQ(record.kind_flags, 0u);
}

TEST(WindowObjectInit, TheObjectOwnedKindClearsItsOwnField)
{
    OwnedWindowObject record;
    // Any nonzero value would do; it makes the zero below the work of init and not of the
    // constructor.
    record.owner_data = 0xDEADBEEF;
    window_object_init(&record, kWindowKindObjectOwned);
    EXPECT_EQ(record.owner_data, 0u);
}

TEST(WindowObjectList, ListOperationsLinkUnlinkAndCount)
{
    // Only head is initialised. The list operations are called through head's callbacks, so a and
    // b need nothing but their link fields.
    WindowObjectLink head, a, b;
    window_object_init(&head, kWindowKindListNode);
    // The list is a ring closed by the head, which is not counted as an entry: the last node's
    // next leads back to head, and head's prev is the last node.
    head.list_init(&head, &head);
    EXPECT_TRUE(head.list_is_empty(&head, &head));
    EXPECT_EQ(head.list_count(&head, &head), 0);
    head.link(&head, &head, &a);
    // The second argument is the node to insert behind. Linking a behind head and then b behind a
    // gives head, a, b and back to head.
    head.link(&head, &a, &b);
    EXPECT_EQ(head.next, &a);
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(b.next, &head);
    EXPECT_EQ(head.prev, &b);
    EXPECT_EQ(head.list_count(&head, &head), 2);
    // Taking a out joins its neighbours to each other, so head and b now point at one another in
    // both directions and the count falls from 2 to 1.
    head.unlink(&head, &a);
    EXPECT_EQ(head.next, &b);
    EXPECT_EQ(b.prev, &head);
    EXPECT_EQ(head.list_count(&head, &head), 1);
    EXPECT_FALSE(head.list_is_empty(&head, &head));
}

TEST_F(WindowObjectTest, AttachAppendsPlainAndFloatingRecordsBehindTheOthers)
{
    open("A", kWindowKindPlain);
    open("B", kWindowKindFloating);
    open("C", kWindowKindDialog);
    EXPECT_EQ(list_order(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(WindowObjectTest, ADocumentGoesBehindFloatingWindowsMadeAfterTheLastDocument)
{
    open<DocumentWindowObject>("Doc1", kWindowKindDocument);
    open("Float1", kWindowKindFloating);
    open<DocumentWindowObject>("Doc2", kWindowKindDocument);
    open("Float2", kWindowKindFloating);
    open<DocumentWindowObject>("Doc3", kWindowKindDocument);
    // Documents stand newest first behind both floating windows, although Float2 was made after
    // Doc2 and Doc1. A new document therefore goes neither to the head nor to the end of the list.
    EXPECT_EQ(list_order(), (std::vector<std::string>{"Float1", "Float2", "Doc3", "Doc2", "Doc1"}));
}

TEST_F(WindowObjectTest, AttachKeepsTheOldReferenceValueAndClearsShownAndWantsIdle)
{
    uint8_t title[] = "\x01W";
    OktRect content{60, 40, 160, 240};
    // The last argument is the window's reference value. 42 plays the part of a value the window
    // had before it got a record, which attach must keep in saved_ref_value.
    OktWindowRecord* window =
        OktNewCWindow(nullptr, &content, title, true, kOktDocumentProc, kOktInFront, true, 42);
    FloatingWindowObject record;
    window_object_init(&record, kWindowKindFloating);
    // These fields are set after init and before attach, so the zeros expected below can only come
    // from attach. Code that wants them nonzero must set them after attaching, as the palette
    // tests further down do.
    record.shown = 1;
    record.wants_idle = 1;
    record.menu_item = 5;
    record.was_shown = 1;
    record.attach(&record, window);
    EXPECT_EQ(record.saved_ref_value, 42);
    EXPECT_EQ(record.window, window);
    EXPECT_EQ(record.shown, 0);
    EXPECT_EQ(record.wants_idle, 0);
    EXPECT_EQ(record.menu_item, 0);
    EXPECT_EQ(record.was_shown, 0);
    // Attach overwrites the window's reference value with a number that stands for the record.
    // Such numbers start at kWindowObjectFirstRefValue, which keeps them apart from small values
    // like the 42 saved above.
    EXPECT_GE(OktGetWRefCon(window), kWindowObjectFirstRefValue);
    EXPECT_EQ(window_object_from_window(window), &record);
    // The record is a local variable, so it must leave the shared list before the test returns, or
    // the list would point at dead stack memory.
    record.detach(&record);
    EXPECT_EQ(window_object_from_window(window), nullptr);
    EXPECT_EQ(window_object_first(), nullptr);
}

TEST_F(WindowObjectTest, OnlyAReferenceValueNamingARecordOfThisWindowFindsIt)
{
    WindowObject* a = open<WindowObject>("A", kWindowKindPlain);
    WindowObject* b = open<WindowObject>("B", kWindowKindPlain);
    EXPECT_EQ(window_object_from_window(nullptr), nullptr);
    EXPECT_EQ(window_object_from_window(a->window), a);

    // A small number is some other program value, not a record.
    const int32_t bound = OktGetWRefCon(a->window);
    OktSetWRefCon(a->window, 255);
    EXPECT_EQ(window_object_from_window(a->window), nullptr);
    // The record named is bound to another window.
    OktSetWRefCon(a->window, OktGetWRefCon(b->window));
    EXPECT_EQ(window_object_from_window(a->window), nullptr);
    // A value past every record.
    OktSetWRefCon(a->window, bound + 1000);
    EXPECT_EQ(window_object_from_window(a->window), nullptr);
    // A system window never has a record.
    OktSetWRefCon(a->window, bound);
    // The correct reference value is back in place, so the negative windowKind alone makes the
    // lookup fail. Restoring the kind finds the record again, which shows that a failed lookup
    // does not unbind it.
    a->window->windowKind = -1;
    EXPECT_EQ(window_object_from_window(a->window), nullptr);
    a->window->windowKind = kOktUserKind;
    EXPECT_EQ(window_object_from_window(a->window), a);
}

TEST_F(WindowObjectTest, DetachForgetsTheRecordAsMouseUpTargetOnlyWhenItIsIt)
{
    WindowObject* a = open<WindowObject>("A", kWindowKindPlain);
    WindowObject* b = open<WindowObject>("B", kWindowKindPlain);
    // mouse_up_target is a plain shared pointer to a record. Detaching b must leave it alone,
    // while detaching a must clear it, or a later mouse-up would go to a record no longer in use.
    mouse_up_target = a;
    b->detach(b);
    EXPECT_EQ(mouse_up_target, a);
    a->detach(a);
    EXPECT_EQ(mouse_up_target, nullptr);
}

TEST_F(WindowObjectTest, SelectingAWindowPutsItsRecordFirst)
{
    open<DocumentWindowObject>("Doc1", kWindowKindDocument);
    WindowObject* doc2 = open<DocumentWindowObject>("Doc2", kWindowKindDocument);
    WindowObject* doc3 = open<DocumentWindowObject>("Doc3", kWindowKindDocument);
    ASSERT_EQ(list_order(), (std::vector<std::string>{"Doc3", "Doc2", "Doc1"}));
    // Only the chosen record moves; the others keep their order, so Doc3 stays ahead of Doc1.
    select_window_object(doc2->window);
    EXPECT_EQ(list_order(), (std::vector<std::string>{"Doc2", "Doc3", "Doc1"}));
    EXPECT_EQ(OktFrontWindow(), doc2->window);
    // The first one stays first.
    select_window_object(doc2->window);
    EXPECT_EQ(list_order(), (std::vector<std::string>{"Doc2", "Doc3", "Doc1"}));
    window_object_move_to_front(doc3);
    EXPECT_EQ(list_order(), (std::vector<std::string>{"Doc3", "Doc2", "Doc1"}));
}

TEST_F(WindowObjectTest, TheCloseBoxOfAFloatingWindowHidesItAndUnchecksItsItem)
{
    // These literals are counted strings: the escape is the length byte and the text follows. A
    // hex escape swallows every hex digit after it, so a text that starts with a digit or with A
    // to F would need the literal split in two.
    OktMenuHandle menu = OktNewMenu(300, reinterpret_cast<const uint8_t*>("\x04Menu"));
    // The semicolon separates items, so this one string adds two and "Two" becomes item 2, the one
    // tied to the palette.
    OktAppendMenu(menu, reinterpret_cast<const uint8_t*>("\x03One;Two"));
    auto* palette = open<FloatingWindowObject>("P", kWindowKindFloating);
    // Filled in after open, because attaching clears menu_item, shown and was_shown.
    palette->menu = menu;
    palette->menu_item = 2;
    palette->shown = 1;
    palette->was_shown = 1;
    OktCheckMenuItem(menu, 2, true);
    // The window is hidden and not disposed of, so the record stays bound to it and can be shown
    // again later.
    palette->close_box(palette);
    EXPECT_EQ(OktGetItemMark(menu, 2), 0);
    EXPECT_FALSE(palette->window->visible);
    EXPECT_EQ(palette->shown, 0);
    EXPECT_EQ(palette->was_shown, 0);
    OktDisposeMenu(menu);
}

TEST_F(WindowObjectTest, ToggleShowsAHiddenFloatingWindowInFrontAndHidesAVisibleOne)
{
    auto* first = open<FloatingWindowObject>("F1", kWindowKindFloating);
    auto* second = open<FloatingWindowObject>("F2", kWindowKindFloating);
    OktHideWindow(second->window);
    // The answer tells the new state: true when the window has just been shown, false when it has
    // just been hidden. Showing also moves the record to the front, which turns F1, F2 into F2,
    // F1.
    EXPECT_TRUE(second->toggle(second));
    EXPECT_TRUE(second->window->visible);
    EXPECT_EQ(second->shown, 1);
    EXPECT_EQ(second->was_shown, 1);
    EXPECT_EQ(list_order(), (std::vector<std::string>{"F2", "F1"}));
    // Attaching left shown at 0 though the window is visible. Setting it to 1 lets the check below
    // see toggle clear it.
    first->shown = 1;
    EXPECT_FALSE(first->toggle(first));
    EXPECT_FALSE(first->window->visible);
    EXPECT_EQ(first->shown, 0);
}

TEST_F(WindowObjectTest, DialogClickWithTheCommandKeyOnlyBringsTheWindowForward)
{
    auto* back = open("Back", kWindowKindDialog);
    open("Front", kWindowKindDialog);
    window_object_init(back, kWindowKindDialog); // the dialog click again
    // Has to follow the init above, which stores its own item_hit for a dialog and would overwrite
    // this one.
    back->item_hit = [](WindowObject*, int16_t, OktEventRecord*) { calls().push_back("item_hit"); };
    OktEventRecord event;
    event.what = kOktMouseDown;
    event.modifiers = kOktCmdKey;
    event.where = OktPoint{10, 10};
    back->click(back, &event);
    // Records are appended as they are opened, so Back leads the list even before the click. The
    // front-window check that follows is the one that depends on which window was raised.
    EXPECT_EQ(list_order(), (std::vector<std::string>{"Back", "Front"}));
    EXPECT_EQ(OktFrontWindow(), back->window);
    EXPECT_TRUE(calls().empty());
}

// Writes to the same log as the noting callbacks, so one comparison covers both what was called
// and in what order. Activate also notes the lowest modifier bit, which is set when the window
// becomes active.
class NotingOwner : public WindowObjectOwner {
  public:
    void Draw(OktEventRecord*) override { calls().push_back("Draw"); }
    void Activate(OktEventRecord* e) override
    {
        calls().push_back("Activate " + std::to_string(e->modifiers & 1));
    }
    void Idle(OktEventRecord*) override { calls().push_back("Idle"); }
    bool HandleKey(OktEventRecord*) override
    {
        calls().push_back("HandleKey");
        return true;
    }
    void Click(OktEventRecord*) override { calls().push_back("Click"); }
};

TEST_F(WindowObjectTest, TheObjectOwnedWindowForwardsToItsOwner)
{
    open<WindowObject>("Other", kWindowKindPlain);
    auto* popup = open<OwnedWindowObject>("Popup", kWindowKindObjectOwned);
    NotingOwner owner;
    window_object_init(popup, kWindowKindObjectOwned); // the owner's callbacks, not the noting ones
    // The owned kind finds its owner through saved_ref_value, the field where attach keeps the
    // window's earlier reference value. It is set here by hand, after open, so that attach cannot
    // replace it.
    popup->saved_ref_value = owner.ref_value();
    // Nonzero so that the two activate calls can be told apart: activation keeps it at 9,
    // deactivation hides the window and clears it to 0.
    popup->owner_data = 9;
    OktEventRecord event;
    popup->click(popup, &event);
    EXPECT_EQ(list_order(), (std::vector<std::string>{"Popup", "Other"}));
    popup->cursor(popup, &event);
    popup->update(popup, &event);
    event.modifiers = kOktActiveFlag;
    popup->activate(popup, &event);
    EXPECT_TRUE(popup->window->visible);
    EXPECT_EQ(popup->owner_data, 9u);
    event.modifiers = 0;
    popup->activate(popup, &event);
    EXPECT_FALSE(popup->window->visible);
    EXPECT_EQ(popup->owner_data, 0u);
    // The click accounts for the first Idle and the Click, the cursor call for the second Idle,
    // the update for Draw, and the two activate calls for the last two entries.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"Idle", "Click", "Idle", "Draw", "Activate 1", "Activate 0"}));
}

TEST_F(WindowObjectTest, AnOwnerGoneNamesNoOwner)
{
    // Kept outside the block so that the number outlives the owner it stood for. A record still
    // holding such a number then finds no owner, where a stored pointer would dangle.
    int32_t value = 0;
    {
        NotingOwner owner;
        value = owner.ref_value();
        EXPECT_EQ(window_object_owner_from_ref_value(value), &owner);
    }
    EXPECT_EQ(window_object_owner_from_ref_value(value), nullptr);
    EXPECT_EQ(window_object_owner_from_ref_value(0), nullptr);
}

TEST_F(WindowObjectTest, WindowQuestionsWalkTheWindowListFrontToBack)
{
    EXPECT_EQ(find_first_document_window(), nullptr);
    EXPECT_EQ(last_floating_window(), nullptr);
    auto* doc1 = open<DocumentWindowObject>("Doc1", kWindowKindDocument);
    auto* float1 = open("Float1", kWindowKindFloating, OktRect{60, 300, 160, 400}, kOktFloatingProc);
    // A dialog record also carries the floating bit, since 0x17 includes 0x4, and it is expected
    // to count as a floating window here.
    auto* float2 = open("Float2", kWindowKindDialog, OktRect{200, 300, 260, 400}, kOktFloatingProc);
    auto* doc2 = open<DocumentWindowObject>("Doc2", kWindowKindDocument, OktRect{80, 60, 180, 260});
    EXPECT_TRUE(is_document_window(doc1->window));
    EXPECT_FALSE(is_document_window(float1->window));
    EXPECT_TRUE(is_floating_window(float2->window));
    EXPECT_FALSE(is_floating_window(doc2->window));
    EXPECT_EQ(find_first_document_window(), doc2->window);
    // The floating windows stay in front, Float2 before Float1: the last
    // one met before a document is Float1.
    EXPECT_EQ(last_floating_window(), float1->window);
    EXPECT_FALSE(is_document_window_flag864(doc2->window));
    // A recognisable starting value: when document_min_size answers false it must leave the
    // caller's size as it was.
    OktPoint size{1, 1};
    EXPECT_FALSE(document_min_size(doc2->window, &size));
    EXPECT_EQ(size, (OktPoint{1, 1}));
}

TEST_F(WindowObjectTest, RedrawGivesTheRecordAnUpdateEventInsideAnUpdate)
{
    WindowObject* a = open<WindowObject>("A", kWindowKindPlain);
    redraw_window_object(a->window);
    // The noted entry ends in "in" because the window was inside an update when the callback ran.
    // The check after it makes sure that update was closed again.
    EXPECT_EQ(calls(), (std::vector<std::string>{"update A 6 in"}));
    EXPECT_FALSE(a->window->inUpdate);
}

} // namespace

// Hide Palettes acts on the floating windows only and brings back exactly
// those that were shown and may be restored.
TEST_F(WindowObjectTest, HidePalettesTwiceShowsAgainTheShownRestorableFloatingWindows)
{
    WindowObject* document = open<DocumentWindowObject>("Doc", kWindowKindDocument);
    auto* shown = open<FloatingWindowObject>("Shown", kWindowKindFloating);
    auto* kept_away = open<FloatingWindowObject>("KeptAway", kWindowKindFloating);
    auto* closed = open<FloatingWindowObject>("Closed", kWindowKindFloating);
    // Attaching leaves shown at 0, so the two palettes that count as shown are marked by hand.
    // Closed keeps 0 and has its window hidden below.
    shown->shown = kept_away->shown = 1;
    kept_away->restorable = 0;
    OktHideWindow(closed->window);
    // Brings the shared hidden state into line with these records first. The toggle below goes by
    // that state, so starting out hidden would turn both of its steps round.
    update_palettes_hidden_state();
    ASSERT_FALSE(palettes_hidden());
    // The menu item's texts come from the localized library.
    const int16_t library = OktOpenResFile(LUMARTI_RUNTIME_DIR "/LumartiIntl.rsr", kOktResReadOnly);
    ASSERT_GT(library, 0);
    uint8_t text[256];
    hide_palettes_menu_text(text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Hide Palettes");

    toggle_hide_palettes();
    EXPECT_TRUE(palettes_hidden());
    for (auto* floating : {shown, kept_away, closed})
        EXPECT_FALSE(floating->window->visible);
    EXPECT_TRUE(document->window->visible);
    hide_palettes_menu_text(text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Show Palettes");
    OktCloseResFile(library);

    // Each palette ends differently for its own reason: Shown returns, KeptAway stays away because
    // restorable is 0, and Closed stays away because it was not shown when the palettes were
    // hidden.
    toggle_hide_palettes();
    EXPECT_FALSE(palettes_hidden());
    EXPECT_TRUE(shown->window->visible);
    EXPECT_EQ(shown->shown, 1);
    EXPECT_FALSE(kept_away->window->visible);
    EXPECT_FALSE(closed->window->visible);
    EXPECT_EQ(closed->shown, 0);
}

// Showing one palette by its own command while all are hidden ends the
// hidden state; the others that were hidden are closed for good.
TEST_F(WindowObjectTest, ShowingOnePaletteWhileHiddenClosesTheOthers)
{
    auto* one = open<FloatingWindowObject>("One", kWindowKindFloating);
    auto* other = open<FloatingWindowObject>("Other", kWindowKindFloating);
    one->shown = other->shown = 1;
    hide_palettes();
    ASSERT_TRUE(palettes_hidden());
    // One's window was hidden by hide_palettes, so its toggle takes the showing path, and that
    // also ends the hidden state.
    EXPECT_TRUE(one->toggle(one));
    EXPECT_FALSE(palettes_hidden());
    EXPECT_TRUE(one->window->visible);
    EXPECT_FALSE(other->window->visible);
    // With was_shown cleared, Other no longer counts among the palettes waiting to come back,
    // which is why the later show_hidden_palettes call leaves it hidden.
    EXPECT_EQ(other->was_shown, 0);
    EXPECT_EQ(other->shown, 0);
    show_hidden_palettes(); // nothing left to bring back
    EXPECT_FALSE(other->window->visible);
}

} // namespace window_object_test
