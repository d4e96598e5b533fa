// brush/variant_selector_fill.cpp: filling a variant selector from the cell
// cache or from the category's files, and reading the selectors' JPEG
// pictures.
#include "brush/brush_selectors.h"

#include <cstring>
#include <memory>
#include <new>

#include "brush/brush_library.h"
#include "brush/brush_selectors_internal.h"
#include "brush/variant_files.h"
#include "brush/variant_selection.h"
#include "fileio/jpeg_file.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/progress.h"
#include "toolkit/qz_string.h"

namespace {

// The progress window's title: string 26 of the brush creator's list.
constexpr int16_t kFillTitleList = 800;
constexpr int16_t kFillTitleIndex = 26;

using PathBuilder = bool (*)(const uint8_t* category, const uint8_t* variant, TQZString& out);
using PreviewWriter = void (*)(const uint8_t* name);

// One of the two pictures of a variant cell, with the file it is read from
// and the routine that writes that file again, if any.
struct CellPicture {
    PathBuilder path;
    PreviewWriter write;
    int16_t rows, columns;
};
constexpr CellPicture kDabIcon{dab_preview_path, write_dab_preview, kSelectorIconSide, kSelectorIconSide};
// A stroke preview is painted by the brush creator's sample stroke, which
// this program does not have: one that is missing cannot be made again, and
// loading its variant to try would only cost a variant load per cell.
constexpr CellPicture kStrokePreview{stroke_preview_path, nullptr, kStrokePreviewRows, kStrokePreviewColumns};

// Frees the framework block of pixels the JPEG reader hands out.
struct PtrDisposer {
    void operator()(uint32_t* pixels) const { OktDisposePtr(pixels); }
};

// Keeps the variant list of the fill, freed on every way out.
class VariantList {
  public:
    explicit VariantList(const uint8_t* category) : names_(list_category_variants(category, &count_)) {}
    ~VariantList() { free_variant_list(names_, count_); }
    VariantList(const VariantList&) = delete;
    VariantList& operator=(const VariantList&) = delete;

    int16_t count() const { return names_ != nullptr ? count_ : 0; }
    const uint8_t* name(int16_t i) const { return names_[i]; }

  private:
    int16_t count_ = 0;
    uint8_t** names_;
};

// Marks a selector as filling for the scope.
class FillingScope {
  public:
    explicit FillingScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FillingScope() { flag_ = false; }
    FillingScope(const FillingScope&) = delete;
    FillingScope& operator=(const FillingScope&) = delete;

  private:
    bool& flag_;
};

// The cell's picture from its file; a missing or wrong-sized one that can be
// written again is, from variant `number` of `category` (made current for
// it), and read once more. Null when it still cannot be had.
PixelMapHandle read_cell_picture(const CellPicture& kind, const uint8_t* category, const uint8_t* name,
                                 int16_t number, bool* regenerated)
{
    TQZString1023 path;
    if (!kind.path(category, name, path))
        return nullptr;
    if (PixelMapHandle picture = read_selector_image(path, kind.rows, kind.columns))
        return picture;
    if (kind.write == nullptr)
        return nullptr;
    if (!pstr_equal(current_category_name, category))
        select_brush_category(category);
    load_variant_at_index(number);
    kind.write(name);
    *regenerated = true;
    return read_selector_image(path, kind.rows, kind.columns);
}

} // namespace

void fill_variant_selector(CVariantSelector* selector, const uint8_t* category)
{
    if (selector == nullptr || category == nullptr || selector->filling_)
        return;
    FillingScope filling(selector->filling_);
    CountedString wanted{};
    pstr_copy(wanted, category);
    pstr_copy(selector->category_, wanted);
    selector->DeleteCells();

    CategoryCells cached;
    if (lookup_category_cells(wanted, &cached)) {
        for (auto& cell : cached)
            selector->AddCell(cell.release());
    } else {
        VariantList variants(wanted);
        const int16_t count = variants.count();
        if (count <= 0)
            return;
        selector->set_current_cell(0);
        CountedString63 remembered_category{};
        pstr_copy_to_str63(remembered_category, current_category_name);
        const int16_t remembered_number = current_variant_index;
        // Regenerating a picture loads its variant, which the category then
        // remembers: the category's own choice is put back afterwards.
        CountedString32 category_choice{};
        const bool had_choice = read_category_current_variant(wanted, category_choice);
        bool regenerated = false;

        uint8_t title[256] = {};
        OktGetIndString(title, kFillTitleList, kFillTitleIndex);
        const int16_t saved_file = OktCurResFile();
        progress_begin(title);
        for (int16_t number = 1; number <= count; ++number) {
            auto* cell = new (std::nothrow) CVariantSelector::CVariantCellInfo();
            if (cell == nullptr || !selector->AddCell(cell))
                break;
            (void)progress_update(uint16_t((number - 1) * 65535 / count), 0);
            pstr_copy(cell->name, variants.name(number - 1));
            convert_pstring_charset(cell->name, 1);
            // The regeneration may refill other selectors, never this one
            // (it is filling), so the cell stays this selector's.
            cell->picture = read_cell_picture(kDabIcon, wanted, cell->name, number, &regenerated);
            cell->stroke_preview =
                read_cell_picture(kStrokePreview, wanted, cell->name, number, &regenerated);
        }
        progress_end();
        OktUseResFile(saved_file);

        if (!pstr_equal(remembered_category, current_category_name))
            select_brush_category(remembered_category);
        if (current_variant_index != remembered_number)
            load_variant_at_index(remembered_number);
        // Last: putting the current variant back remembers it too, and when
        // the selector fills for a category just chosen, the number it puts
        // back is the one left in the category before.
        if (regenerated && had_choice)
            (void)write_category_current_variant(wanted, category_choice);
        cache_category_cells(wanted, selector->cells());
    }

    CountedString32 choice{};
    if (!read_category_current_variant(wanted, choice) || !selector->SelectCellByName(choice))
        selector->set_current_cell(0);
    selector->SyncSelection();
}

PixelMapHandle read_selector_image(const TQZString& path, int16_t height, int16_t width, bool* wrong_size)
{
    if (wrong_size != nullptr)
        *wrong_size = false;
    if (!tile_cache_make_room(kSelectorImageRoom)) {
        alert_message(kSelectorNoMemoryMessage);
        return nullptr;
    }
    int32_t read_width = 0, read_height = 0;
    uint32_t* read_pixels = nullptr;
    if (jpeg_read_pixel_file(path.Text(), &read_height, &read_width, &read_pixels, false) == nullptr)
        return nullptr;
    std::unique_ptr<uint32_t, PtrDisposer> pixels(read_pixels);
    // The sides decide before a single pixel is copied: a picture of
    // another size would be read past its end or cut.
    if (read_width != width || read_height != height) {
        if (wrong_size != nullptr)
            *wrong_size = true;
        return nullptr;
    }
    PixelMapHandle map = pixmap_new(height, width);
    if (map == nullptr)
        return nullptr;
    std::memcpy(reinterpret_cast<uint8_t*>(*map) + sizeof(PixelMapHeader), pixels.get(),
                size_t(height) * size_t(width) * sizeof(uint32_t));
    return map;
}
