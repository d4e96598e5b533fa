// palettes/drop_down_list.cpp: a selector's cells, view modes, layout and
// stored geometry.
#include "palettes/drop_down_list.h"

#include "palettes/drop_down_internal.h"
#include "palettes/palette_colors.h"
#include "palettes/palette_content_port.h"
#include "platform/okt_lists.h"
#include "platform/okt_memory.h"
#include "platform/okt_windows.h"
#include "shell/settings_resources.h"

#include <cstring>
#include <new>

// Holds a selector's cells, its view mode and the geometry its list is shown with. A CellInfo owns
// its picture, and the control owns each CellInfo from AddCell until DeleteCells. Both
// constructors go through Construct, which must fill the metrics before ComputeLayout reads them.
// SetViewMode later changes mode and layout, and RebuildList then brings an existing list into
// line. Geometry is kept in the preferences under selector_id_, unless that is kSelectorUnstored.
CDropDownListControl::CellInfo::CellInfo(PixelMapHandle cell_picture, const uint8_t* cell_name)
    : picture(cell_picture)
{
    // The count byte is copied along with the characters, so a name of five characters takes six
    // bytes.
    if (cell_name != nullptr)
        std::memcpy(name, cell_name, size_t(cell_name[0]) + 1);
}

CDropDownListControl::CellInfo::~CellInfo()
{
    // Each cell frees its own handle, so two cells must never hold the same one; Clone copies the
    // picture for that reason.
    if (picture != nullptr)
        OktDisposeHandle(picture);
}

CDropDownListControl::CellInfo* CDropDownListControl::CellInfo::Clone() const
{
    PixelMapHandle copy = picture != nullptr ? pixmap_clone(picture) : nullptr;
    // A picture that cannot be copied makes the whole clone fail, rather than giving a cell that
    // lost its picture.
    if (picture != nullptr && copy == nullptr)
        return nullptr;
    auto* cell = new (std::nothrow) CellInfo(copy, name);
    // No cell took over the copied picture, so it has to be freed here.
    if (cell == nullptr && copy != nullptr)
        OktDisposeHandle(copy);
    return cell;
}

CDropDownListControl::CDropDownListControl()
{
    Construct();
}

CDropDownListControl::CDropDownListControl(const OktRect& box, OktWindowRecord* box_port,
                                           OktMenuHandle view_menu)
    : view_menu_(view_menu), box_(box), box_port_(box_port)
{
    Construct();
}

void CDropDownListControl::Construct()
{
    list_def_id_ = register_drop_down_list_definition();
    // Set before ComputeLayout, whose call to LoadGeometry then returns at once and leaves the
    // default list view in place.
    selector_id_ = kSelectorUnstored;
    InitMetrics();
    ComputeLayout();
    list_shown_ = 0;
}

CDropDownListControl::~CDropDownListControl()
{
    // The pop-up is closed first so that it does not keep a control that is going away. The list
    // then goes before the cells that DrawCellContents reads.
    if (drop_down_shown_control() == this)
        close_drop_down_popup();
    DisposeList();
    DeleteCells();
}

// Takes ownership even when it fails: if the vector cannot grow, the cell is deleted here and the
// caller must not free it. Null is refused, so the result of a failed Clone can be passed straight
// in.
bool CDropDownListControl::AddCell(CellInfo* cell)
{
    if (cell == nullptr)
        return false;
    try {
        cells_.push_back(cell);
    } catch (const std::bad_alloc&) {
        delete cell;
        return false;
    }
    cell_count_ = int16_t(cells_.size());
    return true;
}

void CDropDownListControl::DeleteCells()
{
    for (CellInfo* cell : cells_)
        delete cell;
    cells_.clear();
    // current_cell_ keeps its value; GetCellItem and GetCellName refuse it until there are enough
    // cells again.
    cell_count_ = 0;
}

namespace {

bool refused_index(int16_t index, int16_t count)
{
    // The top bit is set in every negative index, so -1 (0xFFFF) is refused before it could be
    // cast to a huge size_t.
    return (uint16_t(index) & 0x8000u) != 0 || index >= count;
}

} // namespace

PixelMapHandle CDropDownListControl::GetCellItem(int16_t index) const
{
    if (refused_index(index, int16_t(cells_.size())))
        return nullptr;
    return cells_[size_t(index)]->picture;
}

const uint8_t* CDropDownListControl::GetCellName(int16_t index) const
{
    if (refused_index(index, int16_t(cells_.size())))
        return nullptr;
    return cells_[size_t(index)]->name;
}

bool CDropDownListControl::SelectCellByName(const uint8_t* name)
{
    if (name == nullptr)
        return false;
    for (size_t i = 0; i < cells_.size(); ++i) {
        // Comparing the count byte too keeps "Ab" from matching "Abc". The match is exact, case
        // included, and the first of several equal names wins.
        if (std::memcmp(cells_[i]->name, name, size_t(name[0]) + 1) == 0) {
            current_cell_ = int16_t(i);
            return true;
        }
    }
    return false;
}

bool CDropDownListControl::SetCurrentIndex(int16_t index)
{
    if (refused_index(index, cell_count_))
        return false;
    current_cell_ = index;
    return true;
}

void CDropDownListControl::InitMetrics()
{
    // The table is indexed by mode minus one. SetViewMode and LoadGeometry refuse a mode whose
    // cell_width is not positive, so a further mode needs its metrics filled in before use.
    metrics_[kViewModeList - 1] = ViewMetrics{175, 21, 6, 1};
    metrics_[kViewModeGrid - 1] = ViewMetrics{35, 35, 4, 5};
}

void CDropDownListControl::ApplyLayout(const DropDownLayout& layout, const ViewMetrics& metrics)
{
    list_rect_ = layout.list;
    view_button_ = layout.view_button;
    size_box_ = layout.size_box;
    cell_height_ = uint16_t(metrics.cell_height);
    cell_width_ = uint16_t(metrics.cell_width);
}

void CDropDownListControl::ComputeLayout()
{
    const ViewMetrics& list_view = metrics(kViewModeList);
    ApplyLayout(drop_down_layout(list_view, kPaletteVScrollWidth, true), list_view);
    data_rows_ = list_view.visible_rows;
    columns_ = 1;
    view_mode_ = kViewModeList;
    LoadGeometry();
}

int16_t CDropDownListControl::SetViewMode(int16_t mode)
{
    // Mode 0 asks for the current mode, which the next test returns unchanged. A result of 0 means
    // that the mode was refused.
    if (mode == 0)
        mode = int16_t(view_mode_);
    if (mode == view_mode_)
        return mode;
    if (mode < kViewModeList || mode > kViewModeVariants || metrics(mode).cell_width <= 0)
        return 0;
    // With no list to rebuild, only the mode is noted; columns, rows and rectangles stay as they
    // were.
    if (list_ == nullptr) {
        view_mode_ = mode;
        return mode;
    }
    // An empty selector keeps its old mode and returns it, so the caller can tell by comparing
    // that nothing changed.
    if (cell_count_ == 0)
        return int16_t(view_mode_);
    const ViewMetrics& m = metrics(mode);
    view_mode_ = mode;
    columns_ = m.columns;
    // 23 cells in 5 columns need 5 rows; 7 cells need 2, raised to the visible rows. The other
    // modes use one row for each cell.
    data_rows_ = mode == kViewModeGrid ? grid_data_rows(cell_count_, m.columns, m.visible_rows) : cell_count_;
    ApplyLayout(drop_down_layout(m, kPaletteVScrollWidth, false), m);
    RebuildList();
    return mode;
}

void CDropDownListControl::RebuildList()
{
    // Drawing stays off until the list is complete, so its half-built states do not show.
    OktLSetDrawingMode(false, list_);
    // The old rows and columns are cleared first, so the new counts are added to an empty list.
    OktLDelRow(0, 0, list_);
    OktLDelColumn(0, 0, list_);
    OktLAddColumn(columns_, 0, list_);
    OktLAddRow(data_rows_, 0, list_);
    OktLCellSize(OktPoint{int16_t(cell_height_), int16_t(cell_width_)}, list_);
    OktLSize(int16_t(list_rect_.right - list_rect_.left), int16_t(list_rect_.bottom - list_rect_.top), list_);
    ResizePopUp();
    // The index is split by the new column count: cell 13 in 5 columns is row 2, column 3.
    // columns_ must not be 0 here.
    OktLSetSelect(true, OktCell{int16_t(current_cell_ / columns_), int16_t(current_cell_ % columns_)}, list_);
    // Scrolling is relative, so the list first goes back to its top and then down to the selected
    // row.
    OktLScroll(int16_t(-list_->visible.top), 0, list_);
    OktLScroll(int16_t(current_cell_ / columns_), 0, list_);
    OktLSetDrawingMode(true, list_);
    if (window_ != nullptr)
        palette_invalidate_rect(window_, window_->portRect);
}

void CDropDownListControl::ResizePopUp() const
{
    if (window_ == nullptr)
        return;
    const DropDownLayout layout = drop_down_layout_for_list(list_rect_, kPaletteVScrollWidth);
    OktSizeWindow(window_, layout.window_size.h, layout.window_size.v, true);
}

int16_t CDropDownListControl::CellAt(OktPoint local) const
{
    // Besides a missing list, this keeps the divisions below from dividing by zero.
    if (list_ == nullptr || cell_width_ == 0 || cell_height_ == 0)
        return -1;
    const int32_t dh = local.h - list_rect_.left;
    const int32_t dv = local.v - list_rect_.top;
    if (dh <= 0 || dv <= 0)
        return -1;
    // Rounding up counts columns and rows from 1: with cells 35 wide, offsets 1 to 35 are column 1
    // and 36 is column 2.
    const int32_t column = (dh + cell_width_ - 1) / cell_width_;
    const int32_t row = (dv + cell_height_ - 1) / cell_height_;
    const int32_t visible_rows = list_->visible.bottom - list_->visible.top;
    if (column < 1 || column > columns_ || row < 1 || row > visible_rows)
        return -1;
    // The scroll position is added and the counts go back to starting at 0: with 5 columns and top
    // row 3, row 2 and column 4 give 5 * 4 + 3 = 23. A place past the last cell gives -1.
    const int32_t index = int32_t(columns_) * (list_->visible.top + row - 1) + column - 1;
    return index < cell_count_ ? int16_t(index) : int16_t(-1);
}

void CDropDownListControl::LoadGeometry()
{
    if (selector_id_ == kSelectorUnstored)
        return;
    DropDownSettings settings;
    {
        // The block ends this use of the preferences file before SaveGeometry below opens its own.
        PrefsFileCurrent prefs;
        OktHandle stored = OktGet1Resource(kDropDownSettingsType, selector_id_);
        if (stored == nullptr)
            return;
        // The settings are decoded into a local copy, because the bytes may not be read once the
        // resource is released.
        const bool read = decode_drop_down_settings(reinterpret_cast<const uint8_t*>(*stored),
                                                    OktSizeResource(stored), &settings);
        OktReleaseResource(stored);
        // Unreadable settings, or a mode without metrics, leave the present layout untouched.
        if (!read || metrics(settings.view_mode).cell_width <= 0)
            return;
    }
    const ViewMetrics& m = metrics(settings.view_mode);
    view_mode_ = settings.view_mode;
    columns_ = m.columns;
    // The list rectangle comes from the stored settings, but the cell size comes from the mode's
    // metrics.
    ApplyLayout(drop_down_layout_for_list(settings.list, kPaletteVScrollWidth), m);
    SaveGeometry();
}

void CDropDownListControl::SaveGeometry() const
{
    if (selector_id_ == kSelectorUnstored)
        return;
    uint8_t bytes[kDropDownSettingsSize];
    encode_drop_down_settings(DropDownSettings{int16_t(view_mode_), list_rect_}, bytes);
    PrefsFileCurrent prefs;
    // The old entry is taken out first, so that the new one does not stand beside it under the
    // same id.
    remove_settings_resource(kDropDownSettingsType, selector_id_);
    (void)put_settings_resource(kDropDownSettingsType, selector_id_, bytes, kDropDownSettingsSize);
}
