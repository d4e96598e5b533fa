// fileio/gif_preview_window.cpp: GIF Preview (dialog 195), the picture in
// its GIF colours, centred in the image area, drawn one row at a time.
#include "fileio/gif_options.h"

#include <algorithm>
#include <memory>
#include <new>

#include "fileio/gif_options_internal.h"
#include "fileio/preview_ctrl.h"
#include "layers/row_compositor.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_pixmaps.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "shell/dialog_pixmaps.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "toolkit/system_services.h"

namespace {

constexpr int16_t kAlertGifWindowMemory = 11;

// The dialog and what it drew with, released on every way out.
struct GifPreviewWindowFrame {
    OktDialogRecord* dialog = nullptr;
    OktPixMap* row_map = nullptr;
    bool menus = false;
    // Runs on every return after the frame is built, so fields still at their defaults must be
    // handled: row_map is null and menus is false when the dialog did not open.
    ~GifPreviewWindowFrame()
    {
        dispose_pixmap(row_map);
        if (dialog != nullptr)
            OktDisposeDialog(dialog);
        if (menus)
            disable_menus_for_modal(false);
        OktInitCursor();
    }
};

} // namespace

// Blocks until the dialog is dismissed, then returns true. False means nothing was shown: an empty
// picture, no dialog, or a failed set-up, and only the last raises an alert here.
bool show_gif_preview_window(DocumentRecord* picture, int16_t bits, bool use_color_set,
                             int16_t histogram_bits, bool dither, bool transparency, bool grey_transparent,
                             uint32_t threshold)
{
    // Tested before the watch cursor is set, because no frame exists yet to put the cursor back.
    if (picture == nullptr || picture->width <= 0 || picture->height <= 0)
        return false;
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
    GifPreviewWindowFrame frame;
    frame.dialog = open_dialog(kGifPreviewWindowDialog, nullptr, kOktDialogInFront);
    if (frame.dialog == nullptr)
        return false;
    OktDialogRecord* dialog = frame.dialog;
    disable_menus_for_modal(true);
    // Set only after the menus are disabled, so that the destructor does not enable menus this
    // call never turned off.
    frame.menus = true;

    OktRect area{};
    OktGetDialogItem(dialog, kGifPreviewWindowImage, nullptr, nullptr, &area);
    const int32_t area_w = area.right - area.left, area_h = area.bottom - area.top;
    const PreviewSpan across = preview_layout_span(area_w, area.left, picture->width, area_w / 2);
    const PreviewSpan down = preview_layout_span(area_h, area.top, picture->height, area_h / 2);
    const int32_t shown_w = across.src_end - across.src_begin;

    GifPreviewMapper mapper;
    // Both buffers hold a full picture row, not just the visible part, since dithering maps the
    // whole width.
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(picture->width)]);
    std::unique_ptr<uint32_t[]> colors(new (std::nothrow) uint32_t[size_t(picture->width)]);
    // Tested in this order, left to right; the row map goes straight into the frame, which then
    // frees it. The window is still hidden, so a failure shows only the alert.
    if (!row || !colors ||
        !mapper.begin(picture, bits, use_color_set, histogram_bits, dither, transparency, grey_transparent,
                      threshold) ||
        (frame.row_map = new_pixmap32(1, int16_t(shown_w))) == nullptr) {
        alert_message(kAlertGifWindowMemory);
        return false;
    }

    OktShowWindow(dialog);
    OktSetPort(OktGetDialogPort(dialog));
    OktDrawDialog(dialog);
    draw_default_button_ring(dialog);
    // The ditherer carries its error from row to row: then every row from
    // the first is mapped, whole, and only the visible ones are drawn.
    const int32_t first_row = mapper.dithering() ? 0 : down.src_begin;
    const int32_t map_from = mapper.dithering() ? 0 : across.src_begin;
    const int32_t map_count = mapper.dithering() ? picture->width : shown_w;
    auto* row_pixels = static_cast<uint32_t*>(frame.row_map->baseAddr);
    const OktRect source{0, 0, 1, int16_t(shown_w)};
    composite_reset_row_cache();
    // Rows below the visible span are never mapped, as dither error only passes downwards.
    for (int32_t y = first_row; y < down.src_end; ++y) {
        composite_row(picture, int16_t(y), int16_t(map_from), int16_t(map_count), row.get(), 0);
        mapper.map_row(y, row.get(), map_from, map_count, colors.get());
        // Rows above the visible part were mapped only for the error they hand on.
        if (y < down.src_begin)
            continue;
        // The offset skips mapped pixels left of the visible part. With src_begin 300, dithering
        // maps from 0 and the offset is 300; otherwise mapping starts at 300 and the offset is 0.
        std::copy_n(colors.get() + (across.src_begin - map_from), shown_w, row_pixels);
        const int16_t v = int16_t(down.dst_begin + (y - down.src_begin));
        const OktRect destination{v, int16_t(across.dst_begin), int16_t(v + 1), int16_t(across.dst_end)};
        OktCopyBits(frame.row_map, OktGetPortPixMap(OktGetDialogPort(dialog)), &source, &destination,
                    kOktSrcCopy, nullptr);
    }
    composite_end();

    OktInitCursor();
    // One pixel larger on each side, so the frame surrounds the picture without covering its edge
    // pixels.
    const OktRect shown{int16_t(down.dst_begin - 1), int16_t(across.dst_begin - 1), int16_t(down.dst_end + 1),
                        int16_t(across.dst_end + 1)};
    OktFrameRect(&shown);
    // Drawn once: the dialog's first update must not erase it.
    OktValidRect(&dialog->portRect);
    int16_t item = 0;
    // The item hit is not examined: whichever one ends the call closes the preview.
    OktModalDialog(standard_dialog_filter, &item);
    return true;
}
