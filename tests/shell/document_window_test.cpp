// Document windows: untitled names, the size a new window takes, opening,
// closing and the front document, and the window menu's document slots.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/okt_headless.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "raster/tile_rows.h"
#include "shell/view_scale.h"
#include "tests/platform/window_test_support.h"
#include "tests/shell/document_window_fixture.h"
#include "tests/support/silent_alerts.h"

namespace document_window_test {
namespace {

// The fixture sets untitled_counter back to 1 before each test, so the first name ends in 1.
// Closing the second document does not hand its number back: the third open takes 3, and the
// counter is left at 4, the number the next document would get.
TEST_F(DocumentWindowTest, UntitledNamesCountUpAndAreNeverReused)
{
    DocumentRecord* first = open_untitled();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(name_of(first), "Untitled-1");
    DocumentRecord* second = open_untitled();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(name_of(second), "Untitled-2");
    ASSERT_TRUE(close_front_document());
    DocumentRecord* third = open_untitled();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(name_of(third), "Untitled-3");
    EXPECT_EQ(untitled_counter, 4);
}

// The localized untitled name is data to the name's format: conversions in
// it are copied, never expanded.
TEST_F(DocumentWindowTest, UntitledNameIsNeverTheFormat)
{
    OktResItem list;
    list.type = OktFourCC("STR#");
    list.id = 1;
    // The list's data starts with its string count as a big-endian 16-bit number, here 6. Each
    // string follows as a length byte and its characters, which is what the loop appends. The
    // untitled name is the sixth string, so five fillers stand before it.
    list.data = {0, 6};
    for (const std::string text : {"a", "b", "c", "d", "e", "%s%n%x%%"}) {
        list.data.push_back(uint8_t(text.size()));
        list.data.insert(list.data.end(), text.begin(), text.end());
    }
    OktResFileModel model;
    model.items.push_back(list);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(OktSerializeResFile(model, bytes), OktResFileStatus::Ok);
    const std::string path = folder_.path() + "/names.rsr";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The resource file opened last is searched first, so this STR# 1 hides the localized
    // library's while it is open. It has to be open before the document is made, because the name
    // is composed then.
    const int16_t ref = OktOpenResFile(path.c_str(), kOktResReadOnly);
    ASSERT_GT(ref, 0) << OktResError();
    DocumentRecord* document = open_untitled();
    // Closed before the checks, so that a failing one cannot leave this list in front of the
    // library's for later tests. The name is still readable afterwards because it is held in the
    // document record.
    OktCloseResFile(ref);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(name_of(document), "%s%n%x%%-1");
}

TEST_F(DocumentWindowTest, NewDocumentRecordKeepsItsSettingsAndAnOpaquePaper)
{
    // Only a record is made here, with no window. The fixture's closing loop works through front
    // windows and would not reach it, so the test releases it itself at the end.
    DocumentRecord* document = new_document_record(30, 20, 150.0, 1, 2, 3, 0x123456, nullptr, 0);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->width, 30);
    EXPECT_EQ(document->height, 20);
    EXPECT_FLOAT_EQ(document->resolution, 150.0f);
    EXPECT_EQ(document->unit_codes[0], 1);
    EXPECT_EQ(document->unit_codes[1], 2);
    EXPECT_EQ(document->unit_codes[2], 3);
    // The paper is passed as 0x123456 without a top byte; the record keeps it with that byte set
    // to 0xFF.
    EXPECT_EQ(document->paper_color, 0xFF123456u);
    EXPECT_EQ(document->has_selection, 0);
    EXPECT_TRUE(list_is_empty(&document->paths));
    picture_release(document);
}

struct SizeCase {
    const char* name;
    int16_t width, height;
    // In the order top, left, bottom, right: {10, 20, 710, 1020} is an area 700 high and 1000
    // wide.
    OktRect free_area;
    OktPoint expected; // v = height, h = width
};

class NewWindowSize : public DocumentWindowTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(NewWindowSize, TakesTheFirstZoomFactorThatFits)
{
    const SizeCase& c = GetParam();
    DocumentRecord document;
    document.width = c.width;
    document.height = c.height;
    // The size is worked out from the record's width and height and the free area alone, so no
    // window is opened. Each side is scaled and gets 15 pixels for the bar: 800 x 600 at full size
    // needs 815 across and 615 down, which fits 1000 x 700.
    const OktPoint size = new_window_content_size(document, c.free_area);
    EXPECT_EQ(size.h, c.expected.h);
    EXPECT_EQ(size.v, c.expected.v);
}

// The expected points read height first. For the smallest image, 40 + 15 = 55 and 10 + 15 = 25 are
// both raised to 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewWindowSize,
    testing::Values(
        // 5000 / 6 + 15 = 848 is taller than 700; 5000 / 8 + 15 = 640 fits.
        SizeCase{"LargeImageAtOneEighth", 5000, 5000, {0, 0, 700, 1000}, {640, 640}},
        SizeCase{"FitsWhole", 800, 600, {0, 0, 700, 1000}, {615, 815}},
        // 1200 x 2/3 = 800 + 15 fits across, 600 x 2/3 + 15 = 415 down.
        SizeCase{"TwoThirds", 1200, 600, {0, 0, 700, 1000}, {415, 815}},
        SizeCase{"NeverBelowOneHundred", 40, 10, {0, 0, 700, 1000}, {100, 100}},
        // Even 0.0425 leaves 16382 x 0.0425 + 15 = 711 rows: the free area is used whole.
        SizeCase{"NothingFits", 16382, 16382, {10, 20, 710, 1020}, {700, 1000}}),
    [](const testing::TestParamInfo<SizeCase>& param_info) { return std::string(param_info.param.name); });

TEST_F(DocumentWindowTest, ALargeImageOpensAtOneEighthOnAFullScreen)
{
    DocumentRecord* document = open_untitled(5000, 5000);
    ASSERT_NE(document, nullptr);
    const OktRect& port = document->window->portRect;
    // One sixth would need 848 rows, more than the screen's 768; one eighth needs 5000 / 8 + 15 =
    // 640.
    EXPECT_EQ(port.right - port.left, 640);
    EXPECT_EQ(port.bottom - port.top, 640);
    // The window lies inside the free area, one pixel in from its top-left.
    OktRect area{};
    get_free_document_area(&area);
    EXPECT_GT(document->window->contentRect.top, area.top);
    EXPECT_GT(document->window->contentRect.left, area.left);
}

TEST_F(DocumentWindowTest, OpeningMakesTheDocumentFrontAndClosingPassesItOn)
{
    DocumentRecord* first = open_untitled();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(front_document(), first);
    EXPECT_EQ(front_document_window(), first->window);
    EXPECT_TRUE(first->window->hilited);
    EXPECT_EQ(first->window_object->window, first->window);
    // The links run both ways: the record points to its window object, and that object points back
    // to the record.
    EXPECT_EQ(static_cast<DocumentWindowObject*>(first->window_object)->document, first);

    DocumentRecord* second = open_untitled();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(front_document(), second);
    EXPECT_FALSE(first->window->hilited);
    EXPECT_EQ(open_document_count(), 2);

    ASSERT_TRUE(close_front_document());
    EXPECT_EQ(front_document(), first);
    EXPECT_EQ(front_document_window(), first->window);
    EXPECT_TRUE(first->window->hilited);
    EXPECT_EQ(open_document_count(), 1);

    ASSERT_TRUE(close_front_document());
    EXPECT_EQ(front_document(), nullptr);
    EXPECT_EQ(front_document_window(), nullptr);
    EXPECT_EQ(open_document_count(), 0);
    // The slot must be emptied along with the close, or the menu would keep a pointer to a
    // document that is gone.
    EXPECT_EQ(window_menu_documents[0], nullptr);
    // Nothing left to close is not a refusal.
    EXPECT_TRUE(close_front_document());
}

TEST_F(DocumentWindowTest, ActivatingAnotherDocumentWindowMakesItFront)
{
    DocumentRecord* first = open_untitled();
    DocumentRecord* second = open_untitled();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The event is built by hand and given straight to the handler. Its message carries the
    // window's handle, and the active flag marks it as an activation, not a deactivation.
    OktEventRecord activate{};
    activate.what = kOktActivateEvt;
    activate.message = OktGetWindowHWND(first->window);
    activate.modifiers = kOktActiveFlag;
    document_activate(first->window_object, &activate);
    EXPECT_EQ(front_document(), first);
    EXPECT_TRUE(first->window->hilited);
    EXPECT_FALSE(second->window->hilited);
    // Activation also moves the window object to the head of the list, so the list's order agrees
    // with the front document.
    EXPECT_EQ(window_object_first(), first->window_object);
}

TEST_F(DocumentWindowTest, BrushCreatorCanvasOpensHiddenAtFullSizeWithItsMargins)
{
    // The plain document comes first to give the canvas something to be compared with: it takes
    // number 1, which leaves the counter at 2, and the first menu slot.
    DocumentRecord* plain = open_untitled();
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(new_untitled_document(300, 200, 72.0, kUnits, 0xFFFFFF, 0, true));
    DocumentRecord* canvas = front_document();
    ASSERT_NE(canvas, plain);
    EXPECT_EQ(name_of(canvas), "Brush Creator Canvas");
    EXPECT_EQ(untitled_counter, 2) << "the canvas takes no untitled number";
    // 300 + 380 + 9 + 15 across, 200 + 34 + 34 + 15 down; shown by its handler later.
    EXPECT_EQ(canvas->window->portRect.right - canvas->window->portRect.left, 704);
    EXPECT_EQ(canvas->window->portRect.bottom - canvas->window->portRect.top, 283);
    EXPECT_FALSE(canvas->window->visible);
    EXPECT_EQ(canvas->zoom_slider, nullptr);
    // The canvas gets no slot in the window menu: the plain document keeps the first and the
    // second stays empty.
    EXPECT_EQ(window_menu_documents[0], plain);
    EXPECT_EQ(window_menu_documents[1], nullptr);
}

TEST_F(DocumentWindowTest, StandardSizeIsTheImageWithItsBarsWithinTheScreen)
{
    DocumentRecord* small = open_untitled(200, 150);
    ASSERT_NE(small, nullptr);
    // The standard state keeps the window's present top-left corner; only the bottom and right
    // follow from the image size plus the 15-pixel bars.
    standard_window_size(small->window);
    const OktRect& at = small->window->contentRect;
    EXPECT_EQ(small->window->stdState.top, at.top);
    EXPECT_EQ(small->window->stdState.left, at.left);
    EXPECT_EQ(small->window->stdState.bottom, at.top + 150 + 15);
    EXPECT_EQ(small->window->stdState.right, at.left + 200 + 15);

    // At 100 % (a new window is zoomed to fit) the image passes the screen.
    DocumentRecord* large = open_untitled(3000, 2000);
    ASSERT_NE(large, nullptr);
    // 0x10000 is 1.0 in 16.16 fixed point. The large document was opened last, so it is the front
    // one whose scale changes.
    set_view_scale(0x10000, nullptr);
    standard_window_size(large->window);
    EXPECT_EQ(large->window->stdState.bottom, kScreen.v);
    EXPECT_EQ(large->window->stdState.right, kScreen.h);
}

TEST_F(DocumentWindowTest, ClearCanvasFillsItWithThePaper)
{
    ASSERT_TRUE(new_untitled_document(40, 30, 72.0, kUnits, 0x00336699, 0, false));
    DocumentRecord* document = front_document();
    uint32_t ink = 0xFF000000;
    // One black pixel at row 12, column 5, gives the clear something to remove; on a canvas still
    // all paper the check below would pass even if nothing were done.
    tile_grid_put_row(&document->color_plane, 12, 5, 1, &ink);
    clear_canvas_command(document);
    uint32_t pixel = 0;
    tile_grid_get_row(&document->color_plane, 12, 5, 1, &pixel);
    EXPECT_EQ(pixel & 0xFFFFFF, 0x336699u);
    EXPECT_EQ(document->changed, 1);
}

// The window menu has 23 document slots: a 24th document gets none (and
// writes nowhere past them); closing one keeps the slots in window order.
TEST_F(DocumentWindowTest, WindowMenuSlotsAreBoundedAndStayInOrder)
{
    std::vector<DocumentRecord*> documents;
    for (int i = 0; i < kWindowMenuDocumentSlots + 1; ++i) {
        DocumentRecord* document = open_untitled(20, 20);
        ASSERT_NE(document, nullptr) << i;
        documents.push_back(document);
    }
    // The slots follow the order of opening, so the vector can be compared index by index; the
    // 24th document is open but has no slot.
    for (int i = 0; i < kWindowMenuDocumentSlots; ++i)
        EXPECT_EQ(window_menu_documents[i], documents[i]) << i;

    // Close the third: the later ones move up and the 24th takes the last slot.
    set_front_document(documents[2], documents[2]->window);
    // Only the front document can be closed this way, which is why the third is brought forward
    // first.
    ASSERT_TRUE(close_front_document());
    // The pointer is dead after the close and must leave the vector. The 23 documents that remain
    // then line up with the 23 slots, the former 24th at index 22.
    documents.erase(documents.begin() + 2);
    for (int i = 0; i < kWindowMenuDocumentSlots; ++i)
        EXPECT_EQ(window_menu_documents[i], documents[i]) << i;
}

} // namespace
// Closing a changed document asks first: Cancel ("c") keeps it and its
// window, Don't Save ("n") closes it, as the user answers the question.
TEST_F(DocumentWindowTest, ClosingAChangedDocumentAsksAndFollowsTheAnswer)
{
    // Builds one step of a script: the key goes down and up again, carrying the character and a
    // key code of 0.
    const auto answer = [](char character) {
        return std::function<void()>([character] {
            OktHeadlessPostKey(0, uint8_t(character), 0, true);
            OktHeadlessPostKey(0, uint8_t(character), 0, false);
        });
    };
    DocumentRecord* document = open_untitled(60, 40);
    ASSERT_NE(document, nullptr);
    document->changed = 1;
    const LiveAlerts asked;
    {
        // The script has to be in place before the close is called, because the question is asked
        // and answered inside that call. The block ends this script before the next one is made.
        const window_test::Script keys({answer('c')});
        EXPECT_FALSE(close_front_document());
        // A false result alone could also come from a close that failed without asking; the count
        // shows that the answer was really played.
        EXPECT_EQ(window_test::Script::played(), 1u);
    }
    EXPECT_EQ(front_document(), document);
    EXPECT_NE(front_document_window(), nullptr);
    {
        const window_test::Script keys({answer('n')});
        EXPECT_TRUE(close_front_document());
    }
    EXPECT_EQ(front_document(), nullptr);
    EXPECT_EQ(front_document_window(), nullptr);
}

} // namespace document_window_test
