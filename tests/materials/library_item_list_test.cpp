// The mover's item lists: the cells a block library's top-level items fill
// row by row, the rows a list takes, the painting of empty cells, and a
// resource-file script library's icons.
#include "materials/library_item_list.h"

#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "materials/paper_grain.h"
#include "platform/okt_lists.h"
#include "platform/okt_memory.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "script/script_icons.h"
#include "script/session_file.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/default_folder.h"

namespace library_item_list_test {

// These tests build the mover's lists from a real library file in a temporary folder, then read
// them back through their bounds, their cell text and the pixels of a headless window. A cell proc
// is a plain function and gets no file or kind from the list, so the fixtures pass those through
// the globals here, which must be set before a list is drawn. Side 1 draws from an open portfolio
// file and side 2 from an open resource file. Each fixture registers its proc in SetUp and, in
// TearDown, disposes the list before closing what its cells draw from.
PortfolioFile* g_file = nullptr;

void draw_cell(int16_t message, bool selected, const OktRect* cell, OktCell, const uint8_t* data,
               int16_t length, OktList* list)
{
    // A list sends its proc other messages too. Only a draw or a highlight change paints, and both
    // repaint the whole cell with the current `selected`.
    if (message != kOktListDrawMsg && message != kOktListHiliteMsg)
        return;
    // The items live in g_file, so the resource file number is -1. The resource proc below does
    // the reverse, with a file number and null pointers.
    draw_library_item_cell(list->port, OktFourCC("PICT"), -1, kLibraryKindPatterns, true, g_file, nullptr,
                           data, length, *cell, selected, true);
}

// The resource library side 2 shows: its file, item type and kind.
int16_t g_resources = -1;
// show() sets the type and kind before it builds a list, because the proc has no other way to
// learn them.
uint32_t g_item_type = 0;
LibraryKind g_kind = 0;

void draw_resource_cell(int16_t message, bool selected, const OktRect* cell, OktCell, const uint8_t* data,
                        int16_t length, OktList* list)
{
    if (message != kOktListDrawMsg && message != kOktListHiliteMsg)
        return;
    draw_library_item_cell(list->port, g_item_type, g_resources, g_kind, true, nullptr, nullptr, data, length,
                           *cell, selected, true);
}

// Owns the window, the portfolio file and the list of one test. A test stores its list in list_ so
// that TearDown disposes it even after a failed assertion.
class LibraryItemList : public DefaultFolderTest {
  protected:
    void SetUp() override
    {
        DefaultFolderTest::SetUp();
        OktSetBackend(OktMakeHeadlessBackend(OktPoint{400, 640}));
        OktHeadlessResetEvents();
        OktHeadlessResetWindows();
        // Top, left, bottom, right. The content starts at (40, 40) on the screen, so pixel checks
        // must add contentRect to the local coordinates a list uses.
        const OktRect content{40, 40, 340, 600};
        window_ = OktNewCWindow(nullptr, &content, reinterpret_cast<const uint8_t*>("\x05Mover"), true,
                                kOktDocumentProc, kOktInFront, false, 0);
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(portfolio_file_create(kName, volume_, dir_, kLibraryFileTypePatterns));
        file_ = portfolio_file_open(kName, volume_, dir_);
        ASSERT_NE(file_, nullptr);
        g_file = file_;
        set_library_cell_proc(1, draw_cell);
    }
    void TearDown() override
    {
        // The list goes first, while its definition, proc and file still exist. list_ can be null
        // here, when a test built nothing or the derived fixture has already disposed of it.
        OktLDispose(list_);
        release_library_list_definitions();
        set_library_cell_proc(1, nullptr);
        portfolio_file_close(file_);
        g_file = nullptr;
        OktHeadlessResetWindows();
        OktHeadlessResetEvents();
        OktSetBackend(nullptr);
    }
    // A 'FLOT' record named `name`, top level or a group's member.
    void add_item(const std::string& name, bool top_level)
    {
        LibraryFloaterRecord record;
        // This flag alone separates an item that gets a cell from a group's member, which must not
        // appear in the list.
        record.flags = top_level ? kFloaterFlagTopLevel : 0;
        record.height = record.width = 1;
        // Zero rows and columns go with a record that carries no thumbnail, so items added here
        // draw as the missing-preview pattern.
        record.rows = record.columns = 0;
        // A counted name: the length byte, then the characters without a terminator. "Item 40" is
        // stored as 7 and seven characters.
        record.name[0] = uint8_t(name.size());
        std::memcpy(record.name + 1, name.data(), name.size());
        RecordAddress at;
        add_attr_record(file_, &record, int32_t(sizeof record), &at, kRecordTypeFloater);
        ASSERT_GE(at.block, 0) << name;
    }
    // Reads a cell's text. `length` goes in as the buffer's capacity and comes back as the bytes
    // stored, so the string is cut by it and not by a terminator. An empty cell, or a negative
    // length, gives "".
    std::string cell_name(int16_t row, int16_t column)
    {
        char data[64] = {};
        int16_t length = sizeof data;
        OktLGetCell(data, &length, OktCell{row, column}, list_);
        return std::string(data, size_t(std::max<int16_t>(length, 0)));
    }

    // The leading \x08 is the length byte for the eight characters of "Test.ptl".
    static constexpr uint8_t kName[] = "\x08Test.ptl";
    OktWindowRecord* window_ = nullptr;
    PortfolioFile* file_ = nullptr;
    OktList* list_ = nullptr;
};

TEST_F(LibraryItemList, FortyOneItemsInARect200WideFillNineRows)
{
    for (int i = 0; i < 41; ++i)
        add_item("Item " + std::to_string(i), true);
    add_item("A member", false);
    // The rectangle includes its last pixel, so 10 to 209 is 200 pixels and holds 5 columns of 40.
    // Forty-one items fill 8 rows and leave one over, which makes 9.
    list_ = build_block_item_list(window_, nullptr, file_, OktRect{10, 10, 209, 209}, 1);
    ASSERT_NE(list_, nullptr);
    EXPECT_EQ(list_->dataBounds.bottom, 9);
    EXPECT_EQ(list_->dataBounds.right, 5);
    EXPECT_EQ(list_->cellSize.v, 40);
    EXPECT_EQ(list_->cellSize.h, 40);
    // The view's bottom and right lie one past the last pixel, so the difference is 200 here,
    // though it is 199 in the rectangle passed in.
    EXPECT_EQ(list_->rView.bottom - list_->rView.top, 200);
    EXPECT_EQ(list_->rView.right - list_->rView.left, 200);
    // Row by row in the file's order: every item once, the last row
    // holding one, and the group member nowhere.
    std::set<std::string> names;
    // Item i belongs in row i / 5, column i % 5, so the last, i = 40, is read from row 8, column
    // 0.
    for (int16_t i = 0; i < 41; ++i)
        names.insert(cell_name(int16_t(i / 5), int16_t(i % 5)));
    // The set drops repeats, so 41 names from 41 cells means that no two cells show the same item.
    EXPECT_EQ(names.size(), 41u);
    EXPECT_EQ(names.count("A member"), 0u);
    // Each count is 0 or 1, so the sum is 2 only if both the first and the last item are present.
    EXPECT_EQ(names.count("Item 0") + names.count("Item 40"), 2u);
    for (int16_t column = 1; column < 5; ++column)
        EXPECT_EQ(cell_name(8, column), "") << column;
}

TEST_F(LibraryItemList, AnEmptyLibraryShowsOnlyWhiteCells)
{
    // 120 pixels high and 80 wide: 3 rows of 2 cells. With no items the list still takes the rows
    // that are visible.
    list_ = build_block_item_list(window_, nullptr, file_, OktRect{10, 10, 129, 89}, 1);
    ASSERT_NE(list_, nullptr);
    EXPECT_EQ(list_->dataBounds.bottom, 3) << "the visible rows";
    EXPECT_EQ(list_->dataBounds.right, 2);
    OktSetPort(window_);
    OktLUpdate(nullptr, list_);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column) {
            // The middle of the cell: the list's inset of 10, 40 for each cell before it, and half
            // a cell. Row 2 gives 10 + 80 + 20 = 110 below the content's top.
            const int h = window_->contentRect.left + 10 + column * 40 + 20;
            const int v = window_->contentRect.top + 10 + row * 40 + 20;
            EXPECT_EQ(window_test::pixel(h, v), window_test::kWhite) << row << ", " << column;
        }
}

TEST_F(LibraryItemList, AnItemWithoutThumbnailIsFilledGrey)
{
    add_item("Plain", true);
    // Exactly 40 by 40 pixels, so the one item fills the whole list.
    list_ = build_block_item_list(window_, nullptr, file_, OktRect{10, 10, 49, 49}, 1);
    ASSERT_NE(list_, nullptr);
    OktSetPort(window_);
    OktLUpdate(nullptr, list_);
    // The grey pattern: black and white pixels alternate.
    const int h = window_->contentRect.left + 10 + 20, v = window_->contentRect.top + 10 + 20;
    // Both checks are needed: a solid fill fails the first, and vertical stripes pass it but fail
    // the second.
    EXPECT_NE(window_test::pixel(h, v), window_test::pixel(h + 1, v));
    EXPECT_EQ(window_test::pixel(h, v), window_test::pixel(h + 1, v + 1));
}

// A resource library in the folder, shown on side 2.
class ResourceItemList : public LibraryItemList {
  protected:
    void SetUp() override
    {
        LibraryItemList::SetUp();
        // The resource file must exist before it can be opened, so an empty one is serialized and
        // written first. It is opened for writing because the tests add their own resources.
        std::vector<uint8_t> empty;
        ASSERT_EQ(OktSerializeResFile(OktResFileModel{}, empty), OktResFileStatus::Ok);
        ASSERT_TRUE(write_file_bytes(root_ + "/library.rsr", empty));
        g_resources = OktOpenResFile((root_ + "/library.rsr").c_str(), kOktResReadWrite);
        ASSERT_GT(g_resources, 0);
        set_library_cell_proc(2, draw_resource_cell);
    }
    void TearDown() override
    {
        // list_ is cleared because the base TearDown disposes of it again. The resource file is
        // closed only after the list that draws from it is gone.
        OktLDispose(list_);
        list_ = nullptr;
        set_library_cell_proc(2, nullptr);
        OktCloseResFile(g_resources);
        g_resources = -1;
        LibraryItemList::TearDown();
    }
    static void add(OktResType type, int16_t id, const std::string& name, const std::vector<uint8_t>& bytes)
    {
        OktHandle h = OktNewHandle(int32_t(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        uint8_t counted[64] = {uint8_t(name.size())};
        std::memcpy(counted + 1, name.data(), name.size());
        // A new resource goes into the current resource file, so the library must be made current
        // before the add.
        OktUseResFile(g_resources);
        OktAddResource(h, type, id, counted);
        OktWriteResource(h);
    }
    // Builds side 2's list of `kind` in a row of `columns` cells and draws it.
    void show(LibraryKind kind, uint32_t item_type, int columns)
    {
        g_kind = kind;
        g_item_type = item_type;
        // One row high. The right edge is inclusive: 3 columns give 129, and 10 to 129 is 120
        // pixels.
        list_ = build_resource_item_list(window_, nullptr, g_resources,
                                         OktRect{10, 10, 49, int16_t(9 + 40 * columns)}, 2, item_type);
        ASSERT_NE(list_, nullptr);
        OktSetPort(window_);
        OktLUpdate(nullptr, list_);
    }
    // The screen pixel `dh` right of the middle of cell (0, `column`).
    uint32_t cell_pixel(int column, int dh = 0) const
    {
        return window_test::pixel(window_->contentRect.left + 10 + column * 40 + 20 + dh,
                                  window_->contentRect.top + 10 + 20);
    }
    // Side-by-side pixels differ in the missing-preview pattern and match inside a picture of one
    // colour. The test therefore works only with previews that are uniform around the middle.
    bool missing_preview(int column) const { return cell_pixel(column) != cell_pixel(column, 1); }
};

// "Walk" (id 200) with a red icon, "Bare" (id 300) without one.
TEST_F(ResourceItemList, AResourceScriptShowsItsIconAndOneWithoutIsGrey)
{
    add(OktFourCC("RECS"), 200, "Walk", std::vector<uint8_t>(16));
    add(OktFourCC("RECS"), 300, "Bare", std::vector<uint8_t>(16));
    SessionIcon icon;
    icon.pixels.fill(0x00FF0000);
    std::vector<uint8_t> stored(kScriptIconBytes);
    encode_script_icon(icon, stored.data());
    // The icon is a separate resource with the script's own id and name. Script 300 gets none.
    add(kScriptIconType, 200, "Walk", stored);
    // Three cells for two scripts, so the last one must stay empty.
    show(kLibraryKindScripts, OktFourCC("RECS"), 3);
    // Compared as a set because the order of the two scripts is not fixed here. The loop below
    // finds each one by its name.
    std::set<std::string> names{cell_name(0, 0), cell_name(0, 1)};
    EXPECT_EQ(names, (std::set<std::string>{"Walk", "Bare"}));
    EXPECT_EQ(cell_name(0, 2), "");
    for (int16_t column = 0; column < 2; ++column) {
        if (cell_name(0, column) == "Walk") {
            EXPECT_EQ(cell_pixel(column), window_test::kRed);
            // 17 left of the middle is 3 pixels in from the cell's left edge, inside the cell but
            // outside the icon.
            EXPECT_EQ(cell_pixel(column, -17), 0xC0C0C0u) << "the cell's grey around the icon";
        } else {
            EXPECT_TRUE(missing_preview(column));
        }
    }
}

// A stored 32-bit picture: bounds (0, 0, height, width) as big-endian
// 16-bit words, then `pixels` big-endian words of `rgb`.
std::vector<uint8_t> pixel_map(int16_t height, int16_t width, size_t pixels, uint32_t rgb)
{
    std::vector<uint8_t> out{
        0, 0, 0, 0, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width)};
    // `pixels` is independent of the bounds, so a caller can make a short resource: 100 by 100
    // with 4 pixels holds 24 bytes where 40,008 are needed.
    for (size_t i = 0; i < pixels; ++i)
        out.insert(out.end(), {uint8_t(rgb >> 24), uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    return out;
}

// Previews are drawn only from resources that hold every pixel they name;
// any other cell shows the missing-preview pattern.
TEST_F(ResourceItemList, APreviewIsDrawnOnlyFromAWholeResource)
{
    struct Case {
        const char* what;
        LibraryKind kind;
        uint32_t item_type;
        std::vector<uint8_t> bytes;
        std::optional<uint32_t> middle; // none: the missing-preview pattern
    };
    // Four bytes of 0x80 after the header are the whole of a 2 by 2 paper at one byte a pixel,
    // hence the expected 0x808080.
    std::vector<uint8_t> paper(kPaperHeaderSize + 4, 0x80);
    PaperHeader header;
    header.width = header.rows = 2;
    write_paper_header(header, paper.data(), true);
    // Copied before the header changes, so `paper` keeps its 2 by 2 size while the copy claims 200
    // by 200, or 40,000 bytes, and still holds 4.
    std::vector<uint8_t> short_paper = paper;
    header.width = header.rows = 200;
    write_paper_header(header, short_paper.data(), true);
    const Case cases[] = {
        {"a whole gradation icon", kLibraryKindGradations, OktFourCC("QWRI"), pixel_map(2, 2, 4, 0x0000FF),
         0x0000FF},
        {"a gradation icon short of its pixels", kLibraryKindGradations, OktFourCC("QWRI"),
         pixel_map(100, 100, 4, 0x0000FF), std::nullopt},
        {"a weave icon with empty bounds", kLibraryKindWeaves, OktFourCC("QWWI"),
         pixel_map(0, 2, 4, 0x0000FF), std::nullopt},
        {"a whole paper", kLibraryKindPaper, OktFourCC("QWPG"), paper, 0x808080},
        {"a paper naming 200 rows of 200", kLibraryKindPaper, OktFourCC("QWPG"), short_paper, std::nullopt},
        {"a brush look, whose preview cannot be made yet", kLibraryKindLooks, OktFourCC("BLKS"),
         std::vector<uint8_t>(16), std::nullopt},
    };
    int16_t id = 128;
    for (const Case& c : cases) {
        // The previous case's list must go before its resource is removed, and show() would
        // otherwise overwrite the only pointer to it.
        OktLDispose(list_);
        list_ = nullptr;
        OktUseResFile(g_resources);
        // Cases that share a type would otherwise leave the earlier item in the single cell. The
        // loop runs backwards because a removal moves later resources down one index, and a
        // forward loop would skip some.
        for (int16_t i = OktCount1Resources(c.item_type); i >= 1; --i)
            if (OktHandle old = OktGet1IndResource(c.item_type, i))
                OktRemoveResource(old);
        add(c.item_type, id++, "Item", c.bytes);
        show(c.kind, c.item_type, 1);
        EXPECT_EQ(cell_name(0, 0), "Item") << c.what;
        if (c.middle)
            EXPECT_EQ(cell_pixel(0), *c.middle) << c.what;
        else
            EXPECT_TRUE(missing_preview(0)) << c.what;
    }
}

TEST_F(LibraryItemList, ABadSideOrNoLibraryBuildsNothing)
{
    // Sides are numbered 1 and 2, so 3 and 0 lie just outside. The library is valid in these two
    // calls, which leaves the side as the only reason to refuse.
    EXPECT_EQ(build_block_item_list(window_, nullptr, file_, OktRect{10, 10, 209, 209}, 3), nullptr);
    EXPECT_EQ(build_block_item_list(window_, nullptr, file_, OktRect{10, 10, 209, 209}, 0), nullptr);
    EXPECT_EQ(build_block_item_list(window_, nullptr, nullptr, OktRect{10, 10, 209, 209}, 1), nullptr);
    // From here on the side is valid and the library is absent: -1 stands for no resource file, a
    // null pointer for no session.
    EXPECT_EQ(build_resource_item_list(window_, nullptr, -1, OktRect{10, 10, 209, 209}, 1, OktFourCC("QWPG")),
              nullptr);
    EXPECT_EQ(build_session_item_list(window_, nullptr, nullptr, OktRect{10, 10, 209, 209}, 2), nullptr);
}

} // namespace library_item_list_test
