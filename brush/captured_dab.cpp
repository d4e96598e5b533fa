// brush/captured_dab.cpp: the captured dab, its capture from the canvas, its
// image file and its sampler (see the header).
#include "brush/captured_dab.h"

#include <algorithm>

#include "brush/brush_library.h"
#include "brush/build_state.h"
#include "brush/captured_dab_internal.h"
#include "brush/dab_type_controls.h"
#include "brush/variant_files.h"
#include "brush/variant_record.h"
#include "layers/selection_state.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/vector_switch.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/state_binding.h"
#include "script/state_groups.h"
#include "script/text_form_export.h"
#include "shell/front_document.h"
#include "toolkit/qz_file.h"
#include "toolkit/result_codes.h"

// Holds the single captured dab bitmap and each route by which it is filled, sampled or emptied.
// Pixels come either from a variant's image file or from the canvas selection, and both routes
// hand their block to set_captured_dab, which checks its size and takes ownership. The row sampler
// only reads the bitmap. Capturing also switches the current variant to the captured type, marks
// its built masks stale, rebuilds if allowed, then saves and records; the menu command and the
// script keyword both end in that one function.
CapturedDabBitmap captured_dab;

void free_captured_dab()
{
    OktDisposeHandle(captured_dab.handle);
    // Resets the pointer and sizes along with the handle, because pixels points into the block
    // just disposed and captured_dab_loaded tests these fields.
    captured_dab = CapturedDabBitmap{};
}

void set_captured_dab(OktHandle pixels, int32_t height, int32_t width)
{
    // The old block goes first, so a refused one leaves the dab empty; the caller must never pass
    // the handle already held here.
    free_captured_dab();
    if (pixels == nullptr)
        return;
    // The product is taken in 64 bits: 50000 x 50000 is 2.5 billion, beyond a 32-bit int. A block
    // larger than needed is accepted.
    if (height <= 0 || width <= 0 || int64_t(OktGetHandleSize(pixels)) < int64_t(height) * width) {
        OktDisposeHandle(pixels);
        return;
    }
    captured_dab = {reinterpret_cast<const uint8_t*>(*pixels), height, width, pixels};
}

void read_captured_dab(const TQZString& path)
{
    // Emptied before the file is looked for, so a variant without an image cannot go on using the
    // previous variant's dab.
    free_captured_dab();
    // No image is the usual case for a variant that was never captured: it
    // must not cost the tile cache room or show a message.
    QZRef<IQZFile> file;
    new_file_object(file.Address());
    if (file.Get() == nullptr || file->SetFullPath(path, false) != kQZNoError || !file->Exists())
        return;
    int32_t height = 0, width = 0;
    OktHandle pixels = nullptr;
    if (read_captured_dab_image(path, &height, &width, &pixels))
        set_captured_dab(pixels, height, width);
}

void load_captured_dab()
{
    TQZString1023 path;
    // When no path can be formed, the captured dab stays as it was, since only read_captured_dab
    // empties it.
    if (captured_dab_image_path(current_category_name, current_variant_name, path))
        read_captured_dab(path);
}

void sample_captured_dab_row(const OktFixed* xs, const OktFixed* ys, int32_t count, uint8_t* out)
{
    if (!captured_dab_loaded()) {
        std::fill(out, out + count, uint8_t(0));
        return;
    }
    int32_t k = 0;
    // The vector sampler does whole blocks of eight and the scalar loop finishes from k: of 21
    // points it takes 16 and leaves 5. Without AVX2, or with a side of 1 pixel, k stays 0 and the
    // scalar loop does them all.
    if (kernels_use_avx2() && captured_dab_fits_vector(captured_dab.width, captured_dab.height))
        k = sample_captured_dab_row_avx2(captured_dab, xs, ys, count, out);
    const CapturedDabBilinear sampler(captured_dab);
    for (; k < count; ++k)
        out[k] = sampler.at(xs[k], ys[k]);
}

void capture_coverage_row(const uint32_t* row, int32_t count, uint8_t* out)
{
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t p = row[x];
        // For 0xFF8000 the mean is (255 + 128 + 0) / 3 = 127, giving coverage 128; white gives 0
        // and black 255.
        out[x] = uint8_t((((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3) ^ 0xFF);
    }
}

namespace {

// The canvas pixels of `rect` as coverage, or null when memory runs out.
OktHandle capture_canvas_rect(DocumentRecord* document, const OktRect& rect)
{
    const int32_t width = rect.right - rect.left;
    const int32_t height = rect.bottom - rect.top;
    if (!tile_cache_make_room(width * height))
        return nullptr;
    OktHandle pixels = OktNewHandle(width * height);
    if (pixels == nullptr)
        return nullptr;
    // One row of 32-bit pixels is enough, as each row is reduced to bytes before the next is read.
    uint32_t* row = reinterpret_cast<uint32_t*>(OktNewPtr(width * int32_t(sizeof(uint32_t))));
    if (row == nullptr) {
        OktDisposeHandle(pixels);
        return nullptr;
    }
    uint8_t* out = reinterpret_cast<uint8_t*>(*pixels);
    bool read = true;
    for (int32_t y = 0; y < height && read; ++y, out += width) {
        // A selection reaching past the canvas reads the canvas fill there.
        read = tile_grid_get_row_clipped(&document->color_plane, int16_t(rect.top + y), rect.left,
                                         int16_t(width), row);
        capture_coverage_row(row, width, out);
    }
    OktDisposePtr(row);
    // One failed row discards the whole capture, so a partly filled block is never returned.
    if (!read) {
        OktDisposeHandle(pixels);
        return nullptr;
    }
    return pixels;
}

} // namespace

void capture_brush()
{
    DocumentRecord* document = front_document();
    uint8_t rectangular = 0;
    // The order matters: the document is tested before it is used, and rectangular is read only
    // after doc_has_selection has had the chance to set it.
    if (document == nullptr || doc_has_current_floater(document) ||
        !doc_has_selection(document, &rectangular) || rectangular == 0)
        return;
    const OktRect rect = document->selection_rect;
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // Freed before the new block is allocated, so the two are never held together. If the capture
    // then fails, the dab is left empty but the variant, its built state and the recording are
    // untouched.
    free_captured_dab();
    OktHandle pixels = capture_canvas_rect(document, rect);
    if (pixels == nullptr)
        return;
    set_captured_dab(pixels, rect.bottom - rect.top, rect.right - rect.left);

    current_variant.dab_type = kDabCaptured;
    set_state_value(kStateDabType, int16_t(kDabCaptured), true);
    enable_bristle_shape_controls(false, true);
    refresh_dab_preview(true);
    invalidate_brush_outline();
    last_built_variant.dab_flags &= ~uint32_t(kDabFlagPenPicture);
    // A variant that already had a captured dab would otherwise keep the
    // masks of the old one: its shaping fields did not change.
    last_built_variant.radius = 0;
    // These must be changed before the call below, which rebuilds only if brush_needs_rebuild
    // finds a shaping field that differs from last_built_variant.
    last_built_variant.min_radius_fraction = 0;
    (void)brush_build_if_stale();
    // Reached whatever the build returned: a failed or postponed build still leaves the variant
    // saved as captured and the command recorded.
    save_current_variant_changes();
    record_token(kCaptureBrushToken);
}

void bind_capture_brush_command()
{
    bind_command_routine("capture_brush", [](const CommandCall&) {
        capture_brush();
        // Returned even when capture_brush found nothing to capture.
        return true;
    });
}

uint8_t script_capture_brush(ScriptOp op, Session* session, ScriptToken*, ScriptContext, int16_t)
{
    switch (op) {
    // Keyword and token share this handler, so script text and recorded tokens reach the same
    // code.
    case kScriptOpRegister:
        register_script_keyword("capture_brush", script_capture_brush);
        register_script_token(kCaptureBrushToken, script_capture_brush, kCaptureBrushTokenFlags);
        return 1;
    case kScriptOpParseText:
        return session_put_token(session, kCaptureBrushToken);
    case kScriptOpPrintText:
        // Prints the registered keyword, so exported text can be parsed back into the token.
        return print_text("capture_brush\n");
    case kScriptOpExecute:
        capture_brush();
        return 1;
    case kScriptOpDescribe:
        return 1;
    }
    return 1;
}
