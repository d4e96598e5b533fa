/*
 * Builds, loads, shares and samples a chain of images in which each level is half the size of the
 * one before. A build takes a floater, or the composited rows of a document, as level 0 and
 * box-filters it down. A file-backed pyramid starts from its level table instead, and its levels
 * are read in when sampling first asks for them. Sampling blends two neighbouring levels, and
 * rendering at another resolution calls the sampler once per output pixel. Holders share a pyramid
 * by reference count; the last release frees the levels and closes the file.
 */
#include "layers/image_pyramid.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "layers/row_compositor.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"
#include "shell/progress.h"

// ---- the box reduction ----------------------------------------------------------

uint32_t pyramid_mean4(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    // Each byte's top six bits summed apart from its low two, so that no byte
    // carries into its neighbour: (a + b + c + d + 2) >> 2 exactly, per byte.
    const uint32_t high = ((a >> 2) & 0x3F3F3F3Fu) + ((b >> 2) & 0x3F3F3F3Fu) + ((c >> 2) & 0x3F3F3F3Fu) +
                          ((d >> 2) & 0x3F3F3F3Fu);
    // Four low parts add up to at most 12, and 14 with the rounding 2, so each sum stays inside
    // its byte. For bytes 255, 255, 255 and 254 the high parts give 252 and the low parts 11; (11
    // + 2) >> 2 is 3, which makes 255.
    const uint32_t low = (a & 0x03030303u) + (b & 0x03030303u) + (c & 0x03030303u) + (d & 0x03030303u);
    // The shift drags bits of the next higher byte into the top of each byte; the mask removes
    // them.
    return high + (((low + 0x02020202u) >> 2) & 0x03030303u);
}

namespace {

// Four output pixels from eight pixels of each row: the even and odd pixels
// of both rows widened to 16 bits, summed, rounded and narrowed again.
inline __m128i reduce_pyramid_quad(const uint32_t* upper, const uint32_t* lower)
{
    // The casts to float change no bits. They are there because _mm_shuffle_ps can pick pixels
    // from two registers at once.
    const __m128 u0 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(upper)));
    const __m128 u1 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + 4)));
    const __m128 l0 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lower)));
    const __m128 l1 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + 4)));
    // With pixels 0 to 7 in the two registers, this picks 0, 2, 4, 6 and the next shuffle 1, 3, 5,
    // 7, so that lane k of both holds the pair for output pixel k.
    const __m128i ue = _mm_castps_si128(_mm_shuffle_ps(u0, u1, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i uo = _mm_castps_si128(_mm_shuffle_ps(u0, u1, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m128i le = _mm_castps_si128(_mm_shuffle_ps(l0, l1, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i lo = _mm_castps_si128(_mm_shuffle_ps(l0, l1, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m128i zero = _mm_setzero_si128();
    const __m128i two = _mm_set1_epi16(2);
    // Four bytes and the rounding 2 come to at most 1022, well within 16 bits.
    __m128i first = _mm_add_epi16(_mm_unpacklo_epi8(ue, zero), _mm_unpacklo_epi8(uo, zero));
    first = _mm_add_epi16(first, _mm_add_epi16(_mm_unpacklo_epi8(le, zero), _mm_unpacklo_epi8(lo, zero)));
    __m128i second = _mm_add_epi16(_mm_unpackhi_epi8(ue, zero), _mm_unpackhi_epi8(uo, zero));
    second = _mm_add_epi16(second, _mm_add_epi16(_mm_unpackhi_epi8(le, zero), _mm_unpackhi_epi8(lo, zero)));
    first = _mm_srli_epi16(_mm_add_epi16(first, two), 2);
    second = _mm_srli_epi16(_mm_add_epi16(second, two), 2);
    // After the shift no value exceeds 255, so the saturation changes nothing. The low half
    // carries output pixels 0 and 1, the high half 2 and 3.
    return _mm_packus_epi16(first, second);
}

} // namespace

// Writes (source_width + 1) / 2 pixels. For a width of 11 there are five pairs: four go through
// the SSE2 step, the fifth through pyramid_mean4, and the lone pixel 10 makes the sixth output.
// Both paths round alike, so where the split falls does not show.
void pyramid_reduce_row(const uint32_t* upper, const uint32_t* lower, int32_t source_width, uint32_t* out)
{
    const int32_t pairs = source_width / 2;
    int32_t k = 0;
    for (; k + 4 <= pairs; k += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         reduce_pyramid_quad(upper + 2 * k, lower + 2 * k));
    for (; k < pairs; ++k)
        out[k] = pyramid_mean4(upper[2 * k], upper[2 * k + 1], lower[2 * k], lower[2 * k + 1]);
    // An odd last column has no right neighbour, so its pixel counts twice in each row. This keeps
    // the weights at a quarter and avoids reading past the row.
    if (source_width & 1) {
        const uint32_t a = upper[source_width - 1], c = lower[source_width - 1];
        out[pairs] = pyramid_mean4(a, a, c, c);
    }
}

// ---- building --------------------------------------------------------------------

namespace {

// The buffers and the record of one build; whatever is still held when the
// build ends early is given back here.
class PyramidBuild {
  public:
    // After finish() the record has been handed over and just the row buffers are freed here. The
    // levels are not released by this destructor, so a build must not be abandoned once level 0 is
    // attached.
    ~PyramidBuild()
    {
        OktDisposePtr(upper_);
        OktDisposePtr(lower_);
        OktDisposePtr(reduced_);
        if (pyramid_ != nullptr) {
            // The record was made by placement new in a raw block, so its destructor has to run
            // before the block is given back.
            pyramid_->~ImagePyramid();
            OktDisposePtr(pyramid_);
        }
    }

    bool allocate(int32_t width)
    {
        // Rounding up to even leaves room for the output of an odd last column. A width of 5 gives
        // 6: 24 bytes for each source row and 12 for the three reduced pixels.
        const int32_t even = (width + 1) & ~1;
        void* block = OktNewPtrClear(int32_t(sizeof(ImagePyramid)));
        if (block != nullptr)
            pyramid_ = new (block) ImagePyramid();
        upper_ = reinterpret_cast<uint32_t*>(OktNewPtr(even * 4));
        lower_ = reinterpret_cast<uint32_t*>(OktNewPtr(even * 4));
        reduced_ = reinterpret_cast<uint32_t*>(OktNewPtr(even * 2));
        // When some of the allocations fail, the others stay in the members for the destructor to
        // free.
        return pyramid_ != nullptr && upper_ != nullptr && lower_ != nullptr && reduced_ != nullptr;
    }

    // Level 0 for a document: a layer holding its composited rows.
    static FloaterRecord* composite_document(DocumentRecord* document)
    {
        FloaterRecord* layer = layer_new_image(document->height, document->width, 0xFF000000u);
        if (layer == nullptr)
            return nullptr;
        uint32_t* row = reinterpret_cast<uint32_t*>(OktNewPtr(int32_t(document->width) * 4));
        // The row cache must be reset successfully before the first composite_row; if the row
        // buffer or the reset fails, the loop does not run.
        bool done = row != nullptr && composite_reset_row_cache();
        for (int16_t y = 0; done && y < document->height; ++y) {
            composite_row(document, y, 0, document->width, row, 0);
            done = tile_grid_put_row(&layer->color_plane, y, 0, document->width, row);
        }
        // Ends the compositing on failure as well as success, once the row buffer was obtained.
        if (row != nullptr)
            composite_end();
        OktDisposePtr(row);
        if (!done) {
            picture_release(layer);
            return nullptr;
        }
        return layer;
    }

    // Halves the last level while a side is 121 or more, ten levels at most.
    void make_levels()
    {
        // The shares run 49152, 12288, 3072 and so on. Even after nine reductions they add up to
        // 65535, so the position still fits the 16 bits progress_update is given.
        uint32_t share = 0xC000; // 3/4 of the bar for level 1, a quarter of that for each next one
        uint32_t base = 0;
        while (pyramid_->count < kPyramidMaxLevels) {
            FloaterRecord* last = pyramid_->levels[pyramid_->count - 1];
            // Both sides must be small to stop: 300 by 100 goes to 150 by 50 and then 75 by 25,
            // where it ends.
            if (last->height < kPyramidHalveFrom && last->width < kPyramidHalveFrom)
                return;
            FloaterRecord* next = layer_new_image(int16_t((last->height + 1) / 2),
                                                  int16_t((last->width + 1) / 2), last->color_plane.fill);
            // Running short of memory is not an error for the build: the levels finished so far
            // make a shorter, usable pyramid.
            if (next == nullptr)
                return;
            if (!reduce_level(last, next, base, share)) {
                picture_release(next);
                return;
            }
            // The count grows after the level is completely filled, so the indexes below it refer
            // to finished levels.
            pyramid_->levels[pyramid_->count++] = next;
            base += share;
            share /= 4;
        }
    }

    // Passes ownership to the caller, who holds the first reference and gives it up through
    // release_image_pyramid. Clearing pyramid_ keeps the destructor from freeing the record.
    ImagePyramid* finish()
    {
        ImagePyramid* pyramid = pyramid_;
        pyramid_ = nullptr;
        pyramid->references = 1;
        pyramid->file_backed = 0;
        for (int16_t i = 0; i < pyramid->count; ++i) {
            const FloaterRecord* level = pyramid->levels[i];
            // The -1 stands for no tiles in a file; pyramid_level_entry_sound refuses a negative
            // first tile.
            pyramid->level_table[i] = {level->height, level->width, level->color_plane.columns,
                                       level->color_plane.rows, -1};
        }
        pyramid->resolution = kPyramidDefaultResolution;
        pyramid->resolution_unit = 1;
        return pyramid;
    }

    ImagePyramid* pyramid() { return pyramid_; }

  private:
    // Two source rows make one target row. With a height of 5 the passes start at rows 0, 2 and 4
    // and fill target rows 0, 1 and 2.
    bool reduce_level(FloaterRecord* from, FloaterRecord* to, uint32_t base, uint32_t share)
    {
        const int16_t width = from->width;
        const int16_t height = from->height;
        for (int16_t j = 0; j < height; j = int16_t(j + 2)) {
            if (!tile_grid_get_row(&from->color_plane, j, 0, width, upper_))
                return false;
            // An odd last row has no partner below and is averaged with itself.
            const uint32_t* lower = upper_;
            if (j + 1 < height) {
                if (!tile_grid_get_row(&from->color_plane, int16_t(j + 1), 0, width, lower_))
                    return false;
                lower = lower_;
            }
            pyramid_reduce_row(upper_, lower, width, reduced_);
            if (!tile_grid_put_row(&to->color_plane, int16_t(j / 2), 0, to->width, reduced_))
                return false;
            // j is even, so this test passes once in 32 source rows and keeps progress calls rare.
            if ((j & 30) == 0)
                (void)progress_update(uint16_t(base + uint64_t(share) * uint32_t(j) / uint32_t(height)), 1);
        }
        return true;
    }

    ImagePyramid* pyramid_ = nullptr;
    uint32_t* upper_ = nullptr;
    uint32_t* lower_ = nullptr;
    uint32_t* reduced_ = nullptr;
};

} // namespace

// A floater is not copied: it becomes level 0 itself and belongs to the pyramid from then on. A
// document stays with the caller, since its composite is used instead. When null is returned, the
// source has not been taken over.
ImagePyramid* build_image_pyramid(FloaterRecord* source)
{
    if (source == nullptr || source->height <= 0 || source->width <= 0)
        return nullptr;
    PyramidBuild build;
    if (!build.allocate(source->width))
        return nullptr;
    FloaterRecord* base = source;
    if (source->is_document != 0) {
        base = PyramidBuild::composite_document(static_cast<DocumentRecord*>(source));
        if (base == nullptr)
            return nullptr;
    }
    // make_levels reads the level at count - 1, so level 0 and the count must be in place first.
    // From here on there is no early return.
    build.pyramid()->levels[0] = base;
    build.pyramid()->count = 1;
    uint8_t title[256];
    OktGetIndString(title, kGeneralMessagesList, kPyramidBuildProgressString);
    progress_begin(title);
    build.make_levels();
    progress_end();
    return build.finish();
}

// ---- file-backed levels ------------------------------------------------------------

namespace {

// The table entry of a level fits a picture of that size in whole tiles and
// every tile of it lies inside the file and within reach of a 32-bit position.
bool pyramid_level_entry_sound(const ImagePyramid& pyramid, const PyramidLevel& entry, int64_t file_length)
{
    if (entry.height < 1 || entry.width < 1 || entry.height > kPictureMaxSide ||
        entry.width > kPictureMaxSide)
        return false;
    // The tile counts must be the sides divided by the tile side, rounded up, because
    // load_pyramid_level walks the tiles by these counts.
    if (entry.tile_columns != (entry.width + kPyramidTileSide - 1) / kPyramidTileSide ||
        entry.tile_rows != (entry.height + kPyramidTileSide - 1) / kPyramidTileSide)
        return false;
    if (entry.first_tile < 0 || pyramid.tile_stride < kPyramidTileBytes)
        return false;
    const int64_t tiles = int64_t(entry.tile_columns) * entry.tile_rows;
    // The end of the last tile, computed in 64 bits. With first tile 2 and 3 by 2 tiles, the last
    // is number 7, so the end is 7 strides plus one tile. The 32-bit limit on it lets
    // load_pyramid_level compute its starting position in 32 bits.
    const int64_t end = (int64_t(entry.first_tile) + tiles - 1) * pyramid.tile_stride + kPyramidTileBytes;
    return end <= file_length && end <= std::numeric_limits<int32_t>::max();
}

// One tile read at `position` and put, turned from big-endian, into the
// level's tile at (row, column), as far as the level's rows reach.
bool read_pyramid_tile(int16_t file, int32_t position, uint8_t* buffer, FloaterRecord* level, int16_t row,
                       int16_t column)
{
    OktParamBlock pb{};
    pb.refNum = file;
    pb.buffer = buffer;
    pb.reqCount = kPyramidTileBytes;
    pb.posMode = 1;
    pb.posOffset = position;
    // A short read counts as a failure, so stale buffer contents are not put into the level.
    if (OktPBReadSync(&pb) != 0 || pb.actCount != kPyramidTileBytes)
        return false;
    const int16_t top = int16_t(row * kPyramidTileSide);
    const int16_t left = int16_t(column * kPyramidTileSide);
    for (int16_t y = 0; y < kPyramidTileSide; ++y)
        if (!tile_grid_put_row_big_endian(&level->color_plane, int16_t(top + y), left, kPyramidTileSide,
                                          buffer + int32_t(y) * kPyramidTileSide * 4))
            return false;
    return true;
}

} // namespace

// Succeeds at once for a level already in memory. On failure the slot stays null, so a later call
// tries again.
bool load_pyramid_level(ImagePyramid* pyramid, int16_t level)
{
    if (pyramid == nullptr || level < 0 || level >= pyramid->count || level >= kPyramidMaxLevels)
        return false;
    if (pyramid->levels[level] != nullptr)
        return true;
    if (pyramid->file_backed == 0)
        return false;
    OktParamBlock eof{};
    eof.refNum = pyramid->file_reference;
    if (OktPBGetEOFSync(&eof) != 0)
        return false;
    const PyramidLevel& entry = pyramid->level_table[level];
    if (!pyramid_level_entry_sound(*pyramid, entry, eof.misc))
        return false;
    FloaterRecord* layer = layer_new_image(entry.height, entry.width, 0xFF000000u);
    if (layer == nullptr)
        return false;
    uint8_t* buffer = reinterpret_cast<uint8_t*>(OktNewPtr(kPyramidTileBytes));
    // The new layer's own tile grid must agree with the table, since each file tile is put at the
    // same row and column in it.
    bool done = buffer != nullptr && layer->color_plane.columns == entry.tile_columns &&
                layer->color_plane.rows == entry.tile_rows;
    // Tiles are numbered from the start of the file in strides, and follow one another left to
    // right, then top to bottom.
    int32_t position = entry.first_tile * pyramid->tile_stride;
    for (int16_t row = 0; done && row < entry.tile_rows; ++row)
        for (int16_t column = 0; done && column < entry.tile_columns; ++column) {
            done = read_pyramid_tile(pyramid->file_reference, position, buffer, layer, row, column);
            position += pyramid->tile_stride;
        }
    OktDisposePtr(buffer);
    if (!done) {
        picture_release(layer);
        return false;
    }
    // Attached after the last tile is in, so the sampler does not see a half-read level.
    pyramid->levels[level] = layer;
    return true;
}

// ---- holders ----------------------------------------------------------------------

void retain_image_pyramid(ImagePyramid* pyramid)
{
    if (pyramid != nullptr)
        ++pyramid->references;
}

// Each retain needs one matching release, as does the reference set by finish(). While other
// holders remain, this just lowers the count.
void release_image_pyramid(ImagePyramid* pyramid)
{
    if (pyramid == nullptr || --pyramid->references > 0)
        return;
    // Level 0 of a pyramid built in memory may be the caller's former floater and goes through
    // release_floater; one read from a file is released as a plain picture.
    FloaterRecord* base = pyramid->levels[0];
    if (pyramid->file_backed != 0 || base == nullptr || base->is_document != 0)
        picture_release(base);
    else
        release_floater(base);
    for (int16_t i = 1; i < pyramid->count && i < kPyramidMaxLevels; ++i)
        picture_release(pyramid->levels[i]);
    // The file stays open until the last holder leaves because any level may still have to be read
    // from it.
    if (pyramid->file_backed != 0) {
        OktParamBlock pb{};
        pb.refNum = pyramid->file_reference;
        (void)OktPBCloseSync(&pb);
    }
    pyramid->~ImagePyramid();
    OktDisposePtr(pyramid);
}

// ---- sampling -----------------------------------------------------------------------

namespace {

// Still null when the level cannot be loaded, which the callers must check.
FloaterRecord* pyramid_level_floater(ImagePyramid* pyramid, int16_t level)
{
    if (pyramid->levels[level] == nullptr)
        (void)load_pyramid_level(pyramid, level);
    return pyramid->levels[level];
}

} // namespace

// Takes x, y and level in 16.16, with x and y measured in level 0 pixels. Level 0x18000 is 1.5, an
// even blend of levels 1 and 2. Negative levels use level 0, and levels past the last use the last
// one unblended. When a needed level cannot be had, the result is 0xFF000000.
uint32_t sample_pyramid_trilinear(ImagePyramid* pyramid, int32_t x, int32_t y, int32_t level)
{
    if (pyramid == nullptr || pyramid->count < 1 || pyramid->count > kPyramidMaxLevels)
        return 0xFF000000u;
    const int16_t last = int16_t(pyramid->count - 1);
    int16_t d = 0;
    int32_t fraction = 0;
    if (level >= 0) {
        d = int16_t(std::min<int32_t>(level >> 16, last));
        // Clearing the fraction at the last level guarantees that d + 1 below is a valid index.
        fraction = d >= last ? 0 : level & 0xFFFF;
    }
    FloaterRecord* near = pyramid_level_floater(pyramid, d);
    if (near == nullptr)
        return 0xFF000000u;
    // A whole level needs one lookup, and the next level is not loaded for it. Shifting by d turns
    // level 0 coordinates into those of level d.
    if (fraction == 0)
        return layer_sample_bilinear_mmx(near, (x >> d) + 0x8000, (y >> d) + 0x8000);
    FloaterRecord* far = pyramid_level_floater(pyramid, int16_t(d + 1));
    if (far == nullptr)
        return 0xFF000000u;
    uint16_t a[4], b[4];
    (void)layer_fetch_2x2(near, x >> d, y >> d, a);
    (void)layer_fetch_2x2(far, x >> (d + 1), y >> (d + 1), b);
    // The channels come top byte first.
    uint32_t pixel = 0;
    // Channels are blended on a scale where 4096 is full. With 1000 near, 3000 far and a fraction
    // of 0x8000 the blend is 2000, which becomes byte 125; 4096 becomes 255.
    for (int channel = 0; channel < 4; ++channel) {
        const int32_t c =
            a[channel] + int32_t((int64_t(fraction) * (b[channel] - a[channel]) + 0x8000) >> 16);
        pixel |= uint32_t(std::clamp((c * 255 + 2048) >> 12, 0, 255)) << (8 * (3 - channel));
    }
    return pixel;
}

// Returns a new picture, or null when the sizes or the memory do not allow one. A pyramid at 300
// per inch rendered at 150 gives ratio 2: half the width and height, a step of 0x20000 and level
// 0x10000 before the bias. A positive bias moves towards smaller levels. When enlarging, the
// logarithm is negative and, without a bias, level 0 is sampled.
DocumentRecord* render_pyramid_at_resolution(ImagePyramid* pyramid, int32_t resolution, int16_t unit,
                                             int32_t bias)
{
    if (pyramid == nullptr || resolution <= 0 || pyramid->resolution <= 0 || pyramid->count < 1)
        return nullptr;
    // The size comes from the table, so a file-backed pyramid need not have level 0 in memory.
    const PyramidLevel& base = pyramid->level_table[0];
    // Resolutions are 16.16; unit 1 is per inch and other units are taken as per centimetre, so
    // 100 becomes 254 per inch.
    auto per_inch = [](int32_t value, int16_t per) { return value / 65536.0 * (per == 1 ? 1.0 : 2.54); };
    const double ratio = per_inch(pyramid->resolution, pyramid->resolution_unit) / per_inch(resolution, unit);
    const double height = std::floor(base.height / ratio + 0.5);
    const double width = std::floor(base.width / ratio + 0.5);
    const double step = ratio * 65536.0;
    const double level = std::log2(ratio) * 65536.0 + bias;
    // Stating the accepted range and negating it refuses NaN too, and keeps the casts below within
    // range.
    if (!(height >= 1 && height <= kPictureMaxSide && width >= 1 && width <= kPictureMaxSide) ||
        !(step <= std::numeric_limits<int32_t>::max() &&
          std::fabs(level) <= std::numeric_limits<int32_t>::max()))
        return nullptr;
    DocumentRecord* picture = picture_new_default(int16_t(height), int16_t(width), nullptr, 0xFFFFFFFFu, 0);
    uint32_t* row = reinterpret_cast<uint32_t*>(OktNewPtr(int32_t(width) * 4));
    if (picture == nullptr || row == nullptr) {
        OktDisposePtr(row);
        picture_release(picture);
        return nullptr;
    }
    picture->resolution = float(per_inch(resolution, unit));
    const int64_t fixed_step = int64_t(step);
    uint8_t title[256];
    OktGetIndString(title, kGeneralMessagesList, kPyramidRenderProgressString);
    progress_begin(title);
    for (int16_t y = 0; y < picture->height; ++y) {
        // The product is formed in 64 bits and capped, because the sampler takes 32-bit
        // coordinates.
        const int64_t v = std::min<int64_t>(y * fixed_step, std::numeric_limits<int32_t>::max());
        for (int16_t x = 0; x < picture->width; ++x) {
            const int64_t u = std::min<int64_t>(x * fixed_step, std::numeric_limits<int32_t>::max());
            row[x] = sample_pyramid_trilinear(pyramid, int32_t(u), int32_t(v), int32_t(level));
        }
        (void)tile_grid_put_row(&picture->color_plane, y, 0, picture->width, row);
        (void)progress_update(uint16_t(uint32_t(y) * 0xFFFFu / uint32_t(picture->height)), 1);
    }
    progress_end();
    OktDisposePtr(row);
    return picture;
}
