// palettes/thumbnail.cpp: rendering a thumbnail at a size, and its checkerboard.
#include "palettes/thumbnail.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "layers/row_compositor.h"
#include "platform/okt_memory.h"
#include "platform/okt_pixmaps.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/dialog_pixmaps.h"
#include "shell/front_document.h"

namespace {

// Message 11: not enough memory for the thumbnail.
constexpr int16_t kMessageNoMemory = 11;

constexpr uint32_t kCheckerLight = 0x00FFFFFF;
constexpr uint32_t kCheckerDark = 0x00CCCCCC;

// Rounded to the nearest integer, halves up; none outside 16 bits.
bool nearest16(double value, int16_t* out)
{
    // Floor after adding a half takes 2.5 to 3 and -2.5 to -2. The range test is written as a
    // negated "within" so that a NaN, which fails every comparison, is refused too.
    const double rounded = std::floor(value + 0.5);
    if (!(rounded >= std::numeric_limits<int16_t>::min() && rounded <= std::numeric_limits<int16_t>::max()))
        return false;
    *out = int16_t(rounded);
    return true;
}

// The source column sampled by thumbnail column c, within the source row.
int32_t sampled_column(int32_t c, double step, int32_t source_width)
{
    // The clamp matters when a small source is enlarged: with width 2 and step 0.5, column 3
    // rounds to 2 and is held at 1.
    return std::min<int32_t>(int32_t(std::floor(double(c) * step + 0.5)), source_width - 1);
}

// Set while a thumbnail renders: the rows it borrows are the compositor's.
bool g_building = false;

// Clears the flag on every way out of the row loop; while it is set, a nested Build answers null.
struct BuildScope {
    BuildScope() { g_building = true; }
    ~BuildScope() { g_building = false; }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

} // namespace

CThumbnail::~CThumbnail()
{
    dispose_pixmap(pixmap);
}

void CThumbnail::FillBackgroundRow(int32_t row, int32_t thumb_width, int32_t source_width, double step,
                                   uint32_t* buffer)
{
    // Only the columns that Build will sample are written. The squares are counted in thumbnail
    // pixels, so they stay 4 x 4 at any scale: in row 0, columns 0 to 3 are dark and 4 to 7 light.
    for (int32_t c = 0; c < thumb_width; ++c)
        buffer[sampled_column(c, step, source_width)] =
            ((row / 4 + c / 4) & 1) != 0 ? kCheckerLight : kCheckerDark;
}

OktPixMap* CThumbnail::Build(int32_t requested)
{
    // A map of the right size is returned without asking whether the source has changed;
    // Invalidate on the cache is what drops an outdated one.
    if (pixmap != nullptr && size == requested)
        return pixmap;
    // The old map goes before the checks, so a refused or failed build leaves the thumbnail empty.
    dispose_pixmap(pixmap);
    pixmap = nullptr;
    size = 0;
    const DocumentRecord* front = front_document();
    if (front == nullptr || requested < 1 || front->height < 1 || front->width < 1)
        return nullptr;
    // The layer kinds and the composite share the compositor's rows.
    if (g_building || composite_row_in_progress())
        return nullptr;
    const int32_t height = front->height;
    const int32_t width = front->width;
    // The smaller ratio fits both dimensions: a document 600 high and 800 wide at 32 gives k =
    // 0.04, so 24 rows, 32 columns and a step of 25.
    const double k = std::min(double(requested) / height, double(requested) / width);
    int16_t rows = 0;
    int16_t columns = 0;
    if (!(k > 0.0) || !nearest16(k * height, &rows) || !nearest16(k * width, &columns))
        return nullptr;
    const double step = 1.0 / k;
    // Counts the thumbnail's pixels plus one full source row, in 64 bits so that the product
    // cannot overflow before the limit test.
    const int64_t room = (int64_t(rows) * columns + width) * 4;
    if (room > std::numeric_limits<int32_t>::max() || !tile_cache_make_room(int32_t(room)))
        return nullptr;
    // A map without rows or columns still has a block to point at.
    const int64_t pixel_bytes = std::max<int64_t>(int64_t(rows) * columns * 4, 4);
    auto* pixels = reinterpret_cast<uint32_t*>(OktNewPtrClear(int32_t(pixel_bytes)));
    auto* source_row = reinterpret_cast<uint32_t*>(OktNewPtrClear(width * 4));
    if (pixels == nullptr || source_row == nullptr) {
        OktDisposePtr(pixels);
        OktDisposePtr(source_row);
        alert_message(kMessageNoMemory);
        return nullptr;
    }
    std::vector<int32_t> sample(static_cast<size_t>(columns));
    for (int32_t c = 0; c < columns; ++c)
        sample[size_t(c)] = sampled_column(c, step, width);
    {
        const BuildScope scope;
        double position = 0.0;
        for (int32_t r = 0; r < rows; ++r, position += step) {
            int16_t y = 0;
            nearest16(position, &y);
            y = int16_t(std::min<int32_t>(y, height - 1));
            // The source row is reused, so the background is laid again each time, and before
            // rendering, because the layer kinds blend over it.
            FillBackgroundRow(r, columns, width, step, source_row);
            RenderRow(y, 0, int16_t(width), source_row);
            uint32_t* out = pixels + size_t(r) * size_t(columns);
            for (int32_t c = 0; c < columns; ++c)
                out[c] = source_row[sample[size_t(c)]];
        }
    }
    OktDisposePtr(source_row);
    OktPixMap* map = new_empty_pixmap32();
    // A successful attach hands the pixels to the map; until then they are separate and must be
    // freed on their own.
    if (map == nullptr || !pixmap32_attach(map, rows, columns, pixels)) {
        if (map != nullptr)
            OktDisposePixMap(map);
        OktDisposePtr(pixels);
        return nullptr;
    }
    pixmap = map;
    size = requested;
    return pixmap;
}
