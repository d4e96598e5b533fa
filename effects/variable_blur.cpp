// Depth Of Field: the radius levels, the memory a run needs, the run's row
// loop over a band of rows and a scratch grid, and the command routine.
#include "effects/variable_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "effects/effect_frame.h"
#include "effects/variable_blur_levels.h"
#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "mosaic/clone_source.h"
#include "platform/okt_cursors.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/layer_rows.h"
#include "raster/picture.h"
#include "raster/strength_source.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "raster/undo/undo_engine.h"
#include "raster/wrapped_fetch.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/effect_preview.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/progress.h"
#include "toolkit/user_abort.h"

namespace {

// Blurs a layer or mask with a disc whose radius each pixel's source byte selects. depth_of_field
// settles target and source, opens the undo step and calls variable_blur_apply, which builds the
// kernels, slides a band of wrapped picture rows down the rectangle and, row by row, turns source
// bytes into levels, takes the means and merges them. Finished rows wait in a scratch grid until
// the last one is done, while a preview sends them to its pane instead. The settings are one
// global that the run reads directly, so they must be final before it starts.
constexpr int16_t kVariableBlurNoMemory = 11; // message of string list 1
constexpr int16_t kVariableBlurProgressTitle = 3;

VariableBlurSettings g_variable_blur;

// What a run changes and how its windows are reduced.
struct VariableBlurFlags {
    bool mask = false;         // a mask channel's values (lowest byte)
    bool transparency = false; // the layer's transparency (top byte)
    bool weighted = false;     // colour weighted by opacity, the whole word replaced
    bool inverted = false;     // with weighted: the layer's mask inverted
};

VariableBlurFlags variable_blur_flags(const EffectFrame& frame)
{
    VariableBlurFlags f;
    f.mask = frame.target == EffectFrameTarget::kMask;
    f.transparency = frame.target == EffectFrameTarget::kTransparency;
    // At most one of mask, transparency and weighted is set. With none of them the run changes the
    // three colour bytes and keeps the top byte, which is also how a floater is treated while its
    // transparency is preserved.
    f.weighted = frame.on_floater && frame.layer->mask_in_use != 0 && get_preserve_transparency() == 0 &&
                 !f.mask && !f.transparency;
    f.inverted = f.weighted && frame.layer->mask_inverted != 0;
    return f;
}

// Each mode pairs with the branch of variable_blur_merge for the same flag, which picks the bytes
// taken from the means; change the two together.
BlurMode variable_blur_mode(const VariableBlurFlags& f)
{
    if (f.weighted)
        return BlurMode{.transparency_aware = true, .top_is_coverage = f.inverted};
    if (f.transparency)
        return BlurMode{.top_only = true};
    if (f.mask)
        return BlurMode{.mask_lane = true};
    return BlurMode{};
}

// The grown margin of a weighted or transparency run reads as the inner
// rectangle's edge rows and columns made fully transparent.
void variable_blur_margin_row(FloaterRecord* layer, const OktRect& rect, const OktRect& inner, int32_t y,
                              uint32_t* row)
{
    // The result feeds the luminance source and supplies the bytes the merge keeps; the blur
    // windows come from the band instead. The inner rectangle needs at least one row and column.
    // With inner rows 10 to 19, y = 7 reads row 10 and y = 25 reads row 19. When both rectangles
    // are equal the row comes back unchanged.
    const int32_t width = rect.right - rect.left;
    const int32_t from = std::clamp<int32_t>(y, inner.top, inner.bottom - 1);
    (void)tile_grid_get_row(&layer->color_plane, int16_t(from), rect.left, int16_t(width), row);
    const int32_t first = inner.left - rect.left, last = inner.right - 1 - rect.left;
    const bool outside_row = y < inner.top || y >= inner.bottom;
    for (int32_t i = 0; i < width; ++i) {
        if (i < first)
            row[i] = row[first];
        else if (i > last)
            row[i] = row[last];
        else if (!outside_row)
            continue;
        // Reached by margin pixels alone, since the inner ones have continued. The colour bytes
        // stay those of the edge pixel and the top byte becomes 255.
        row[i] |= 0xFF000000u;
    }
}

// The source bytes of row `y` (target coordinates) from column `x`, whose
// pixels are `pixels`; false when the source gives no values.
bool variable_blur_source_row(const EffectFrame& frame, ChannelNode* channel, int32_t y, int32_t x,
                              int32_t count, const uint32_t* pixels, uint8_t* bytes, uint32_t* scratch)
{
    const int16_t using_source = g_variable_blur.using_source;
    if (using_source == kVariableBlurUsingNone) {
        // A byte of 255 becomes level 0 in the row loop, so without a source every pixel takes the
        // minimum radius.
        std::memset(bytes, 255, size_t(count));
        return true;
    }
    if (channel != nullptr && channel->kind == kChannelKindDocumentMask) {
        // A document mask is addressed in document coordinates, so the layer's position is added:
        // with the layer at h = 40, column 5 reads mask column 45. A floater's own mask, below,
        // needs no shift.
        variable_blur_get_mask_row(frame.document, static_cast<MaskRecord*>(channel->mask),
                                   y + frame.layer->v, x + frame.layer->h, count, bytes);
        return true;
    }
    if (channel != nullptr && channel->kind == kChannelKindFloaterMask) {
        variable_blur_get_mask_row(frame.layer, static_cast<MaskRecord*>(channel->mask), y, x, count, bytes);
        return true;
    }
    StrengthSource source;
    source.using_source = using_source;
    source.channel = channel;
    source.layer = frame.layer;
    // The scratch block is allocated uninitialised and reused from row to row, so it is cleared
    // here to keep an earlier row's words out of this one.
    if (using_source == kVariableBlurUsingClone)
        std::memset(scratch, 0, size_t(count) * sizeof(uint32_t));
    return strength_source_fill(source, y, x, count, pixels, bytes, scratch);
}

// The rows of the widest window around the current row, each kept twice
// (slot s and s + n) so that the rows of any window follow one another.
class VariableBlurBand {
  public:
    // The initialisers depend on the members' declaration order: the allocation uses rows_ and
    // stride_, which must be set first. Extent 10 and width 300 give 21 rows of 320 words, stored
    // twice, 13440 words in all.
    VariableBlurBand(int32_t extent, int32_t width)
        : rows_(2 * extent + 1), stride_(width + 2 * extent),
          words_(new (std::nothrow) uint32_t[size_t(2 * rows_) * size_t(stride_)])
    {
    }
    bool ok() const { return words_ != nullptr; }
    int32_t stride() const { return stride_; }
    // Reads picture row `row` (band row `index` from the band's start).
    void Fetch(FloaterRecord* picture, void* channel, OktPoint offset, int32_t index, int32_t row,
               int32_t first)
    {
        // With 21 rows, band row 25 goes to slots 4 and 25 and replaces band row 4. Without the
        // second copy, a window that starts past slot 0 would run off the end of the ring.
        uint32_t* slot = Slot(index);
        (void)fetch_row_wrapped(picture, channel, row + offset.v, first + offset.h, stride_, slot);
        std::memcpy(slot + size_t(rows_) * size_t(stride_), slot, size_t(stride_) * sizeof(uint32_t));
    }
    // The first of the rows from band row `index` on.
    const uint32_t* From(int32_t index) const
    {
        // Holds while rows index to index + 2 * extent have been fetched and no later one has,
        // because a later fetch overwrites the oldest row. With 21 rows, index 5 gives slots 5 to
        // 25.
        return words_.get() + size_t(index % rows_) * size_t(stride_);
    }

  private:
    uint32_t* Slot(int32_t index) { return words_.get() + size_t(index % rows_) * size_t(stride_); }
    int32_t rows_;
    int32_t stride_;
    std::unique_ptr<uint32_t[]> words_;
};

// The blocks of one run.
struct VariableBlurRows {
    explicit VariableBlurRows(int32_t width)
        : row(new (std::nothrow) uint32_t[size_t(width)]), saved(new (std::nothrow) uint32_t[size_t(width)]),
          means(new (std::nothrow) uint32_t[size_t(width)]),
          scratch(new (std::nothrow) uint32_t[size_t(width)]),
          source(new (std::nothrow) uint8_t[size_t(width)]), levels(new (std::nothrow) uint8_t[size_t(width)])
    {
    }
    // The allocations give null on failure instead of throwing, so this must be checked before any
    // block is used.
    bool ok() const { return row && saved && means && scratch && source && levels; }
    std::unique_ptr<uint32_t[]> row, saved, means, scratch;
    std::unique_ptr<uint8_t[]> source, levels;
};

// The scratch grid a run's rows go to first, freed with the run.
class VariableBlurScratch {
  public:
    VariableBlurScratch(const FloaterRecord* picture, bool bytes) : bytes_(bytes)
    {
        // Mask values are stored four to a 32-bit element, rounded up so that a partial group
        // still has room: a width of 10 takes 3 columns.
        const int16_t columns = int16_t(bytes ? (picture->width + 3) / 4 : picture->width);
        ok_ = tile_grid_init(&grid_, nullptr, columns, picture->height, bytes ? 0xFFFFFFFFu : 0xFF000000u,
                             kElementPacked, 1, 0.0, 0.0);
    }
    ~VariableBlurScratch()
    {
        // Only a grid whose set-up succeeded is freed. Copying is deleted below because two owners
        // would free the same grid twice.
        if (ok_)
            tile_grid_free(&grid_);
    }
    VariableBlurScratch(const VariableBlurScratch&) = delete;
    VariableBlurScratch& operator=(const VariableBlurScratch&) = delete;
    bool ok() const { return ok_; }
    // Rows are stored at the rectangle's own coordinates; the mask offset is left out here and
    // added when the finished rows are written to the mask.
    void Put(int32_t y, int32_t x, int32_t count, const uint32_t* row)
    {
        if (bytes_)
            (void)tile_grid_put_byte_row_from_lane(&grid_, int16_t(y), int16_t(x), int16_t(count), row, 0, 0);
        else
            (void)tile_grid_put_row(&grid_, int16_t(y), int16_t(x), int16_t(count), row);
    }
    void Get(int32_t y, int32_t x, int32_t count, uint32_t* row)
    {
        if (bytes_)
            (void)tile_grid_get_byte_row_to_lane(&grid_, int16_t(y), int16_t(x), int16_t(count), row, 0, 0);
        else
            (void)tile_grid_get_row(&grid_, int16_t(y), int16_t(x), int16_t(count), row);
    }

  private:
    TileGrid grid_{};
    bool bytes_;
    bool ok_ = false;
};

// The means of a row put into its words as the flags say.
void variable_blur_merge(const VariableBlurFlags& f, const uint32_t* means, int32_t count, uint32_t* row)
{
    // Except in the weighted case the kept bytes come from the row itself, so it must still hold
    // the unblurred pixels. In a plain colour run 0x80112233 with mean 0x00445566 becomes
    // 0x80445566.
    for (int32_t i = 0; i < count; ++i) {
        if (f.weighted)
            row[i] = means[i];
        else if (f.transparency)
            row[i] = (means[i] & 0xFF000000u) | (row[i] & 0x00FFFFFFu);
        else if (f.mask)
            row[i] = (row[i] & 0xFFFFFF00u) | (means[i] & 0xFFu);
        else
            row[i] = (row[i] & 0xFF000000u) | (means[i] & 0x00FFFFFFu);
    }
}

int32_t variable_blur_window_area(int32_t radius)
{
    // The shift rounds down, so the negation gives the radius rounded to whole pixels with halves
    // going down. 1.5 gives k = 1 and 9 cells; 10.0 gives k = 10 and 441.
    const int64_t k = -((int64_t(32768) - radius) >> 16);
    return int32_t((2 * k + 1) * (2 * k + 1));
}

} // namespace

VariableBlurSettings& variable_blur_settings()
{
    return g_variable_blur;
}

int32_t variable_blur_fixed_radius(double pixels)
{
    // The finite test is needed because std::clamp passes a NaN through, and converting that to an
    // integer is undefined. Infinity also becomes 1.0, not the largest radius; 2.5 becomes 163840.
    const double held =
        std::isfinite(pixels) ? std::clamp(pixels, kVariableBlurLeastRadius, kVariableBlurMostRadius) : 1.0;
    return int32_t(std::trunc(65536.0 * held + 0.5));
}

int32_t variable_blur_level_radius(int32_t low, int32_t high, int32_t level)
{
    // Dividing by 256 while levels end at 255 keeps the last level just short of high: from 1.0 to
    // 10.0, level 255 is about 9.96. Level 0 is exactly low.
    return int32_t(int64_t(low) + ((int64_t(high - low) * level + 128) >> 8));
}

int64_t variable_blur_memory_need(const OktRect& rect, int32_t low, int32_t high)
{
    // The rectangle's height plays no part, as the row blocks are reused. Width 100 with both
    // radii 1.0 gives 900 + 4 * 2304 + 4 * 9 = 10152.
    int64_t sum = 0, largest = 0;
    for (int32_t i = 0; i < kVariableBlurLevels; ++i) {
        const int64_t area = variable_blur_window_area(variable_blur_level_radius(low, high, i));
        sum += area;
        largest = std::max(largest, area);
    }
    return 9 * int64_t(rect.right - rect.left) + 4 * sum + 4 * largest;
}

int32_t variable_blur_slider_top(const OktRect& rect, int64_t spare)
{
    const int32_t least = variable_blur_fixed_radius(kVariableBlurLeastRadius);
    const int32_t floor = int32_t(kVariableBlurTopFloor * 65536.0);
    const OktFixed nine_tenths = OktFixed(std::trunc(0.9 * 65536.0 + 0.5));
    int32_t top = variable_blur_fixed_radius(kVariableBlurMostRadius);
    // The floor is tested before each step, so the last step may end a little under it: from
    // 100.0, fifteen steps give about 20.6 and a sixteenth about 18.5.
    while (top > floor && variable_blur_memory_need(rect, least, top) >= spare - 100000)
        top = OktFixMul(top, nine_tenths);
    return top;
}

void variable_blur_get_mask_row(FloaterRecord* picture, MaskRecord* mask, int32_t y, int32_t x, int32_t count,
                                uint8_t* bytes)
{
    const int32_t height = picture->height, width = picture->width;
    // Nothing is written to bytes for an empty request or an empty picture.
    if (count <= 0 || height <= 0 || width <= 0)
        return;
    const bool wrap = picture->wrap_on != 0;
    // The remainder of a negative number is negative in C++, so the height is added and the
    // remainder taken again: row -1 of 100 becomes 99.
    const int32_t row = wrap ? ((y % height) + height) % height : std::clamp(y, 0, height - 1);
    if (x >= 0 && x + count <= width) {
        mask_read_row(mask, int16_t(row), int16_t(x), int16_t(count), bytes);
        return;
    }
    // A run that crosses an edge is picked from a copy of the whole mask row. With width 100, x =
    // 98 and count 4, wrapping reads columns 98, 99, 0, 1 and clamping reads 98, 99, 99, 99.
    std::vector<uint8_t> line(static_cast<size_t>(width));
    mask_read_row(mask, int16_t(row), 0, int16_t(width), line.data());
    for (int32_t i = 0; i < count; ++i) {
        const int32_t c = x + i;
        const int32_t at = wrap ? ((c % width) + width) % width : std::clamp(c, 0, width - 1);
        bytes[i] = line[size_t(at)];
    }
}

bool variable_blur_apply(const EffectFrame& frame, const OktRect& rect, const OktRect& inner, bool preview)
{
    const int32_t width = rect.right - rect.left;
    // An empty rectangle counts as a completed run, not a failure.
    if (width <= 0 || rect.bottom <= rect.top)
        return true;
    const int16_t using_source = g_variable_blur.using_source;
    if (!strength_source_usable(using_source))
        return false;
    ChannelNode* channel = strength_source_channel(using_source);
    if (channel != nullptr && channel->kind == kChannelKindComposite)
        return false;
    const VariableBlurFlags flags = variable_blur_flags(frame);
    const BlurMode mode = variable_blur_mode(flags);
    MaskRecord* mask = effect_frame_mask(frame);
    if (flags.mask && mask == nullptr)
        return false;
    // The band's fetches, the mask read and the final mask write must all add this same offset, or
    // the result would land away from where it was read.
    const OktPoint offset = flags.mask ? effect_frame_mask_offset(frame) : OktPoint{0, 0};

    VariableBlurScratch scratch(frame.layer, flags.mask);
    // A preview does not use the scratch grid, so a failed set-up stops only a real run.
    if (!preview && !scratch.ok())
        return false;
    const int32_t low = variable_blur_fixed_radius(g_variable_blur.minimum);
    const int32_t high = variable_blur_fixed_radius(g_variable_blur.maximum);
    const int64_t need = variable_blur_memory_need(rect, low, high);
    (void)tile_cache_make_room(int32_t(std::min<int64_t>(need, INT32_MAX)));
    // The band's height and stride depend on the widest window, so the levels must be built before
    // extent is asked for and the band allocated.
    VariableBlurLevels levels;
    if (!levels.Build(low, high)) {
        alert_message(kVariableBlurNoMemory);
        return false;
    }
    const int32_t extent = levels.extent();
    VariableBlurBand band(extent, width);
    VariableBlurRows rows(width);
    if (!band.ok() || !rows.ok()) {
        alert_message(kVariableBlurNoMemory);
        return false;
    }

    uint32_t* out = nullptr;
    if (preview) {
        out = effect_preview_load_source();
        if (out == nullptr)
            return false;
    } else {
        if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
            OktSetCursor(watch);
        uint8_t title[256] = {};
        OktGetIndString(title, kVariableBlurStrings, kVariableBlurProgressTitle);
        // Progress starts after the allocations have succeeded. From here each way out of a run
        // that is not a preview has to call progress_end.
        progress_begin(title);
    }
    // Starting extent columns to the left puts the window of output column i at band columns i to
    // i + 2 * extent.
    const int32_t first = rect.left - extent;
    const int32_t height = rect.bottom - rect.top;
    const bool margin = flags.weighted || flags.transparency;
    // Band row i holds picture row rect.top - extent + i.
    for (int32_t i = 0; i < 2 * extent; ++i)
        band.Fetch(frame.layer, mask, offset, i, rect.top - extent + i, first);
    int32_t filled = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y, ++filled) {
        const int32_t index = y - rect.top;
        // The loop above leaves the band one row short, and each pass adds the row that completes
        // its window. With extent 10, the first pass fetches band row 20, which is picture row
        // rect.top + 10.
        band.Fetch(frame.layer, mask, offset, index + 2 * extent, y + extent, first);
        uint32_t* row = rows.row.get();
        if (margin)
            variable_blur_margin_row(frame.layer, rect, inner, y, row);
        else
            (void)tile_grid_get_row(&frame.layer->color_plane, int16_t(y), rect.left, int16_t(width), row);
        // The source reads the layer's pixels from row, so this must come before a mask run
        // overwrites their lowest byte.
        if (!variable_blur_source_row(frame, channel, y, rect.left, width, row, rows.source.get(),
                                      rows.scratch.get())) {
            if (!preview)
                progress_end();
            return false;
        }
        if (flags.mask)
            mask_read_row_to_lane(mask, int16_t(y + offset.v), int16_t(rect.left + offset.h), int16_t(width),
                                  row, 0);
        // Saved after the mask byte is in place and before the merge, so the blend gets both the
        // original and the blurred row.
        if (frame.blend)
            std::memcpy(rows.saved.get(), row, size_t(width) * sizeof(uint32_t));
        // Bright means sharp, so the byte is turned round. With radii 1.0 to 10.0, byte 255 is
        // level 0 and radius 1.0; byte 155 is level 100 and radius about 4.52.
        for (int32_t i = 0; i < width; ++i)
            rows.levels[size_t(i)] = uint8_t(255 - rows.source[size_t(i)]);
        levels.Row(band.From(index), band.stride(), rows.levels.get(), width, mode, rows.means.get());
        variable_blur_merge(flags, rows.means.get(), width, row);
        if (frame.blend)
            (void)layer_blend_row_with_canvas(frame.layer, int16_t(y), rect.left, int16_t(width), row,
                                              rows.saved.get(), margin ? 1 : 0);
        // The write position moves on by what effect_preview_finish_row returns. The continue
        // skips the scratch grid and the progress call, so the cancel check below does not apply
        // to a preview.
        if (preview) {
            effect_frame_row_to_preview(frame.target, row, width, out);
            out += effect_preview_finish_row(out, width);
            continue;
        }
        scratch.Put(y, rect.left, width, row);
        const double f = std::clamp(double(index) / double(height), 0.0, 1.0);
        // A true result is taken as a cancel. The finished rows are only in the scratch grid,
        // which its destructor frees, so there is nothing to restore.
        if (progress_update(uint16_t(std::trunc(65535.0 * f + 0.5)), 1)) {
            progress_end();
            return false;
        }
    }
    if (preview) {
        effect_preview_compose(out, filled);
        return true;
    }
    progress_end();
    // The first writes to the picture happen here, after the last return of false. Keep it so:
    // depth_of_field drops its undo step on false, and writing earlier would also let later
    // windows read blurred rows.
    uint32_t* row = rows.row.get();
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        scratch.Get(y, rect.left, width, row);
        if (flags.mask)
            mask_write_row_from_lane(mask, int16_t(y + offset.v), int16_t(rect.left + offset.h),
                                     int16_t(width), row, 0);
        else
            (void)tile_grid_put_row(&frame.layer->color_plane, int16_t(y), rect.left, int16_t(width), row);
    }
    return true;
}

void depth_of_field(uint8_t from_script)
{
    if (g_front_document == nullptr)
        return;
    VariableBlurSettings& s = g_variable_blur;
    // The fallback goes into the shared settings, so the run and the recorded command both use
    // luminance.
    if (s.using_source == kVariableBlurUsingClone && clone_source_document() == nullptr)
        s.using_source = kVariableBlurUsingLuminance;
    EffectFrame frame;
    if (!effect_frame_scope(g_front_document,
                            from_script ? EffectFrameCommit::kSilent : EffectFrameCommit::kAsk, &frame))
        return;
    if (!from_script && !variable_blur_dialog(frame))
        return;
    if (OktWindowRecord* window = front_document_window())
        OktSetPort(window);
    // A source that names nothing (the separator, or a value no pop-up
    // offers) ends the command before anything is opened.
    if (!strength_source_usable(s.using_source))
        return;
    const VariableBlurFlags flags = variable_blur_flags(frame);
    // Kept from before the growth, because the run needs it to tell the margin from the original
    // area.
    const OktRect inner = frame.rect;
    EffectFrame run = frame;
    if (flags.weighted || flags.transparency) {
        // Taken from the held radius the run itself uses and rounded up to whole pixels, so a
        // maximum of 2.5 asks for 3.
        const int32_t grow = int32_t(std::ceil(variable_blur_fixed_radius(s.maximum) / 65536.0));
        run.rect = effect_frame_grown(frame, frame.rect, grow);
    }
    // The step keeps the grown area even where the run stays inside the
    // selection; the run grows only without a mask selection.
    const EffectFrame step = run;
    // With both rectangles equal, variable_blur_margin_row adds no margin.
    if (frame.blend)
        run.rect = inner;
    // Cleared before the run and again after a failed one, so a cancel is neither carried in nor
    // left behind for the next command.
    user_cancelled = 0;
    // The step must be open before the run writes, and it takes the grown area, not the run's
    // possibly smaller one.
    if (!effect_frame_begin_undo(step, kVariableBlurToken)) {
        alert_message(kVariableBlurNoMemory);
        return;
    }
    if (!variable_blur_apply(run, run.rect, inner, false)) {
        // Nothing was written to the picture: the step goes with it.
        (void)undo_perform(1);
        user_cancelled = 0;
        return;
    }
    // Only these two kinds of run replace the top byte, so only they can change the layer's
    // extent. A plain colour or mask run leaves it alone.
    if (step.on_floater && (flags.weighted || flags.transparency))
        layer_update_bounds(step.layer, 0);
    effect_frame_finish(step);
    // Reached only by a completed run; a cancelled dialog, an unusable source or a failed run
    // returns earlier and records nothing.
    variable_blur_record();
}

void bind_variable_blur_commands()
{
    // The bound routine passes 0, the menu form that opens the dialog, and returns true whatever
    // the command's outcome.
    bind_command_routine("depth_of_field", [](const CommandCall&) {
        depth_of_field(0);
        return true;
    });
}
