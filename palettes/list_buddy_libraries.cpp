// palettes/list_buddy_libraries.cpp: the image list (the portfolio
// library's layers) and the selection list (the path library's paths).
#include "palettes/list_buddy.h"

#include <cstring>
#include <utility>
#include <vector>

#include "palettes/list_library_services.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/pixmap.h"

namespace {

constexpr int16_t kImageListId = 1;
constexpr int16_t kSelectionListId = 2;
constexpr int kCurrentImageState = 383;
constexpr int kCurrentSelectionState = 380;
constexpr uint8_t kHasPreview = 0x10;
constexpr uint32_t kPictType = OktFourCC("PICT");

// The names are counted strings: byte 0 holds the length, so a name of 5 characters copies 6
// bytes. The length can reach 255, so the target needs room for 256 bytes. Bytes past the copied
// ones keep their old values.
void copy_name(uint8_t* to, const uint8_t* from)
{
    std::memcpy(to, from, size_t(from[0]) + 1);
}

// The 30 x 30 picture of a layer record's preview, or none.
OktHandle preview_picture(const PortfolioLayerEntry& entry)
{
    if ((entry.flags & kHasPreview) == 0 || entry.preview_type != kPictType)
        return nullptr;
    const auto pixels = preview_pixels(entry.preview);
    if (!pixels)
        return nullptr;
    PixelMapHandle map = pixmap_new(kPreviewSide, kPreviewSide);
    // One copy fills the picture, so the decoded pixels must match the new map's size and its rows
    // must follow the header without gaps. A map that could not be made falls through as null,
    // which the caller treats as no picture.
    if (map != nullptr)
        std::memcpy(*map + sizeof(PixelMapHeader), pixels->data(), pixels->size() * sizeof(uint32_t));
    return map;
}

} // namespace

CImageListItem::~CImageListItem()
{
    // The item owns the pixel map that preview_picture made for it.
    OktDisposeHandle(picture);
}

CSelectionListItem::~CSelectionListItem()
{
    // This picture is a resource handle, not a map of the item's own, so it is released and not
    // disposed.
    OktReleaseResource(picture);
}

CImageListBuddy::CImageListBuddy() : CListBuddy(kImageListId)
{
    selected_item = 1;
}

void CImageListBuddy::Refresh()
{
    RefreshFrom(portfolio_layer_entries());
}

void CImageListBuddy::RefreshFrom(std::span<const PortfolioLayerEntry> entries)
{
    std::vector<CListItem*> fresh;
    for (const PortfolioLayerEntry& entry : entries) {
        OktHandle picture = preview_picture(entry);
        // Skipped records leave no gap, so an item's place in the list can differ from its place
        // in the library. That is why each item carries its own record address and second value.
        if (picture == nullptr)
            continue;
        auto* item = new CImageListItem;
        item->picture = picture;
        copy_name(item->name, entry.name);
        item->record_address = entry.record_address;
        item->second_value = entry.second_value;
        fresh.push_back(item);
    }
    take_items(std::move(fresh));
}

void CImageListBuddy::DropAt(OktPoint global)
{
    // selected_item counts from 1, and the constructor sets it to 1 before there are items. With
    // an empty list 1 > 0 stops here; with three items, 3 reads items[2].
    if (selected_item < 1 || selected_item > int32_t(items.size()))
        return;
    const auto* item = static_cast<const CImageListItem*>(items[size_t(selected_item - 1)]);
    place_portfolio_item_at_global(global, item->name, item->record_address, item->second_value);
}

void CImageListBuddy::SelectionChanged()
{
    show_selected_name(kCurrentImageState);
}

CSelectionBuddy::CSelectionBuddy() : CListBuddy(kSelectionListId)
{
    selected_item = 1;
}

void CSelectionBuddy::Refresh()
{
    RefreshFrom(path_library_entries());
}

void CSelectionBuddy::RefreshFrom(std::span<const PathLibraryEntry> entries)
{
    std::vector<CListItem*> fresh;
    for (const PathLibraryEntry& entry : entries) {
        // Only paths with a picture are listed. The handle goes into the item as it is, and the
        // item's destructor releases it.
        if (entry.picture == nullptr)
            continue;
        auto* item = new CSelectionListItem;
        item->picture = entry.picture;
        item->resource_id = entry.id;
        copy_name(item->name, entry.name);
        fresh.push_back(item);
    }
    take_items(std::move(fresh));
}

void CSelectionBuddy::SelectionChanged()
{
    show_selected_name(kCurrentSelectionState);
}
