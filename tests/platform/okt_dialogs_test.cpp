/*
 * Checks dialogs and alerts from stored bytes to pixels: templates, items, the modal loop,
 * modeless events and drawing. A test packs resources into a file, opens a dialog or alert from
 * it, and feeds input through a Script whose steps post events while the loop is idle. It then
 * judges the item numbers returned, the items' handles and the pixels on the headless screen.
 * Parameter texts, the alert stage and the modal update hook outlive a dialog, so the fixture or
 * the test resets them. Item numbers count from 1; Return normally answers item 1 and Escape item
 * 2.
 */
#include "platform/okt_dialogs.h"

#include "platform/okt_alerts.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_templates.h"
#include "platform/okt_geometry.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_memory.h"
#include "platform/okt_menus.h"
#include "platform/okt_textedit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/dialog_test_support.h"
#include "tests/platform/window_test_support.h"

// The helpers' names are common ones: a namespace of the file's own keeps
// them apart from its neighbours' in a unity build.
namespace okt_dialogs_test {
namespace {

using dialog_test::Bytes;
using dialog_test::ItemSpec;
using dialog_test::resource;
using dialog_test::ResourceFile;
using window_test::Script;

// The dialog's untouched background; black reads as 0.
constexpr uint32_t kWhite = 0xFFFFFF;

// The dialog most tests open: content (global) 100..500 x 60..260.
constexpr OktRect kBounds{60, 100, 260, 500};
// Item rectangles are local to the dialog and ordered top, left, bottom, right. This one covers h
// 300..380 and v 160..180, which is h 400..480 and v 220..240 on the screen.
constexpr OktRect kOkRect{160, 300, 180, 380};
constexpr OktRect kCancelRect{160, 200, 180, 280};
constexpr OktRect kCheckRect{20, 20, 38, 200};
constexpr OktRect kStaticRect{50, 20, 90, 200};
constexpr OktRect kEditRect{110, 23, 126, 180};
constexpr OktRect kEdit2Rect{110, 213, 126, 380};

// Turns the top left corner of a local rectangle, moved by dh and dv, into a screen point. The
// offsets are given h first while OktPoint holds v first: global(kCheckRect, 6, 9) is v 60 + 20 +
// 9 = 89, h 100 + 20 + 6 = 126.
OktPoint global(const OktRect& local, int dh = 0, int dv = 0)
{
    return OktPoint{int16_t(kBounds.top + local.top + dv), int16_t(kBounds.left + local.left + dh)};
}
OktPoint centre(const OktRect& local)
{
    return global(local, (local.right - local.left) / 2, (local.bottom - local.top) / 2);
}

// Queues the key going down and up again. Nothing happens until something fetches the events, so a
// test can post first and run the loop afterwards.
void press_key(uint8_t keycode, uint8_t character, uint16_t modifiers = 0)
{
    OktHeadlessPostKey(keycode, character, modifiers, true);
    OktHeadlessPostKey(keycode, character, modifiers, false);
}
// The release is queued along with the press, so code that follows the button until it comes up
// finds its end without further input.
void click(OktPoint at)
{
    OktHeadlessPostMouse(at.h, at.v, 1, true);
    OktHeadlessPostMouse(at.h, at.v, 1, false);
}

// Reads a text item back through the public call. The 256 bytes hold the length byte and the
// longest counted text, 255 characters.
std::string text_of(OktHandle h)
{
    uint8_t text[256];
    OktGetDialogItemText(h, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Lets a dialog be closed when its pointer goes out of scope, also when a failed ASSERT leaves the
// test early. A local DialogPtr goes before the fixture's file_, so the dialog is disposed while
// its resource file is still open.
struct DialogCloser {
    void operator()(OktDialogRecord* d) const { OktDisposeDialog(d); }
};
using DialogPtr = std::unique_ptr<OktDialogRecord, DialogCloser>;

class Dialogs : public window_test::WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The alert stage and the four parameter texts are kept by the layer between dialogs.
        // Without the reset, an alert shown by one test would move the next test's alert on to a
        // later stage, and old texts would turn up in its items.
        OktHeadlessResetAlertStage();
        OktParamText(nullptr, nullptr, nullptr, nullptr);
    }

    // DLOG 128 and DITL 128 of `items`, with whatever else the test needs.
    void open_resources(const std::vector<ItemSpec>& items, std::vector<OktResItem> more = {})
    {
        more.push_back(resource("DLOG", 128, dialog_test::dialog_template(kBounds, 128, true, "Test")));
        more.push_back(resource("DITL", 128, dialog_test::item_list(items)));
        // The new file is opened before the assignment closes the old one. A test that opens
        // resources twice therefore resets file_ first, so that two files with the same ids are
        // not open together.
        file_ = std::make_unique<ResourceFile>(more);
    }

    // The dialog of DLOG 128, drawn.
    static DialogPtr open_dialog()
    {
        // May be null when the resources are refused; callers check the pointer after the pending
        // events have been drained.
        DialogPtr d(OktGetNewDialog(128, nullptr, kOktDialogInFront));
        draw_pending();
        return d;
    }

    // Answers the pending update and activate events as a program would.
    static void draw_pending()
    {
        // Fetches updates and activates alone, so keys and clicks already posted stay in the
        // queue. Events that belong to a dialog go through OktDialogSelect, which draws it.
        OktEventRecord e;
        while (OktGetNextEvent(kOktUpdateMask | kOktActivateMask, &e)) {
            OktDialogRecord* d = nullptr;
            int16_t item = 0;
            if (OktIsDialogEvent(&e)) {
                OktDialogSelect(&e, &d, &item);
            } else if (e.what == kOktUpdateEvt) {
                OktWindowRecord* w = OktWindowFromHWND(e.message);
                // Another window's update is answered with an empty begin and end pair. That
                // clears its update region, so the same update does not keep coming back.
                OktBeginUpdate(w);
                OktEndUpdate(w);
            }
        }
    }

    // Runs OktModalDialog as a program's loop does, until OK or Cancel (or
    // nothing); the items hit, in order.
    static std::vector<int16_t> run_modal(OktModalFilterProc filter = nullptr)
    {
        std::vector<int16_t> hits;
        // The limit of 64 rounds turns a loop that never gets its answer into a failed comparison
        // instead of a hang. Items 1 and 2 end it, as do 0, the answer when no dialog is in front,
        // and -1, which would mean that the call left item unwritten.
        for (int round = 0; round < 64; ++round) {
            int16_t item = -1;
            OktModalDialog(filter, &item);
            hits.push_back(item);
            if (item <= 2)
                break;
        }
        return hits;
    }

    // What the handle is depends on the item's kind: the characters of a text, the data of an
    // icon, the control itself for buttons, or the drawing procedure of a user item. It stays null
    // for an item number that does not exist.
    static OktHandle handle_of(OktDialogRecord* d, int16_t item)
    {
        int16_t type = 0;
        OktHandle h = nullptr;
        OktRect r;
        OktGetDialogItem(d, item, &type, &h, &r);
        return h;
    }
    // Valid for button, check box, radio button and control items, whose handle is really the
    // control's pointer. For other kinds the cast would point at something that is no control.
    static OktControl* control_of(OktDialogRecord* d, int16_t item)
    {
        return reinterpret_cast<OktControl*>(handle_of(d, item));
    }

    // Whether any pixel of the dialog's local rectangle is not white.
    static bool inked(const OktRect& local)
    {
        for (int v = local.top; v < local.bottom; ++v)
            for (int h = local.left; h < local.right; ++h)
                if (window_test::pixel(kBounds.left + h, kBounds.top + v) != kWhite)
                    return true;
        return false;
    }
    // A snapshot taken row by row, to be compared with a later one of the same rectangle; two are
    // equal when no pixel changed.
    static std::vector<uint32_t> pixels_of(const OktRect& local)
    {
        std::vector<uint32_t> out;
        for (int v = local.top; v < local.bottom; ++v)
            for (int h = local.left; h < local.right; ++h)
                out.push_back(window_test::pixel(kBounds.left + h, kBounds.top + v));
        return out;
    }

    // Holds the test's resource file open; resetting it closes the file.
    std::unique_ptr<ResourceFile> file_;
};

// The order matters: being first and second makes these items 1 and 2, the ones the modal loop
// takes for the default and cancel buttons.
const std::vector<ItemSpec> kOkCancel = {
    {kOktButtonItem, kOkRect, "OK"},
    {kOktButtonItem, kCancelRect, "Cancel"},
};

// The added items are numbered from 3, in the order given.
std::vector<ItemSpec> with_ok_cancel(std::vector<ItemSpec> more)
{
    std::vector<ItemSpec> items = kOkCancel;
    items.insert(items.end(), more.begin(), more.end());
    return items;
}

// ---- the stored forms ----

TEST(DialogTemplates, ReadEveryFieldOfTheStoredLayouts)
{
    // The last two arguments are the window's procID and refCon. A negative refCon shows whether
    // the long is read with its sign.
    const Bytes dlog = dialog_test::dialog_template({10, 20, 110, 220}, 129, true, "Title", 8, -5);
    OktDialogTemplate d;
    ASSERT_TRUE(OktReadDialogTemplate(dlog.data(), dlog.size(), d));
    EXPECT_EQ(d.bounds, (OktRect{10, 20, 110, 220}));
    EXPECT_EQ(d.procID, 8);
    EXPECT_TRUE(d.visible);
    EXPECT_FALSE(d.goAwayFlag);
    EXPECT_EQ(d.refCon, -5);
    EXPECT_EQ(d.itemsID, 129);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.title.data() + 1), d.title[0]), "Title");

    // Texts of odd and even lengths, so that both pad forms are read.
    const Bytes ditl = dialog_test::item_list({
        {kOktButtonItem, {1, 2, 3, 4}, "OK"},
        {kOktStaticTextItem | kOktItemDisable, {5, 6, 7, 8}, "odd"},
        {kOktIconItem, {9, 10, 41, 42}, "", -300},
        {kOktUserItem, {0, 16384, 10, 16394}, ""},
    });
    std::vector<OktItemTemplate> items;
    ASSERT_TRUE(OktReadItemList(ditl.data(), ditl.size(), items));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].rect, (OktRect{1, 2, 3, 4}));
    EXPECT_EQ(items[0].type, kOktButtonItem);
    EXPECT_EQ(items[0].text[0], 2);
    EXPECT_EQ(items[1].type, kOktStaticTextItem | kOktItemDisable);
    // Compares the length byte together with the three characters.
    EXPECT_EQ(std::memcmp(items[1].text.data(), "\x03odd", 4), 0);
    EXPECT_EQ(items[2].resID, -300);
    EXPECT_EQ(items[3].rect.left, 16384);

    const Bytes alrt = dialog_test::alert_template({40, 50, 140, 350}, 7, 0xFEDC);
    OktAlertTemplate a;
    ASSERT_TRUE(OktReadAlertTemplate(alrt.data(), alrt.size(), a));
    EXPECT_EQ(a.bounds, (OktRect{40, 50, 140, 350}));
    EXPECT_EQ(a.itemsID, 7);
    // The top bit is set, so the stages have to be read as an unsigned word.
    EXPECT_EQ(a.stages, 0xFEDC);
}

TEST(DialogTemplates, AnEmptyListHoldsNoItems)
{
    // The list stores its count less one, so 0xFFFF, or -1, stands for no items.
    const Bytes ditl = {0xFF, 0xFF};
    // Starts with one item in the vector, to show that the reader clears what was there and does
    // not append to it.
    std::vector<OktItemTemplate> items{OktItemTemplate{}};
    ASSERT_TRUE(OktReadItemList(ditl.data(), ditl.size(), items));
    EXPECT_TRUE(items.empty());
}

// Damaged resources, each refused by the public calls that read it.
struct DamageCase {
    // A full set of three resources per case, with damage in one of them; the test compares each
    // with the good bytes to find out which.
    const char* name;
    Bytes dlog, ditl, alrt;
};

// Takes its bytes by value, so the good resource stays as it was. The sizes used are below the
// original's; a larger one would add zero bytes.
Bytes cut(Bytes b, size_t size)
{
    b.resize(size);
    return b;
}
Bytes with_byte(Bytes b, size_t at, uint8_t value)
{
    b[at] = value;
    return b;
}
// Stores the low 16 bits with the high byte first, as resources do: -2 becomes 0xFF, 0xFE.
Bytes with_word(Bytes b, size_t at, int32_t value)
{
    b[at] = uint8_t(uint32_t(value) >> 8);
    b[at + 1] = uint8_t(value);
    return b;
}

// Built before the table that copies them, since objects at namespace scope are initialised in the
// order they stand in the file. The rectangle comes first, so a 10 written at offset 4 puts the
// bottom above the top of 60. The title's length is at 20: cut to 24 bytes, it leaves 3 characters
// where 200 are claimed.
const Bytes kGoodDlog = dialog_test::dialog_template(kBounds, 128, true, "Title");
// Three items, stored as a count of 2, so a count of 4 claims two items more than there are. In
// item 1 a top of 500 lies below the bottom of 180, and a left of -20000 with a right of 20000
// makes a width of 40000, more than a signed 16-bit value holds.
const Bytes kGoodDitl = dialog_test::item_list(with_ok_cancel({{kOktStaticTextItem, kStaticRect, "Text"}}));
// A 0 at offset 6 puts the right edge left of the left edge at 40. The 0x7777 shows the alert with
// three beeps at each of its four stages.
const Bytes kGoodAlrt = dialog_test::alert_template({40, 40, 240, 440}, 128, 0x7777);
// Offsets in kGoodDitl: count 0, item 1 at 2 (rect at 6, type at 14, length
// at 15, "OK" at 16), item 2 at 18.
const DamageCase kDamage[] = {
    {"dlog_without_its_title", cut(kGoodDlog, 20), kGoodDitl, kGoodAlrt},
    {"dlog_title_past_the_end", with_byte(cut(kGoodDlog, 24), 20, 200), kGoodDitl, kGoodAlrt},
    {"dlog_upside_down", with_word(kGoodDlog, 4, 10), kGoodDitl, kGoodAlrt},
    {"ditl_count_past_the_data", kGoodDlog, with_word(kGoodDitl, 0, 4), kGoodAlrt},
    {"ditl_huge_count", kGoodDlog, with_word(kGoodDitl, 0, 0x7FFF), kGoodAlrt},
    {"ditl_negative_count", kGoodDlog, with_word(kGoodDitl, 0, -2), kGoodAlrt},
    {"ditl_cut_inside_an_item", kGoodDlog, cut(kGoodDitl, kGoodDitl.size() - 3), kGoodAlrt},
    {"ditl_text_longer_than_its_field", kGoodDlog, with_byte(kGoodDitl, 15, 250), kGoodAlrt},
    {"ditl_unknown_kind", kGoodDlog, with_byte(kGoodDitl, 14, 3), kGoodAlrt},
    {"ditl_reversed_item_rect", kGoodDlog, with_word(kGoodDitl, 6, 500), kGoodAlrt},
    {"ditl_item_wider_than_16_bits", kGoodDlog, with_word(with_word(kGoodDitl, 8, -20000), 12, 20000),
     kGoodAlrt},
    {"ditl_icon_with_a_long_field", kGoodDlog,
     with_byte(dialog_test::item_list({{kOktIconItem, {0, 0, 32, 32}, "", 1}}), 15, 4), kGoodAlrt},
    {"ditl_user_item_with_data", kGoodDlog,
     with_byte(dialog_test::item_list({{kOktUserItem, {0, 0, 9, 9}, ""}}), 15, 2), kGoodAlrt},
    {"alrt_cut_short", kGoodDlog, kGoodDitl, cut(kGoodAlrt, 11)},
    {"alrt_upside_down", kGoodDlog, kGoodDitl, with_word(kGoodAlrt, 6, 0)},
};

class DamagedResource : public Dialogs, public testing::WithParamInterface<DamageCase> {};

// Tries the same three resources twice, first as a dialog and then as an alert. The dialog depends
// on DLOG and DITL, the alert on ALRT and DITL, so one case can fail the one and pass the other.
TEST_P(DamagedResource, IsRefusedWithoutReadingPastIt)
{
    const DamageCase& c = GetParam();
    file_ = std::make_unique<ResourceFile>(std::vector<OktResItem>{
        resource("DLOG", 128, c.dlog), resource("DITL", 128, c.ditl), resource("ALRT", 128, c.alrt)});
    const bool dialogDamaged = c.dlog != kGoodDlog || c.ditl != kGoodDitl;
    DialogPtr d(OktGetNewDialog(128, nullptr, kOktDialogInFront));
    // A damaged ALRT does not concern the dialog, which must then open without an error.
    EXPECT_EQ(d == nullptr, dialogDamaged);
    EXPECT_EQ(OktResError(), dialogDamaged ? kOktResDamaged : OktErr(kOktNoErr));
    d.reset();
    const int32_t beeps = OktHeadlessBeepCount();
    // Answers the alert in those cases where it does open; when the alert is refused, the step is
    // not played.
    Script script({[] { press_key(kOktKeyReturn, kOktCharReturn); }});
    const int16_t hit = OktAlert(128, nullptr);
    if (c.alrt != kGoodAlrt) {
        EXPECT_EQ(hit, -1);
        EXPECT_EQ(OktResError(), kOktResDamaged);
        // The damage has to be found before the alert beeps, even though its stages ask for three.
        EXPECT_EQ(OktHeadlessBeepCount(), beeps);
    } else {
        // The alert never reads the DLOG, so with a damaged DLOG and a good DITL it still opens,
        // and Return answers item 1.
        EXPECT_EQ(hit, c.ditl == kGoodDitl ? 1 : -1);
    }
    EXPECT_EQ(OktFrontWindow(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedResource, testing::ValuesIn(kDamage),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- making dialogs ----

TEST_F(Dialogs, MissingResourcesGiveNoDialogAndTheResourceError)
{
    open_resources(kOkCancel);
    EXPECT_EQ(OktGetNewDialog(129, nullptr, kOktDialogInFront), nullptr);
    EXPECT_EQ(OktResError(), kOktResNotFound);

    file_.reset();
    file_ = std::make_unique<ResourceFile>(
        std::vector<OktResItem>{resource("DLOG", 128, dialog_test::dialog_template(kBounds, 300, true))});
    // Here the DLOG is found but names a DITL 300 that does not exist. That must fail like a
    // missing DLOG and leave no window behind.
    EXPECT_EQ(OktGetNewDialog(128, nullptr, kOktDialogInFront), nullptr);
    EXPECT_EQ(OktResError(), kOktResNotFound);
    EXPECT_EQ(OktFrontWindow(), nullptr);
}

// A native pop-up item takes the caller's menu and value; any other item
// ignores the call.
TEST_F(Dialogs, APopUpItemIsBoundToTheCallersMenu)
{
    open_resources(
        {{kOktButtonItem, kOkRect, "OK"}, {kOktControlItem, {40, 220, 58, 380}, "", 128}},
        {resource("CNTL", 128,
                  dialog_test::control_template({0, 0, 18, 160}, 0, 0, 0, kOktPopupMenuProc, ""))});
    DialogPtr d = open_dialog();
    ASSERT_NE(d, nullptr);
    const OktMenuHandle menu = OktNewMenu(140, reinterpret_cast<const uint8_t*>("\x05Sizes"));
    // The semicolon separates two items, which is where the maximum of 2 below comes from; 0x0b is
    // the length of the text, 11.
    OktAppendMenu(menu, reinterpret_cast<const uint8_t*>("\x0bSmall;Large"));
    OktSetPopupItemMenu(d.get(), 2, menu, 2);
    const OktControl* popup = control_of(d.get(), 2);
    EXPECT_EQ(popup->popupMenu, menu);
    EXPECT_EQ(popup->value, 2);
    EXPECT_EQ(popup->maximum, 2) << "the range follows the menu's items";
    OktSetPopupItemMenu(d.get(), 2, menu, 5);
    EXPECT_EQ(popup->value, 2) << "held in the range";
    const int16_t okValue = control_of(d.get(), 1)->value;
    OktSetPopupItemMenu(d.get(), 1, menu, 1);
    EXPECT_EQ(control_of(d.get(), 1)->value, okValue) << "a button is not a pop-up";
    // The dialog goes first, because its pop-up control still points to the menu.
    d.reset();
    OktDisposeMenu(menu);
}

TEST_F(Dialogs, EveryItemKindIsMadeFromTheItemList)
{
    // Differs on purpose from the CNTL's own rectangle of 20 by 100, so the checks can tell which
    // of the two the control was given.
    const OktRect controlRect{40, 220, 58, 380};
    open_resources(
        {
            {kOktButtonItem, kOkRect, "OK"},
            {kOktCheckBoxItem, kCheckRect, "Check"},
            {kOktRadioButtonItem, {20, 220, 38, 380}, "Radio"},
            {kOktControlItem, controlRect, "", 128},
            {kOktStaticTextItem, kStaticRect, "Static"},
            {kOktEditTextItem | kOktItemDisable, kEditRect, "Off"},
            {kOktEditTextItem, kEdit2Rect, "Edit"},
            {kOktIconItem, {60, 220, 92, 252}, "", 200},
            {kOktPictureItem, {60, 260, 92, 292}, "", 201},
            {kOktUserItem, {60, 300, 92, 332}, ""},
            {kOktStaticTextItem, {0, 16384, 10, 16400}, "Hidden"},
        },
        {resource("CNTL", 128,
                  dialog_test::control_template({0, 0, 20, 100}, 1, 0, 1, kOktCheckBoxProc, "Res")),
         resource("ICON", 200, dialog_test::icon([](int h, int) { return h < 16; }))});
    DialogPtr d = open_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowKind, kOktDialogKind);
    EXPECT_TRUE(d->visible);
    uint8_t title[256];
    OktGetWTitle(d.get(), title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Test");
    OktRect content;
    ASSERT_TRUE(OktGetWindowBounds(d.get(), kOktContentRgn, &content));
    EXPECT_EQ(content, kBounds);

    struct Expect {
        int16_t type;
        int16_t procID; // of a control; -1 for other kinds
    };
    const Expect kinds[] = {
        {kOktButtonItem, kOktPushButProc},
        {kOktCheckBoxItem, kOktCheckBoxProc},
        {kOktRadioButtonItem, kOktRadioButProc},
        {kOktControlItem, kOktCheckBoxProc},
    };
    for (int16_t i = 1; i <= 4; ++i) {
        int16_t type = 0;
        OktHandle h = nullptr;
        OktRect r;
        OktGetDialogItem(d.get(), i, &type, &h, &r);
        EXPECT_EQ(type, kinds[i - 1].type) << "item " << i;
        const auto* c = reinterpret_cast<const OktControl*>(h);
        ASSERT_NE(c, nullptr) << "item " << i;
        EXPECT_EQ(c->procID, kinds[i - 1].procID) << "item " << i;
        EXPECT_EQ(c->bounds, r) << "item " << i;
        EXPECT_EQ(c->owner, d.get());
    }
    // The control item keeps its resource's value and title, on the item's rectangle.
    EXPECT_EQ(control_of(d.get(), 4)->value, 1);
    EXPECT_EQ(control_of(d.get(), 4)->bounds, controlRect);
    EXPECT_EQ(control_of(d.get(), 2)->title[0], 5);

    EXPECT_EQ(text_of(handle_of(d.get(), 5)), "Static");
    EXPECT_EQ(text_of(handle_of(d.get(), 6)), "Off");
    EXPECT_EQ(text_of(handle_of(d.get(), 7)), "Edit");
    // The first enabled edit item is active with all of its text selected.
    EXPECT_EQ(d->editField, 6);
    const OktHandle icon = handle_of(d.get(), 8);
    ASSERT_NE(icon, nullptr);
    // 32 rows of 4 bytes, one bit for each pixel.
    EXPECT_EQ(OktGetHandleSize(icon), 128);
    EXPECT_EQ(handle_of(d.get(), 9), nullptr); // no 'PICT' 201
    EXPECT_EQ(handle_of(d.get(), 10), nullptr);
    // The outputs start with values that cannot pass for an answer; the handle is merely some
    // non-null address and is never followed. The list has 11 items, so asking for item 12 must
    // overwrite all three with zeros.
    int16_t type = -1;
    OktHandle h = reinterpret_cast<OktHandle>(&type);
    OktRect r{1, 1, 1, 1};
    OktGetDialogItem(d.get(), 12, &type, &h, &r);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(r, OktRect{});

    // The icon's left half is set: black on the white dialog.
    EXPECT_EQ(window_test::pixel(kBounds.left + 220, kBounds.top + 60), 0u);
    // The icon's last pixel, column 31 of row 31, lies in the clear half, so it shows the
    // background.
    EXPECT_EQ(window_test::pixel(kBounds.left + 251, kBounds.top + 91), kWhite);
    EXPECT_TRUE(inked(kStaticRect));
    EXPECT_TRUE(inked(kOkRect));
}

TEST_F(Dialogs, MissingControlResourceGivesNoDialog)
{
    // One item that cannot be made fails the whole dialog, and the window must not stay behind
    // half built.
    open_resources({{kOktControlItem, {0, 0, 20, 20}, "", 999}});
    EXPECT_EQ(OktGetNewDialog(128, nullptr, kOktDialogInFront), nullptr);
    EXPECT_EQ(OktFrontWindow(), nullptr);
}

TEST_F(Dialogs, CallerStorageHoldsTheRecord)
{
    open_resources(kOkCancel);
    // The record is built inside the caller's bytes, which therefore need its size and alignment.
    // They must outlive the dialog, so it is disposed before they go out of scope.
    alignas(OktDialogRecord) unsigned char storage[sizeof(OktDialogRecord)];
    OktDialogRecord* d = OktGetNewDialog(128, storage, nullptr);
    ASSERT_EQ(static_cast<void*>(d), static_cast<void*>(storage));
    EXPECT_EQ(d->items != nullptr, true);
    EXPECT_EQ(OktGetDialogPort(d), static_cast<OktPort*>(d));
    OktDisposeDialog(d);
    EXPECT_EQ(OktFrontWindow(), nullptr);
}

// ---- the modal loop ----

struct KeyCase {
    const char* name;
    uint8_t keycode, character;
    uint16_t modifiers;
    int16_t item;
};
const KeyCase kKeys[] = {
    {"return_presses_ok", kOktKeyReturn, kOktCharReturn, 0, 1},
    {"enter_presses_ok", kOktKeyPadEnter, kOktCharEnter, 0, 1},
    {"escape_cancels", kOktKeyEscape, kOktCharEscape, 0, 2},
    {"command_period_cancels", kOktKeyPeriod, '.', kOktCmdKey, 2},
};

// Runs the loop once for each key. Item is the number it has to return: 1 for Return and Enter, 2
// for Escape and Command-period.
class ModalKeys : public Dialogs, public testing::WithParamInterface<KeyCase> {};

TEST_P(ModalKeys, AnswerTheStandardItems)
{
    const KeyCase& c = GetParam();
    open_resources(with_ok_cancel({{kOktEditTextItem, kEditRect, "Field"}}));
    DialogPtr d(OktGetNewDialog(128, nullptr, kOktDialogInFront));
    ASSERT_NE(d, nullptr);
    // Static so that the lambda can read it without a capture. It is assigned separately because a
    // static's initialiser runs once, and would leave the first case's key in place for the
    // others.
    static KeyCase key;
    key = c;
    Script script({[] { press_key(key.keycode, key.character, key.modifiers); }});
    EXPECT_EQ(run_modal(), std::vector<int16_t>{c.item});
    // The keys were the filter's: none reached the field.
    EXPECT_EQ(text_of(handle_of(d.get(), 3)), "Field");
}

INSTANTIATE_TEST_SUITE_P(Cases, ModalKeys, testing::ValuesIn(kKeys),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Dialogs, ModalDialogDrawsTheDialogThroughItsUpdate)
{
    open_resources(with_ok_cancel({{kOktStaticTextItem, kStaticRect, "Static"}}));
    // Opened without draw_pending, so the first update is still waiting and the modal loop alone
    // can have drawn what the step sees.
    DialogPtr d(OktGetNewDialog(128, nullptr, kOktDialogInFront));
    ASSERT_NE(d, nullptr);
    static bool drawn = false;
    drawn = false;
    Script script({[] {
        drawn = inked(kStaticRect) && inked(kOkRect);
        press_key(kOktKeyEscape, kOktCharEscape);
    }});
    EXPECT_EQ(run_modal(), std::vector<int16_t>{2});
    EXPECT_TRUE(drawn);
}

TEST_F(Dialogs, AClickOnACheckBoxThenOnOk)
{
    open_resources(with_ok_cancel({{kOktCheckBoxItem, kCheckRect, "Keep"}}));
    DialogPtr d = open_dialog();
    ASSERT_NE(d, nullptr);
    const OktRect box{kCheckRect.top, kCheckRect.left, kCheckRect.bottom, int16_t(kCheckRect.left + 18)};
    const std::vector<uint32_t> unchecked = pixels_of(box);
    Script script({[] { click(global(kCheckRect, 6, 9)); }, [] { click(centre(kOkRect)); }});
    std::vector<int16_t> hits;
    // Has its own loop instead of run_modal, because the program must act between two calls: the
    // loop reports the hit on the check box but leaves its value alone. The limit of 8 keeps a
    // wrong answer from looping for ever.
    for (int16_t item = 0; item != 1 && hits.size() < 8;) {
        OktModalDialog(nullptr, &item);
        hits.push_back(item);
        if (item == 3) // the program decides what a click on its check box means
            OktSetControlValue(control_of(d.get(), 3),
                               int16_t(1 - OktGetControlValue(control_of(d.get(), 3))));
    }
    EXPECT_EQ(hits, (std::vector<int16_t>{3, 1}));
    EXPECT_EQ(OktGetControlValue(control_of(d.get(), 3)), 1);
    EXPECT_NE(pixels_of(box), unchecked);
}

TEST_F(Dialogs, TypingGoesToTheActiveFieldAndTabMovesToTheNext)
{
    open_resources(with_ok_cancel({
        {kOktEditTextItem, kEditRect, "First"},
        {kOktStaticTextItem, kStaticRect, "Label"},
        {kOktEditTextItem, kEdit2Rect, "Second"},
    }));
    DialogPtr d = open_dialog();
    ASSERT_NE(d, nullptr);
    // editField counts from 0 while item numbers count from 1, so 2 means item 3.
    EXPECT_EQ(d->editField, 2);
    Script script({
        [] {
            press_key(kOktKeyH, 'h');
            press_key(kOktKeyI, 'i');
        },
        [] { press_key(kOktKeyTab, kOktCharTab); },
        [] { press_key(kOktKeyX, 'x'); },
        [] { press_key(kOktKeyReturn, kOktCharReturn); },
    });
    // Each key that reaches a field ends the call with that field's item: h and i give 3 twice.
    // Tab reports the field it moves to, passing the label at item 4, so it and the x give 5
    // twice. Return then gives 1.
    EXPECT_EQ(run_modal(), (std::vector<int16_t>{3, 3, 5, 5, 1}));
    // The whole text was selected at the start and on Tab, so typing replaced it.
    EXPECT_EQ(text_of(handle_of(d.get(), 3)), "hi");
    EXPECT_EQ(text_of(handle_of(d.get(), 5)), "x");
    EXPECT_EQ(d->editField, 4);
}

TEST_F(Dialogs, TabSkipsHiddenAndDisabledFieldsAndWrapsRound)
{
    open_resources(with_ok_cancel({
        {kOktEditTextItem, kEditRect, "One"},
        {kOktEditTextItem, {110, 16384 + 213, 126, 16384 + 380}, "Hidden"},
        {kOktEditTextItem | kOktItemDisable, kEdit2Rect, "Off"},
    }));
    DialogPtr d = open_dialog();
    ASSERT_NE(d, nullptr);
    // Typed at the end of the text, Tab comes back to the same field and
    // selects all of it, so the next key replaces it.
    Script script({[] { press_key(kOktKeyA, 'a'); }, [] { press_key(kOktKeyTab, kOktCharTab); },
                   [] { press_key(kOktKeyB, 'b'); }, [] { press_key(kOktKeyEscape, kOktCharEscape); }});
    // From item 3, Tab passes the hidden item 4 and the disabled item 5, finds no other field and
    // comes round to 3. The a, the Tab and the b therefore all report item 3.
    EXPECT_EQ(run_modal(), (std::vector<int16_t>{3, 3, 3, 2}));
    EXPECT_EQ(d->editField, 2);
    EXPECT_EQ(text_of(handle_of(d.get(), 3)), "b");
}

TEST_F(Dialogs, AClickInAFieldMakesItActive)
{
    open_resources(with_ok_cancel({
        {kOktEditTextItem, kEditRect, "One"},
        {kOktEditTextItem, kEdit2Rect, "Two"},
    }));
    DialogPtr d = open_dialog();
    ASSERT_NE(d, nullptr);
    // The click lands well to the right of "Two", which puts the insertion point at the end of the
    // text. Unlike Tab it selects nothing, so the s is added and does not replace the text.
    Script script({[] { click(global(kEdit2Rect, 150, 8)); }, [] { press_key(kOktKeyS, 's'); },
                   [] { press_key(kOktKeyReturn, kOktCharReturn); }});
    EXPECT_EQ(run_modal(), (std::vector<int16_t>{4, 4, 1}));
    EXPECT_EQ(text_of(handle_of(d.get(), 4)), "Twos");
    EXPECT_EQ(text_of(handle_of(d.get(), 3)), "One");
}

TEST_F(Dialogs, CommandKeysCutCopyAndPasteAndTypeNothingElse)
{
    open_resources(with_ok_cancel({
        {kOktEditTextItem, kEditRect, "alpha"},
        {kOktEditTextItem, kEdit2Rect, "beta"},
    }));
    DialogPtr d = open_dialog();
    ASSERT_NE(d, nullptr);
    // All of "alpha" is selected when the dialog opens, so Command-X empties the field. Tab
    // selects "beta", and Command-V replaces it with what was cut.
    Script script({
        [] { press_key(kOktKeyX, 'x', kOktCmdKey); },
        [] { press_key(kOktKeyTab, kOktCharTab); },
        [] { press_key(kOktKeyQ, 'q', kOktCmdKey); },
        [] { press_key(kOktKeyV, 'v', kOktCmdKey); },
        [] { press_key(kOktKeyC, 'c', kOktCmdKey); },
        [] { press_key(kOktKeyEscape, kOktCharEscape); },
    });
    // Five hits for six steps: Command-Q neither types nor ends the call, so it leaves no entry
    // between the Tab and the paste.
    EXPECT_EQ(run_modal(), (std::vector<int16_t>{3, 4, 4, 4, 2}));
    EXPECT_EQ(text_of(handle_of(d.get(), 3)), "");
    EXPECT_EQ(text_of(handle_of(d.get(), 4)), "alpha");
}

TEST_F(Dialogs, ReturnLeavesAnInactiveDefaultButtonAlone)
{
    open_resources(kOkCancel);
    DialogPtr d = open_dialog();
    ASSERT_NE(d, nullptr);
    // An inactive default button must ignore Return as well as a click. Neither ends the call, so
    // the one item returned is Escape's.
    OktHiliteControl(control_of(d.get(), 1), kOktControlInactive);
    Script script({[] { press_key(kOktKeyReturn, kOktCharReturn); }, [] { click(centre(kOkRect)); },
                   [] { press_key(kOktKeyEscape, kOktCharEscape); }});
    EXPECT_EQ(run_modal(), std::vector<int16_t>{2});
}

TEST_F(Dialogs, AFilterSeesEveryEventFirst)
{
    open_resources(kOkCancel);
    DialogPtr d = open_dialog();
    ASSERT_NE(d, nullptr);
    static std::vector<int16_t> seen;
    seen.clear();
    // Claims 'q' as item 7, and lets everything else through.
    const OktModalFilterProc filter = [](OktDialogRecord*, OktEventRecord* e, int16_t* item) {
        seen.push_back(e->what);
        if (e->what != kOktKeyDown || (e->message & 0xFF) != 'q')
            return false;
        *item = 7;
        return true;
    };
    // The first step posts nothing, which gives the loop an idle round and the filter a null event
    // before the key arrives.
    Script script({[] {}, [] { press_key(kOktKeyQ, 'q'); }});
    int16_t item = 0;
    OktModalDialog(filter, &item);
    EXPECT_EQ(item, 7);
    EXPECT_NE(std::find(seen.begin(), seen.end(), kOktNullEvent), seen.end());
    EXPECT_EQ(seen.back(), kOktKeyDown);
}

TEST_F(Dialogs, AnIdleHookThatStopsEndsTheLoopAsCancelled)
{
    open_resources(kOkCancel);
    DialogPtr d = open_dialog();
    ASSERT_NE(d, nullptr);
    // With no steps the script's hook stops at once. The loop must then answer 2, as if the dialog
    // had been cancelled, and not wait for input that never comes.
    Script script({});
    int16_t item = 0;
    OktModalDialog(nullptr, &item);
    EXPECT_EQ(item, 2);
}

TEST_F(Dialogs, WithNoDialogInFrontTheLoopAnswersNothing)
{
    OktWindowRecord* w = open({40, 40, 200, 300});
    // Starts at 5, so the 0 below was written by the call.
    int16_t item = 5;
    OktModalDialog(nullptr, &item);
    EXPECT_EQ(item, 0);
    OktDisposeWindow(w);
}

// A document window under the dialog needs drawing while the dialog runs.
TEST_F(Dialogs, OtherWindowsUpdatesWaitUnlessTheFilterAnswersThem)
{
    OktWindowRecord* doc = open({30, 30, 380, 600});
    // Clears the new window's first update, so that the region marked dirty below is the one left
    // for the loop to meet.
    draw_pending();
    open_resources(kOkCancel);
    DialogPtr d = open_dialog();
    ASSERT_NE(d, nullptr);
    const OktRect dirty{0, 0, 50, 50};
    // OktInvalRect works on the current port, so the document is made current just for the call.
    OktSetPort(doc);
    OktInvalRect(&dirty);
    OktSetPort(nullptr);

    // A filter that leaves the update: the loop goes on waiting (it neither
    // spins on it nor ends it), and the update is still there afterwards.
    Script first({[] {}, [] { press_key(kOktKeyEscape, kOktCharEscape); }});
    EXPECT_EQ(run_modal(), std::vector<int16_t>{2});
    // Both steps were played, so the loop kept reaching its idle point with the update still
    // pending.
    EXPECT_EQ(Script::played(), 2u);
    EXPECT_FALSE(OktEmptyRgn(doc->updateRgn));

    // A filter that answers it.
    static OktWindowRecord* answered = nullptr;
    // Cleared before use, as a static would keep its value if the test were repeated in the same
    // run.
    answered = nullptr;
    const OktModalFilterProc drawing = [](OktDialogRecord* dialog, OktEventRecord* e, int16_t*) {
        OktWindowRecord* w = e->what == kOktUpdateEvt ? OktWindowFromHWND(e->message) : nullptr;
        if (w && w != dialog) {
            answered = w;
            OktBeginUpdate(w);
            OktEndUpdate(w);
        }
        return false;
    };
    Script second({[] { press_key(kOktKeyReturn, kOktCharReturn); }});
    // Returning false from the filter lets the loop handle the event as usual, so the dialog still
    // answers Return.
    EXPECT_EQ(run_modal(drawing), std::vector<int16_t>{1});
    EXPECT_EQ(answered, doc);
    EXPECT_TRUE(OktEmptyRgn(doc->updateRgn));

    // The program's update hook answers what a filter leaves: the window is
    // drawn while the dialog still runs, and the dialog's own update never
    // reaches the hook.
    static std::vector<OktWindowRecord*> hooked;
    hooked.clear();
    OktSetModalUpdateHook([](OktEventRecord* e) {
        OktWindowRecord* w = OktWindowFromHWND(e->message);
        hooked.push_back(w);
        OktBeginUpdate(w);
        OktEndUpdate(w);
    });
    OktSetPort(doc);
    OktInvalRect(&dirty);
    OktSetPort(nullptr);
    static bool drawn_while_running = false;
    drawn_while_running = false;
    // The first step looks at the region before any key has been posted, so a true result means
    // that the update was answered while the dialog was still waiting.
    Script third({[&] { drawn_while_running = OktEmptyRgn(doc->updateRgn); },
                  [] { press_key(kOktKeyReturn, kOktCharReturn); }});
    EXPECT_EQ(run_modal(), std::vector<int16_t>{1});
    // The hook belongs to the layer and would otherwise still be called in later tests.
    OktSetModalUpdateHook(nullptr);
    EXPECT_TRUE(drawn_while_running);
    // Exactly one entry: the document's update came once, and the dialog's did not come at all.
    EXPECT_EQ(hooked, std::vector<OktWindowRecord*>{doc});
    d.reset();
    OktDisposeWindow(doc);
}

// ---- modeless dialogs ----

TEST_F(Dialogs, ModelessEventsGoThroughIsDialogEventAndDialogSelect)
{
    OktWindowRecord* doc = open({30, 30, 380, 600});
    open_resources(with_ok_cancel({{kOktCheckBoxItem, kCheckRect, "Keep"}}));
    DialogPtr d = open_dialog();
    ASSERT_NE(d, nullptr);

    OktEventRecord e;
    // A key message holds the key code above the character, while an update's message names its
    // window. Keys therefore go by which window is in front, and updates by the window they are
    // for.
    OktStampEvent(kOktKeyDown, (kOktKeyA << 8) | 'a', &e);
    EXPECT_TRUE(OktIsDialogEvent(&e)); // the dialog is in front
    OktStampEvent(kOktUpdateEvt, OktGetWindowHWND(doc), &e);
    EXPECT_FALSE(OktIsDialogEvent(&e));
    OktStampEvent(kOktUpdateEvt, OktGetWindowHWND(d.get()), &e);
    EXPECT_TRUE(OktIsDialogEvent(&e));

    // A click on the check box, and one on the document's content.
    click(global(kCheckRect, 6, 9));
    OktDialogRecord* which = nullptr;
    int16_t item = 0;
    ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &e));
    ASSERT_TRUE(OktIsDialogEvent(&e));
    EXPECT_TRUE(OktDialogSelect(&e, &which, &item));
    EXPECT_EQ(which, d.get());
    EXPECT_EQ(item, 3);
    // The point is v 350, h 40: below and left of the dialog, but inside the document window.
    click(OktPoint{350, 40});
    ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &e));
    EXPECT_FALSE(OktIsDialogEvent(&e));
    // Which and item still hold the check box's answer in part, so the null and 0 that follow show
    // that a refused event clears them.
    item = 0;
    EXPECT_FALSE(OktDialogSelect(&e, &which, &item));
    EXPECT_EQ(which, nullptr);
    EXPECT_EQ(item, 0);

    // With the document in front, the dialog's keys are not the dialog's.
    OktSelectWindow(doc);
    OktStampEvent(kOktKeyDown, (kOktKeyA << 8) | 'a', &e);
    EXPECT_FALSE(OktIsDialogEvent(&e));
    d.reset();
    OktDisposeWindow(doc);
}

TEST_F(Dialogs, AClickOnADisabledItemHitsNothing)
{
    open_resources({
        {kOktStaticTextItem | kOktItemDisable, kStaticRect, "Off"},
        {kOktUserItem, kCheckRect, ""},
        {kOktStaticTextItem, kEditRect, "On"},
    });
    DialogPtr d = open_dialog();
    ASSERT_NE(d, nullptr);
    struct Click {
        OktPoint at;
        bool hit;
        int16_t item;
    };
    // An enabled static text or user item reports a click like a button does. A disabled one
    // swallows it, and the call returns false with item 0.
    for (const Click& c : {Click{centre(kStaticRect), false, 0}, Click{centre(kCheckRect), true, 2},
                           Click{centre(kEditRect), true, 3}}) {
        click(c.at);
        OktEventRecord e;
        ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &e));
        OktDialogRecord* which = nullptr;
        int16_t item = 0;
        EXPECT_EQ(OktDialogSelect(&e, &which, &item), c.hit);
        EXPECT_EQ(item, c.item);
    }
}

// ---- items ----

TEST_F(Dialogs, UserItemsAreDrawnByTheirProcedureOnEveryUpdate)
{
    open_resources(with_ok_cancel({{kOktUserItem, kStaticRect, ""}}));
    // Opened without drawing, so that the procedure can be set before the first update is
    // answered.
    DialogPtr d(OktGetNewDialog(128, nullptr, kOktDialogInFront));
    ASSERT_NE(d, nullptr);
    static std::vector<std::pair<OktDialogRecord*, int16_t>> calls;
    calls.clear();
    const OktUserItemProc paint = [](OktDialogRecord* dialog, int16_t item) {
        calls.emplace_back(dialog, item);
        OktRect r;
        OktGetDialogItem(dialog, item, nullptr, nullptr, &r);
        OktPaintRect(&r);
    };
    // A user item keeps its drawing procedure where other kinds keep their handle, so
    // OktGetDialogItem gives the procedure back.
    OktSetDialogItem(d.get(), 3, kOktUserItem, paint, &kStaticRect);
    EXPECT_EQ(handle_of(d.get(), 3), reinterpret_cast<OktHandle>(paint));
    draw_pending();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, d.get());
    EXPECT_EQ(calls[0].second, 3);
    EXPECT_EQ(window_test::pixel(kBounds.left + kStaticRect.left, kBounds.top + kStaticRect.top), 0u);

    // The invalid rectangle belongs to the current port, which has to be the dialog's.
    OktSetPort(d.get());
    OktInvalRect(&kStaticRect);
    draw_pending();
    EXPECT_EQ(calls.size(), 2u);
    // Draws without any update event, so the third call to the procedure comes straight from here.
    OktDrawDialog(d.get());
    EXPECT_EQ(calls.size(), 3u);
}

// The layer's items stand above the program's drawing on the dialog, as
// windows of their own would: a user item that erases its area before it
// frames it (a group box round fields) leaves them showing, however it is
// drawn, and whatever its place in the list.
TEST_F(Dialogs, ItemsStandAboveAUserItemThatErasesItsArea)
{
    static constexpr OktRect kBox{10, 10, 100, 390};
    static constexpr OktRect kInsideText{20, 220, 40, 380};
    static constexpr OktRect kInsideField{60, 23, 80, 200};
    // The box is item 6, the last in the list, and covers the three items made before it. Drawn
    // simply in list order, its erase would wipe them out.
    open_resources(with_ok_cancel({{kOktStaticTextItem, kInsideText, "Inside"},
                                   {kOktEditTextItem, kInsideField, "field"},
                                   {kOktCheckBoxItem, kCheckRect, "Check"},
                                   {kOktUserItem | kOktItemDisable, kBox, ""}}));
    DialogPtr d(OktGetNewDialog(128, nullptr, kOktDialogInFront));
    ASSERT_NE(d, nullptr);
    const OktUserItemProc erase_and_frame = [](OktDialogRecord* dialog, int16_t item) {
        OktRect r;
        OktGetDialogItem(dialog, item, nullptr, nullptr, &r);
        OktEraseRect(&r);
        OktFrameRect(&r);
    };
    OktSetDialogItem(d.get(), 6, kOktUserItem | kOktItemDisable, erase_and_frame, &kBox);
    // Looks at a point on the left edge of the frame, v 50, to prove that the user item was drawn,
    // and then for ink in the three items inside it.
    const auto all_show = [] {
        return window_test::pixel(kBounds.left + kBox.left, kBounds.top + kBox.top + 40) == 0u &&
               inked(kInsideText) && inked(kInsideField) && inked(kCheckRect);
    };
    draw_pending();
    EXPECT_TRUE(all_show()) << "through the update";
    OktDrawDialog(d.get());
    EXPECT_TRUE(all_show()) << "drawn whole";
    // Hiding and showing item 6 redraws that item without the rest, the case where nothing else
    // would put the covered items back.
    OktHideDialogItem(d.get(), 6);
    OktShowDialogItem(d.get(), 6);
    EXPECT_TRUE(all_show()) << "the user item drawn again alone";
}

TEST_F(Dialogs, HiddenItemsAreNeitherDrawnNorHit)
{
    // An item is hidden by moving it right by kOktHideItemOffset, so a list can store one already
    // hidden. Showing it takes the offset off again, which gives back kStaticRect exactly.
    const OktRect hiddenStatic{kStaticRect.top, int16_t(kStaticRect.left + kOktHideItemOffset),
                               kStaticRect.bottom, int16_t(kStaticRect.right + kOktHideItemOffset)};
    open_resources(with_ok_cancel(
        {{kOktStaticTextItem, hiddenStatic, "Shown later"}, {kOktCheckBoxItem, kCheckRect, "Check"}}));
    DialogPtr d = open_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(inked(kStaticRect));

    OktShowDialogItem(d.get(), 3);
    OktRect r;
    OktGetDialogItem(d.get(), 3, nullptr, nullptr, &r);
    EXPECT_EQ(r, kStaticRect);
    EXPECT_TRUE(inked(kStaticRect));

    OktHideDialogItem(d.get(), 4);
    OktGetDialogItem(d.get(), 4, nullptr, nullptr, &r);
    EXPECT_EQ(r.left, kCheckRect.left + kOktHideItemOffset);
    EXPECT_FALSE(inked(kCheckRect));
    EXPECT_FALSE(control_of(d.get(), 4)->visible);
    // Clicks where the check box used to be; it has moved away and must not be hit there.
    click(centre(kCheckRect));
    OktEventRecord e;
    ASSERT_TRUE(OktGetNextEvent(kOktMouseDownMask, &e));
    OktDialogRecord* which = nullptr;
    int16_t item = 0;
    EXPECT_FALSE(OktDialogSelect(&e, &which, &item));

    OktShowDialogItem(d.get(), 4);
    EXPECT_TRUE(control_of(d.get(), 4)->visible);
    EXPECT_TRUE(inked(kCheckRect));
}

TEST_F(Dialogs, StaticTextsTakeTheParameterTextsWhenDrawn)
{
    open_resources({{kOktStaticTextItem, kStaticRect, "^0 and ^1^9^"}});
    DialogPtr d = open_dialog();
    ASSERT_NE(d, nullptr);
    // Set after the dialog has been made and drawn, so the names can appear only if the texts are
    // filled in at drawing time.
    OktParamText(Counted("Cats"), Counted("dogs"), nullptr, nullptr);
    OktDrawDialog(d.get());
    const std::vector<uint32_t> substituted = pixels_of(kStaticRect);
    d.reset();

    // The same text written out draws the same pixels.
    file_.reset();
    open_resources({{kOktStaticTextItem, kStaticRect, "Cats and dogs^9^"}});
    // The markers ^9 and a lone ^ name no parameter and stay as they are, which is why they also
    // stand in the written-out text.
    d = open_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(pixels_of(kStaticRect), substituted);
}

TEST_F(Dialogs, EditTextsTakeTheParameterTextsWhenMade)
{
    OktParamText(nullptr, Counted("xy"), nullptr, Counted("z"));
    open_resources({{kOktEditTextItem, kEditRect, "[^1^3]"}});
    DialogPtr d = open_dialog();
    ASSERT_NE(d, nullptr);
    // Clearing the parameters afterwards changes nothing, because an edit item's text was filled
    // in when it was made. Here ^1 gave "xy" and ^3 gave "z".
    OktParamText(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(text_of(handle_of(d.get(), 1)), "[xyz]");
}

// Texts far longer than their items: the drawing stays inside the item.
TEST_F(Dialogs, LongTextsAreCutAtTheItemsEdges)
{
    std::string word;
    for (int i = 0; i < 63; ++i)
        word += "^0 ";
    const std::string longest(255, 'W');
    // Each ^0 grows to 255 characters, so the static text comes to 63 * 256 = 16128 characters,
    // far beyond the length of a counted text.
    OktParamText(Counted(longest), nullptr, nullptr, nullptr);
    const OktRect small{30, 30, 60, 120};
    open_resources({{kOktStaticTextItem, small, word}, {kOktEditTextItem, {80, 30, 96, 120}, longest}});
    DialogPtr d = open_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(inked(small));
    for (int v = 0; v < kBounds.bottom - kBounds.top; ++v)
        for (int h = 0; h < kBounds.right - kBounds.left; ++h) {
            // The second part is the edit item's rectangle grown by 3 pixels on each side, as a
            // field's frame is drawn outside its text: 80..96 becomes 77..99.
            const bool inItems = (v >= small.top && v < small.bottom && h >= small.left && h < small.right) ||
                                 (v >= 77 && v < 99 && h >= 27 && h < 123);
            if (!inItems) {
                ASSERT_EQ(window_test::pixel(kBounds.left + h, kBounds.top + v), kWhite)
                    << "h " << h << " v " << v;
            }
        }
    EXPECT_EQ(text_of(handle_of(d.get(), 2)), longest);

    // A field holds no more than OktGetDialogItemText gives back: a key past
    // that beeps.
    OktSelectDialogItemText(d.get(), 2, 255, 255);
    const int32_t beeps = OktHeadlessBeepCount();
    Script script({[] { press_key(kOktKeyA, 'a'); }});
    int16_t item = 0;
    OktModalDialog(nullptr, &item);
    // The refused key still counts as a hit on the field.
    EXPECT_EQ(item, 2);
    EXPECT_EQ(text_of(handle_of(d.get(), 2)), longest);
    EXPECT_EQ(OktHeadlessBeepCount(), beeps + 1);
}

TEST_F(Dialogs, SettingAnItemsTextShowsItAtOnce)
{
    open_resources({{kOktEditTextItem, kEditRect, "Old"}, {kOktStaticTextItem, kStaticRect, "Old"}});
    DialogPtr d = open_dialog();
    ASSERT_NE(d, nullptr);
    const std::vector<uint32_t> before = pixels_of(kStaticRect);
    // The call is given just the text's handle, not the dialog, yet the item on the screen has to
    // change without a redraw being asked for.
    OktSetDialogItemText(handle_of(d.get(), 2), Counted("Newer text"));
    EXPECT_EQ(text_of(handle_of(d.get(), 2)), "Newer text");
    EXPECT_NE(pixels_of(kStaticRect), before);

    OktSetDialogItemText(handle_of(d.get(), 1), Counted("12.5"));
    EXPECT_EQ(text_of(handle_of(d.get(), 1)), "12.5");
    // An end past the text selects up to its last character, so the 7 replaces all of "12.5".
    OktSelectDialogItemText(d.get(), 1, 0, 32767);
    Script script({[] { press_key(kOktKey7, '7'); }, [] { press_key(kOktKeyEscape, kOktCharEscape); }});
    // The field is item 1 here, so its own hit ends run_modal straight after the 7.
    run_modal();
    EXPECT_EQ(text_of(handle_of(d.get(), 1)), "7");
}

// ---- alerts ----

constexpr OktRect kAlertOk{80, 200, 100, 280};
constexpr OktRect kAlertCancel{80, 110, 100, 190};
constexpr OktRect kAlertText{10, 70, 60, 290};

// Test icons in place of the layer's: each sets its own pattern.
bool stop_icon(int h, int)
{
    return h < 8;
}
bool note_icon(int, int v)
{
    return v < 8;
}
// The three patterns differ, so an alert that showed another kind's icon would not match.
bool caution_icon(int h, int v)
{
    return h == v;
}

// ALRT 131 shares the item list of 130 and serves as the other alert that restarts the stages.
// Without icons the list has an OK button alone, and lookups for an 'ICON' go on to the files
// below.
std::vector<OktResItem> alert_resources(const OktRect& bounds, uint16_t stages, bool icons = true)
{
    if (!icons)
        return {
            resource("ALRT", 130, dialog_test::alert_template(bounds, 130, stages)),
            resource("DITL", 130, dialog_test::item_list({{kOktButtonItem, kAlertOk, "OK"}})),
        };
    return {
        resource("ALRT", 130, dialog_test::alert_template(bounds, 130, stages)),
        resource("DITL", 130,
                 dialog_test::item_list({{kOktButtonItem, kAlertOk, "OK"},
                                         {kOktButtonItem, kAlertCancel, "Cancel"},
                                         {kOktStaticTextItem, kAlertText, "^0"}})),
        resource("ALRT", 131, dialog_test::alert_template(bounds, 130, 0x5555)),
        resource("ICON", 0, dialog_test::icon(stop_icon)),
        resource("ICON", 1, dialog_test::icon(note_icon)),
        resource("ICON", 2, dialog_test::icon(caution_icon)),
    };
}

// The front window's content as the alert runs.
struct AlertSeen {
    OktRect content{};
    std::vector<uint32_t> icon;          // 32 x 32 at (10, 20)
    uint32_t okRing = 0, cancelRing = 0; // a pixel of each button's ring, where a ring would be
    bool textDrawn = false;
};

// To be called from a script step, while the alert is up. With no window in front it returns an
// empty icon and no text, which then fails the caller's checks.
AlertSeen look_at_alert()
{
    AlertSeen seen;
    OktWindowRecord* w = OktFrontWindow();
    if (!w || !OktGetWindowBounds(w, kOktContentRgn, &seen.content))
        return seen;
    const auto at = [&](int h, int v) {
        return window_test::pixel(seen.content.left + h, seen.content.top + v);
    };
    for (int v = 0; v < 32; ++v)
        for (int h = 0; h < 32; ++h)
            seen.icon.push_back(at(20 + h, 10 + v));
    const int middle = (kAlertOk.top + kAlertOk.bottom) / 2;
    // Three pixels left of the button at half its height, h 197 and v 90, where the default
    // button's ring passes.
    seen.okRing = at(kAlertOk.left - 3, middle);
    seen.cancelRing = at(kAlertCancel.left - 3, middle);
    for (int v = kAlertText.top; v < kAlertText.bottom && !seen.textDrawn; ++v)
        for (int h = kAlertText.left; h < kAlertText.right && !seen.textDrawn; ++h)
            seen.textDrawn = at(h, v) != kWhite;
    return seen;
}

// Builds the expected icon in the same row by row order as look_at_alert, with black for a set
// bit.
template <class Set> std::vector<uint32_t> icon_pixels(Set set)
{
    std::vector<uint32_t> out;
    for (int v = 0; v < 32; ++v)
        for (int h = 0; h < 32; ++h)
            out.push_back(set(h, v) ? 0u : kWhite);
    return out;
}

struct AlertKindCase {
    const char* name;
    int16_t (*show)(int16_t, OktModalFilterProc);
    bool (*icon)(int, int); // null: no icon
};
const AlertKindCase kAlertKinds[] = {
    {"plain", &OktAlert, nullptr},
    {"stop", &OktStopAlert, &stop_icon},
    {"note", &OktNoteAlert, &note_icon},
    {"caution", &OktCautionAlert, &caution_icon},
};

class AlertKinds : public Dialogs, public testing::WithParamInterface<AlertKindCase> {};

TEST_P(AlertKinds, ShowTheirIconTheRingAndTheMessage)
{
    const AlertKindCase& c = GetParam();
    file_ = std::make_unique<ResourceFile>(alert_resources({100, 0, 220, 300}, 0x5555));
    OktParamText(Counted("Something happened"), nullptr, nullptr, nullptr);
    static AlertSeen seen;
    // Emptied for each case, so a script that did not play cannot leave the previous case's
    // picture to pass the test.
    seen = {};
    Script script({[] {
        seen = look_at_alert();
        press_key(kOktKeyReturn, kOktCharReturn);
    }});
    const int32_t beeps = OktHeadlessBeepCount();
    EXPECT_EQ(c.show(130, nullptr), 1);
    EXPECT_EQ(OktHeadlessBeepCount(), beeps + 1);
    EXPECT_EQ(OktFrontWindow(), nullptr);
    // Centred across the 640-pixel screen; the stored top kept.
    EXPECT_EQ(seen.content, (OktRect{100, 170, 220, 470}));
    // For the plain alert the icon's place must be blank, though icons 0 to 2 are there to be
    // found.
    EXPECT_EQ(seen.icon, c.icon ? icon_pixels(c.icon) : std::vector<uint32_t>(32 * 32, kWhite));
    EXPECT_EQ(seen.okRing, 0u);
    EXPECT_EQ(seen.cancelRing, kWhite);
    EXPECT_TRUE(seen.textDrawn);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlertKinds, testing::ValuesIn(kAlertKinds),
                         [](const auto& p) { return std::string(p.param.name); });

// The stages take four bits each, the first in the lowest: 0x43E5 is 5, E, 3 and 4. The low two
// bits are the number of beeps, 4 means shown, and 8 makes item 2 the default. So E, or 8 + 4 + 2,
// is shown with two beeps and item 2 as default.
TEST_F(Dialogs, AlertStagesBeepShowAndChooseTheDefault)
{
    // Stage 1: shown, 1 beep; 2: shown, 2 beeps, item 2 the default; 3: not
    // shown, 3 beeps; 4: shown, silent.
    file_ = std::make_unique<ResourceFile>(alert_resources({100, 0, 220, 300}, 0x43E5));
    static AlertSeen seen;
    struct Showing {
        int16_t alertID;
        uint8_t keycode, character;
        int16_t hit;
        int32_t beeps;
        bool okRinged;
    };
    // Rows follow one another without a reset, since each call moves the stage on. Escape answers
    // the button that is not the default, which gives 2 in the fourth row.
    const Showing kShowings[] = {
        {130, kOktKeyReturn, kOktCharReturn, 1, 1, true},
        {130, kOktKeyReturn, kOktCharReturn, 2, 2, false},
        {130, 0, 0, -1, 3, false},
        {130, kOktKeyEscape, kOktCharEscape, 2, 0, true},
        {130, kOktKeyReturn, kOktCharReturn, 1, 0, true}, // the fourth stage stays
        {131, kOktKeyReturn, kOktCharReturn, 1, 1, true}, // another alert
        {130, kOktKeyReturn, kOktCharReturn, 1, 1, true}, // starts this one over
    };
    for (const Showing& s : kShowings) {
        static Showing key;
        key = s;
        seen = {};
        Script script({[] {
            seen = look_at_alert();
            press_key(key.keycode, key.character);
        }});
        const int32_t beeps = OktHeadlessBeepCount();
        EXPECT_EQ(OktNoteAlert(s.alertID, nullptr), s.hit);
        EXPECT_EQ(OktHeadlessBeepCount() - beeps, s.beeps);
        // An alert that is not shown returns -1 without running a loop, so no step is played and
        // there is no picture to check. It still beeps.
        if (s.hit < 0) {
            EXPECT_EQ(Script::played(), 0u);
            continue;
        }
        EXPECT_EQ(seen.okRing == 0u, s.okRinged);
        // The ring is on one button or the other, never on both.
        EXPECT_EQ(seen.cancelRing == 0u, !s.okRinged);
    }
    // At stage 2 item 2 is the default, so Escape answers item 1.
    OktHeadlessResetAlertStage();
    {
        // Uses up stage 1, so that the next call is at stage 2.
        Script first({[] { press_key(kOktKeyReturn, kOktCharReturn); }});
        EXPECT_EQ(OktNoteAlert(130, nullptr), 1);
    }
    Script second({[] { press_key(kOktKeyEscape, kOktCharEscape); }});
    EXPECT_EQ(OktNoteAlert(130, nullptr), 1);
}

TEST_F(Dialogs, AnAlertNeverOpensOverTheMenuBar)
{
    file_ = std::make_unique<ResourceFile>(alert_resources({5, 10, 125, 310}, 0x4444));
    static AlertSeen seen;
    Script script({[] {
        seen = look_at_alert();
        press_key(kOktKeyReturn, kOktCharReturn);
    }});
    EXPECT_EQ(OktAlert(130, nullptr), 1);
    // The stored top of 5 would put the window under the menu bar. It moves down to the bar's
    // height and keeps its own height of 120.
    EXPECT_EQ(seen.content,
              (OktRect{int16_t(OktGetMBarHeight()), 170, int16_t(OktGetMBarHeight() + 120), 470}));
}

// Without icons of its own the program's alerts show the layer's, from its
// resource file.
TEST_F(Dialogs, StopNoteAndCautionShowTheLayersIcons)
{
    const int16_t layer = OktOpenResFile(LUMARTI_RUNTIME_DIR "/OKTPORT.RSR", kOktResReadOnly);
    ASSERT_GT(layer, 0) << "error " << OktResError();
    // Opened after the layer's file, so it is searched first; as it has no icons, the search goes
    // on to the layer's.
    file_ = std::make_unique<ResourceFile>(alert_resources({100, 0, 220, 300}, 0x4444, false));
    int16_t (*const kinds[])(int16_t, OktModalFilterProc) = {&OktStopAlert, &OktNoteAlert, &OktCautionAlert};
    for (int16_t id = 0; id < 3; ++id) {
        const OktHandle icon = OktGetResource(OktFourCC("ICON"), id);
        ASSERT_NE(icon, nullptr) << "the layer has no 'ICON' " << id;
        ASSERT_EQ(OktGetHandleSize(icon), 128);
        // A copy of the bits, so the comparison does not depend on what happens to the resource
        // while the alert runs.
        const Bytes bits(*icon, *icon + 128);
        static AlertSeen seen;
        Script script({[] {
            seen = look_at_alert();
            press_key(kOktKeyReturn, kOktCharReturn);
        }});
        EXPECT_EQ(kinds[id](130, nullptr), 1);
        // Four bytes make a row, with the leftmost pixel in the highest bit: column 10 of row 2 is
        // byte 2 * 4 + 1 = 9, bit 7 - 2 = 5.
        EXPECT_EQ(seen.icon,
                  icon_pixels([&](int h, int v) { return (bits[size_t(v * 4 + h / 8)] >> (7 - h % 8)) & 1; }))
            << "icon " << id;
    }
    // Closes the file on top before the one beneath it.
    file_.reset();
    OktCloseResFile(layer);
}

TEST_F(Dialogs, AMissingAlertIsReported)
{
    file_ = std::make_unique<ResourceFile>(alert_resources({100, 0, 220, 300}, 0x4444));
    EXPECT_EQ(OktStopAlert(999, nullptr), -1);
    EXPECT_EQ(OktResError(), kOktResNotFound);
}

// ---- the whole dialog ----

// The scene the X11 test plays too, through the headless hooks; the screen
// is saved at LUMARTI_SCREENS_DIR/dialog.bmp (<build>/screens/dialog.bmp).
TEST_F(Dialogs, TheSceneLeavesEveryItemAsTheUserLeftIt)
{
    dialog_test::DialogScene played;
    scene::HeadlessUser user;
    ASSERT_TRUE(played.run(user));
    OktDialogRecord* d = played.dialog();
    EXPECT_EQ(played.hits(), (std::vector<int16_t>{3, 6, 6, 6, 7, 7, 7}));
    EXPECT_EQ(OktGetControlValue(control_of(d, 3)), 1);
    EXPECT_EQ(text_of(handle_of(d, 6)), "firsthi");
    EXPECT_EQ(text_of(handle_of(d, 7)), "42");
    const std::filesystem::path folder = LUMARTI_SCREENS_DIR;
    std::filesystem::create_directories(folder);
    OktRect shown = dialog_test::DialogScene::kBounds;
    // A negative inset grows the rectangle by 8 pixels on each side, so the picture also takes in
    // what surrounds the content.
    OktInsetRect(&shown, -8, -8);
    EXPECT_EQ(OktHeadlessSaveBMP(folder / "dialog.bmp", shown), 0);
}

// ---- item texts outside dialogs ----

TEST(OktDialogItemText, SetReplacesTheHandleContent)
{
    OktHandle item = OktNewHandle(0);
    ASSERT_NE(item, nullptr);
    // The length byte is not stored: the handle holds the characters alone and its size is their
    // number, so the reader makes the length byte again from the size.
    const uint8_t text[] = {5, 'h', 'e', 'l', 'l', 'o'};
    OktSetDialogItemText(item, text);
    EXPECT_EQ(OktGetHandleSize(item), 5);
    EXPECT_EQ(std::memcmp(*item, "hello", 5), 0);
    uint8_t back[256];
    OktGetDialogItemText(item, back);
    EXPECT_EQ(back[0], 5);
    EXPECT_EQ(std::memcmp(back + 1, "hello", 5), 0);
    // An empty text shrinks the handle to 0 bytes; the handle itself stays valid and is still
    // disposed below.
    const uint8_t empty[] = {0};
    OktSetDialogItemText(item, empty);
    EXPECT_EQ(OktGetHandleSize(item), 0);
    OktDisposeHandle(item);
}

TEST(OktDialogItemText, FailedResizeKeepsTheOldText)
{
    OktHandle item = OktNewHandle(2);
    ASSERT_NE(item, nullptr);
    std::memcpy(*item, "ok", 2);
    // Leaves room for one more byte, while going from 2 to 200 characters needs 198. The resize
    // must fail and leave both the size and the bytes alone.
    OktSetMemoryBudget(OktLiveBytes() + 1);
    uint8_t longer[256] = {200};
    std::memset(longer + 1, 'x', 200);
    OktSetDialogItemText(item, longer);
    // The limit is taken off before the checks, so a failure there cannot leave it in force for
    // later tests.
    OktSetMemoryBudget(0);
    EXPECT_EQ(OktGetHandleSize(item), 2);
    EXPECT_EQ(std::memcmp(*item, "ok", 2), 0);
    OktDisposeHandle(item);
}

} // namespace
} // namespace okt_dialogs_test
