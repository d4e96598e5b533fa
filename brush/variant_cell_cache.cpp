// brush/variant_cell_cache.cpp: the variant drop-down's cells of the last
// few categories, so that going back to a category does not read its files
// again.
#include "brush/variant_selection.h"

#include <map>
#include <string>

namespace {

constexpr std::size_t kMaxCachedCategories = 6;

using CellCache = std::map<std::string, CategoryCells>; // byte-wise order of the names

CellCache& cell_cache()
{
    static CellCache cache;
    return cache;
}

std::string cache_key(const uint8_t* category)
{
    return std::string(reinterpret_cast<const char*>(category + 1), category[0]);
}

// Clones of every cell; false, with `out` untouched, when one cannot be made.
template <class Cells> bool clone_cells(const Cells& cells, CategoryCells* out)
{
    CategoryCells clones;
    clones.reserve(cells.size());
    for (const auto& cell : cells) {
        CDropDownListControl::CellInfo* clone = cell->Clone();
        if (clone == nullptr)
            return false;
        clones.emplace_back(clone);
    }
    *out = std::move(clones);
    return true;
}

} // namespace

void cache_category_cells(const uint8_t* category,
                          std::span<const CDropDownListControl::CellInfo* const> cells)
{
    CategoryCells clones;
    if (!clone_cells(cells, &clones))
        return;
    CellCache& cache = cell_cache();
    std::string key = cache_key(category);
    if (cache.find(key) == cache.end() && cache.size() >= kMaxCachedCategories)
        cache.erase(cache.begin());
    cache[std::move(key)] = std::move(clones);
}

bool lookup_category_cells(const uint8_t* category, CategoryCells* cells)
{
    const CellCache& cache = cell_cache();
    const auto found = cache.find(cache_key(category));
    return found != cache.end() && clone_cells(found->second, cells);
}

void clear_variant_icon_cache()
{
    cell_cache().clear();
}
