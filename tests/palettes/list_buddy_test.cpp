// The list buddies: which item a point falls on in list and grid view, the
// first visible row that shows the selection, clicks and double clicks, the
// view mode and its 'PRTS' record, the image list's previews and the items
// each library gives.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "palettes/list_buddy.h"
#include "palettes/list_library_services.h"
#include "palettes/palette_colors.h"
#include "platform/okt_memory.h"
#include "platform/okt_time.h"
#include "raster/pixmap.h"
#include "tests/palettes/area_window_fixture.h"
#include "tests/shell/settings_test_support.h"

namespace {

constexpr OktResType kPRTS = OktFourCC("PRTS");

// A list buddy that counts what the base calls.
class CountingList : public CListBuddy {
  public:
    CountingList() : CListBuddy(2) {}
    void SelectionChanged() override { ++selections; }
    void DoubleClick() override { ++double_clicks; }
    void DropAt(OktPoint) override { ++drops; }
    void SaveViewMode() override { ++saves; }

    void fill(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* item = new CListItem;
            item->name[0] = 1;
            item->name[1] = uint8_t('a' + i % 26);
            items.push_back(item);
        }
    }
    int selections = 0, double_clicks = 0, drops = 0, saves = 0;
};

constexpr OktRect kBounds{10, 10, 150, 200}; // the item area ends at 189

OktPoint at(int h, int v)
{
    return OktPoint{int16_t(v), int16_t(h)};
}

TEST(ListBuddyGeometry, ItemsUnderPoints)
{
    CountingList grid; // cell 35, 5 columns
    struct Case {
        int h, v;
        int16_t index;
    };
    // 35 pixels right of the area's left edge counts to the first column, 34 to the second.
    for (const Case& c : {Case{10, 10, 1}, Case{11, 11, 1}, Case{45, 20, 1}, Case{44, 20, 2}, Case{78, 20, 3},
                          Case{20, 43, 1}, Case{20, 44, 6}, Case{188, 20, 6}, Case{189, 20, -1},
                          Case{9, 20, -1}, Case{20, 150, -1}})
        EXPECT_EQ(grid.ItemAt(kBounds, at(c.h, c.v)), c.index) << c.h << "," << c.v;
    grid.first_visible_row = 2;
    EXPECT_EQ(grid.ItemAt(kBounds, at(20, 20)), 11);

    CountingList list;
    list.SetViewMode(CListBuddy::kListView); // cell 25, one column
    for (const Case& c : {Case{100, 10, 1}, Case{100, 33, 1}, Case{100, 34, 2}, Case{180, 82, 4}})
        EXPECT_EQ(list.ItemAt(kBounds, at(c.h, c.v)), c.index) << c.h << "," << c.v;
}

TEST(ListBuddyGeometry, TheFirstVisibleRowShowsTheSelection)
{
    struct Case {
        int16_t mode;
        int items;
        int16_t selected;
        int16_t first_row;
    };
    // Grid: 12 / 5 - 3 = -1 is raised to 0. List: 20 - 3 = 17; 29 - 3 = 26
    // is held at 30 - 5 = 25; 4 items fit: at most the row count.
    for (const Case& c : {Case{2, 12, 12, 0}, Case{2, 40, 40, 4}, Case{1, 30, 20, 17}, Case{1, 30, 29, 25},
                          Case{1, 4, 4, 1}, Case{1, 0, 1, 0}}) {
        CountingList buddy;
        buddy.SetViewMode(c.mode);
        buddy.fill(c.items);
        buddy.selected_item = c.selected;
        buddy.Refresh();
        EXPECT_EQ(buddy.first_visible_row, c.first_row) << c.mode << " " << c.items << " " << c.selected;
        EXPECT_EQ(buddy.selections, 1);
        int16_t first = -1, rows = -1, visible = -1, shown = -1;
        buddy.GetGeometry(&first, &rows, &visible, &shown);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(rows, c.mode == 2 ? (c.items + 4) / 5 : c.items);
        EXPECT_EQ(visible, c.first_row);
        EXPECT_EQ(shown, c.mode == 2 ? 4 : 5);
    }
}

TEST(ListBuddyViewModes, OnlyAChangeToListOrGridCounts)
{
    CountingList buddy;
    EXPECT_FALSE(buddy.SetViewMode(2)); // already grid
    EXPECT_FALSE(buddy.SetViewMode(3));
    EXPECT_EQ(buddy.saves, 0);
    EXPECT_TRUE(buddy.SetViewMode(1));
    EXPECT_EQ(buddy.columns, 1);
    EXPECT_EQ(buddy.cell_size, 25);
    EXPECT_EQ(buddy.visible_rows, 5);
    EXPECT_EQ(buddy.saves, 1);
    EXPECT_TRUE(buddy.SetViewMode(2));
    EXPECT_EQ(buddy.columns, 5);
    EXPECT_EQ(buddy.cell_size, 35);
    EXPECT_EQ(buddy.visible_rows, 4);
}

TEST(ListBuddyItems, SelectedPictureAndNames)
{
    CountingList buddy;
    EXPECT_EQ(buddy.SelectedPicture(), nullptr);
    uint8_t name[256] = {};
    EXPECT_FALSE(buddy.ItemNameAt(kBounds, at(20, 20), name));
    buddy.fill(3);
    buddy.items[1]->picture = OktNewHandle(8);
    buddy.selected_item = 2;
    EXPECT_EQ(buddy.SelectedPicture(), buddy.items[1]->picture);
    buddy.selected_item = 4;
    EXPECT_EQ(buddy.SelectedPicture(), nullptr);
    EXPECT_TRUE(buddy.ItemNameAt(kBounds, at(50, 20), name));
    EXPECT_EQ(std::memcmp(name,
                          "\x01"
                          "b",
                          2),
              0);
    EXPECT_FALSE(buddy.ItemNameAt(kBounds, at(20, 50), name)); // item 6 of 3
    OktDisposeHandle(buddy.items[1]->picture);
    buddy.items[1]->picture = nullptr;
}

class ListBuddyClickTest : public AreaWindowTest {};

TEST_F(ListBuddyClickTest, ClicksSelectAndTheSecondOneDoubles)
{
    CountingList buddy;
    buddy.fill(7);
    OktSetPort(window_);
    // Below the last item and in the scroll bar's room: nothing.
    EXPECT_FALSE(buddy.Click(window_, kBounds, at(100, 50), OktTickCount(), 0));
    EXPECT_FALSE(buddy.Click(window_, kBounds, at(195, 20), OktTickCount(), 0));
    EXPECT_EQ(buddy.selections, 0);
    // The first click after the buddy was made is not a double click, even at once.
    EXPECT_TRUE(buddy.Click(window_, kBounds, at(50, 20), 0, 0));
    EXPECT_EQ(buddy.selected_item, 2);
    EXPECT_EQ(buddy.double_clicks, 0);
    EXPECT_TRUE(buddy.Click(window_, kBounds, at(52, 22), OktTickCount(), 0));
    EXPECT_EQ(buddy.double_clicks, 1);
    EXPECT_TRUE(buddy.Click(window_, kBounds, at(55, 22), OktTickCount(), 0));
    EXPECT_EQ(buddy.double_clicks, 1);
    EXPECT_TRUE(buddy.Click(window_, kBounds, at(55, 22), OktTickCount() + 16, 0));
    EXPECT_EQ(buddy.double_clicks, 1);
    EXPECT_EQ(buddy.selections, 4);
    EXPECT_EQ(buddy.drops, 0); // released over the palette
    // The selected cell is highlighted, the others white, in 0x999999 frames.
    EXPECT_EQ(local_pixel(60, 30), kPaletteSelectionColor);
    EXPECT_EQ(local_pixel(30, 30), 0xFFFFFFu);
    EXPECT_EQ(local_pixel(44, 30), 0x999999u);
}

// 'PRTS' view modes: 2 bytes big-endian; another length or mode is ignored.
TEST(ListBuddyRecords, ViewModeRecords)
{
    EXPECT_EQ(encode_view_mode_record(1), (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(encode_view_mode_record(2), (std::vector<uint8_t>{0, 2}));
    struct Case {
        std::vector<uint8_t> bytes;
        int16_t mode;
    };
    for (const Case& c : {Case{{0, 1}, 1}, Case{{0, 2}, 2}, Case{{0, 3}, 0}, Case{{1, 1}, 0}, Case{{2}, 0},
                          Case{{0, 1, 0}, 0}, Case{{}, 0}})
        EXPECT_EQ(decode_view_mode_record(c.bytes).value_or(0), c.mode) << testing::PrintToString(c.bytes);
}

// A preview is read only when it holds 33 + 29 x 32 + 30 words: pixel (r, c)
// is big-endian word 33 + 32 r + c.
TEST(ListBuddyRecords, PreviewPixels)
{
    std::vector<uint8_t> bytes(kPreviewWords * 4);
    for (size_t i = 0; i < kPreviewWords; ++i) {
        const auto word = uint32_t(0xA0000000u + i);
        bytes[i * 4] = uint8_t(word >> 24);
        bytes[i * 4 + 1] = uint8_t(word >> 16);
        bytes[i * 4 + 2] = uint8_t(word >> 8);
        bytes[i * 4 + 3] = uint8_t(word);
    }
    const auto pixels = preview_pixels(bytes);
    ASSERT_TRUE(pixels.has_value());
    ASSERT_EQ(pixels->size(), 900u);
    EXPECT_EQ((*pixels)[0], 0xA0000000u + 33);
    EXPECT_EQ((*pixels)[29], 0xA0000000u + 33 + 29);
    EXPECT_EQ((*pixels)[30], 0xA0000000u + 33 + 32);
    EXPECT_EQ((*pixels)[899], 0xA0000000u + 33 + 29 * 32 + 29);
    bytes.resize(kPreviewWords * 4 - 1);
    EXPECT_FALSE(preview_pixels(bytes).has_value());
}

class ListBuddyPrefsTest : public PrefsFileTest {};

TEST_F(ListBuddyPrefsTest, TheViewModeIsStoredUnderTheBuddyId)
{
    {
        CImageListBuddy images;
        images.LoadViewMode(); // none stored: grid, unchanged, nothing written
        EXPECT_EQ(images.view_mode, 2);
        bool found = true;
        Stored(kPRTS, 1, &found);
        EXPECT_FALSE(found);
        images.SetViewMode(1);
    }
    EXPECT_EQ(Stored(kPRTS, 1), (std::vector<uint8_t>{0, 1}));
    CImageListBuddy again;
    again.LoadViewMode();
    EXPECT_EQ(again.view_mode, 1);
    EXPECT_EQ(again.columns, 1);
    // A damaged record reads as grid, which is then stored.
    Add(kPRTS, 2, {0, 1, 0});
    CSelectionBuddy paths;
    paths.view_mode = 1;
    paths.LoadViewMode();
    EXPECT_EQ(paths.view_mode, 2);
    EXPECT_EQ(Stored(kPRTS, 2), (std::vector<uint8_t>{0, 2}));
}

// Layer records give items only with a 'PICT' preview holding a whole picture.
TEST(ListBuddyLibraries, ImageListItemsComeFromPictPreviews)
{
    std::vector<PortfolioLayerEntry> entries(4);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].name[0] = 1;
        entries[i].name[1] = uint8_t('A' + i);
        entries[i].flags = 0x10;
        entries[i].preview_type = OktFourCC("PICT");
        entries[i].preview.assign(kPreviewWords * 4, uint8_t(i));
        entries[i].record_address = int32_t(100 + i);
    }
    entries[1].flags = 0;                        // no preview
    entries[2].preview_type = OktFourCC("TEXT"); // not a picture
    entries[3].preview.resize(kPreviewWords * 4 - 4);
    entries.push_back(entries[0]);
    entries.back().name[1] = 'E';
    CImageListBuddy images;
    images.selected_item = 7;
    images.RefreshFrom(entries);
    ASSERT_EQ(images.items.size(), 2u);
    EXPECT_EQ(images.items[0]->name[1], 'A');
    EXPECT_EQ(images.items[1]->name[1], 'E');
    EXPECT_EQ(images.selected_item, 1);
    OktRect frame{};
    pixmap_get_bounds(images.items[0]->picture, &frame);
    EXPECT_EQ(frame, (OktRect{0, 0, 30, 30}));
    EXPECT_EQ(static_cast<CImageListItem*>(images.items[0])->record_address, 100);
    // Without a library the list is empty.
    images.Refresh();
    EXPECT_TRUE(images.items.empty());
    EXPECT_EQ(images.SelectedPicture(), nullptr);
}

TEST(ListBuddyLibraries, PathsWithoutAPictureGiveNoItem)
{
    std::vector<PathLibraryEntry> entries(2);
    entries[0].id = 128;
    entries[0].name[0] = 1;
    entries[0].name[1] = 'p';
    entries[1].id = 129;
    entries[1].picture = OktNewHandle(4);
    CSelectionBuddy paths;
    paths.RefreshFrom(entries);
    ASSERT_EQ(paths.items.size(), 1u);
    EXPECT_EQ(static_cast<CSelectionListItem*>(paths.items[0])->resource_id, 129);
    EXPECT_EQ(paths.SelectedPicture(), entries[1].picture);
    paths.items[0]->picture = nullptr; // not a resource: the test frees it
    OktDisposeHandle(entries[1].picture);
}

} // namespace
