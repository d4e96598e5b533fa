// materials/pattern_capture.cpp: the capture rules and the preview rows,
// Capture Pattern's capture step, Define Pattern and the pattern options
// record.
#include "materials/pattern_capture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>

#include "effects/effect_frame.h"
#include "layers/row_compositor.h"
#include "materials/library_floater.h"
#include "materials/pattern_capture_internal.h"
#include "materials/pattern_library.h"
#include "media/impasto_settings.h"
#include "mosaic/clone_mapping.h"
#include "mosaic/clone_movie.h"
#include "mosaic/clone_source.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/resample_rows.h"
#include "raster/tile_rows.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "script/token_payload.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/loop_services.h"
#include "shell/menu_state.h"
#include "toolkit/counted_string.h"

namespace {

// Captures part of a picture, or one of its layers, as a repeating pattern, and turns the front
// picture into the pattern source. A capture runs from the scope through the optional dialog to a
// new layer, which is written to the library, selected and recorded. The settings below are the
// state shared by the dialog, the capture and playback; they are changed through
// set_capture_settings, which keeps them in range. Preview and capture derive their shift from one
// fixed-point fraction, each scaled to its own pixel size.
CaptureSettings g_capture;

constexpr uint32_t kCaptureWhite = 0x00FFFFFF;

constexpr int16_t kCautionSecondButton = 2;

// Floor division and a modulus from 0 to divisor - 1, also for negative values.
int64_t pattern_floor_div(int64_t value, int64_t divisor)
{
    // C++ division rounds toward zero, so an inexact quotient of mixed signs is one too high: -1 /
    // 48 gives 0 and becomes -1, while -48 / 48 is exact and stays -1. Without this the tiles on
    // both sides of the origin would share index 0.
    const int64_t q = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? q - 1 : q;
}

int32_t pattern_mod(int64_t value, int32_t divisor)
{
    // The remainder takes the sign of the value, so -1 with divisor 48 gives -1 and is lifted to
    // 47. The divisor must be above 0.
    const int64_t r = value % divisor;
    return int32_t(r < 0 ? r + divisor : r);
}

// out[from, filled) holds whole periods of a row: they are copied on to
// `count`, each copy taking all that is written so far.
void repeat_period(uint32_t* out, int32_t from, int32_t filled, int32_t count)
{
    // The copied stretch doubles each time and source and target never overlap, as memcpy needs.
    // With from 10, filled 58 and count 300 the copies are 48, 96 and 98 pixels. Callers must have
    // at least one pixel in [from, filled) when filled is below count, or n stays 0 and the loop
    // does not end.
    while (filled < count) {
        const int32_t n = std::min(filled - from, count - filled);
        std::memcpy(out + filled, out + from, size_t(n) * 4);
        filled += n;
    }
}

void default_capture_name(uint8_t* out)
{
    // A counted string can hold 255 characters after its count byte, so it is read into a
    // full-size buffer before being cut to the 31 that fit the 32-byte name.
    uint8_t text[256];
    OktGetIndString(text, 1, kStringDefaultItemName);
    const uint8_t n = std::min<uint8_t>(text[0], 31);
    out[0] = n;
    std::memcpy(out + 1, text + 1, n);
}

// Reads successive rows of a grid from the rectangle's top, over its width.
struct ThumbnailReader {
    TileGrid* grid;
    int16_t top, left, width;
    int16_t next = 0;
};
void thumbnail_read_row(void* context, uint32_t* row)
{
    auto* reader = static_cast<ThumbnailReader*>(context);
    // Rows are handed out strictly in order, counted by `next`, which advances after a failed read
    // too. A row the grid cannot give becomes white, so the thumbnail keeps its alignment.
    if (!tile_grid_get_row(reader->grid, int16_t(reader->top + reader->next), reader->left, reader->width,
                           row))
        std::fill(row, row + reader->width, kCaptureWhite);
    ++reader->next;
}

struct ThumbnailWriter {
    uint32_t* out;
    int16_t columns;
    int16_t rows_left;
};
int16_t thumbnail_write_row(void* context, const uint32_t* row)
{
    auto* writer = static_cast<ThumbnailWriter*>(context);
    // Rows beyond the buffer's height are refused with 1 and not written, so the buffer takes no
    // more than the rows it was sized for.
    if (writer->rows_left <= 0)
        return 1;
    std::memcpy(writer->out, row, size_t(writer->columns) * 4);
    writer->out += writer->columns;
    --writer->rows_left;
    return 0;
}

void record_toggle_or_define(int16_t token)
{
    record_token(token);
}

// Define Pattern from step 3: the picture becomes the clone and pattern
// source with kind 1.
void make_pattern_source(DocumentRecord* picture, bool keep_movie_clone, int16_t token)
{
    // Both values are taken before the source is replaced; afterwards the comparison could no
    // longer tell whether this picture had been the source already.
    const bool was_source = clone_source_document() == picture;
    const uint8_t movie_clone = movie_clone_flag;
    set_clone_source_document(picture);
    command_change_flags |= kChangePatternSource;
    impasto_redraw_if_shown();
    update_clone_mapping();
    // The movie clone flag survives only when the caller asks for it and the picture was already
    // the source. In all other cases it is cleared, since the old setting belonged to another
    // source.
    movie_clone_flag = (keep_movie_clone && was_source) ? movie_clone : 0;
    picture->wrap_on = 1;
    picture->is_pattern = 1;
    picture->wrap_kind = kPatternTile;
    record_toggle_or_define(token);
    redraw_state_objects(kStatePatternPreview, true);
    update_menus();
}

} // namespace

bool capture_thumbnail_size(int32_t height, int32_t width, int16_t* rows, int16_t* columns)
{
    *rows = 0;
    *columns = 0;
    if (height <= 0 || width <= 0)
        return false;
    // The longer side gets 48 and the other is scaled with rounding: height 100 and width 75 give
    // 48 rows and (75 x 48 + 50) / 100 = 36 columns. A very thin area can round to 0, as height
    // 1000 and width 10 do, and the result is still true, so callers must check for an empty
    // thumbnail.
    const int64_t h = height, w = width;
    if (h >= w) {
        *rows = kCaptureThumbnailSide;
        *columns = int16_t((w * kCaptureThumbnailSide + h / 2) / h);
    } else {
        *columns = kCaptureThumbnailSide;
        *rows = int16_t((h * kCaptureThumbnailSide + w / 2) / w);
    }
    return true;
}

int32_t pattern_shift_for_fraction(int16_t kind, int32_t fraction, int32_t height, int32_t width)
{
    // The product is formed in 64 bits, and 0x8000 is half a unit in 16.16, so the shift rounds to
    // the nearest pixel. Fraction 0x4000 on width 200 gives 50. A fraction of 0x10000 gives the
    // full side, which looks the same as no shift.
    switch (kind) {
    case kPatternHorizontalShift:
        return int32_t((int64_t(fraction) * width + 0x8000) >> 16);
    case kPatternVerticalShift:
        return int32_t((int64_t(fraction) * height + 0x8000) >> 16);
    default:
        return 0;
    }
}

int32_t fraction_to_fixed(double fraction)
{
    // Written as a negated test so that a NaN, for which every comparison is false, also gives 0.
    // For example 0.25 gives 16384 and anything above 1 gives 65536.
    if (!(fraction > 0.0))
        return 0;
    return int32_t(std::lround(std::min(fraction, 1.0) * 65536.0));
}

void capture_preview_row(const CapturePreviewSource& source, int32_t y, int32_t x, int32_t count,
                         uint32_t* out)
{
    const int32_t rows = source.rows, columns = source.columns;
    if (source.pixels == nullptr || rows <= 0 || columns <= 0 || count <= 0)
        return;
    const uint32_t* pixels = source.pixels;
    if (source.kind == kPatternVerticalShift) {
        // Each column of tiles is moved d pixels down from the one to its
        // left; the rows of successive tile columns come round again after
        // rows / gcd(d mod rows, rows) of them.
        const int64_t tile_column = pattern_floor_div(x, columns);
        const int32_t column = pattern_mod(x, columns);
        const int32_t step = pattern_mod(source.shift, rows);
        int32_t row = pattern_mod(int64_t(y) - tile_column * source.shift, rows);
        // The first run ends at the tile's right edge, so every later run starts at column 0 and
        // takes whole tiles until the count runs out.
        const int32_t first = std::min(count, columns - column);
        std::memcpy(out, pixels + size_t(row) * size_t(columns) + column, size_t(first) * 4);
        // With 48 rows and a step of 12 the gcd is 12, so the source rows recur after 4 tile
        // columns. A step of 0 gives gcd(0, 48) = 48 and a cycle of 1.
        const int32_t cycle = rows / std::gcd(step, rows);
        int32_t filled = first;
        for (int32_t k = 0; k < cycle && filled < count; ++k) {
            row = pattern_mod(int64_t(row) - step, rows);
            const int32_t run = std::min(count - filled, columns);
            std::memcpy(out + filled, pixels + size_t(row) * size_t(columns), size_t(run) * 4);
            filled += run;
        }
        // The repetition starts at `first`, not 0, because the leading run may be a partial tile
        // and would break the period.
        repeat_period(out, first, filled, count);
        return;
    }
    const int32_t row = pattern_mod(y, rows);
    // Moving a row of tiles right by the shift means reading that much further left in the source.
    // The tile row index is floored, so rows above the origin are moved the other way.
    int64_t start = x;
    if (source.kind == kPatternHorizontalShift)
        start -= pattern_floor_div(y, rows) * source.shift;
    const int32_t column = pattern_mod(start, columns);
    const uint32_t* line = pixels + size_t(row) * size_t(columns);
    const int32_t first = std::min(count, columns - column);
    std::memcpy(out, line + column, size_t(first) * 4);
    // One whole tile after the leading part is enough here, as a row does not change its source
    // line from tile to tile; repeat_period then extends it.
    const int32_t whole = std::min(count - first, columns);
    std::memcpy(out + first, line, size_t(whole) * 4);
    repeat_period(out, first, first + whole, count);
}

const CaptureSettings& capture_settings()
{
    // An empty name means it has not been set yet, so the default is filled in on first use. The
    // returned reference is to the live record, and later changes show through it.
    if (g_capture.name[0] == 0)
        default_capture_name(g_capture.name);
    return g_capture;
}

void set_capture_settings(int16_t kind, double fraction, const uint8_t* name)
{
    g_capture.kind = std::clamp<int16_t>(kind, kPatternTile, kPatternVerticalShift);
    // std::clamp passes a NaN through, so values that are not finite are turned into 0 first.
    g_capture.fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    if (name == nullptr || name[0] == 0) {
        default_capture_name(g_capture.name);
        return;
    }
    const uint8_t n = std::min<uint8_t>(name[0], 31);
    g_capture.name[0] = n;
    std::memcpy(g_capture.name + 1, name + 1, n);
}

void reset_capture_settings()
{
    set_capture_settings(kPatternTile, 0.0, nullptr);
}

bool make_capture_thumbnail(FloaterRecord* source, OktRect rect, int16_t rows, int16_t columns,
                            uint32_t* buffer)
{
    const int16_t height = int16_t(rect.bottom - rect.top), width = int16_t(rect.right - rect.left);
    if (source == nullptr || buffer == nullptr || height <= 0 || width <= 0 || rows <= 0 || columns <= 0)
        return false;
    ThumbnailReader reader{&source->color_plane, rect.top, rect.left, width};
    ThumbnailWriter writer{buffer, columns, rows};
    ResampleRequest request;
    request.source_height = height;
    request.source_width = width;
    request.destination_height = rows;
    request.destination_width = columns;
    request.source = thumbnail_read_row;
    request.source_context = &reader;
    request.sink = thumbnail_write_row;
    request.sink_context = &writer;
    request.element_type = kResamplePackedPixels;
    // The reader and writer are locals that the request points to, so they must outlive this call.
    // On any other result the buffer may be partly filled and should not be used.
    return resample_rows(request) == kResampleDone;
}

FloaterRecord* capture_pattern_layer(DocumentRecord* picture, FloaterRecord* layer, OktRect rect,
                                     const CaptureSettings& settings, bool alerts)
{
    const int32_t height = rect.bottom - rect.top, width = rect.right - rect.left;
    // The size is limited before anything is allocated, because the sides are narrowed to 16 bits
    // from here on. The caller owns the layer returned and must release it;
    // capture_pattern_command does so with picture_release.
    if (picture == nullptr || height <= 0 || width <= 0 || height > kPictureMaxSide ||
        width > kPictureMaxSide)
        return nullptr;
    std::unique_ptr<uint32_t[]> row(new (std::nothrow) uint32_t[size_t(width)]);
    if (!row) {
        if (alerts)
            (void)alert_message(kAlertCaptureNoRowBuffer);
        return nullptr;
    }
    FloaterRecord* captured = layer_new_image(int16_t(height), int16_t(width), 0xFF000000u);
    if (captured == nullptr) {
        if (alerts)
            (void)alert_message(kAlertCaptureNoLayer);
        return nullptr;
    }
    captured->bounds = OktRect{0, 0, int16_t(height), int16_t(width)};
    // Reading composited rows is bracketed: the row cache is reset before the first row and
    // composite_end follows the last. A layer's own grid needs neither.
    if (layer == nullptr)
        (void)composite_reset_row_cache();
    for (int32_t j = 0; j < height; ++j) {
        const int16_t y = int16_t(rect.top + j);
        if (layer != nullptr) {
            if (!tile_grid_get_row(&layer->color_plane, y, rect.left, int16_t(width), row.get()))
                std::fill(row.get(), row.get() + width, 0xFF000000u);
        } else {
            read_composited_rows(picture, y, rect.left, int16_t(width), row.get());
        }
        (void)tile_grid_put_row(&captured->color_plane, int16_t(j), 0, int16_t(width), row.get());
    }
    if (layer == nullptr)
        composite_end();
    // The count byte is copied along with at most 31 characters and then written again with its
    // limit. A count of 40 would copy 32 bytes and end as 31.
    std::memcpy(captured->name, settings.name, size_t(std::min<uint8_t>(settings.name[0], 31)) + 1);
    captured->name[0] = std::min<uint8_t>(settings.name[0], 31);
    captured->wrap_on = 1;
    captured->wrap_kind = settings.kind;
    // The shift is worked out from the full captured size, not the thumbnail's. The fraction is
    // kept beside it, except for plain tiling, which stores 0.
    const int32_t fraction = fraction_to_fixed(settings.fraction);
    captured->wrap_offset = int16_t(pattern_shift_for_fraction(settings.kind, fraction, height, width));
    captured->pattern_fraction = settings.kind == kPatternTile ? 0 : fraction;
    return captured;
}

void record_capture_pattern_full(const CaptureSettings& settings)
{
    // The header states the token's length before the name is written, so the padded size of the
    // name must be known first.
    const int32_t padded = int32_t(counted_string_stored_size(settings.name[0]));
    ScriptTokenSink sink(nullptr);
    const int16_t kind = int16_t(settings.kind - 1);
    const float single = float(settings.fraction);
    // The fraction is narrowed to a single and sent as its raw 32 bits, not converted to an
    // integer: 0.25 travels as 0x3E800000.
    const int32_t bits = std::bit_cast<int32_t>(single);
    (void)sink.header(kTokenCapturePattern, 0, kCapturePatternFixedLength + padded);
    (void)sink.word(kind);
    (void)sink.put(&bits, 4, kItemInt32);
    (void)sink.counted(settings.name);
}

bool capture_pattern_scope(DocumentRecord* picture, bool from_script, CaptureScope* out)
{
    EffectFrame frame;
    if (!effect_frame_scope(picture, from_script ? EffectFrameCommit::kSilent : EffectFrameCommit::kAsk,
                            &frame, EffectFrameClip::kLayer))
        return false;
    // A group as the current layer is refused, not captured as a composite. `out` is written only
    // once all checks have passed.
    if (frame.on_floater && frame.layer != nullptr && frame.layer->type == kFloaterGroup)
        return false;
    out->picture = picture;
    out->layer = frame.on_floater ? frame.layer : nullptr;
    out->rect = frame.rect;
    return true;
}

void capture_pattern_command(bool from_script)
{
    DocumentRecord* picture = front_document();
    PortfolioFile* library = current_pattern_library();
    if (picture == nullptr || library == nullptr)
        return;
    if (library->read_only) {
        (void)alert_message(kAlertPatternLibraryReadOnly);
        return;
    }
    CaptureScope scope;
    if (!capture_pattern_scope(picture, from_script, &scope))
        return;
    if (!from_script && !run_capture_pattern_dialog(scope))
        return;
    // Taken after the dialog, which leaves its choices in the shared settings. The copy keeps one
    // name for storing, selecting and recording.
    const CaptureSettings settings = capture_settings();
    FloaterRecord* layer = capture_pattern_layer(picture, scope.layer, scope.rect, settings, true);
    if (layer == nullptr)
        return;
    if (!from_script && delete_library_item(library, settings.name) &&
        caution_alert(kAlertLibraryNameTakenPattern) == kCautionSecondButton) {
        picture_release(layer);
        return;
    }
    RecordAddress address;
    const bool stored = write_library_floater(library, layer, settings.name, true, 0, 0, &address);
    // The layer is released whether or not it was stored, before the result is looked at.
    picture_release(layer);
    if (!stored) {
        (void)alert_message(kLibraryAlertNotStored);
        return;
    }
    // The selector is refreshed before the name is looked up in it. Nothing is recorded unless the
    // item was stored.
    refresh_pattern_selector();
    show_pattern_in_selector(settings.name);
    record_capture_pattern_full(settings);
}

void define_pattern(bool keep_movie_clone)
{
    DocumentRecord* picture = front_document();
    if (picture == nullptr)
        return;
    // Turning the switch off leaves the clone source as it is; only the picture's own pattern
    // marks are cleared.
    if (picture->wrap_on != 0) {
        picture->wrap_on = 0;
        picture->is_pattern = 0;
        redraw_state_objects(kStatePatternPreview, true);
        update_menus();
        return;
    }
    make_pattern_source(picture, keep_movie_clone, kTokenTogglePattern);
}

void define_pattern_source(bool keep_movie_clone)
{
    DocumentRecord* picture = front_document();
    if (picture == nullptr)
        return;
    make_pattern_source(picture, keep_movie_clone, kTokenDefinePattern);
}

void show_pattern_in_selector(const uint8_t* name)
{
    if (name == nullptr || name[0] == 0)
        return;
    CPatternSelector* selector = pattern_selector();
    if (selector != nullptr && selector->SelectCellByName(name))
        selector->SyncSelection();
}

namespace {

bool put_pattern_options(Session* session)
{
    const DocumentRecord* pattern = current_pattern();
    if (pattern == nullptr)
        return false;
    ScriptTokenSink sink(session);
    // The kind is clamped before 1 is taken off, so the token holds 0 to 2 even if the picture's
    // field is out of range.
    const int16_t kind = int16_t(std::clamp<int16_t>(pattern->wrap_kind, 1, 3) - 1);
    const int32_t fraction = pattern_shift_fraction();
    return sink.header(kTokenPatternOptions, 0, kPatternOptionsLength) && sink.word(kind) &&
           sink.put(&fraction, 4, kItemInt32);
}

} // namespace

void record_pattern_options()
{
    (void)put_pattern_options(nullptr);
}

void record_pattern_options_to(Session* session)
{
    // A null session is what record_pattern_options passes to reach every recording session, so it
    // is stopped here.
    if (session != nullptr)
        (void)put_pattern_options(session);
}

void bind_pattern_capture_commands()
{
    bind_command_routine("capture_pattern_command", [](const CommandCall&) {
        capture_pattern_command(false);
        return true;
    });
    bind_command_routine("define_pattern", [](const CommandCall&) {
        define_pattern(false);
        return true;
    });
}
