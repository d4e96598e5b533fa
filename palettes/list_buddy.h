// palettes/list_buddy.h: the buddy factory of the hosted areas, and the list
// buddies: scrollable lists or grids of pictured items drawn straight into a
// palette, selected by clicking, dragged out to a document window to place
// the item there or double-clicked to place it in the middle of the front
// document.
//
// Each list buddy keeps its view mode (1 list, 2 grid) in the preferences
// file as 'PRTS' with its buddy id (1 image list, 2 selection list): two
// bytes, big-endian. User-interface thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "palettes/palette_buddy.h"
#include "platform/okt_menus.h"
#include "platform/okt_types.h"

class quickdraw_rect_object;
struct OktPixMap;
struct PathLibraryEntry;
struct PortfolioLayerEntry;

// The buddy for the area's state, or none; the area owns the result.
CPalettedBuddy* make_palette_buddy(quickdraw_rect_object* host);

// One item of a list buddy: a name and a picture (a pixel-map handle with
// its bounds header, or none).
class CListItem {
  public:
    CListItem() = default;
    CListItem(const CListItem&) = delete;
    CListItem& operator=(const CListItem&) = delete;
    virtual ~CListItem() = default;

    uint8_t name[256] = {}; // counted string
    OktHandle picture = nullptr;
};

// A layer of the portfolio library; owns its picture.
class CImageListItem : public CListItem {
  public:
    ~CImageListItem() override;

    int32_t record_address = 0;
    int32_t second_value = 0;
};

// A path of the path library; its picture is the library's resource, released with it.
class CSelectionListItem : public CListItem {
  public:
    ~CSelectionListItem() override;

    int16_t resource_id = 0;
};

class CListBuddy : public CPalettedBuddy {
  public:
    static constexpr int16_t kListView = 1;
    static constexpr int16_t kGridView = 2;
    // The item area leaves this many pixels on the right for the scroll bar.
    static constexpr int16_t kScrollBarRoom = 11;

    explicit CListBuddy(int16_t buddy_id, OktMenuHandle view_menu = nullptr);
    ~CListBuddy() override;

    bool Click(OktWindowRecord* window, const OktRect& bounds, OktPoint point, uint32_t when,
               uint16_t modifiers) override;
    void Draw(OktWindowRecord* window, const OktRect& bounds) override;
    bool ItemNameAt(const OktRect& bounds, OktPoint point, CountedString& name) override;
    virtual void Refresh();
    virtual void SelectionChanged() {}
    virtual void SetFirstVisibleRow(int16_t row);
    virtual void GetGeometry(int16_t* first_row, int16_t* row_count, int16_t* first_visible,
                             int16_t* visible_rows) const;
    virtual void DrawItem(const CListItem& item, int16_t index, OktWindowRecord* window,
                          const OktRect& bounds, bool selected);
    // False when the mode is the current one or not 1 or 2.
    virtual bool SetViewMode(int16_t mode);
    // The selected item's picture, or none.
    virtual OktHandle SelectedPicture() const;
    virtual void LoadViewMode();
    virtual void SaveViewMode();
    virtual bool DragImageSize(int16_t* /*width*/, int16_t* /*height*/) { return false; }
    virtual void DropAt(OktPoint /*global*/) {}
    virtual void DoubleClick() {}

    // The 1-based item under the point, or -1.
    int16_t ItemAt(const OktRect& bounds, OktPoint point) const;
    // The object's rectangle less the scroll bar's room.
    static OktRect ItemArea(const OktRect& bounds);
    int16_t RowCountOfItems() const;

    uint32_t last_click_time = 0;
    OktPoint last_click_point{16000, 16000};
    std::vector<CListItem*> items; // owned
    OktMenuHandle view_menu = nullptr;
    int16_t drag_width = -1, drag_height = -1;
    int16_t buddy_id = 0;
    int16_t first_visible_row = 0;
    int16_t reserved = 0;
    int16_t visible_rows = 4;
    int16_t selected_item = 0; // 1-based; 0 none
    int16_t columns = 5;
    int16_t view_mode = kGridView;
    int16_t cell_size = 35;

  protected:
    void delete_items();
    // The first visible row that shows the selection, within the rows there are.
    int16_t first_row_for_selection() const;
    void check_view_menu() const;
    // Replaces the items (a selection outside them becomes the first), then
    // the base Refresh.
    void take_items(std::vector<CListItem*> fresh);
    // The selected item's name in the objects bound to the state, redrawn.
    void show_selected_name(int state) const;
};

// The layers of the open portfolio library that have a picture preview
// (state 381, buddy id 1).
class CImageListBuddy : public CListBuddy {
  public:
    CImageListBuddy();
    void Refresh() override;
    // Shows the selected item's name in the objects of state 383.
    void SelectionChanged() override;
    // Refresh from these library records: one item per layer record with a
    // 'PICT' preview that holds a whole picture.
    void RefreshFrom(std::span<const PortfolioLayerEntry> entries);
    // The selected item dragged out and let go over a document: placed there.
    void DropAt(OktPoint global) override;
};

// The paths of the path library that have a picture (state 379, buddy id 2).
class CSelectionBuddy : public CListBuddy {
  public:
    CSelectionBuddy();
    void Refresh() override;
    // Shows the selected path's name in the objects of state 380.
    void SelectionChanged() override;
    // Refresh from these paths: one item per path with a picture.
    void RefreshFrom(std::span<const PathLibraryEntry> entries);
};

// The stored view mode: 2 bytes, big-endian.
std::vector<uint8_t> encode_view_mode_record(int16_t mode);
// The mode a stored record holds, or none for another length or a mode other than 1 or 2.
std::optional<int16_t> decode_view_mode_record(std::span<const uint8_t> bytes);

// Side of the picture an image-list preview gives.
constexpr int16_t kPreviewSide = 30;
// 32-bit words a preview must hold: 33 before the first row, 29 strides of 32, one row of 30.
constexpr size_t kPreviewWords = 33 + 29 * 32 + 30;
// The 30 x 30 pixels of an image-list preview (word 33 on, a row every 32
// words), or none when the data holds fewer than kPreviewWords words.
std::optional<std::vector<uint32_t>> preview_pixels(std::span<const uint8_t> bytes);
