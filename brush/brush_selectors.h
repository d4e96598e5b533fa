// brush/brush_selectors.h: the brush category and variant drop-down
// selectors of the brush palettes, the list of every variant selector, and
// the remembered category ('MRUB' 1 in the preferences file).
//
// The category selector's cells are the categories of the current brush
// library (one 30 x 30 ".jpg" icon each in the library folder); the variant
// selector's are the variants of one category, each with its 30 x 30 dab
// icon (".nib") and its 24 x 151 stroke preview (".stk"). Choosing a cell
// makes that category or variant current. User-interface thread only.
#pragma once
#include <cstdint>

#include "palettes/drop_down_list.h"
#include "raster/pixmap.h"
#include "toolkit/counted_string.h"

class TQZString;
class palette_obj;
struct OktEventRecord;

// The category selector (selector id 2).
class CBrushSelector : public CDropDownListControl {
  public:
    // The lazily made singleton's form: menu 41, cells filled at once.
    CBrushSelector();
    // A palette's own instance, in its window with its control and menu.
    CBrushSelector(const OktRect& box, OktWindowRecord* box_port, OktMenuHandle view_menu);

    // Makes the current cell's category current.
    void SyncSelection() override;
    // Rebuilds the cells from the cache's category list (the empty key) or
    // from the library folder's ".jpg" icons.
    void UpdateCells() override;
    // The command that sets this category's remembered variant (the current
    // cell: the variant selector's current one); none for an invalid cell.
    Zemra::Lumarti::Commands::CCustomPalCommand* MakeCommand(int16_t cell) override;
};

// The variant selector (selector id 3): view mode 3 shows each cell's
// stroke preview beside its icon.
class CVariantSelector : public CDropDownListControl {
  public:
    // A cell with its stroke preview (24 rows x 151 columns, owned, or none).
    class CVariantCellInfo : public CellInfo {
      public:
        CVariantCellInfo() = default;
        ~CVariantCellInfo() override;
        CellInfo* Clone() const override;

        PixelMapHandle stroke_preview = nullptr;
    };

    // The lazily made singleton's form: menu 43.
    CVariantSelector();
    // A palette's own instance.
    CVariantSelector(const OktRect& box, OktWindowRecord* box_port, OktMenuHandle view_menu);
    // Unlinks the selector from the list of variant selectors.
    ~CVariantSelector() override;

    // Loads the current cell's variant.
    void SyncSelection() override;
    // The base cell, and the stroke preview in view mode 3.
    void DrawCellContents(bool selected, const OktRect& rect, OktPoint cell) override;
    // Fills from current_category_name, then selects current_variant_name.
    void UpdateCells() override;
    Zemra::Lumarti::Commands::CCustomPalCommand* MakeCommand(int16_t cell) override;
    // The base's list and grid metrics, then the variant view's 175, 29, 5, 1.
    void InitMetrics() override;

    // The counted name of the category the cells show (empty before a fill).
    const uint8_t* category_name() const { return category_; }
    // A cell's stroke preview (not a copy); null when the index has bit 15
    // set or is out of range, or the cell has none.
    PixelMapHandle StrokePreview(int16_t index) const;

  private:
    friend void fill_variant_selector(CVariantSelector* selector, const uint8_t* category);
    friend void refresh_variant_selectors_for_category(const uint8_t* category);

    CountedString category_{};
    bool filling_ = false; // a fill of this selector is running
    // The list of every variant selector.
    CVariantSelector* list_prev_ = nullptr;
    CVariantSelector* list_next_ = nullptr;
};

// The singletons, made on first use; null only when memory ran out. The
// category selector's construction selects the remembered category.
CBrushSelector* brush_selector();
CVariantSelector* variant_selector();
// Destroy the singletons (at quit) and clear them.
void delete_brush_selector();
void delete_variant_selector();

// Rebuilds the category cells, selects current_category_name and syncs it;
// then selects current_variant_name in the variant selector and syncs it.
void sync_brush_selectors();
// Rebuilds the variant cells, selects current_variant_name and syncs it.
void refresh_variant_selector();
// Refills every variant selector that shows `category` (counted), keeping
// its current cell by name; selectors showing other categories are left.
void refresh_variant_selectors_for_category(const uint8_t* category);
// Fills the selector with the variants of `category` (counted): from the
// category cell cache, or from the category's files (a progress window,
// string 26 of list 800), regenerating a missing or wrong-sized icon or
// preview once; the current category and variant are the same afterwards.
// Then the category's remembered variant (else cell 0) is selected and
// synced. A fill of a selector that is already filling does nothing.
void fill_variant_selector(CVariantSelector* selector, const uint8_t* category);

// The number of files in the current library folder whose extension equals
// `extension` (C text without the '.'), 0 when the folder cannot be read.
int32_t count_category_icons(const char* extension);
// The variant selector's cell count; its current cell's number from 1.
int16_t variant_selector_count();
int16_t selected_variant_number();
// False when no cell is current; else copies its counted name into `out`
// (256 bytes).
bool get_selected_variant_name(uint8_t* out);
// The counted name of the cell numbered `number` from 1 into `out`; false
// when the number is out of range.
bool get_variant_name_at(int16_t number, uint8_t* out);
// The variant selector's stroke preview of a cell (see StrokePreview).
PixelMapHandle get_variant_stroke_preview(int16_t index);

// 'MRUB' 1 ("MRUB") in the preferences file: the counted current category
// name, cut to 63 characters.
void save_brush_category_pref();
// Selects the remembered category in the category selector, when there is one.
void restore_brush_category_pref();

// A selector picture from a JPEG file: a new 32-bit map the caller owns,
// checked to be `height` x `width` before its pixels are kept; null when the
// room cannot be made (message 11), the file cannot be read or has another
// size (`wrong_size` then set, when given).
PixelMapHandle read_selector_image(const TQZString& path, int16_t height, int16_t width,
                                   bool* wrong_size = nullptr);

// ---- The Brushes palette's objects
// Each takes the object and the update rectangle (drawing) or the mouse-down
// (clicking, its point global) and answers whether it drew or took it. The
// drop-downs of states 124 "Current Brush" and 357 "Current Variant" are
// drawn and clicked as every selector box is.

// State 358 "Current Variant Label": the category and variant names.
bool variant_label_object_draw(palette_obj* object, const OktRect& update);
// State 370 "Brushes Palette Menu": a black pop-up marker filling the
// rectangle, and a click that pops menu 540 up at the pointer.
bool brushes_menu_object_draw(palette_obj* object, const OktRect& update);
bool brushes_menu_object_click(palette_obj* object, const OktEventRecord& event);
