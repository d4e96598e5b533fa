// materials/paper_grain.cpp: the paper resource, loading it into the grain
// buffer, and the grain lookups.
#include "materials/paper_grain.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/okt_cursors.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/grey_map_scale.h"
#include "raster/tile_store.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/loop_services.h"
#include "toolkit/fixed_point.h"

namespace {

constexpr int16_t kAlertPaperNotFound = 15;
constexpr int16_t kAlertPaperEmpty = 91;
constexpr int16_t kAlertNoMemory = 11;
// Headroom of 131072 bytes that fetch_paper wants left over on top of the paper's own size.
constexpr int32_t kLoadReserve = 0x20000;
// The per-event change mask's paper bit.
constexpr uint32_t kChangedPaper = 4;

// Sole owner of the grain bytes. g_lookup.grain and the pointers handed out by grain_buffer and
// paper_grain_run point into it, so they go stale as soon as another buffer is moved in.
std::unique_ptr<uint8_t[]> g_grain;
// Readers that hold the grain, and the load that waits for them.
int g_holders = 0;
// One request is kept, not a queue: a second load asked for during the same hold overwrites the
// name, and the last one wins.
bool g_load_pending = false;
uint8_t g_pending_name[64] = {};

// Put together byte by byte, so neither the machine's byte order nor the alignment of p matters.
// The bytes 01 02 read as 0x0102 big-endian and as 0x0201 otherwise.
uint16_t load16(const uint8_t* p, bool big_endian)
{
    return big_endian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

void store16(uint8_t* p, uint16_t v, bool big_endian)
{
    p[big_endian ? 0 : 1] = uint8_t(v >> 8);
    p[big_endian ? 1 : 0] = uint8_t(v);
}

uint32_t load32le(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void store32le(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Another name for the object defined after this namespace, so that install_paper_resource and the
// two wrap helpers work on the same state that paper_grain_detail shows to other code.
GrainLookup& g_lookup = paper_grain_detail::lookup;

// The argument may be negative, as a canvas row less the paper's offset. Callers use the result as
// a row index without a further test, so g_lookup.rows must always be set from the same row count
// as the buffer.
int32_t wrap_row(int32_t value)
{
    return g_lookup.rows.of(value);
}

int32_t wrap_column(int32_t value)
{
    return g_lookup.columns.of(value);
}

// The resource as stored, detached, or null after the alert that says why.
OktHandle fetch_paper(const uint8_t* name, bool is_32bit)
{
    CurrentPaper& paper = current_paper();
    // The current resource file is shared state. It is put back on the one path out of the search,
    // before an alert can come up.
    const int16_t saved = OktCurResFile();
    OktHandle resource = nullptr;
    if (paper.library_file > 0) {
        OktUseResFile(paper.library_file);
        // With loading off the call finds the resource but leaves its data on disk, so its size
        // can be asked and room made first. The switch is global and must go back on before
        // anything else reads a resource.
        OktSetResLoad(false);
        resource = OktGet1NamedResource(OktFourCC(is_32bit ? "QWFP" : "QWPG"), name);
        OktSetResLoad(true);
    }
    OktUseResFile(saved);
    if (resource == nullptr) {
        alert_message(kAlertPaperNotFound);
        return nullptr;
    }
    // A paper already in memory costs nothing more, so its size counts only when the handle is
    // empty. With 100000 bytes free and a paper of 50000, need is 100000 - 131072 - 50000 =
    // -81072, and the tile cache is asked for 81072 bytes.
    const int32_t need = OktFreeMem() - kLoadReserve - (*resource == nullptr ? OktSizeResource(resource) : 0);
    if (need < 0)
        (void)tile_cache_release(-need);
    // Load first, then detach: a detached handle no longer belongs to the file and could not be
    // filled from it. From here on the handle is disposed of, not released.
    OktLoadResource(resource);
    OktDetachResource(resource);
    if (*resource == nullptr || size_t(OktGetHandleSize(resource)) < kPaperHeaderSize) {
        OktDisposeHandle(resource);
        alert_message(kAlertPaperEmpty);
        return nullptr;
    }
    return resource;
}

// Fills every row of a new buffer from the paper's rows, read cyclically.
std::unique_ptr<uint8_t[]> convert_paper(const uint8_t* bytes, const PaperHeader& header, bool is_32bit,
                                         size_t stride)
{
    const size_t width = header.width, rows = header.rows;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[rows * stride]);
    if (!buffer)
        return nullptr;
    const CurrentPaper& paper = current_paper();
    const size_t pixel_bytes = is_32bit ? 4 : 1;
    for (size_t r = 0; r < rows; ++r) {
        // Stored rows follow each other without padding, so row r starts r x width pixels after
        // first_row. The caller must have passed the header through paper_resource_fits, since
        // nothing is checked here.
        const uint8_t* source = bytes + header.first_row + r * width * pixel_bytes;
        uint8_t* out = buffer.get() + r * stride;
        for (size_t k = 0; k < width; ++k) {
            const uint8_t* p = source + k * pixel_bytes;
            // A 32-bit pixel gives the mean of its first three bytes, rounded to the nearest: 10,
            // 10, 12 gives 33 / 3 = 11, and 10, 10, 11 gives 32 / 3 = 10. The fourth byte is
            // ignored.
            const int32_t grey = is_32bit ? (p[0] + p[1] + p[2] + 1) / 3 : p[0];
            out[k] = convert_grain_value(grey, paper.contrast, paper.brightness);
        }
        // Must run upwards, because the tail can be longer than the paper is wide and then copies
        // from itself. At width 60 and stride 300, out[60] takes out[0] and out[120] takes the
        // out[60] just written.
        for (size_t k = width; k < stride; ++k)
            out[k] = out[k - width];
    }
    return buffer;
}

void push_paper_size()
{
    set_state_value(kStatePaperRows, current_paper().rows, true);
    set_state_value(kStatePaperColumns, current_paper().width, true);
}

} // namespace

GrainLookup paper_grain_detail::lookup;

// Reads fixed offsets instead of copying the struct whole: the stored 32-bit fields start at
// offset 10, where a compiler normally pads to 12. The caller must have made sure of 22 readable
// bytes.
PaperHeader read_paper_header(const uint8_t* bytes, bool big_endian_shorts)
{
    PaperHeader h;
    h.kind = load16(bytes, big_endian_shorts);
    h.width = load16(bytes + 2, big_endian_shorts);
    h.rows = load16(bytes + 4, big_endian_shorts);
    h.zero = load16(bytes + 6, big_endian_shorts);
    h.one = load16(bytes + 8, big_endian_shorts);
    h.resolution = load32le(bytes + 10);
    h.reserved = load32le(bytes + 14);
    h.first_row = load32le(bytes + 18);
    return h;
}

void write_paper_header(const PaperHeader& h, uint8_t* bytes, bool big_endian_shorts)
{
    store16(bytes, h.kind, big_endian_shorts);
    store16(bytes + 2, h.width, big_endian_shorts);
    store16(bytes + 4, h.rows, big_endian_shorts);
    store16(bytes + 6, h.zero, big_endian_shorts);
    store16(bytes + 8, h.one, big_endian_shorts);
    store32le(bytes + 10, h.resolution);
    store32le(bytes + 14, h.reserved);
    store32le(bytes + 18, h.first_row);
}

bool paper_resource_fits(const PaperHeader& header, size_t size, bool is_32bit)
{
    if (header.width == 0 || header.rows == 0 || header.first_row < kPaperHeaderSize ||
        header.first_row > size)
        return false;
    // The test above has shown first_row <= size, so the subtraction below cannot wrap. An 8-bit
    // paper of 100 x 50 starting at 22 needs 5000 bytes there, hence a size of at least 5022.
    const size_t pixels = size_t(header.width) * header.rows * (is_32bit ? 4 : 1);
    return pixels <= size - header.first_row;
}

uint8_t convert_grain_value(int32_t grey, int32_t contrast, int32_t brightness)
{
    // The default settings change nothing: grey 200 gives 72 x 65536 >> 8 = 18432, plus 32768 is
    // 51200, and >> 8 is 200 again. At contrast 0x20000 the same grey comes to 272 and is clamped
    // to 255. The product is 64-bit because a large contrast would overflow 32 bits.
    const int64_t value = ((((int64_t(grey) - 128) * contrast) >> 8) + brightness) >> 8;
    return uint8_t(std::clamp<int64_t>(value, 0, 255));
}

size_t grain_stride(size_t width)
{
    // A width of 100 gives 340, so a run of 240 from the last column, 99, ends at 339 and stays
    // inside the row.
    return std::max<size_t>(width + 240, 300);
}

CurrentPaper& current_paper()
{
    static CurrentPaper paper;
    return paper;
}

const uint8_t* grain_buffer()
{
    return g_grain.get();
}

bool install_paper_resource(OktHandle resource, bool is_32bit)
{
    // The handle is used up on success and failure alike, so a caller must not touch it
    // afterwards. Nothing of the current paper changes until the new buffer is complete.
    CurrentPaper& paper = current_paper();
    if (resource == nullptr || *resource == nullptr ||
        size_t(OktGetHandleSize(resource)) < kPaperHeaderSize) {
        OktDisposeHandle(resource);
        alert_message(kAlertPaperEmpty);
        return false;
    }
    // The five 16-bit fields of an 8-bit paper are stored big-endian: in
    // machine order from here on, as the scaler reads them.
    if (!is_32bit) {
        // Rewrites the header in place, which may happen once per stored resource: a second pass
        // would swap the fields back.
        uint8_t* bytes = reinterpret_cast<uint8_t*>(*resource);
        write_paper_header(read_paper_header(bytes, true), bytes, false);
    }
    // The header comes from a library file: its rows must lie inside it
    // before the scaler or the conversion reads one.
    if (!paper_resource_fits(read_paper_header(reinterpret_cast<const uint8_t*>(*resource), false),
                             size_t(OktGetHandleSize(resource)), is_32bit)) {
        OktDisposeHandle(resource);
        alert_message(kAlertPaperEmpty);
        return false;
    }
    // Scaling applies to 8-bit papers only. A null from the scaler is not a failure here; the
    // paper then loads at its stored size.
    if (!is_32bit && paper.scale != kFixedOne) {
        if (OktHandle scaled = grey_map_scale(resource, paper.scale)) {
            OktDisposeHandle(resource);
            resource = scaled;
        }
    }
    // Taken only now, because scaling may have put another handle in place of the first. The
    // result brings its own header, so the size check is repeated on it.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*resource);
    const PaperHeader header = read_paper_header(bytes, false);
    if (!paper_resource_fits(header, size_t(OktGetHandleSize(resource)), is_32bit)) {
        OktDisposeHandle(resource);
        alert_message(kAlertPaperEmpty);
        return false;
    }
    const size_t stride = grain_stride(header.width);
    // The new buffer is made before the old one goes, so a load that fails
    // for memory leaves the old paper in use.
    std::unique_ptr<uint8_t[]> buffer = convert_paper(bytes, header, is_32bit, stride);
    OktDisposeHandle(resource);
    if (!buffer) {
        alert_message(kAlertNoMemory);
        return false;
    }
    // Buffer, dimensions and lookup describe one paper and change together. They must all be set
    // before invert_paper_grain, which walks the buffer by rows, width and stride.
    g_grain = std::move(buffer);
    paper.rows = int16_t(header.rows);
    paper.width = int16_t(header.width);
    paper.stride = stride;
    g_lookup.grain = g_grain.get();
    g_lookup.stride = stride;
    g_lookup.rows = GrainWrap(header.rows);
    g_lookup.columns = GrainWrap(header.width);
    push_paper_size();
    // The movie's grain offset (no movie operation has set one).
    paper.offset_row = paper.offset_column = 0;
    // The conversion ignores the inversion setting, so a fresh buffer is upright and has to be
    // inverted on each load.
    if (paper.inverted)
        invert_paper_grain();
    command_change_flags |= kChangedPaper;
    return true;
}

bool load_paper(const uint8_t* name)
{
    if (g_holders > 0) {
        // A stroke or an effect reads the grain now: the load runs when it ends.
        std::memcpy(g_pending_name, name, size_t(std::min<uint8_t>(name[0], 63)) + 1);
        // The copy brought the original length byte along, so it is cut to the characters kept: a
        // name of 80 is stored as 63.
        g_pending_name[0] = std::min<uint8_t>(name[0], 63);
        g_load_pending = true;
        return true;
    }
    // Library, format and settings are read when the load really runs. A load that waited
    // therefore uses what is current at the last release, not at the request.
    const bool is_32bit = current_paper().library_is_32bit != 0;
    OktHandle resource = fetch_paper(name, is_32bit);
    return resource != nullptr && install_paper_resource(resource, is_32bit);
}

void hold_paper_grain()
{
    ++g_holders;
}

void release_paper_grain()
{
    // Holds nest, and a release without a hold does nothing. The count is already 0 when the
    // waiting load starts, so it runs at once instead of being put off again. Its result is
    // dropped; a failure shows only through its alert.
    if (g_holders > 0 && --g_holders == 0 && g_load_pending) {
        g_load_pending = false;
        (void)load_paper(g_pending_name);
    }
}

bool load_paper_with_defaults(const uint8_t* name)
{
    CurrentPaper& paper = current_paper();
    // Set before the load, because the conversion reads contrast and brightness, and the
    // installing step reads scale and inversion.
    paper.scale = kFixedOne;
    paper.contrast = kFixedOne;
    paper.brightness = 0x8000;
    paper.inverted = 0;
    const bool loaded = load_paper(name);
    OktInitCursor();
    if (!loaded)
        return false;
    std::memset(paper.paper_name, 0, sizeof paper.paper_name);
    std::memcpy(paper.paper_name, name, std::min<size_t>(name[0], sizeof paper.paper_name - 1) + 1);
    paper.paper_name[0] = uint8_t(std::min<size_t>(name[0], sizeof paper.paper_name - 1));
    set_state_text(kStatePaperName, paper.paper_name, true);
    push_paper_size();
    set_state_fixed(kStatePaperScale, paper.scale, true);
    set_state_fixed(kStatePaperContrast, paper.contrast, true);
    set_state_fixed(kStatePaperBrightness, paper.brightness, true);
    set_state_flag(kStatePaperInvert, paper.inverted, true);
    redraw_state_objects(kStatePaperPreview, true);
    return true;
}

void get_paper_grain_row(int16_t row, int16_t column, int16_t count, uint8_t* out)
{
    const CurrentPaper& paper = current_paper();
    if (!g_grain || count <= 0 || paper.rows <= 0 || paper.width <= 0)
        return;
    const uint8_t* line = g_grain.get() + size_t(wrap_row(row - paper.offset_row)) * paper.stride;
    const size_t width = size_t(paper.width), n = size_t(count);
    const size_t column_in = size_t(wrap_column(column - paper.offset_column));
    // One period of the texture row, from the column on and around...
    const size_t first = std::min(n, width);
    // With width 4, starting column 3 and count 10, one byte comes from column 3 and three from
    // columns 0 to 2. The loop below then adds 4 bytes, doubles the period to 8 and adds the last
    // 2.
    const size_t head = std::min(first, width - column_in);
    std::memcpy(out, line + column_in, head);
    std::memcpy(out + head, line, first - head);
    // ...and the rest repeats what is out already: a few long copies from
    // there, the period doubling as the row fills, instead of one copy per
    // texture width.
    for (size_t done = first, period = width; done < n;) {
        // A run is no longer than the period, so source and target never overlap and memcpy is
        // allowed. The period stays a multiple of the width and never exceeds what is already out.
        const size_t run = std::min(n - done, period);
        std::memcpy(out + done, out + done - period, run);
        done += run;
        if (2 * period <= done)
            period *= 2;
    }
}

void get_paper_grain_row32(int16_t row, int16_t column, int16_t count, uint32_t* out)
{
    const CurrentPaper& paper = current_paper();
    if (!g_grain || count <= 0 || paper.rows <= 0 || paper.width <= 0)
        return;
    const uint8_t* line = g_grain.get() + size_t(wrap_row(row - paper.offset_row)) * paper.stride;
    int32_t k = wrap_column(column - paper.offset_column);
    for (int16_t i = 0; i < count; ++i) {
        // The factor puts the same byte in all four places without a carry: 0x7F becomes
        // 0x7F7F7F7F.
        out[i] = line[k] * 0x01010101u;
        if (++k == paper.width)
            k = 0;
    }
}

const uint8_t* paper_grain_run(int16_t row, int16_t column, int16_t count, uint8_t* scratch)
{
    const CurrentPaper& paper = current_paper();
    if (!g_grain || paper.rows <= 0 || paper.width <= 0)
        return nullptr;
    const size_t k = size_t(wrap_column(column - paper.offset_column));
    // At stride 340 and column 50 a count of 290 just fits and is read in place, while 291 goes
    // through scratch. A pointer into the buffer lasts until the next load replaces it, so the
    // reader should hold the grain.
    if (count <= 0 || k + size_t(count) <= paper.stride)
        return g_grain.get() + size_t(wrap_row(row - paper.offset_row)) * paper.stride + k;
    get_paper_grain_row(row, column, count, scratch);
    return scratch;
}

void invert_paper_grain()
{
    const CurrentPaper& paper = current_paper();
    if (!g_grain || paper.rows <= 0 || paper.width <= 0)
        return;
    // Only the paper's own columns are scanned, since the tail repeats them, but the whole stride
    // is rewritten so that the tail still matches. With values from 60 to 200 the sum is 260: 60
    // and 200 change places and the range stays the same, so a second call restores the first
    // state.
    uint8_t smallest = 255, largest = 0;
    for (size_t r = 0; r < size_t(paper.rows); ++r) {
        const uint8_t* line = g_grain.get() + r * paper.stride;
        const auto [lo, hi] = std::minmax_element(line, line + paper.width);
        smallest = std::min(smallest, *lo);
        largest = std::max(largest, *hi);
    }
    const int32_t sum = largest + smallest;
    uint8_t* all = g_grain.get();
    for (size_t i = 0, n = size_t(paper.rows) * paper.stride; i < n; ++i)
        all[i] = uint8_t(sum - all[i]);
}

void set_paper_inverted(bool inverted)
{
    CurrentPaper& paper = current_paper();
    // The inversion is a toggle on the buffer. Without this test, setting the same value twice
    // would turn the grain back while the flag still said inverted.
    if ((paper.inverted != 0) == inverted)
        return;
    paper.inverted = inverted ? 1 : 0;
    set_state_flag(kStatePaperInvert, paper.inverted, true);
    invert_paper_grain();
    command_change_flags |= kChangedPaper;
}

void set_directional_grain(bool directional)
{
    current_paper().directional = directional ? 1 : 0;
    set_state_flag(kStatePaperDirectional, current_paper().directional, true);
}

bool directional_grain_option()
{
    return current_paper().directional != 0;
}

void set_paper_scale(int32_t scale)
{
    // Takes effect at the next load, and there only for 8-bit papers; the grain in use keeps its
    // size.
    current_paper().scale = scale;
    set_state_fixed(kStatePaperScale, scale, true);
}

void set_paper_contrast(int32_t contrast)
{
    current_paper().contrast = contrast;
    set_state_fixed(kStatePaperContrast, contrast, true);
}

void set_paper_brightness(int32_t brightness)
{
    current_paper().brightness = brightness;
    set_state_fixed(kStatePaperBrightness, brightness, true);
}

void refresh_paper_controls()
{
    const CurrentPaper& paper = current_paper();
    redraw_state_objects(kStatePaperPreview, true);
    set_state_text(kStatePaperName, paper.paper_name, true);
    push_paper_size();
    set_state_fixed(kStatePaperScale, paper.scale, true);
    set_state_fixed(kStatePaperContrast, paper.contrast, true);
    set_state_fixed(kStatePaperBrightness, paper.brightness, true);
}
