// The clipboard layer to and from the system clipboard: a picture recorded
// band by band on export, drawn band by band on import.
#include "fileio/clipboard.h"

#include <algorithm>
#include <cstring>

#include "fileio/clipboard_internal.h"
#include "layers/floater_lifecycle.h"
#include "platform/okt_colors.h"
#include "platform/okt_memory.h"
#include "platform/okt_pictures.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "platform/okt_scrap.h"
#include "raster/picture.h"
#include "raster/row_buffer.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/dialog_pixmaps.h"
#include "shell/frame_window.h"
#include "shell/progress.h"
#include "toolkit/user_abort.h"

using namespace clipboard_detail;

namespace {

// Carries the clipboard layer to and from the system scrap as a PICT. On export, export_clipboard
// decides whether to ask the user, and put_picture makes room, records the layer and stores the
// result. On import, the PICT is measured and checked first, then drawn into a new layer that
// replaces the old clipboard. Both directions work through one band buffer of fixed size, so it
// does not grow with the picture. The flags clipboard_is_newer and exporting_clipboard and the
// saved scrap count link the two directions across calls.
constexpr uint32_t kScrapPicture = OktFourCC("PICT");
constexpr int32_t kMemoryReserve = 640000;
constexpr int32_t kMemorySlack = 64000;
constexpr int32_t kSmallestPicture = 15;
constexpr int16_t kCopyMode = kOktDitherCopy;
constexpr uint32_t kWhite = 0x00FFFFFFu;

// Makes room for `need` bytes beyond what is free: false when the tile cache
// cannot give back enough.
bool make_room(int64_t need)
{
    // `need` is a shortfall: zero or less means that free memory already covers the request.
    if (need <= 0)
        return true;
    // The spare cache may fall short by up to the slack: a need of 1,000,000 passes with 936,000
    // to spare. The request to the cache is then capped at what 32 bits can hold.
    if (int64_t(tile_cache_spare_bytes()) < need - kMemorySlack)
        return false;
    (void)tile_cache_release(int32_t(std::min<int64_t>(need, INT32_MAX)));
    return true;
}

void progress_titled(int16_t index)
{
    uint8_t title[256];
    OktGetIndString(title, kMessagesList, index);
    progress_begin(title);
}

// An offscreen device and a colour port of the picture's size made current,
// black on white; the previous port current again on leaving.
class PicturePort {
  public:
    PicturePort(int16_t height, int16_t width, OktPixMap* map)
    {
        // Saved before anything can fail, because the destructor restores it in every case.
        OktGetPort(&saved_);
        device_ = new_offscreen_gdevice();
        // The port is opened only if the device exists. `opened_` stays false otherwise, and the
        // destructor then does not close a port that was never opened.
        opened_ = device_ != nullptr && OktOpenCPort(&port_);
        if (!opened_)
            return;
        const OktRect all{0, 0, height, width};
        port_.portPixMap = map;
        port_.portRect = all;
        // Visible region and clip are both widened to the whole picture, so neither cuts off
        // drawing into the port.
        if (port_.visRgn)
            OktRectRgn(port_.visRgn, &all);
        OktClipRect(&all);
        const OktRGBColor black{}, white{0xFFFF, 0xFFFF, 0xFFFF};
        OktRGBForeColor(&black);
        OktRGBBackColor(&white);
    }
    ~PicturePort()
    {
        if (opened_)
            OktCloseCPort(&port_);
        // The earlier port becomes current again before the offscreen device is disposed of.
        OktSetPort(saved_);
        dispose_offscreen_gdevice(device_);
    }
    PicturePort(const PicturePort&) = delete;
    PicturePort& operator=(const PicturePort&) = delete;
    bool ok() const { return opened_; }
    OktPixMap* map() const { return port_.portPixMap; }

  private:
    OktPort* saved_ = nullptr;
    OktDevice* device_ = nullptr;
    OktPort port_;
    bool opened_ = false;
};

// A pixel-map record without pixels of its own, freed on leaving.
struct PixMapRecord {
    // May be null, so users test it before attaching pixels. Copying is disabled because two
    // copies would dispose of the same map.
    OktPixMap* map = new_empty_pixmap32();
    ~PixMapRecord() { OktDisposePixMap(map); }
    PixMapRecord() = default;
    PixMapRecord(const PixMapRecord&) = delete;
    PixMapRecord& operator=(const PixMapRecord&) = delete;
};

// Steps 5 and 6 of the export: the layer over the paper colour, band by band,
// into a recorded picture. Null when memory runs out.
OktPicHandle record_layer_picture(FloaterRecord* layer)
{
    const int16_t width = int16_t(layer->bounds.right - layer->bounds.left);
    const int16_t height = int16_t(layer->bounds.bottom - layer->bounds.top);
    if (width <= 0 || height <= 0)
        return nullptr;
    RowBuffer<uint32_t> scratch(width);
    RowBuffer<uint32_t> band(kClipboardBandBytes / 4);
    // Whole rows that fit the band, at most the picture's height. A band of 40,000 bytes, say,
    // would hold 25 rows of 400 pixels. A row wider than the band gives 0, which is refused below.
    const int16_t band_rows = int16_t(std::min<int32_t>(kClipboardBandBytes / (int32_t(width) * 4), height));
    PixMapRecord bandMap, nowhere;
    if (!scratch || !band || band_rows <= 0 || !bandMap.map || !nowhere.map ||
        !pixmap32_attach(bandMap.map, band_rows, width, band.get()))
        return nullptr;
    progress_titled(kStringExportProgress);
    OktPicHandle pic = nullptr;
    {
        // The port draws nowhere: the picture keeps what is copied into it.
        const PicturePort port(height, width, nowhere.map);
        const OktRect frame{0, 0, height, width};
        // Without a usable port no recording is opened; the null result still passes through
        // progress_end.
        pic = port.ok() ? OktOpenPictureEx(&frame) : nullptr;
        if (pic) {
            const LayerBlender blender(layer);
            const uint32_t paper = new_paper_pixel();
            // The last band may be short: 60 rows in bands of 25 go out as 25, 25 and 10.
            for (int16_t top = 0; top < height; top = int16_t(top + band_rows)) {
                const int16_t rows = std::min<int16_t>(band_rows, int16_t(height - top));
                for (int16_t r = 0; r < rows; ++r) {
                    blend_over_paper(layer, int16_t(top + r), width, paper, band.get() + int32_t(r) * width,
                                     scratch.get(), false);
                    (void)progress_update(uint16_t(int64_t(top + r + 1) * 0xFFFF / height), 0);
                }
                // The source always starts at row 0 of the band buffer, while the destination
                // moves down the picture by `top`.
                const OktRect src{0, 0, rows, width};
                const OktRect dst{top, 0, int16_t(top + rows), width};
                OktCopyBits(bandMap.map, port.map(), &src, &dst, kCopyMode, nullptr);
            }
            // Recording is closed while the port it was opened in still exists; the port goes at
            // the end of this block.
            OktClosePicture();
        }
    }
    progress_end();
    return pic;
}

bool exportable(const FloaterRecord* layer)
{
    return layer != nullptr && (layer->type == kFloaterImage || layer->type == kFloaterPlugin ||
                                layer->type == kFloaterWaterColor || layer->type == kFloaterLiquidInk);
}

// The user's answer before a large picture goes out; `exporting_clipboard`
// is set while the question is open.
bool agreed_to_large_export()
{
    // While the alert is open, a second call to export_clipboard sees this flag and returns at
    // once, so the question cannot start another export.
    exporting_clipboard = 1;
    const int16_t item = caution_alert_message(kStringExportQuestion);
    exporting_clipboard = 0;
    return item == 1;
}

bool put_picture(FloaterRecord* layer)
{
    const int64_t bytes =
        int64_t(layer->bounds.bottom - layer->bounds.top) * (layer->bounds.right - layer->bounds.left) * 4;
    // Asks for the layer's pixels plus a reserve, less what is free. A 1000 x 1000 layer with
    // 3,000,000 bytes free needs 4,000,000 + 640,000 - 3,000,000 = 1,640,000 more.
    if (!make_room(bytes + kMemoryReserve - OktFreeMem())) {
        (void)alert_message(kAlertClipboardExportMemory);
        return false;
    }
    OktPicHandle pic = record_layer_picture(layer);
    const int32_t size = pic ? OktGetHandleSize(pic) : 0;
    // Catches both a failed recording, whose size is 0, and one too small to hold an image. The
    // scrap is emptied only after this test, so a failure leaves its old contents alone.
    if (size <= kSmallestPicture) {
        OktKillPicture(pic);
        (void)alert_message(kAlertClipboardExportMemory);
        return false;
    }
    (void)OktZeroScrap();
    (void)OktPutScrap(size, kScrapPicture, *pic);
    OktKillPicture(pic);
    (void)OktUnloadScrap();
    show_arrow_cursor();
    return true;
}

// The 'PICT' the scrap holds, checked: its frame (picture coordinates from
// (0, 0)) must be that of its bitmap, at least 2 x 2, at most the pixels
// allowed, and a row must fit the band.
bool picture_size(OktPicHandle pic, int16_t* height, int16_t* width)
{
    const int32_t size = OktGetHandleSize(pic);
    // Ten bytes are the 16-bit size field and the four 16-bit frame edges, the least that can be
    // read below.
    if (size < 10)
        return false;
    const auto* p = reinterpret_cast<const uint8_t*>(*pic);
    // Edges are big-endian and signed, so they are put together byte by byte: FF F6 reads as -10.
    // The differences are taken in 32 bits, so a frame from -20000 to 20000 measures 40000 and is
    // refused rather than wrapping.
    auto be16 = [p](int at) { return int32_t(int16_t(p[at] << 8 | p[at + 1])); };
    const int32_t h = be16(6) - be16(2), w = be16(8) - be16(4);
    int32_t rows = 0, columns = 0;
    // The row size tested here, w * 4 + 4, is the divisor draw_into_layer uses, so an accepted
    // picture gets at least one row per band. The outputs are written only when everything passes.
    if (h <= 1 || w <= 1 || h > INT16_MAX || w > INT16_MAX || int64_t(h) * w > kClipboardMaxImportPixels ||
        int64_t(w) * 4 + 4 > kClipboardBandBytes || !OktGetPictureBitmapSize(pic, &rows, &columns) ||
        rows != h || columns != w)
        return false;
    *height = int16_t(h);
    *width = int16_t(w);
    return true;
}

void set_imported_fields(FloaterRecord* layer, int16_t height, int16_t width)
{
    layer->mask_in_use = 1;
    layer->mask_inverted = 0;
    layer->opacity = 0xFFFF;
    layer->marquee_traced = 0;
    layer->painted_mask = 0;
    layer->composite_method = 0;
    layer->depth_method = kDepthNone;
    layer->h = 0;
    layer->v = 0;
    // The layer stands at the origin, so pasting it in place puts it at the document's top left.
    layer->bounds = OktRect{0, 0, height, width};
    uint8_t name[256];
    OktGetIndString(name, kMessagesList, kStringClipboardLayer);
    name[0] = std::min<uint8_t>(name[0], uint8_t(sizeof layer->name - 1));
    std::memcpy(layer->name, name, size_t(name[0]) + 1);
}

// Steps 5 and 6 of the import: the picture drawn band by band into the layer.
bool draw_into_layer(OktPicHandle pic, FloaterRecord* layer, int16_t height, int16_t width)
{
    const int16_t band_rows =
        int16_t(std::min<int32_t>(kClipboardBandBytes / (int32_t(width) * 4 + 4), height));
    RowBuffer<uint32_t> band(kClipboardBandBytes / 4);
    PixMapRecord bandMap;
    if (!band || band_rows <= 0 || !bandMap.map ||
        !pixmap32_attach(bandMap.map, band_rows, width, band.get()))
        return false;
    progress_titled(kStringImportProgress);
    {
        const PicturePort port(height, width, bandMap.map);
        const OktRect frame{0, 0, height, width};
        // The same recording is drawn once per band, each time with another slice of it in view.
        for (int16_t top = 0; port.ok() && top < height; top = int16_t(top + band_rows)) {
            const int16_t rows = std::min<int16_t>(band_rows, int16_t(height - top));
            // The band's rows stand at their place in the picture.
            bandMap.map->bounds = OktRect{top, 0, int16_t(top + band_rows), width};
            // On a short last band the clip ends with the picture, although the map's bounds still
            // span a full band.
            const OktRect clip{top, 0, int16_t(top + rows), width};
            OktClipRect(&clip);
            // The buffer is reused, so without this refill, places the picture leaves unpainted
            // would show the previous band.
            std::fill_n(band.get(), int32_t(band_rows) * width, kWhite);
            OktDrawPicture(pic, &frame);
            for (int16_t r = 0; r < rows; ++r) {
                uint32_t* row = band.get() + int32_t(r) * width;
                // Clears the top byte, so that only red, green and blue go into the layer's tiles.
                for (int16_t x = 0; x < width; ++x)
                    row[x] &= 0x00FFFFFFu;
                (void)tile_grid_put_row(&layer->color_plane, int16_t(top + r), 0, width, row);
            }
            (void)progress_update(uint16_t(int64_t(top + rows) * 0xFFFF / height), 0);
        }
    }
    progress_end();
    return true;
}

} // namespace

bool export_clipboard()
{
    if (exporting_clipboard)
        return true;
    // The previous setting is put back after the export, so silencing alerts during activation
    // does not outlast this call.
    const uint8_t silenced = g_alertsSilent;
    if (app_activation_in_progress != 0)
        g_alertsSilent = 1;
    bool asked = false;
    FloaterRecord* layer = clipboard_picture;
    if (exportable(layer)) {
        const int64_t bytes = int64_t(layer->bounds.bottom - layer->bounds.top) *
                              (layer->bounds.right - layer->bounds.left) * 4;
        // The return value tells whether the question was raised, not whether the export went
        // ahead.
        asked = bytes > kClipboardAskBytes;
        if (!asked || agreed_to_large_export())
            (void)put_picture(layer);
    }
    g_alertsSilent = silenced;
    // Read after put_picture, so the count includes the change made by this export.
    last_scrap_count = OktInfoScrap()->change_count;
    clipboard_is_newer = 0;
    return asked;
}

void import_clipboard()
{
    OktScrapStuff* info = OktInfoScrap();
    // The program's own clipboard is kept only if it is marked newer and the scrap has not changed
    // since the last count. A changed count brings in the scrap even then.
    if (clipboard_is_newer && info->change_count == last_scrap_count)
        return;
    int32_t offset = 0;
    // With no handle this only asks for the size. If the scrap holds no PICT, the existing
    // clipboard layer is kept.
    const int32_t size = OktGetScrap(nullptr, kScrapPicture, &offset);
    if (size <= 0)
        return;
    // The old layer goes before room is made, so its memory can serve the new one. From here on, a
    // failure leaves the clipboard empty, with the pointer already null.
    if (clipboard_picture != nullptr) {
        (void)free_floater(clipboard_picture);
        clipboard_picture = nullptr;
    }
    // Allows one and a half times the PICT's size plus the reserve: 2,000,000 bytes with 1,000,000
    // free asks for 2,640,000.
    if (!make_room(int64_t(size) * 3 / 2 - OktFreeMem() + kMemoryReserve))
        return;
    (void)OktLoadScrap();
    OktHandle pic = OktNewHandle(0);
    if (pic == nullptr)
        return;
    int16_t height = 0, width = 0;
    // Unreadable or unsuitable data is dropped without a message; the memory alert is kept for
    // failures to build the layer.
    if (OktGetScrap(pic, kScrapPicture, &offset) <= 0 || !picture_size(pic, &height, &width)) {
        OktDisposeHandle(pic);
        return;
    }
    show_watch_cursor();
    FloaterRecord* layer = layer_new_image(height, width, kTransparent);
    if (layer == nullptr || !draw_into_layer(pic, layer, height, width)) {
        if (layer != nullptr)
            (void)free_floater(layer);
        OktDisposeHandle(pic);
        show_arrow_cursor();
        (void)alert_message(kAlertClipboardImportMemory);
        return;
    }
    OktDisposeHandle(pic);
    set_imported_fields(layer, height, width);
    // The layer becomes the clipboard only once it is drawn and its fields are set, so other code
    // does not see it half built.
    clipboard_picture = layer;
    clipboard_is_newer = 0;
    show_arrow_cursor();
}
