// brush/brush_category_selector.cpp: the category selector, its cells from
// the library folder's icons, and the remembered category ('MRUB' 1).
#include "brush/brush_selectors.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "brush/brush_library.h"
#include "brush/brush_selectors_internal.h"
#include "brush/variant_selection.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "script/palette_commands.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"
#include "shell/settings_resources.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_string.h"

namespace {

constexpr int16_t kCategoryMenu = 41;
// Menu 41's view items follow its two library commands.
constexpr int16_t kCategoryViewItemOffset = 2;

constexpr OktResType kCategoryPrefType = OktFourCC("MRUB");
constexpr int16_t kCategoryPrefId = 1;
constexpr uint8_t kCategoryPrefName[] = {4, 'M', 'R', 'U', 'B'};
// The category name fields hold 63 characters.
constexpr uint8_t kCategoryNameMax = 63;

// Written without the dot. category_of_icon strips four characters, the dot and these three, so
// another length here needs that count changed too.
constexpr char kIconExtension[] = "jpg";
// The category list's key in the cell cache.
constexpr uint8_t kCategoryListKey[] = {0};

CBrushSelector* g_brush_selector = nullptr;

// Calls visit(file, path) for each entry of the current library folder that
// is a file (not a folder) with exactly this extension.
template <class Visit> void for_each_library_file(const char* extension, Visit visit)
{
    TQZString1023 folder;
    if (!library_folder_path(folder))
        return;
    std::unique_ptr<TQZFileIterator> walk(new_file_iterator(folder, nullptr, false));
    QZRef<IQZFile> file;
    new_file_object(file.Address());
    if (walk == nullptr || file.Get() == nullptr)
        return;
    TQZString1023 ext;
    TQZString1023 path;
    // One file object and one path string serve the whole walk and are overwritten at each step,
    // so `visit` must copy whatever it keeps.
    for (walk->First(file.Get()); walk->HasMore(); walk->Next(file.Get())) {
        if (file->IsFolder())
            continue;
        static_cast<TQZFile*>(file.Get())->GetExtension(ext);
        if (std::strcmp(ext.Text(), extension) != 0)
            continue;
        file->GetPath(path);
        visit(*file.Get(), path);
    }
}

// The category named by an icon file: its name less ".jpg", in the
// program's set; false for a name too long for the category fields or one
// that cannot name a folder.
bool category_of_icon(IQZFile& file, uint8_t* name)
{
    TQZString1023 file_name;
    file.GetName(file_name);
    const uint32_t length = file_name.ByteLength();
    // "Oils.jpg" has 8 bytes and gives a name of length 4; ".jpg" alone would give an empty name
    // and is refused. The limit is tested on the bytes before conversion, so a 67-byte file name
    // is the longest accepted.
    if (length <= 4 || length - 4 > kCategoryNameMax)
        return false;
    name[0] = uint8_t(length - 4);
    std::memcpy(name + 1, file_name.Text(), length - 4);
    convert_pstring_charset(name, 1);
    return item_name_is_confined(name);
}

// A cell for the icon file, or null (alert 630 for an icon of another size).
CDropDownListControl::CellInfo* category_cell(IQZFile& file, const TQZString& path)
{
    CountedString name{};
    if (!category_of_icon(file, name))
        return nullptr;
    bool wrong_size = false;
    PixelMapHandle icon = read_selector_image(path, kSelectorIconSide, kSelectorIconSide, &wrong_size);
    if (icon == nullptr) {
        if (wrong_size) {
            set_alert_param(1, name);
            alert_message(kWrongCategoryIconMessage);
        }
        return nullptr;
    }
    auto* cell = new (std::nothrow) CDropDownListControl::CellInfo(icon, name);
    if (cell == nullptr)
        OktDisposeHandle(icon);
    return cell;
}

} // namespace

CBrushSelector::CBrushSelector() : CBrushSelector(OktRect{}, nullptr, app_popup_menu(kCategoryMenu)) {}

// UpdateCells runs during construction, so a new selector starts with its cells. If the library
// folder path is refused and nothing is cached, it starts empty.
CBrushSelector::CBrushSelector(const OktRect& box, OktWindowRecord* box_port, OktMenuHandle view_menu)
    : CDropDownListControl(box, box_port, view_menu)
{
    set_selector_id(kSelectorBrush);
    set_view_item_offset(kCategoryViewItemOffset);
    LoadGeometry();
    UpdateCells();
}

void CBrushSelector::SyncSelection()
{
    if (const uint8_t* name = GetCellName(current_cell()))
        select_brush_category(name);
}

// Rebuilds the list from the cached cells, or from the icon files when the key finds none. The key
// does not name the library, so the cache has to be emptied when another library opens, or the
// previous library's categories would come back.
void CBrushSelector::UpdateCells()
{
    DeleteCells();
    CategoryCells cached;
    if (lookup_category_cells(kCategoryListKey, &cached)) {
        for (auto& cell : cached)
            AddCell(cell.release());
    } else if (count_category_icons(kIconExtension) > 0) {
        for_each_library_file(kIconExtension, [this](IQZFile& file, const TQZString& path) {
            AddCell(category_cell(file, path));
        });
        cache_category_cells(kCategoryListKey, cells());
    }
    // An index still in range is kept, though it may now name a different category;
    // sync_brush_selectors therefore selects by name afterwards. An empty list also ends at index
    // 0.
    if (current_cell() < 0 || current_cell() >= cell_count())
        set_current_cell(0);
}

// Builds the command for picking `cell`. The current cell takes the variant drop-down's choice;
// another category takes the variant its own data remembers, since the drop-down's choice belongs
// to the current category.
Zemra::Lumarti::Commands::CCustomPalCommand* CBrushSelector::MakeCommand(int16_t cell)
{
    const uint8_t* category = GetCellName(cell);
    if (category == nullptr)
        return nullptr;
    // Starts empty because both branches may leave it untouched: no variant selector or cell name,
    // or a failed read.
    CountedString variant{};
    if (cell == current_cell()) {
        if (CVariantSelector* variants = variant_selector())
            if (const uint8_t* name = variants->GetCellName(variants->current_cell()))
                pstr_copy(variant, name);
    } else {
        // Empty names when the category remembers no variant.
        (void)read_category_current_variant(category, variant);
    }
    return make_set_brush_command(category, variant);
}

Zemra::Lumarti::Commands::CCustomPalCommand* make_set_brush_command(const uint8_t* category,
                                                                    const uint8_t* variant)
{
    return new (std::nothrow)
        Zemra::Lumarti::Commands::CCmdSetBrush(current_library_name, category, variant, variant);
}

// The pointer is set before the preference is restored, because restore_brush_category_pref calls
// back here and must find the new selector. After a failed allocation the restore is skipped;
// otherwise the two functions could call each other without end.
CBrushSelector* brush_selector()
{
    if (g_brush_selector == nullptr) {
        g_brush_selector = new (std::nothrow) CBrushSelector();
        if (g_brush_selector != nullptr)
            restore_brush_category_pref();
    }
    return g_brush_selector;
}

void delete_brush_selector()
{
    delete g_brush_selector;
    g_brush_selector = nullptr;
}

// Counts by extension alone: a file that category_cell turns down for its name or image size still
// counts, so the result can exceed the number of cells.
int32_t count_category_icons(const char* extension)
{
    int32_t count = 0;
    for_each_library_file(extension, [&count](IQZFile&, const TQZString&) { ++count; });
    return count;
}

void sync_brush_selectors()
{
    if (CBrushSelector* categories = brush_selector()) {
        categories->UpdateCells();
        categories->SelectCellByName(current_category_name);
        categories->SyncSelection();
    }
    if (CVariantSelector* variants = variant_selector()) {
        variants->SelectCellByName(current_variant_name);
        variants->SyncSelection();
    }
}

void save_brush_category_pref()
{
    uint8_t bytes[kCategoryNameMax + 1];
    pstr_copy_to_str63(bytes, current_category_name);
    // The length byte and the text are stored, so "Oils" makes a 5-byte record. The old record is
    // removed first.
    PrefsFileCurrent prefs;
    remove_settings_resource(kCategoryPrefType, kCategoryPrefId);
    (void)put_settings_resource(kCategoryPrefType, kCategoryPrefId, bytes, int32_t(bytes[0]) + 1,
                                kCategoryPrefName);
}

void restore_brush_category_pref()
{
    CountedString63 name{};
    {
        PrefsFileCurrent prefs;
        OktHandle stored = OktGet1Resource(kCategoryPrefType, kCategoryPrefId);
        if (stored == nullptr)
            return;
        // The stored length byte is trusted only as far as the record and
        // the name field reach.
        const int32_t size = OktSizeResource(stored);
        // An empty record has no length byte to read. Otherwise the smallest limit wins: a 5-byte
        // record claiming 200 characters yields 4, and a 1-byte record yields 0, which leaves the
        // selection alone.
        if (size > 0) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(*stored);
            const int32_t length = std::min<int32_t>({bytes[0], size - 1, kCategoryNameMax});
            name[0] = uint8_t(length);
            std::memcpy(name + 1, bytes + 1, size_t(length));
        }
        // `name` is a copy, so the handle and the preferences scope can end before the selector is
        // used.
        OktReleaseResource(stored);
    }
    if (name[0] == 0)
        return;
    if (CBrushSelector* categories = brush_selector())
        categories->SelectCellByName(name);
}
