// palettes/drop_down_list.h: the drop-down selectors. A selector shows its
// current item as a picture box in a palette and pops the one shared pop-up
// window up with a list of all its items (list or grid view), resizable,
// scrollable, its geometry stored per selector id in the preferences file as
// 'DDSS'. Also the drop-down slider of the edit-text fields and the two-line
// label of the current brush category and variant. User-interface thread
// only.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "platform/okt_types.h"
#include "raster/pixmap.h"
#include "shell/window_object.h"
#include "toolkit/counted_string.h"

namespace Zemra::Lumarti::Commands {
class CCustomPalCommand;
}
struct DialogSlider;
class edit_text_object;
struct OktEventRecord;
struct OktList;
struct OktPort;
struct OktWindowRecord;
struct SessionIcon;

// What the shared pop-up window forwards its events to: the control it shows.
class CSelectorWindow : public WindowObjectOwner {
  public:
    ~CSelectorWindow() override = default;
    void Draw(OktEventRecord* /*event*/) override {}                     // update of the pop-up
    void Click(OktEventRecord* /*event*/) override {}                    // mouse-down in it
    bool HandleKey(OktEventRecord* /*event*/) override { return false; } // false: not taken
    void Idle(OktEventRecord* /*event*/) override {}                     // null and mouse-moved events
    void Activate(OktEventRecord* /*event*/) override {}                 // activate and deactivate
};

// A point local to `window` in global coordinates (selector boxes are
// given to the controls as global corners).
OktPoint local_to_global(OktWindowRecord* window, OktPoint local);

// The view modes.
enum : int16_t { kViewModeList = 1, kViewModeGrid = 2, kViewModeVariants = 3 };

// Selector ids: the stored geometry's resource id. 1 is never stored.
enum : int16_t {
    kSelectorUnstored = 1,
    kSelectorBrush = 2,
    kSelectorVariant = 3,
    kSelectorPaper = 4,
    kSelectorPattern = 5,
    kSelectorLook = 6,
    kSelectorGrad = 7,
    kSelectorWeave = 8,
    kSelectorNozzle = 9,
    kSelectorScript = 10,
};

// One view mode's metrics.
struct ViewMetrics {
    int16_t cell_width = 0;
    int16_t cell_height = 0;
    int16_t visible_rows = 0;
    int16_t columns = 0;
    friend constexpr bool operator==(const ViewMetrics&, const ViewMetrics&) = default;
};

// The pop-up's layout for given metrics and the system scroll-bar width.
struct DropDownLayout {
    OktRect list{};        // the list's view in the pop-up window
    OktRect view_button{}; // the 11 x 11 view-menu button
    OktRect size_box{};
    OktPoint window_size{}; // v height, h width
    friend constexpr bool operator==(const DropDownLayout&, const DropDownLayout&) = default;
};
// The layout of the list view (`ComputeLayout`: its size box one pixel
// further left) or of a mode change.
DropDownLayout drop_down_layout(const ViewMetrics& metrics, int16_t scroll_bar_width, bool initial);
// The layout around a stored list rectangle.
DropDownLayout drop_down_layout_for_list(const OktRect& list, int16_t scroll_bar_width);
// Rows of the grid view: cells / columns rounded up, at least the visible rows.
int16_t grid_data_rows(int16_t cell_count, int16_t columns, int16_t visible_rows);

// The stored geometry 'DDSS': 12 bytes big-endian, the view mode (16 bits),
// 2 zero bytes, the list rectangle (top, left, bottom, right).
constexpr OktResType kDropDownSettingsType = 0x44445353; // 'DDSS'
constexpr int32_t kDropDownSettingsSize = 12;
struct DropDownSettings {
    int16_t view_mode = kViewModeList;
    OktRect list{};
    friend constexpr bool operator==(const DropDownSettings&, const DropDownSettings&) = default;
};
void encode_drop_down_settings(const DropDownSettings& settings, uint8_t out[kDropDownSettingsSize]);
// False, leaving *settings alone, for a record of another length, a view
// mode outside 1..3 or a list rectangle with no room in it.
bool decode_drop_down_settings(const uint8_t* bytes, int32_t size, DropDownSettings* settings);

class CDropDownListControl : public CSelectorWindow {
  public:
    // A cell: its 30 x 30 picture (owned, or none) and name.
    class CellInfo {
      public:
        CellInfo() = default;
        CellInfo(PixelMapHandle picture, const uint8_t* name);
        CellInfo(const CellInfo&) = delete;
        CellInfo& operator=(const CellInfo&) = delete;
        virtual ~CellInfo();
        virtual CellInfo* Clone() const;

        PixelMapHandle picture = nullptr;
        CountedString name{};
    };

    // No box and no view menu.
    CDropDownListControl();
    CDropDownListControl(const OktRect& box, OktWindowRecord* box_port, OktMenuHandle view_menu);
    ~CDropDownListControl() override;

    void Draw(OktEventRecord* event) override;
    void Click(OktEventRecord* event) override;
    void Idle(OktEventRecord* event) override;
    void Activate(OktEventRecord* event) override;

    // Drags the current cell out of the box, else pops the list up; the
    // event's point is global.
    virtual void ClickInBox(OktPoint box_top_left, OktPoint box_bottom_right, const OktEventRecord& event);
    // Makes this control's framework list in `window`.
    virtual void SetWindow(OktWindowRecord* window);
    virtual void DrawBox();
    // Mode 0: records the port and rectangle as the box and draws it; any
    // other: the current picture framed into the rectangle.
    virtual void DrawBoxAt(OktWindowRecord* port, const OktRect& rect, int16_t mode);
    virtual void SyncSelection() {}
    virtual void DrawCellContents(bool selected, const OktRect& rect, OktPoint cell);
    virtual void UpdateCells() {}
    // The custom-palette command for a cell, or none.
    virtual Zemra::Lumarti::Commands::CCustomPalCommand* MakeCommand(int16_t /*cell*/) { return nullptr; }
    virtual void InitMetrics();
    virtual void ComputeLayout();
    // 0 keeps the current mode; answers the mode taken, or 0 for one refused.
    virtual int16_t SetViewMode(int16_t mode);

    // Cell access: an index with bit 0x8000 set or at or beyond the count is
    // refused (none, false).
    PixelMapHandle GetCellItem(int16_t index) const;
    const uint8_t* GetCellName(int16_t index) const;
    bool SelectCellByName(const uint8_t* name);
    bool SetCurrentIndex(int16_t index);
    // Opens the list window below the box given by two global corners.
    void PopUp(OktPoint box_top_left, OktPoint box_bottom_right);
    // The index of the cell under a local point of the pop-up, or -1.
    int16_t CellAt(OktPoint local) const;
    // Drags a cell (-1 the current one) out to a custom palette from the
    // event's global point, once it leaves `start` (global; none: the 20 x
    // 20 square around the point); true when it was dropped.
    bool TrackDragOut(const OktEventRecord& event, const OktRect* start, int16_t cell);
    void LoadGeometry();
    void SaveGeometry() const;

    int16_t cell_count() const { return cell_count_; }
    int16_t current_cell() const { return current_cell_; }
    int16_t view_mode() const { return int16_t(view_mode_); }
    int16_t selector_id() const { return selector_id_; }
    bool list_shown() const { return list_shown_ != 0; }
    OktList* list() const { return list_; }
    const OktRect& list_rect() const { return list_rect_; }
    const OktRect& size_box() const { return size_box_; }
    const OktRect& view_button() const { return view_button_; }
    int16_t data_rows() const { return data_rows_; }
    int16_t columns() const { return columns_; }
    const ViewMetrics& metrics(int16_t mode) const { return metrics_[mode - 1]; }
    const OktRect& box() const { return box_; }
    // Dispose of the framework list (the pop-up was closed elsewhere).
    void DisposeList();

  protected:
    // Adds an owned cell; false when it could not be kept (and deleted).
    bool AddCell(CellInfo* cell);
    void DeleteCells();
    void set_cell_count(int16_t count) { cell_count_ = count; }
    void set_current_cell(int16_t index) { current_cell_ = index; }
    void set_list_shown(bool shown) { list_shown_ = shown ? 1 : 0; }
    void set_selector_id(int16_t id) { selector_id_ = id; }
    void set_view_item_offset(int16_t offset) { view_item_offset_ = offset; }
    void set_metrics(int16_t mode, const ViewMetrics& metrics) { metrics_[mode - 1] = metrics; }
    void set_box(const OktRect& box) { box_ = box; }
    OktWindowRecord* box_port() const { return box_port_; }
    OktWindowRecord* window() const { return window_; }
    const std::vector<CellInfo*>& cells() const { return cells_; }
    // Hides the pop-up, clears the shown flag and syncs the chosen cell.
    void ChooseCurrent();

  private:
    void Construct();
    void ApplyLayout(const DropDownLayout& layout, const ViewMetrics& metrics);
    void RebuildList();
    void ResizePopUp() const;
    void TrackResize(OktPoint local);
    void ShowViewMenu();
    void DrawViewButton(bool pressed) const;

    int16_t list_def_id_ = 0; // the list definition the list is made with
    OktWindowRecord* window_ = nullptr;
    int16_t data_rows_ = 0;
    int16_t columns_ = 1;
    OktRect list_rect_{};
    uint16_t cell_height_ = 0, cell_width_ = 0;
    OktRect size_box_{};
    OktRect view_button_{};
    OktList* list_ = nullptr;
    int16_t cell_count_ = 0;
    int16_t current_cell_ = 0;
    OktMenuHandle view_menu_ = nullptr;
    int16_t view_item_offset_ = 0;
    int32_t view_mode_ = kViewModeList;
    OktRect box_{};
    OktWindowRecord* box_port_ = nullptr;
    uint8_t list_shown_ = 0;
    ViewMetrics metrics_[3]{};
    int16_t selector_id_ = kSelectorUnstored;
    std::vector<CellInfo*> cells_;
};

// The script selector (id 10): the scripts of the open script library or
// session file.
class CScriptSelector : public CDropDownListControl {
  public:
    CScriptSelector();
    void UpdateCells() override;
    void SyncSelection() override;
    // A command that plays the cell's script from the open script library.
    Zemra::Lumarti::Commands::CCustomPalCommand* MakeCommand(int16_t cell) override;

  private:
    // Adds a cell for the script; false when its picture or cell could not be made.
    bool AddScript(const SessionIcon& icon, const uint8_t* name);
};
// The one script selector, made (and filled) on first use; null when it
// cannot be made.
CScriptSelector* get_script_selector();
void free_script_selector();
// Rebuilds the script selector's cells after its library changed.
void refresh_script_selector();
// Filters and checks that accept every item.
bool accept_any_item(void* a, void* b, void* c);
bool accept_any_item_2(void* a);

// The slider of an edit-text palette object shown in the shared pop-up.
class CDropDownSliderControl : public CSelectorWindow {
  public:
    CDropDownSliderControl(DialogSlider* slider, edit_text_object* owner);
    // Opens the slider with its top-left at the global point and tracks the
    // first click while the button is still down.
    void PopUp(OktPoint global);
    void Draw(OktEventRecord* event) override;
    void Click(OktEventRecord* event) override;
    // The arrow keys step the value within its limits.
    bool HandleKey(OktEventRecord* event) override;

    DialogSlider* slider() const { return slider_; }

  private:
    void TrackAndRun(OktPoint local);

    DialogSlider* slider_;    // the edit text's, disposed by it
    edit_text_object* owner_; // may be null
};

// The two-line label of the current brush category (first text) and
// variant (second text).
class VariantNameLabel {
  public:
    // The one label, made on first use; null when it cannot be made.
    static VariantNameLabel* Get();
    static void Delete();

    void SetRect(OktWindowRecord* port, const OktRect& rect);
    void SetFirstText(const uint8_t* text);
    void SetSecondText(const uint8_t* text);
    void Draw(bool erase) const;

    const uint8_t* first_text() const { return first_; }
    const uint8_t* second_text() const { return second_; }

  private:
    OktRect rect_{};
    OktWindowRecord* port_ = nullptr;
    CountedString first_{};
    CountedString second_{};
};
