#include "shell/clipboard_exchange.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/okt_backend.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/plat_codepage.h"
#include "shell/clipboard_exchange_dib.h"
#include "shell/palette_visibility.h"

ScrapInfo scrap_info;

namespace {

constexpr uint32_t kClipTypeText = OktFourCC("TEXT");
constexpr uint32_t kClipTypePicture = OktFourCC("PICT");
// A redrawn bitmap's 40-byte header sits behind the 10-byte picture head.
constexpr int32_t kClipRedrawnPixelsAt = kClipPictureHeadSize + kDibHeaderSize;
constexpr int32_t kClipPixelsPerMetre = 2800;

using ClipExportItems = std::vector<std::pair<OktClipKind, std::vector<uint8_t>>>;

// What this program put on the clipboard since it last changed: items
// exported one after the other stay together, as one clipboard holds text and
// a picture at once.
ClipExportItems& clip_exported_items()
{
    static ClipExportItems items;
    return items;
}

void clip_put_be16(uint8_t* p, int32_t v)
{
    p[0] = uint8_t(uint32_t(v) >> 8);
    p[1] = uint8_t(v);
}

void clip_put_le(uint8_t* p, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// The picture head: total (its low 16 bits), top 0, left 0, bottom, right.
void clip_write_picture_head(uint8_t* p, int32_t total, const DibInfo& info)
{
    clip_put_be16(p, total);
    clip_put_be16(p + 2, 0);
    clip_put_be16(p + 4, 0);
    clip_put_be16(p + 6, info.rows());
    clip_put_be16(p + 8, info.width);
}

// The clipboard's bitmap, packed and checked; false when it holds none that
// can be taken.
bool clip_read_bitmap(std::vector<uint8_t>* dib, DibInfo* info)
{
    std::vector<uint8_t> file;
    return OktCurrentBackend().clipboard_read(OktClipKind::Bitmap, file) &&
           dib_from_bmp_file(file, dib, info);
}

// Format 2 redraws uncompressed rows only, and needs its 24-bit rows to fit
// in 16 bits.
bool clip_redrawable(const DibInfo& info)
{
    return info.row_bytes != 0 && dib_rgb24_row_bytes(info.width) <= 0xFFFF;
}

int32_t clip_redrawn_total(const DibInfo& info)
{
    return dib_rgb24_row_bytes(info.width) * info.rows() + kClipRedrawnPixelsAt;
}

// Resizes `handle` to `size` bytes; false when the memory cannot be had.
bool clip_size_handle(OktHandle handle, int32_t size)
{
    OktSetHandleSize(handle, size);
    return OktMemError() == kOktNoErr && OktGetHandleSize(handle) == size;
}

uint8_t clip_import_text(OktHandle handle, int32_t* size)
{
    std::vector<uint8_t> utf8;
    if (!OktCurrentBackend().clipboard_read(OktClipKind::Text, utf8))
        return 0;
    bool exact = true;
    const std::string text = plat_utf8_to_system(
        std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()), &exact);
    if (text.size() >= size_t(INT32_MAX))
        return 0;
    const int32_t length = int32_t(text.size());
    if (handle) {
        // The text and its terminator; a handle sized for the text alone grows.
        if (OktGetHandleSize(handle) < length + 1 && !clip_size_handle(handle, length + 1))
            return 0;
        std::memcpy(*handle, text.c_str(), size_t(length) + 1);
    }
    *size = length;
    return 1;
}

uint8_t clip_import_bitmap(OktHandle handle, int32_t* size)
{
    std::vector<uint8_t> dib;
    DibInfo info;
    if (!clip_read_bitmap(&dib, &info) || dib.size() > size_t(INT32_MAX - kClipPictureHeadSize))
        return 0;
    const int32_t total = int32_t(dib.size()) + kClipPictureHeadSize;
    if (handle) {
        if (!clip_size_handle(handle, total))
            return 0;
        auto* block = reinterpret_cast<uint8_t*>(*handle);
        std::memcpy(block + kClipPictureHeadSize, dib.data(), dib.size());
        clip_write_picture_head(block, total, info);
        OktMoveHHi(handle);
    }
    *size = total;
    return 1;
}

// The bitmap redrawn as 24-bit rows behind a 40-byte header of its own.
uint8_t clip_import_redrawn(OktHandle handle, int32_t* size)
{
    std::vector<uint8_t> dib;
    DibInfo info;
    if (!clip_read_bitmap(&dib, &info) || !clip_redrawable(info))
        return 0;
    const int32_t total = clip_redrawn_total(info);
    if (handle) {
        if (!clip_size_handle(handle, total))
            return 0;
        auto* block = reinterpret_cast<uint8_t*>(*handle);
        // Uncompressed rows (clip_redrawable): always redrawn.
        dib_to_rgb24(dib.data(), info, block + kClipRedrawnPixelsAt);
        uint8_t* header = block + kClipPictureHeadSize;
        std::memset(header, 0, kDibHeaderSize);
        clip_put_le(header, uint32_t(kDibHeaderSize), 4);
        clip_put_le(header + 4, uint32_t(info.width), 4);
        clip_put_le(header + 8, uint32_t(info.rows()), 4);
        clip_put_le(header + 12, 1, 2);
        clip_put_le(header + 14, 24, 2);
        clip_put_le(header + 20, uint32_t(total - kClipRedrawnPixelsAt), 4);
        clip_put_le(header + 24, kClipPixelsPerMetre, 4);
        clip_put_le(header + 28, kClipPixelsPerMetre, 4);
        clip_write_picture_head(block, total, info);
    }
    *size = total;
    return 1;
}

// Puts the item on the clipboard beside the others this program exported.
void clip_offer(OktClipKind kind, std::vector<uint8_t> data)
{
    ClipExportItems& items = clip_exported_items();
    std::erase_if(items, [kind](const auto& item) { return item.first == kind; });
    items.emplace_back(kind, std::move(data));
    OktCurrentBackend().clipboard_write(items);
}

} // namespace

uint8_t clipboard_import(int32_t format, OktHandle handle, uint32_t type, int32_t* size)
{
    uint8_t found = 0;
    if (type == kClipTypeText)
        found = format == kClipFormatText ? clip_import_text(handle, size) : 0;
    else if (format == kClipFormatDib)
        found = clip_import_bitmap(handle, size);
    else if (format == kClipFormatBitmap)
        found = clip_import_redrawn(handle, size);
    if (!found)
        *size = kClipNoData;
    return found;
}

uint8_t clipboard_export(uint32_t type, const void* data, const int32_t* size)
{
    if (!data || !size || *size < 0)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (type == kClipTypeText) {
        const void* end = std::memchr(bytes, 0, size_t(*size));
        const size_t length = end ? size_t(static_cast<const uint8_t*>(end) - bytes) : size_t(*size);
        std::string utf8;
        if (!plat_system_to_utf8(reinterpret_cast<const char*>(bytes), length, &utf8))
            return 0;
        clip_offer(OktClipKind::Text, std::vector<uint8_t>(utf8.begin(), utf8.end()));
        return 1;
    }
    if (type == kClipTypePicture) {
        DibInfo info;
        if (*size < kClipPictureHeadSize ||
            !read_dib_info(bytes + kClipPictureHeadSize, size_t(*size - kClipPictureHeadSize), &info))
            return 0;
        clip_offer(OktClipKind::Bitmap, bmp_file_from_dib(bytes + kClipPictureHeadSize, info));
        return 1;
    }
    return 0;
}

uint8_t clipboard_changed(int32_t format)
{
    if (format != kClipFormatDib && format != kClipFormatBitmap)
        return 0;
    // Another program holds the clipboard now.
    clip_exported_items().clear();
    std::vector<uint8_t> dib;
    DibInfo info;
    if (!clip_read_bitmap(&dib, &info))
        return 1;
    int32_t scrap_size = 0;
    if (format == kClipFormatDib) {
        // The pixel data as the bitmap's layout bounds them: a stored image
        // size may be 0 for uncompressed rows, or wrong.
        scrap_size = info.pixel_bytes + info.header_size + kClipPictureHeadSize;
    } else {
        if (!clip_redrawable(info))
            return 1;
        scrap_size = clip_redrawn_total(info);
    }
    scrap_info.scrap_size = scrap_size;
    scrap_info.handle = 1;
    scrap_info.state = 1;
    ++scrap_info.change_count;
    return 1;
}

uint8_t clipboard_viewer_callback(int32_t operation, intptr_t a2, void*, OktHandle a4, uint32_t a5, void* a6,
                                  int32_t* a7)
{
    switch (uint16_t(operation)) {
    case kClipImport:
        return a7 ? clipboard_import(int32_t(a2), a4, a5, a7) : 0;
    case kClipExport:
        return clipboard_export(a5, a6, a7);
    case kClipChanged:
        return clipboard_changed(int32_t(a2));
    case kClipToBackground:
        app_suspend();
        return 0;
    case kClipToFront:
        app_resume(a2);
        return 0;
    default:
        return uint8_t(a2);
    }
}
