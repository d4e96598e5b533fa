// materials/paper_texture_maker.cpp: papers made from a periodic pattern
// over a lattice, and "Make Paper Texture" with its dialog.
#include "materials/paper_texture_maker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <numbers>

#include "fileio/sort_elements.h"
#include "materials/paper_grain.h"
#include "materials/paper_library.h"
#include "materials/paper_library_internal.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_memory.h"
#include "platform/okt_menus.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/pixmap.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"

namespace {

// Builds a square, repeating tile of grey grain from a pattern and offers it in a dialog.
// paper_lattice rounds spacing and angle to a whole-pixel vector, periodic_paper_levels turns that
// lattice into one byte per pixel, and make_periodic_paper adds the paper header, trying simpler
// angles when a build fails. The dialog keeps its live values in g_maker_dialog, shared by the
// sliders and the drawing callbacks. Preview and final paper both come from make_periodic_paper,
// so they follow the same fallback.
constexpr int64_t kMakerReserve = 128000;
constexpr int64_t kMakerCacheSlack = 64000;
// A paper's sides are 16-bit and the grain keeps them signed.
constexpr int64_t kMaxPaperEdge = 32767;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kQuarterPi = kPi / 4;
constexpr float kHalfPi = kPi / 2;
constexpr float kThreeQuarterPi = 3 * kPi / 4;

// One lattice cell while building: 12 bytes.
struct PaperCellRecord {
    // The cell's own number travels with the record, since sorting by value loses its original
    // position.
    int32_t cell = 0;
    float value = 0;
    float angle = 0;
};
static_assert(sizeof(PaperCellRecord) == 12);

// Rounds towards minus infinity where C++ division rounds towards zero: -7 / 98 gives -1 here, not
// 0. Pixels on either side of the origin would otherwise share a lattice square.
int64_t floor_div(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// For a positive `b` the result lies in 0 to b - 1, also for negative `a`: -1 mod 7 is 6.
int64_t floor_mod(int64_t a, int64_t b)
{
    return a - b * floor_div(a, b);
}

// gcd64(7, 0) is 7, but two zeros give 0, which paper_lattice must not divide by.
int64_t gcd64(int64_t a, int64_t b)
{
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    while (b != 0) {
        const int64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

bool paper_cell_greater(const PaperCellRecord& a, const PaperCellRecord& b)
{
    if (a.value > b.value + 0.001f)
        return true;
    if (std::fabs(a.value - b.value) <= 0.001f)
        return a.angle > b.angle;
    return false;
}

// The operands are swapped to make the sort ascending: the cell with the lowest value comes first
// and gets the darkest rank.
bool paper_cell_sorts_before(const void* a, const void* b)
{
    return paper_cell_greater(*static_cast<const PaperCellRecord*>(b),
                              *static_cast<const PaperCellRecord*>(a));
}

// The memory guard of a build: true when the work may be allocated.
bool paper_maker_memory_allows(const PaperLattice& lattice)
{
    // Example: 200000 bytes of work with 100000 free gives a need of 228000. The tile cache must
    // then have at least 164000 to spare, and it is asked to release 228000. True is no promise of
    // memory, so the allocations that follow still check for failure.
    const int64_t need = paper_lattice_work_bytes(lattice) + kMakerReserve - OktFreeMem();
    if (need <= 0)
        return true;
    if (int64_t(tile_cache_spare_bytes()) < need - kMakerCacheSlack)
        return false;
    (void)tile_cache_release(int32_t(std::min<int64_t>(need, INT32_MAX)));
    return true;
}

} // namespace

PaperMakerSettings& paper_maker_settings()
{
    // One instance lasts for the whole run, so the dialog opens with the values last accepted.
    static PaperMakerSettings settings;
    return settings;
}

// Takes a position inside one lattice square, with `u` and `w` running from about -1 to 1 and 0 at
// the centre. Only the order of the results matters to the paper, because periodic_paper_levels
// replaces them with ranks; the patterns need not share a range.
double paper_pattern_value(int16_t type, float u, float w)
{
    const double pi = std::numbers::pi;
    const double du = u, dw = w;
    switch (type) {
    case 1:
        return (std::sin(pi * du) + std::sin(pi * dw)) * 0.5;
    case 2: {
        // Inside a radius of 0.9 the value grows with the distance from the centre, from -1 at the
        // middle. Further out it depends on the distance to the nearest corner: (1, 0) gives 1.1 -
        // 1 = 0.1 and (1, 1) gives 1.1.
        const double r = std::sqrt(du * du + dw * dw) - 1;
        if (r <= double(-0.1f))
            return r;
        const double up = du > 0 ? 1 - du : du + 1;
        const double wp = dw > 0 ? 1 - dw : dw + 1;
        return double(1.1f) - std::sqrt(up * up + wp * wp);
    }
    case 3:
        return 1 - std::fabs(dw);
    case 4:
        return 1 - (std::fabs(du) + std::fabs(dw)) * 0.5;
    case 5:
        return 1 - std::min(std::fabs(du), std::fabs(dw));
    case 6:
        return 1 - std::sqrt(du * du + dw * dw);
    case 7:
        // The uneven weights separate points that mirror each other across the diagonal, which
        // type 1 gives equal values.
        return (double(0.9f) * std::sin(pi * du) + double(1.1f) * std::sin(pi * dw)) * 0.5;
    case 8:
        return du + dw;
    default:
        return 0;
    }
}

// Spacing 10 at a quarter of pi rounds to x = y = 7. Then g = 7, count = 98 pixels in one lattice
// square, n = 98 / 7 = 14 as the side of the repeating tile, l = m = 1 and t = 2. In general n = g
// * t and count = g * n.
PaperLattice paper_lattice(float spacing, float angle)
{
    PaperLattice lattice;
    lattice.x = int64_t(std::round(std::cos(double(angle)) * double(spacing)));
    lattice.y = int64_t(std::round(std::sin(double(angle)) * double(spacing)));
    // A spacing that rounds to nothing becomes one pixel; otherwise g would be 0 and the divisions
    // below would fail.
    if (lattice.x == 0 && lattice.y == 0)
        lattice.x = 1;
    lattice.g = gcd64(lattice.x, lattice.y);
    lattice.count = lattice.x * lattice.x + lattice.y * lattice.y;
    lattice.n = lattice.count / lattice.g;
    lattice.l = lattice.x / lattice.g;
    lattice.m = lattice.y / lattice.g;
    lattice.t = lattice.l * lattice.l + lattice.m * lattice.m;
    return lattice;
}

int64_t paper_lattice_work_bytes(const PaperLattice& lattice)
{
    return 5 * lattice.n * lattice.n + 17 * lattice.count;
}

// The paper must fit signed 16-bit sides, and its header and pixels together a 32-bit handle size.
// The tests run in 64 bits, ahead of the narrowing casts made during the build.
bool paper_lattice_buildable(const PaperLattice& lattice)
{
    return lattice.n >= 1 && lattice.n <= kMaxPaperEdge && lattice.count >= 1 &&
           lattice.n * lattice.n + int64_t(kPaperHeaderSize) <= INT32_MAX;
}

// Numbers the pixel at row `i`, column `j` by its place in the lattice square, from 0 to count -
// 1. Moving by n in either direction gives the same number, which is what lets the tile repeat
// without a seam. periodic_paper_levels has the same arithmetic inline, so a change must be made
// in both.
int64_t paper_lattice_cell(const PaperLattice& lattice, int64_t i, int64_t j)
{
    const int64_t v = (lattice.m + lattice.l) / 2;
    const int64_t b = lattice.l - v - 1;
    const int64_t d = lattice.g * v;
    const int64_t h = d + lattice.x * i + lattice.y * j;
    int64_t cell = h - lattice.count * floor_div(h, lattice.count);
    // With g above 1, `h` moves in steps of g and leaves gaps; the second term, 0 to g - 1, fills
    // them. For x = y = 7, pixel (0, 0) has h = 7 and the term floor(-1 / 2) mod 7 = 6, so it is
    // cell 13.
    if (lattice.g != 1)
        cell += floor_mod(floor_div(b + lattice.l * j - lattice.m * i, lattice.t), lattice.g);
    return cell;
}

// Moves to an angle whose tile is usually smaller. At spacing 100, a slight tilt to x = 100, y = 1
// needs a side of 10001, while angle 0 needs 100. Other angles snap to a multiple of a quarter of
// pi, the odd multiples drop to 0 or half of pi, and there the search ends with false and `next`
// untouched. The exact comparisons work because snapped angles are these same constants.
bool paper_maker_fallback_angle(float angle, float* next)
{
    if (angle == 0.0f || angle == kHalfPi || angle == kPi)
        return false;
    float snapped = 0;
    if (angle == kQuarterPi)
        snapped = 0;
    else if (angle == kThreeQuarterPi)
        snapped = kHalfPi;
    else if (angle < kPi / 8)
        snapped = 0;
    else if (angle < 3 * kPi / 8)
        snapped = kQuarterPi;
    else if (angle < 5 * kPi / 8)
        snapped = kHalfPi;
    else
        snapped = kThreeQuarterPi;
    *next = snapped;
    return true;
}

// Returns n * n grey levels row by row, or an empty vector for a bad type, an unbuildable lattice
// or lack of memory; make_periodic_paper handles these alike.
std::vector<uint8_t> periodic_paper_levels(const PaperLattice& lattice, int16_t type)
{
    if (type < 1 || type > kPaperPatternTypes || !paper_lattice_buildable(lattice))
        return {};
    const int64_t n = lattice.n, count = lattice.count;
    std::vector<int32_t> cells;
    std::vector<int32_t> offsets;
    std::vector<PaperCellRecord> records;
    std::vector<uint8_t> levels;
    std::vector<uint8_t> paper;
    try {
        cells.resize(size_t(n * n));
        // INT32_MIN marks a cell that no pixel has reached yet.
        offsets.assign(size_t(2 * count), INT32_MIN);
        records.resize(size_t(count));
        levels.resize(size_t(count + 1));
        paper.resize(size_t(n * n));
    } catch (const std::bad_alloc&) {
        return {};
    }
    const int64_t x = lattice.x, y = lattice.y;
    const int64_t v = (lattice.m + lattice.l) / 2;
    const int64_t b = lattice.l - v - 1;
    const int64_t d = lattice.g * v, c = lattice.g * b;
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t j = 0; j < n; ++j) {
            const int64_t h = d + x * i + y * j;
            const int64_t across = c + x * j - y * i;
            // These count the whole lattice squares between the pixel and the origin, along the
            // vector and across it. Taking them off again below moves the pixel back into the base
            // square.
            const int64_t big_l = floor_div(h, count);
            const int64_t big_m = floor_div(across, count);
            int64_t cell = h - count * big_l;
            if (lattice.g != 1)
                cell += floor_mod(floor_div(b + lattice.l * j - lattice.m * i, lattice.t), lattice.g);
            cell = std::clamp<int64_t>(cell, 0, count - 1);
            cells[size_t(i * n + j)] = int32_t(cell);
            // The first pixel to reach a cell supplies its position; later ones are copies of it
            // in other squares.
            if (offsets[size_t(2 * cell)] == INT32_MIN) {
                offsets[size_t(2 * cell)] = int32_t(j - y * big_l - x * big_m);
                offsets[size_t(2 * cell + 1)] = int32_t(i + y * big_m - x * big_l);
            }
        }
    }
    const double s = 1 / std::sqrt(double(count));
    const double a = std::atan2(double(y), double(x));
    // Turning by the lattice angle and dividing by the square's side maps the base square to 0 to
    // 1, then to -1 to 1. The 0.5 takes the pixel's centre. For x = y = 7, cell 13 has k = 7 and r
    // = -7, giving u = 1 and w = -0.857.
    const double cs = s * std::cos(a), sn = s * std::sin(a);
    for (int64_t cell = 0; cell < count; ++cell) {
        const int32_t k = offsets[size_t(2 * cell)] == INT32_MIN ? 0 : offsets[size_t(2 * cell)];
        const int32_t r = offsets[size_t(2 * cell)] == INT32_MIN ? 0 : offsets[size_t(2 * cell + 1)];
        const float u = float(((k + 0.5) * cs - (r + 0.5) * sn) * 2 - 1);
        const float w = float(((k + 0.5) * sn + (r + 0.5) * cs) * 2 - 1);
        PaperCellRecord& record = records[size_t(cell)];
        record.cell = int32_t(cell);
        record.value = float(paper_pattern_value(type, u, w));
        record.angle = (u == 0 && w == 0) ? 0.0f : float(std::atan2(double(w), double(u)));
    }
    // Levels come from rank instead of value, so each pattern spreads evenly over the greys. With
    // 98 cells the lowest gets 256 / 99 = 2 and the highest 256 * 98 / 99 = 253; the divisor count
    // + 1 keeps the result below 256.
    sort_elements_by_predicate(records.data(), int32_t(count), int32_t(sizeof(PaperCellRecord)),
                               paper_cell_sorts_before);
    // levels[cell] = the level of the cell's rank.
    for (int64_t rank = 0; rank < count; ++rank)
        levels[size_t(records[size_t(rank)].cell)] = uint8_t((256 * (rank + 1)) / (count + 1));
    for (int64_t p = 0; p < n * n; ++p)
        paper[size_t(p)] = levels[size_t(cells[size_t(p)])];
    return paper;
}

// The caller owns the returned handle. Any failed attempt, whether for size or memory, moves on to
// the next fallback angle with the spacing unchanged. There are at most three attempts, and the
// alert appears once, when the angles run out. A bad type returns null without an alert.
OktHandle make_periodic_paper(float spacing, float angle, int16_t type)
{
    if (type < 1 || type > kPaperPatternTypes)
        return nullptr;
    for (;;) {
        const PaperLattice lattice = paper_lattice(spacing, angle);
        if (paper_lattice_buildable(lattice) && paper_maker_memory_allows(lattice)) {
            const std::vector<uint8_t> levels = periodic_paper_levels(lattice, type);
            if (!levels.empty()) {
                OktHandle paper = OktNewHandle(int32_t(int64_t(kPaperHeaderSize) + lattice.n * lattice.n));
                if (paper != nullptr && *paper != nullptr) {
                    auto* bytes = reinterpret_cast<uint8_t*>(*paper);
                    PaperHeader header;
                    header.width = uint16_t(lattice.n);
                    header.rows = uint16_t(lattice.n);
                    write_paper_header(header, bytes, true);
                    std::memcpy(bytes + kPaperHeaderSize, levels.data(), levels.size());
                    return paper;
                }
                if (paper != nullptr)
                    OktDisposeHandle(paper);
            }
        }
        float next = 0;
        if (!paper_maker_fallback_angle(angle, &next)) {
            (void)alert_message(kPaperAlertNoMemory);
            return nullptr;
        }
        angle = next;
    }
}

// ---- Dialog 108

namespace {

constexpr int16_t kMakerNameItem = 3;
constexpr int16_t kMakerSpacingItem = 4;
constexpr int16_t kMakerAngleItem = 5;
constexpr int16_t kMakerTypeItem = 7;
constexpr int16_t kMakerPreviewItem = 8;
constexpr int16_t kMakerLabelsList = 2;
constexpr int16_t kMakerSpacingLabel = 69;
constexpr int16_t kMakerAngleLabel = 70;
constexpr int16_t kMakerMessagesList = 1;
constexpr int16_t kMakerDefaultName = 6;
constexpr OktFixed kMaxAngleFixed = 205888; // pi in 16.16
// One degree in 16.16 radians, 65536 * pi / 180 = 1143.8, with the fraction dropped.
constexpr OktFixed kOneDegreeFixed = 1143;

// The callbacks receive little more than an item number, so the dialog's state is reached through
// one global. The sliders are given the addresses of the two values, which must stay in place
// until the sliders are disposed.
struct MakerDialogState {
    OktDialogRecord* dialog = nullptr;
    DialogSlider* spacing = nullptr;
    DialogSlider* angle = nullptr;
    OktFixed spacing_value = 0;
    OktFixed angle_value = 0;
    int16_t type = 1;
};
MakerDialogState g_maker_dialog;

// Reads the popup itself and falls back to the stored type when the item has no handle or its
// value is outside the pattern range.
int16_t maker_dialog_type()
{
    OktHandle handle = nullptr;
    OktGetDialogItem(g_maker_dialog.dialog, kMakerTypeItem, nullptr, &handle, nullptr);
    if (handle == nullptr)
        return g_maker_dialog.type;
    const int16_t value = OktGetControlValue(reinterpret_cast<OktControl*>(handle));
    return value >= 1 && value <= kPaperPatternTypes ? value : g_maker_dialog.type;
}

// Rebuilds the whole paper for each draw. If no angle can be built, make_periodic_paper has
// already shown its alert and the box stays undrawn.
void maker_draw_preview(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    const float spacing = float(g_maker_dialog.spacing_value) / 65536.0f;
    const float angle = float(g_maker_dialog.angle_value) / 65536.0f;
    OktHandle paper = make_periodic_paper(spacing, angle, maker_dialog_type());
    if (paper == nullptr)
        return;
    const PaperHeader header = read_paper_header(reinterpret_cast<const uint8_t*>(*paper), true);
    // One byte per pixel makes draw_tiled_pixmap take its grey path. The 16-bit casts hold because
    // a buildable lattice limits the side to 32767.
    PixelMapHandle map = pixmap8_new(int16_t(header.rows), int16_t(header.width));
    if (map != nullptr) {
        std::memcpy(reinterpret_cast<uint8_t*>(*map) + sizeof(PixelMapHeader),
                    reinterpret_cast<const uint8_t*>(*paper) + kPaperHeaderSize,
                    size_t(header.rows) * header.width);
        draw_tiled_pixmap(map, box, OktGetDialogPort(dialog));
        OktDisposeHandle(map);
    }
    OktDisposeHandle(paper);
}

void maker_draw_slider(OktDialogRecord*, int16_t item)
{
    // The item gets this callback before slider_new has returned, so the slider may still be null.
    DialogSlider* slider = item == kMakerSpacingItem ? g_maker_dialog.spacing : g_maker_dialog.angle;
    if (slider != nullptr)
        slider_draw(slider, nullptr, slider->position);
}

void maker_invalidate_preview()
{
    OktRect box{};
    OktGetDialogItem(g_maker_dialog.dialog, kMakerPreviewItem, nullptr, nullptr, &box);
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    // OktInvalRect is given no window, so the dialog's port has to be current while the box is
    // marked. The preview is drawn later, by the item's own callback.
    OktSetPort(OktGetDialogPort(g_maker_dialog.dialog));
    OktInvalRect(&box);
    OktSetPort(saved);
}

void maker_slider_changed(DialogSlider*)
{
    maker_invalidate_preview();
}

// The angle in whole degrees.
void format_whole_degrees(OktFixed value, uint8_t* text, bool)
{
    // Rounding matters: one slider step of 1143 is 0.999 degrees and must read 1, and the maximum
    // of 205888 reads 180.
    const long degrees = std::lround(double(value) / 65536.0 * 180.0 / std::numbers::pi);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld", degrees);
    cstr_to_pstr(buffer, text);
}

DialogSlider* maker_make_slider(int16_t item, OktFixed minimum, OktFixed maximum, OktFixed* variable,
                                int16_t label_index, SliderValueFormatter formatter, OktFixed step)
{
    OktRect box{};
    OktGetDialogItem(g_maker_dialog.dialog, item, nullptr, nullptr, &box);
    // The item becomes a user item with the same box as the slider, so that dialog updates redraw
    // it through maker_draw_slider. g_maker_dialog.dialog must be set before this is called.
    OktSetDialogItem(g_maker_dialog.dialog, item, kOktUserItem, &maker_draw_slider, &box);
    uint8_t label[256] = {};
    OktGetIndString(label, kMakerLabelsList, label_index);
    char text[256] = {};
    pstr_to_cstr(label, text);
    return slider_new(box, minimum, maximum, variable, g_maker_dialog.dialog, maker_slider_changed, text,
                      formatter, step, true);
}

// Handles the items that run_paper_name_dialog leaves over. The popup's new type is stored as
// well, as the fallback for maker_dialog_type.
void maker_item_hit(int16_t item)
{
    if (item == kMakerSpacingItem || item == kMakerAngleItem) {
        slider_track_item_press(item == kMakerSpacingItem ? g_maker_dialog.spacing : g_maker_dialog.angle);
        maker_invalidate_preview();
    } else if (item == kMakerTypeItem) {
        g_maker_dialog.type = maker_dialog_type();
        maker_invalidate_preview();
    }
}

} // namespace

// Writes spacing, angle and type back only when the dialog is accepted; after Cancel or a failure
// they keep their values.
bool make_paper_texture_dialog(uint8_t* name, float* spacing, float* angle, int16_t* type)
{
    OktDialogRecord* dialog = open_dialog(kMakePaperTextureDialog, nullptr, kOktDialogInFront);
    if (dialog == nullptr)
        return false;
    g_maker_dialog = MakerDialogState{};
    g_maker_dialog.dialog = dialog;
    // Values are clamped to the slider ranges before conversion to 16.16, so 2.5 becomes 163840
    // and an odd starting value cannot put a slider outside its track.
    g_maker_dialog.spacing_value = OktFixed(std::clamp(*spacing, 1.0f, 100.0f) * 65536.0f);
    g_maker_dialog.angle_value = OktFixed(std::clamp(*angle, 0.0f, kPi) * 65536.0f);
    g_maker_dialog.type = std::clamp<int16_t>(*type, 1, kPaperPatternTypes);
    OktHandle field = nullptr;
    OktRect box{};
    OktGetDialogItem(dialog, kMakerNameItem, nullptr, &field, &box);
    OktSetDialogItemText(field, name);
    OktSelectDialogItemText(dialog, kMakerNameItem, 0, 32767);
    OktMenuHandle menu = OktGetMenu(kPaperPatternMenu);
    if (menu != nullptr)
        OktSetPopupItemMenu(dialog, kMakerTypeItem, menu, g_maker_dialog.type);
    OktGetDialogItem(dialog, kMakerPreviewItem, nullptr, nullptr, &box);
    OktSetDialogItem(dialog, kMakerPreviewItem, kOktUserItem, &maker_draw_preview, &box);
    g_maker_dialog.spacing =
        maker_make_slider(kMakerSpacingItem, 1 << 16, 100 << 16, &g_maker_dialog.spacing_value,
                          kMakerSpacingLabel, format_real2_value, 1 << 16);
    g_maker_dialog.angle = maker_make_slider(kMakerAngleItem, 0, kMaxAngleFixed, &g_maker_dialog.angle_value,
                                             kMakerAngleLabel, format_whole_degrees, kOneDegreeFixed);
    bool accepted = false;
    if (g_maker_dialog.spacing == nullptr || g_maker_dialog.angle == nullptr) {
        (void)alert_message(kPaperAlertNoMemory);
    } else if (run_paper_name_dialog(dialog, field, name, maker_item_hit)) {
        *spacing = float(g_maker_dialog.spacing_value) / 65536.0f;
        *angle = float(g_maker_dialog.angle_value) / 65536.0f;
        *type = maker_dialog_type();
        accepted = true;
    }
    // The sliders hold the dialog and the addresses of the values, so they go before the state is
    // reset and the dialog closed. The popup's menu is released after the dialog that shows it.
    slider_dispose(g_maker_dialog.spacing);
    slider_dispose(g_maker_dialog.angle);
    g_maker_dialog = MakerDialogState{};
    OktDisposeDialog(dialog);
    if (menu != nullptr)
        OktDisposeMenu(menu);
    update_menus();
    return accepted;
}

void make_paper_texture_command()
{
    // Checked first, so that nobody fills in the dialog for a library that cannot take the paper.
    if (!paper_library_volume_writable()) {
        (void)alert_message(kPaperAlertLibraryVolumeFull);
        return;
    }
    PaperMakerSettings& settings = paper_maker_settings();
    uint8_t name[256] = {};
    OktGetIndString(name, kMakerMessagesList, kMakerDefaultName);
    if (!make_paper_texture_dialog(name, &settings.spacing, &settings.angle, &settings.type))
        return;
    // Built again from the accepted settings, since each preview disposes its own paper.
    OktHandle paper = make_periodic_paper(settings.spacing, settings.angle, settings.type);
    if (paper == nullptr)
        return;
    // The selector is reread only after the paper was stored, so that its list gains the new
    // thumbnail.
    if (store_new_paper(paper, name))
        refresh_paper_selector();
}
