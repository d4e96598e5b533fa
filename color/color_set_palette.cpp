// color/color_set_palette.cpp: lookups in the open colour set, appending,
// and the "Color Set List" control of the compiled palettes.
#include "color/color_set_palette.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "brush/brush_state.h"
#include "brush/color_variability_params.h"
#include "brush/variant_record.h"
#include "color/color_set_commands.h"
#include "color/color_set_file.h"
#include "color/current_colors.h"
#include "palettes/palette_content_port.h"
#include "palettes/palette_obj.h"
#include "palettes/scroll_bar_object.h"
#include "platform/okt_events.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/label_drawing.h"
#include "toolkit/random.h"
#include "toolkit/system_services.h"

namespace {

// Shared by drawing, hit-testing, clicks and scrolling below. scroll counts rows, not pixels or
// swatches; selected and last_click_index are swatch indexes, with -1 for none.
ColorSetPaletteState g_palette;

// The states whose controls go grey while the set is locked. The lock's own state is not among
// them, so locking does not disable the control that unlocks.
constexpr int16_t kLockedStates[] = {
    kStateColorSetColumns,  kStateColorSetDisplayGrid,  kStateColorSetDisplayText, kStateColorSetRows,
    kStateColorSetSortType, kStateColorSetSquareHeight, kStateColorSetSquareWidth};

constexpr uint32_t kLightFrame = 0xE0E0E0;
constexpr uint32_t kDarkFrame = 0x202020;
constexpr uint32_t kListFrame = 0x909090;
constexpr uint32_t kSeparator = 0xC0C0C0;
constexpr int16_t kListLabelKind = 1;
// Largest distance, on each axis separately, between the two clicks of a double-click.
constexpr int32_t kDoubleClickSlop = 3;

// The entries the block really holds: never more than its size allows.
int32_t held_count(const ColorSet& set)
{
    // The handle and the pointer it holds are both tested, because callers go on to dereference
    // both.
    if (set.entries == nullptr || *set.entries == nullptr || set.count <= 0)
        return 0;
    // The division drops a partial entry: a block of 100 bytes gives 3, so a count of 5 is cut to
    // 3. The names area is included in the size, so this bounds reads to the block but does not
    // prove that the count is right.
    const int32_t fit = OktGetHandleSize(set.entries) / int32_t(kColorSetEntryBytes);
    return std::min<int32_t>(set.count, fit);
}

// The pointer goes straight into the relocatable block, so it holds only until the block changes.
// An empty set gives null just as a missing one does.
const ColorSetEntry* entries_of(const ColorSet& set)
{
    return held_count(set) > 0 ? reinterpret_cast<const ColorSetEntry*>(*set.entries) : nullptr;
}

// Ignores the top byte. The largest result is 3 x 255 x 255 = 195,075, well inside 32 bits; no
// root is taken because callers only compare distances or test for zero.
int32_t squared_distance(uint32_t a, uint32_t b)
{
    const int32_t dr = int32_t((a >> 16) & 0xFF) - int32_t((b >> 16) & 0xFF);
    const int32_t dg = int32_t((a >> 8) & 0xFF) - int32_t((b >> 8) & 0xFF);
    const int32_t db = int32_t(a & 0xFF) - int32_t(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

// A jitter step on a 16.16 fraction: (2r - 1) x amount.
OktFixed jitter(OktFixed value, OktFixed amount)
{
    // For example r = 0xC000 gives 2r - 0x10000 = 0x8000 (0.5), so an amount of 0x4000 (0.25) adds
    // 0x2000 (0.125). An r below 0x8000 moves the value down.
    const OktFixed r = random_word();
    return value + OktFixMul(2 * r - 0x10000, amount);
}

OktFixed clamp_unit(OktFixed v)
{
    return std::clamp<OktFixed>(v, 0, 0x10000);
}

// Rounds to the nearest integer by adding half before the shift: 0x8000 (0.5) at scale 255 is
// 127.5 and gives 128. The product is formed in 64 bits so that a large v cannot overflow it.
int32_t round_scaled(OktFixed v, int32_t scale)
{
    return int32_t((int64_t(v) * scale + 0x8000) >> 16);
}

palette_obj* first_list_control()
{
    return state_object_at(kStateColorSetList, 0);
}

// Without a list control the rectangle is empty, which the geometry code turns into one column and
// no visible rows.
OktRect list_bounds()
{
    palette_obj* object = first_list_control();
    return object != nullptr ? object->bounds : OktRect{};
}

// row counts from the top of the visible area, so the caller has to add the scroll position itself
// when it works out the swatch index.
OktRect cell_rect(const OktRect& bounds, const ColorSetListGeometry& g, int32_t column, int32_t row)
{
    const auto left = int16_t(bounds.left + column * g.cell_width);
    const auto top = int16_t(bounds.top + row * g.cell_height);
    return OktRect{top, left, int16_t(top + g.cell_height), int16_t(left + g.cell_width)};
}

void paint_rgb(const OktRect& rect, uint32_t rgb)
{
    set_fore_color_rgb(rgb & 0x00FFFFFF);
    OktPaintRect(&rect);
}

// The pen goes back to 1 x 1 because later lines and frames in the same drawing pass rely on that
// size.
void frame_with_pen(const OktRect& rect, uint32_t rgb)
{
    set_fore_color_rgb(rgb);
    OktPenSize(2, 2);
    OktFrameRect(&rect);
    OktPenSize(1, 1);
}

void draw_grid_cell(const ColorSet& set, const ColorSetEntry& entry, OktRect cell, bool selected)
{
    // The gap is kept below the cell's width, and below its height further down, so at least one
    // pixel of colour remains. A 36 x 32 cell with spacing 2 paints 34 x 30; the unpainted strip
    // on the right and bottom shows the erased background as the grid.
    const int16_t gap = int16_t(std::clamp<int32_t>(set.spacing, 0, std::max(0, cell.right - cell.left - 1)));
    OktRect square = cell;
    square.right = int16_t(square.right - gap);
    square.bottom = int16_t(square.bottom - std::min<int16_t>(gap, int16_t(cell.bottom - cell.top - 1)));
    paint_rgb(square, entry.rgb);
    if (!selected)
        return;
    const uint32_t c = entry.rgb;
    // The mean of the three channels picks a frame that stands out: pure blue averages 85 and gets
    // the light frame, pure yellow averages 170 and gets the dark one.
    const int32_t average = (int32_t((c >> 16) & 0xFF) + int32_t((c >> 8) & 0xFF) + int32_t(c & 0xFF)) / 3;
    OktRect frame = cell;
    // With a one-pixel grid the frame stops where the painted square stops, leaving the grid line
    // free. With other spacings it runs to the cell's edge.
    if (set.spacing == 1) {
        frame.right = int16_t(frame.right - 1);
        frame.bottom = int16_t(frame.bottom - 1);
    }
    frame_with_pen(frame, average < 128 ? kLightFrame : kDarkFrame);
}

void draw_list_row(const ColorSet& set, int32_t index, const ColorSetEntry& entry, OktRect row, bool selected)
{
    // The square is cut at the row's right edge, so a very narrow control does not paint outside
    // its row.
    const OktRect square{row.top, row.left, row.bottom,
                         int16_t(std::min<int32_t>(row.left + kColorSetListSquare, row.right))};
    paint_rgb(square, entry.rgb);
    const char* name = color_set_entry_name(set, index);
    uint8_t counted[256];
    // A counted string keeps its length in one byte, so longer names are shown cut to 255 bytes.
    const size_t length = std::min<size_t>(std::strlen(name), 255);
    counted[0] = uint8_t(length);
    std::memcpy(counted + 1, name, length);
    const OktRect text{row.top, int16_t(square.right + 4), row.bottom, int16_t(row.right - 5)};
    if (text.right > text.left)
        (void)draw_label_text_color(counted, text, kListLabelKind, kLabelAlignLeft, 0x000000);
    set_fore_color_rgb(kSeparator);
    OktMoveTo(row.left, int16_t(row.bottom - 1));
    OktLineTo(int16_t(row.right - 1), int16_t(row.bottom - 1));
    // Drawn last, so that the frame lies over both the colour square and the separator line.
    if (selected)
        frame_with_pen(row, kListFrame);
}

// Copies the current brush variant's three jitter amounts into the entry as 16.16 fractions; the
// colour fields are left alone.
void store_variability_from_variant(ColorSetEntry* entry)
{
    entry->hue_variability = variability_to_fixed(current_variant.h_jitter);
    entry->saturation_variability = variability_to_fixed(current_variant.s_jitter);
    entry->value_variability = variability_to_fixed(current_variant.v_jitter);
}

} // namespace

int32_t variability_to_fixed(float amount)
{
    // Only NaN differs from itself. It has to be caught here because the clamp would let it
    // through and converting it to an integer is undefined.
    if (!(amount == amount))
        return 0;
    // The limit keeps the scaled value inside 32 bits: 32,767 x 65,536 = 2,147,418,112.
    const double scaled = std::clamp(double(amount), -32767.0, 32767.0) * 65536.0;
    // The cast truncates towards zero, so half is added away from zero first: 0.1 becomes 6553.6
    // and gives 6554, and -0.1 gives -6554.
    return int32_t(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
}

// Returns the live state, not a copy: what a caller writes takes effect at the next draw or click,
// but nothing is redrawn by it.
ColorSetPaletteState& color_set_palette_state()
{
    return g_palette;
}

// ---- Lookups

uint32_t jittered_swatch_color(int32_t index)
{
    ColorSetEntry entry;
    // A bad index gives 0, which a caller cannot tell from a black swatch.
    if (!color_set_entry(color_set(), index, &entry))
        return 0;
    const uint32_t hls = rgb_to_hls(entry.rgb & 0x00FFFFFF);
    // Hue is divided by 256 because it is a circle on which 256 would be a full turn; saturation
    // and lightness are divided by 255 so that their top value is exactly 1.0.
    OktFixed h = OktFixRatio(int16_t((hls >> 24) & 0xFF), 256);
    OktFixed s = OktFixRatio(int16_t((hls >> 16) & 0xFF), 255);
    OktFixed l = OktFixRatio(int16_t((hls >> 8) & 0xFF), 255);
    // Hue wraps where the other two clamp: 0xF000 moved by 0x2000 is 0x11000 and becomes 0x1000.
    // One turn of correction is enough for amounts up to 1.0. An amount of zero or less skips the
    // step and uses up no random number.
    if (entry.hue_variability > 0) {
        h = jitter(h, entry.hue_variability);
        if (h < 0)
            h += 0x10000;
        else if (h > 0x10000)
            h -= 0x10000;
    }
    if (entry.saturation_variability > 0)
        s = clamp_unit(jitter(s, entry.saturation_variability));
    if (entry.value_variability > 0)
        l = clamp_unit(jitter(l, entry.value_variability));
    // A hue just under or at a full turn rounds to 256, and the mask brings it back to 0.
    // Saturation and lightness cannot pass 255 here, so they need no mask.
    const uint32_t packed = (uint32_t(round_scaled(h, 256)) & 0xFF) << 24 |
                            uint32_t(round_scaled(s, 255)) << 16 | uint32_t(round_scaled(l, 255)) << 8;
    return hls_to_rgb(packed) & 0x00FFFFFF;
}

int32_t nearest_color_set_index(uint32_t rgb, bool* exact)
{
    const ColorSet& set = color_set();
    const ColorSetEntry* entries = entries_of(set);
    const int32_t n = held_count(set);
    // With no entries the result is -1 and *exact is not written.
    if (entries == nullptr)
        return -1;
    int32_t best = 0;
    int32_t best_distance = squared_distance(rgb, entries[0].rgb);
    // The search ends at the first exact match, since nothing can be nearer.
    for (int32_t i = 1; i < n && best_distance != 0; ++i) {
        const int32_t d = squared_distance(rgb, entries[i].rgb);
        // The strict comparison keeps the earliest entry when several are equally near.
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    if (exact != nullptr)
        *exact = best_distance == 0;
    return best;
}

bool nearest_color_set_entry(uint32_t rgb, bool* exact, uint32_t* color, CountedString& name)
{
    bool is_exact = false;
    // The outputs are written only after this succeeds, so on an empty set the caller's name,
    // colour and flag keep their old values.
    const int32_t index = nearest_color_set_index(rgb, &is_exact);
    if (index < 0)
        return false;
    const ColorSet& set = color_set();
    const char* text = color_set_entry_name(set, index);
    const size_t length = std::min<size_t>(std::strlen(text), 255);
    name[0] = uint8_t(length);
    std::memcpy(name + 1, text, length);
    if (color != nullptr)
        *color = entries_of(set)[index].rgb;
    if (exact != nullptr)
        *exact = is_exact;
    return true;
}

bool find_color_set_entry(uint32_t rgb, int32_t* entry)
{
    const ColorSet& set = color_set();
    const ColorSetEntry* entries = entries_of(set);
    const int32_t n = held_count(set);
    for (int32_t i = 0; i < n; ++i) {
        // The top bytes are masked off on both sides, so a pixel with alpha bits still matches. Of
        // duplicate colours the first wins.
        if ((entries[i].rgb & 0x00FFFFFF) == (rgb & 0x00FFFFFF)) {
            if (entry != nullptr)
                *entry = i;
            return true;
        }
    }
    return false;
}

bool find_color_set_entry_by_name(const uint8_t* name, int32_t* entry)
{
    if (name == nullptr)
        return false;
    const ColorSet& set = color_set();
    const int32_t n = held_count(set);
    for (int32_t i = 0; i < n; ++i) {
        const char* text = color_set_entry_name(set, i);
        // The lengths are compared first, so memcmp never reads past either name. The match is
        // byte for byte and therefore case-sensitive.
        if (std::strlen(text) == name[0] && std::memcmp(text, name + 1, name[0]) == 0) {
            if (entry != nullptr)
                *entry = i;
            return true;
        }
    }
    return false;
}

bool find_color_set_entry_containing(const uint8_t* text, int32_t* entry)
{
    if (text == nullptr)
        return false;
    const std::string_view needle(reinterpret_cast<const char*>(text + 1), text[0]);
    const ColorSet& set = color_set();
    const int32_t n = held_count(set);
    int32_t best = -1;
    size_t best_length = 0;
    for (int32_t i = 0; i < n; ++i) {
        const std::string_view name(color_set_entry_name(set, i));
        if (name.find(needle) == std::string_view::npos)
            continue;
        // The shortest name containing the text wins, as the closest to what was asked for: "Red"
        // is preferred to "Dark Red" whatever their order. Equal lengths keep the earlier entry,
        // and an empty text matches every name.
        if (best < 0 || name.size() < best_length) {
            best = i;
            best_length = name.size();
        }
    }
    if (best < 0)
        return false;
    if (entry != nullptr)
        *entry = best;
    return true;
}

bool current_color_set(ColorSetEntries* out)
{
    const ColorSet& set = color_set();
    const ColorSetEntry* entries = entries_of(set);
    if (entries == nullptr)
        return false;
    // The checked count goes out rather than set.count, so a caller may index every entry up to
    // it. The entries pointer is borrowed from the block and must not be kept across an edit.
    out->count = held_count(set);
    out->entries = entries;
    return true;
}

int16_t color_set_count()
{
    return int16_t(held_count(color_set()));
}

// ---- Editing

bool append_color_set_entry(const uint8_t* name, uint32_t rgb, uint32_t replacement, bool with_variability)
{
    ColorSetEntry entry;
    entry.saved_index = 0;
    entry.rgb = rgb & 0x00FFFFFF;
    entry.replacement_rgb = replacement;
    if (with_variability)
        store_variability_from_variant(&entry);
    // The longest counted name, 255 bytes, still leaves room for the terminating zero. A null name
    // is stored as an empty one.
    char text[256] = {};
    if (name != nullptr) {
        std::memcpy(text, name + 1, name[0]);
        text[name[0]] = 0;
    }
    // The alert is shown here, so a caller need only stop on false. The grid's size is not
    // touched; that is the work of grow_color_set_grid.
    if (!color_set_append_entry(color_set(), entry, text)) {
        (void)alert_message(kAlertColorSetNoMemory);
        return false;
    }
    return true;
}

void grow_color_set_grid()
{
    ColorSet& set = color_set();
    const int32_t count = set.count;
    // Expects the new entry to be counted already. A single row or column that held the earlier
    // entries stays a strip: 1 x 10 with 11 entries becomes 1 x 11. Other grids keep their columns
    // and gain rows, rounded up: 10 x 10 with 101 entries gets (101 + 9) / 10 = 11 rows.
    if (set.rows == 1 && set.cols >= count - 1)
        set.cols = int16_t(std::min<int32_t>(count, kColorSetMaxRowsCols));
    else if (set.cols == 1 && set.rows >= count - 1)
        set.rows = int16_t(std::min<int32_t>(count, kColorSetMaxRowsCols));
    else if (set.cols > 0 && int32_t(set.rows) * set.cols < count)
        set.rows = int16_t(std::min<int32_t>((count + set.cols - 1) / set.cols, kColorSetMaxRowsCols));
    set_state_value(kStateColorSetRows, set.rows, true);
    set_state_value(kStateColorSetColumns, set.cols, true);
}

void replace_colors_by_replacement(FloaterRecord* layer, const OktRect& rect)
{
    if (layer == nullptr || entries_of(color_set()) == nullptr)
        return;
    // The rectangle is cut to the layer, so that a partly or wholly outside area never reaches the
    // row calls.
    const OktRect area{std::max<int16_t>(rect.top, 0), std::max<int16_t>(rect.left, 0),
                       std::min(rect.bottom, layer->height), std::min(rect.right, layer->width)};
    const int32_t width = area.right - area.left;
    if (width <= 0 || area.bottom <= area.top)
        return;
    const ColorSet& set = color_set();
    // This pointer is used through the whole loop, so nothing inside it may change or resize the
    // set.
    const ColorSetEntry* entries = entries_of(set);
    std::vector<uint32_t> row(size_t(width), 0);
    for (int16_t y = area.top; y < area.bottom; ++y) {
        // A failed read or write ends the whole job; rows already written back keep their new
        // colours.
        if (!tile_grid_get_row(&layer->color_plane, y, area.left, int16_t(width), row.data()))
            return;
        // Runs of one colour are looked up once.
        bool have_previous = false;
        uint32_t previous = 0;
        int32_t found = -1;
        for (uint32_t& pixel : row) {
            const uint32_t color = pixel & 0x00FFFFFF;
            if (!have_previous || color != previous) {
                int32_t at = -1;
                found = find_color_set_entry(color, &at) ? at : -1;
                previous = color;
                have_previous = true;
            }
            // The pixel keeps its top byte. The lookup uses the colour as read, so replacements do
            // not chain: with A to B and B to C in the set, an A pixel ends as B.
            if (found >= 0)
                pixel = (pixel & 0xFF000000) | (entries[found].replacement_rgb & 0x00FFFFFF);
        }
        if (!tile_grid_put_row(&layer->color_plane, y, area.left, int16_t(width), row.data()))
            return;
    }
}

void send_color_set_states()
{
    // Pushes each value the controls show, so it belongs after the set's fields have been filled.
    // Text height and spacing are sent only as on or off.
    const ColorSet& set = color_set();
    set_state_text(kStateColorSetName, set.name, true);
    set_state_value(kStateColorSetSquareHeight, set.height, true);
    set_state_value(kStateColorSetSquareWidth, set.width, true);
    set_state_value(kStateColorSetRows, set.rows, true);
    set_state_value(kStateColorSetColumns, set.cols, true);
    set_state_flag(kStateColorSetDisplayText, set.text_height != 0, true);
    set_state_flag(kStateColorSetDisplayGrid, set.spacing != 0, true);
    set_state_flag(kStateColorSetLock, set.locked, true);
    set_state_value(kStateColorSetSortType, set.sort_type, true);
}

void update_color_set_lock_enabling()
{
    const bool unlocked = color_set().locked == 0;
    for (int16_t state : kLockedStates)
        enable_state_objects(unlocked, state, true);
}

void reset_color_set_scroll()
{
    // Neither the selection nor the screen is touched; the new position shows at the next redraw.
    g_palette.scroll = 0;
}

// ---- The "Color Set List" control

ColorSetListGeometry color_set_list_geometry(const OktRect& bounds)
{
    const ColorSet& set = color_set();
    ColorSetListGeometry g;
    const int32_t width = std::max(0, bounds.right - bounds.left);
    const int32_t height = std::max(0, bounds.bottom - bounds.top);
    // The text height alone chooses the layout. In list mode the set's own cell width and height
    // are ignored and each row spans the control.
    g.list_mode = set.text_height >= kColorSetListModeTextHeight;
    if (g.list_mode) {
        g.cell_width = std::max(1, width);
        g.cell_height = kColorSetListRowHeight;
    } else {
        // A damaged or zero geometry must never divide.
        g.cell_width = std::max<int32_t>(1, set.width);
        g.cell_height = std::max<int32_t>(1, set.height);
    }
    // At least one column is kept even when a cell is wider than the control, because the next
    // lines and the callers divide by it. A 200 x 100 area with 36 x 32 cells and 23 swatches
    // gives 5 columns, 3 visible rows and a maximum of 23 / 5 = 4, the row holding the last three
    // swatches.
    g.columns = std::max(1, width / g.cell_width);
    // Counts whole rows only; a row cut off at the bottom is drawn but not counted.
    g.visible_rows = height / g.cell_height;
    g.maximum = held_count(set) / g.columns;
    return g;
}

int32_t color_set_list_swatch_at(const OktRect& bounds, OktPoint point)
{
    if (point.h < bounds.left || point.v < bounds.top || point.h >= bounds.right || point.v >= bounds.bottom)
        return -1;
    const ColorSetListGeometry g = color_set_list_geometry(bounds);
    const int32_t column = (point.h - bounds.left) / g.cell_width;
    const int32_t row = (point.v - bounds.top) / g.cell_height;
    // The strip to the right of the last full column belongs to no swatch: with five 36-pixel
    // columns in a width of 200, points from 180 on give -1.
    if (column >= g.columns)
        return -1;
    // Must stay the same formula as in color_set_list_draw, or clicks would land on other swatches
    // than those shown. The last test rejects the empty cells after the final swatch.
    const int64_t index = int64_t(column) + int64_t(g.columns) * (row + g_palette.scroll);
    return index < held_count(color_set()) ? int32_t(index) : -1;
}

int32_t color_set_list_page_rows(int32_t visible_rows, int32_t maximum)
{
    // A page leaves one row of the old view visible but is at most half the scroll range, and
    // never under 2 rows: 10 visible with a maximum of 40 gives 9, 3 visible with a maximum of 4
    // gives 2.
    return std::max(2, std::min(visible_rows - 1, maximum / 2));
}

void select_color_set_entry(int32_t index)
{
    // A negative index clears the selection and leaves the scroll position. The caller has to
    // redraw.
    g_palette.selected = index;
    if (index < 0)
        return;
    const ColorSetListGeometry g = color_set_list_geometry(list_bounds());
    // Scrolls only as far as needed to show the row: index 23 in 5 columns is row 4, so with 3
    // rows visible from row 0 the list moves to row 2.
    const int32_t row = index / g.columns;
    if (row < g_palette.scroll)
        g_palette.scroll = row;
    else if (g.visible_rows > 0 && row >= g_palette.scroll + g.visible_rows)
        g_palette.scroll = row - g.visible_rows + 1;
}

void redraw_color_set_list()
{
    redraw_state_objects(kStateColorSetList, true);
}

bool color_set_list_draw(palette_obj* object, const OktRect&)
{
    OktWindowRecord* window = object->OwnerWindow();
    if (window == nullptr)
        return true;
    const OktRect bounds = object->bounds;
    PalettePortScope scope(window, &bounds);
    reset_port_colors();
    // Erasing first supplies the background for the grid gaps and for the cells past the last
    // swatch.
    OktEraseRect(&bounds);
    const ColorSet& set = color_set();
    const ColorSetEntry* entries = entries_of(set);
    const int32_t count = held_count(set);
    const ColorSetListGeometry g = color_set_list_geometry(bounds);
    // Rounded up, unlike visible_rows, so that a partly visible bottom row is drawn too: 100
    // pixels of 32-pixel rows give 4.
    const int32_t rows = (bounds.bottom - bounds.top + g.cell_height - 1) / g.cell_height;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < g.columns; ++column) {
            const int64_t index = int64_t(column) + int64_t(g.columns) * (row + g_palette.scroll);
            if (index >= count)
                continue; // the cells past the count stay erased
            const OktRect cell = cell_rect(bounds, g, column, row);
            const bool selected = index == g_palette.selected;
            if (g.list_mode)
                draw_list_row(set, int32_t(index), entries[index], cell, selected);
            else
                draw_grid_cell(set, entries[index], cell, selected);
        }
    }
    // The outline comes after the cells, which would otherwise paint over its top and left edges.
    set_fore_color_rgb(0x000000);
    OktFrameRect(&bounds);
    reset_port_colors();
    return true;
}

void color_set_swatch_clicked(int32_t index, bool store)
{
    ColorSetEntry entry;
    if (!color_set_entry(color_set(), index, &entry))
        return;
    if (store) {
        (void)color_set_square_store(index);
        return;
    }
    // The variability is set before the colour, so the swatch's amounts are already in place when
    // the colour changes.
    set_hue_variability(entry.hue_variability);
    set_saturation_variability(entry.saturation_variability);
    set_value_variability(entry.value_variability);
    set_current_color(entry.rgb & 0x00FFFFFF, 0);
}

bool color_set_list_click(palette_obj* object, const OktEventRecord& event)
{
    OktWindowRecord* window = object->OwnerWindow();
    if (window == nullptr)
        return true;
    // The event's position is global, while the control's bounds are in window coordinates.
    const OktPoint local = OktGlobalToLocalIn(window, event.where);
    const int32_t index = color_set_list_swatch_at(object->bounds, local);
    if (index < 0)
        return true;
    g_palette.selected = index;
    // With the modifier held, the click stores into the swatch instead of picking from it. A
    // locked set refuses the store, but the selection still moves.
    const bool store = (event.modifiers & kColorSetListStoreModifier) != 0;
    if (store) {
        if (color_set().locked == 0)
            color_set_swatch_clicked(index, true);
    } else {
        color_set_swatch_clicked(index, false);
        // A double-click needs the same swatch, the system's double-click time and a nearly still
        // pointer. The first click has already picked the colour by then.
        const bool twice = index == g_palette.last_click_index &&
                           event.when - g_palette.last_click_ticks <= OktGetDblTime() &&
                           std::abs(local.h - g_palette.last_click_point.h) <= kDoubleClickSlop &&
                           std::abs(local.v - g_palette.last_click_point.v) <= kDoubleClickSlop;
        g_palette.last_click_index = index;
        g_palette.last_click_ticks = event.when;
        g_palette.last_click_point = local;
        if (twice) {
            // Forgets the click, so that a quick third one starts a new pair instead of opening
            // the dialog again.
            g_palette.last_click_index = -1;
            // Shows the new selection before the dialog takes over; the redraw at the end then
            // picks up a changed name.
            redraw_color_set_list();
            (void)rename_color_set_entry_dialog(index);
        }
    }
    redraw_color_set_list();
    return true;
}

void color_set_list_scroll_values(palette_obj*, int16_t* minimum, int16_t* total, int16_t* value,
                                  int16_t* visible)
{
    // The object passed in is not used; the values always describe the first list control. They
    // are clamped because the bar takes 16-bit numbers. A maximum of 4 with 3 visible rows gives a
    // total of 7.
    const ColorSetListGeometry g = color_set_list_geometry(list_bounds());
    *minimum = 0;
    *visible = int16_t(std::clamp(g.visible_rows, 0, 0x3FFF));
    // The bar's maximum is total - visible: the last row that can be first.
    *total = int16_t(std::clamp(g.maximum + g.visible_rows, 0, 0x7FFF));
    *value = int16_t(std::clamp(g_palette.scroll, 0, 0x7FFF));
}

namespace {

void scroll_list_to(int32_t first)
{
    const ColorSetListGeometry g = color_set_list_geometry(list_bounds());
    // Callers may ask for a row beyond either end; the limit is applied here.
    first = std::clamp(first, 0, std::max(0, g.maximum));
    // Without this test, holding an arrow at the end of the list would redraw it again and again.
    if (first == g_palette.scroll)
        return;
    g_palette.scroll = first;
    redraw_color_set_list();
}

void scroll_list_action(OktControl*, int16_t part)
{
    const ColorSetListGeometry g = color_set_list_geometry(list_bounds());
    // The geometry is worked out afresh at each step, so a page always fits the control's present
    // size.
    scroll_list_to(g_palette.scroll +
                   list_scroll_step(part, color_set_list_page_rows(g.visible_rows, g.maximum)));
}

int32_t scroll_first()
{
    return g_palette.scroll;
}

} // namespace

bool color_set_list_scroll_click(palette_obj* bar, const OktEventRecord& event)
{
    // The tracker gets three callbacks: one to step by bar part, one to jump to a row and one to
    // read the current first row. All of them work on the same scroll position.
    return track_list_scroll_bar(bar, event, scroll_list_action, scroll_list_to, scroll_first);
}
