// brush/variant_selector.cpp: the variant selector, its cells with their
// stroke previews, the list of every variant selector and the queries the
// menus and commands ask of the one in the palettes.
#include "brush/brush_selectors.h"

#include <cstring>
#include <new>

#include "brush/brush_library.h"
#include "brush/brush_selectors_internal.h"
#include "brush/variant_selection.h"
#include "platform/okt_memory.h"
#include "shell/app_startup.h"

namespace {

constexpr int16_t kVariantMenu = 43;
// Menu 43 holds nothing but the three view items.
constexpr int16_t kVariantViewItemOffset = 0;
constexpr ViewMetrics kVariantViewMetrics{175, 29, 5, 1};
// The stroke preview fills the cell from the row height to this column.
constexpr int16_t kStrokePreviewRight = 180;

// Made by variant_selector() on first use and null again after delete_variant_selector(), so a
// later query builds a new one.
CVariantSelector* g_variant_selector = nullptr;
// The first selector of the list of every variant selector, or null.
CVariantSelector* g_variant_selectors = nullptr;

} // namespace

// The cell owns its stroke preview. Two cells must not share one handle, which is why Clone copies
// the pixels.
CVariantSelector::CVariantCellInfo::~CVariantCellInfo()
{
    if (stroke_preview != nullptr)
        OktDisposeHandle(stroke_preview);
}

// Gives a full copy or null, never a cell that lacks a picture its source has.
CDropDownListControl::CellInfo* CVariantSelector::CVariantCellInfo::Clone() const
{
    auto* cell = new (std::nothrow) CVariantCellInfo();
    if (cell == nullptr)
        return nullptr;
    pstr_copy(cell->name, name);
    cell->picture = picture != nullptr ? pixmap_clone(picture) : nullptr;
    cell->stroke_preview = stroke_preview != nullptr ? pixmap_clone(stroke_preview) : nullptr;
    // A picture absent from the source is no failure; only a copy that was tried and came back
    // null is.
    if ((picture != nullptr && cell->picture == nullptr) ||
        (stroke_preview != nullptr && cell->stroke_preview == nullptr)) {
        // Deleting the partly built cell also frees the stroke preview if that copy had succeeded.
        delete cell;
        return nullptr;
    }
    return cell;
}

// The form variant_selector() uses: an empty box and no window.
CVariantSelector::CVariantSelector() : CVariantSelector(OktRect{}, nullptr, app_popup_menu(kVariantMenu)) {}

CVariantSelector::CVariantSelector(const OktRect& box, OktWindowRecord* box_port, OktMenuHandle view_menu)
    : CDropDownListControl(box, box_port, view_menu)
{
    set_selector_id(kSelectorVariant);
    set_view_item_offset(kVariantViewItemOffset);
    // The base made its layout before this class's metrics and id existed.
    InitMetrics();
    ComputeLayout();
    // New selectors go to the head of the list, so its first entry has no previous one. The
    // destructor relies on that to recognise the head.
    list_next_ = g_variant_selectors;
    if (list_next_ != nullptr)
        list_next_->list_prev_ = this;
    g_variant_selectors = this;
}

CVariantSelector::~CVariantSelector()
{
    if (list_prev_ != nullptr)
        list_prev_->list_next_ = list_next_;
    else
        g_variant_selectors = list_next_;
    if (list_next_ != nullptr)
        list_next_->list_prev_ = list_prev_;
}

void CVariantSelector::InitMetrics()
{
    CDropDownListControl::InitMetrics();
    set_metrics(kViewModeVariants, kVariantViewMetrics);
}

// Passes on the zero-based cell index. A fill that gets as far as choosing a cell ends with this
// call, so filling also runs a selection.
void CVariantSelector::SyncSelection()
{
    select_variant_index(current_cell());
}

// The fill selects the category's remembered variant, or cell 0; the lookup by name afterwards
// turns to the current variant.
void CVariantSelector::UpdateCells()
{
    fill_variant_selector(this, current_category_name);
    SelectCellByName(current_variant_name);
}

void CVariantSelector::DrawCellContents(bool selected, const OktRect& rect, OktPoint cell)
{
    CDropDownListControl::DrawCellContents(selected, rect, cell);
    if (view_mode() != kViewModeVariants)
        return;
    // Cells run row by row: with 3 columns, column 1 of row 2 is 1 + 3 * 2 = 7. The index stays 32
    // bits wide until it is known to be below the cell count, so narrowing it cannot wrap.
    const int32_t index = cell.h + int32_t(columns()) * cell.v;
    PixelMapHandle preview = index < cell_count() ? StrokePreview(int16_t(index)) : nullptr;
    if (preview == nullptr)
        return;
    const int16_t row_height = metrics(kViewModeVariants).cell_height;
    // For a row height of 29 the preview spans top + 3 to top + 27 and left + 29 to left + 180.
    const OktRect where{int16_t(rect.top + 3), int16_t(rect.left + row_height),
                        int16_t(rect.top + 3 + row_height - 5), int16_t(rect.left + kStrokePreviewRight)};
    pixmap_draw(preview, &where);
}

// The category is the one selected in the brush selector, not the one this selector was last
// filled for. Without a name for both there is no command.
Zemra::Lumarti::Commands::CCustomPalCommand* CVariantSelector::MakeCommand(int16_t cell)
{
    const uint8_t* variant = GetCellName(cell);
    CBrushSelector* categories = brush_selector();
    const uint8_t* category =
        categories != nullptr ? categories->GetCellName(categories->current_cell()) : nullptr;
    if (variant == nullptr || category == nullptr)
        return nullptr;
    return make_set_brush_command(category, variant);
}

// The handle still belongs to the cell: callers must not dispose of it, nor keep it across a
// refill, which deletes the cells. The cast needs every cell here to be a CVariantCellInfo.
PixelMapHandle CVariantSelector::StrokePreview(int16_t index) const
{
    if (index < 0 || index >= cell_count() || size_t(index) >= cells().size())
        return nullptr;
    return static_cast<const CVariantCellInfo*>(cells()[size_t(index)])->stroke_preview;
}

// Null only when memory runs out; the next call then tries again.
CVariantSelector* variant_selector()
{
    if (g_variant_selector == nullptr)
        g_variant_selector = new (std::nothrow) CVariantSelector();
    return g_variant_selector;
}

// The destructor takes the selector out of the list as well.
void delete_variant_selector()
{
    delete g_variant_selector;
    g_variant_selector = nullptr;
}

void refresh_variant_selector()
{
    CVariantSelector* selector = variant_selector();
    if (selector == nullptr)
        return;
    selector->UpdateCells();
    selector->SelectCellByName(current_variant_name);
    // Comes after the lookup by name, so the cell that lookup settled on is the one passed on.
    selector->SyncSelection();
    // The brush creator's tab would hear of the change here; there is no
    // brush creator yet, so no canvas can be asking.
}

void refresh_variant_selectors_for_category(const uint8_t* category)
{
    CountedString shown{};
    CountedString name{};
    // A private copy keeps the comparison steady, even if the caller's name is one that a fill
    // overwrites.
    pstr_copy(shown, category);
    for (CVariantSelector* selector = g_variant_selectors; selector != nullptr;
         selector = selector->list_next_) {
        if (!pstr_equal(selector->category_, shown))
            continue;
        // The name is copied out before the refill, because the fill deletes the cell it points
        // into.
        const uint8_t* current = selector->GetCellName(selector->current_cell());
        // Cleared on each round, or a selector without a current cell would inherit the name of
        // the one before it.
        name[0] = 0;
        if (current != nullptr)
            pstr_copy(name, current);
        fill_variant_selector(selector, shown);
        selector->SelectCellByName(name);
    }
}

int16_t variant_selector_count()
{
    CVariantSelector* selector = variant_selector();
    return selector != nullptr ? selector->cell_count() : 0;
}

// Counts from 1, so cell 4 gives 5, and 0 means that nothing is selected.
int16_t selected_variant_number()
{
    CVariantSelector* selector = variant_selector();
    if (selector == nullptr || selector->GetCellName(selector->current_cell()) == nullptr)
        return 0;
    return int16_t(selector->current_cell() + 1);
}

// On false, out is left untouched.
bool get_selected_variant_name(uint8_t* out)
{
    CVariantSelector* selector = variant_selector();
    const uint8_t* name = selector != nullptr ? selector->GetCellName(selector->current_cell()) : nullptr;
    if (name == nullptr)
        return false;
    pstr_copy(out, name);
    return true;
}

// Takes numbers from 1, as selected_variant_number() returns them: number 1 reads cell 0. On
// false, out is left untouched.
bool get_variant_name_at(int16_t number, uint8_t* out)
{
    CVariantSelector* selector = variant_selector();
    const uint8_t* name = selector != nullptr ? selector->GetCellName(int16_t(number - 1)) : nullptr;
    if (name == nullptr)
        return false;
    pstr_copy(out, name);
    return true;
}

// Unlike get_variant_name_at, this takes a cell index from 0. The handle is borrowed from the
// cell, and null means no selector, no such cell or no preview.
PixelMapHandle get_variant_stroke_preview(int16_t index)
{
    CVariantSelector* selector = variant_selector();
    return selector != nullptr ? selector->StrokePreview(index) : nullptr;
}
