// color/color_palette_controls.cpp: the hue ring, the triangle, the hue
// picker, the swatches and the read-out of the colour palette.
#include "color/color_palette_controls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "brush/brush_state.h"
#include "color/color_controls.h"
#include "color/color_services.h"
#include "color/color_tokens.h"
#include "color/current_colors.h"
#include "fileio/gradation_editor.h"
#include "fileio/separations.h"
#include "materials/gradation.h"
#include "palettes/masked_24_bit_object.h"
#include "palettes/palette_obj.h"
#include "platform/okt_events.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/pixel_map_view.h"
#include "script/state_binding.h"
#include "shapes/vector/shape_colors.h"
#include "shell/dialog_controls.h"
#include "shell/effect_preview.h"
#include "shell/front_document.h"
#include "shell/render_services.h"
#include "toolkit/random.h"

namespace {

// The read-out: labels from string list 1, three rows nine pixels apart.
constexpr int16_t kReadoutLabelList = 1;
// Each is the index of the first of three consecutive strings, one for each row of the read-out.
constexpr int16_t kHsvLabels = 160, kRgbLabels = 255;
constexpr int16_t kReadoutLabelLeft = 2, kReadoutValueLeft = 15;
constexpr int16_t kReadoutFirstBaseline = 10, kReadoutRowStep = 9;
constexpr uint32_t kReadoutWhite = 0x00FFFFFF;
// The palettes' small text: rows nine pixels apart need a nine-point face.
constexpr int16_t kReadoutFont = 1, kReadoutTextSize = 9;
constexpr uint32_t kSwatchFrameBlack = 0;

// Shared by the picker drags, which set and clear it, and by draw_primary_swatch, which reads it
// to show the old colour beside the new one.
ColorDragState g_color_drag;

// The record sent with "Run pixels through Output Preview": the host's
// 16-byte head, the pixels as source and as destination (converted in
// place), and the number of pixels.
struct OutputPreviewPixelsRecord {
    int32_t reserved[4] = {};
    const uint32_t* source = nullptr;
    uint32_t* destination = nullptr;
    int32_t count = 0;
};

uint32_t controls_active_rgb()
{
    // Reads as black until the slots have been set up, so drawing may come before
    // init_color_slots.
    return current_color_slot != nullptr ? *current_color_slot : 0;
}

uint32_t controls_active_hls()
{
    // The word holds hue in bits 24-31, saturation in 16-23 and lightness in 8-15. The pickers
    // replace only their own bytes and leave the others alone.
    return current_color_slot_hls != nullptr ? *current_color_slot_hls : 0;
}

// ---- Pixel maps

struct SwatchPixels {
    uint32_t* base = nullptr;
    int32_t width = 0, height = 0, stride = 0; // stride in pixels

    // The stride can exceed the width, so rows are reached through here and not by stepping width
    // pixels. The widening keeps the product from overflowing 32 bits.
    uint32_t* row(int32_t y) const { return base + ptrdiff_t(y) * stride; }
};

// The map's pixels, locked while the scope lives.
class LockedSwatchMap {
  public:
    // Accepts only 32-bit, top-down maps. For another kind the base stays null and ok() is false,
    // but the handle is still locked, and the destructor unlocks it.
    explicit LockedSwatchMap(PixelMapHandle map) : map_(map)
    {
        if (map_ == nullptr)
            return;
        OktHLock(map_);
        PixelMapView view;
        pixmap_view(map_, &view);
        if (view.base != nullptr && view.depth == 32 && view.topDown) {
            pixels_.base = static_cast<uint32_t*>(view.base);
            pixels_.width = view.width;
            pixels_.height = view.height;
            pixels_.stride = view.rowBytes / 4;
        }
    }
    ~LockedSwatchMap()
    {
        if (map_ != nullptr)
            OktHUnlock(map_);
    }
    // A copy would unlock the same handle a second time.
    LockedSwatchMap(const LockedSwatchMap&) = delete;
    LockedSwatchMap& operator=(const LockedSwatchMap&) = delete;

    const SwatchPixels& pixels() const { return pixels_; }
    bool ok() const { return pixels_.base != nullptr; }

  private:
    PixelMapHandle map_;
    SwatchPixels pixels_;
};

// Runs `draw` over the picture's pixels on the off-screen pass while the
// picture is locked; nothing on the other passes or for a picture that
// cannot be read.
template <class Draw> void draw_offscreen_swatch(PixelMapHandle picture, int16_t pass, Draw draw)
{
    if (pass != kPassOffscreen)
        return;
    LockedSwatchMap map(picture);
    if (map.ok())
        draw(map.pixels());
}

// Colour previews must not disturb the random sequence strokes draw from.
class SwatchRandomKeeper {
  public:
    // Must be constructed before the first varied colour is drawn, since it restores the state it
    // finds here.
    SwatchRandomKeeper() : state_(g_randomState), seeded_(g_randomSeeded) {}
    ~SwatchRandomKeeper()
    {
        g_randomState = state_;
        g_randomSeeded = seeded_;
    }
    SwatchRandomKeeper(const SwatchRandomKeeper&) = delete;
    SwatchRandomKeeper& operator=(const SwatchRandomKeeper&) = delete;

  private:
    int32_t state_;
    uint8_t seeded_;
};

// Edges beyond the map are cut to it, so a left of -1 starts at 0. Left must not lie beyond the
// clamped right edge, because std::fill needs its first pointer no later than its last.
void fill_swatch_rect(const SwatchPixels& p, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      uint32_t c)
{
    for (int32_t y = std::max(top, 0); y < std::min(bottom, p.height); ++y)
        std::fill(p.row(y) + std::max(left, 0), p.row(y) + std::max(std::min(right, p.width), 0), c);
}

// Each pixel of the rectangle through the colour variability, or the flat
// colour when none is active.
void fill_swatch_varied(const SwatchPixels& p, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        uint32_t (*colour)())
{
    // The callback runs once per pixel, so neighbouring pixels can differ and the number of calls
    // follows the area.
    for (int32_t y = std::max(top, 0); y < std::min(bottom, p.height); ++y)
        for (int32_t x = std::max(left, 0); x < std::min(right, p.width); ++x)
            p.row(y)[x] = colour();
}

// Runs each row of the area through the output preview when it is on.
void preview_swatch_rows(const SwatchPixels& p)
{
    if (!color_preview_on())
        return;
    // Goes row by row over the width only, so pixels between the width and the stride are never
    // converted.
    for (int32_t y = 0; y < p.height; ++y)
        output_preview_pixels(p.row(y), p.width);
}

// A flat colour passed through the output preview once.
uint32_t previewed_swatch_colour(uint32_t colour)
{
    // The parameter is a local copy, so converting it in place leaves the caller's colour as it
    // was.
    if (color_preview_on())
        output_preview_pixels(&colour, 1);
    return colour;
}

uint32_t varied_primary_for_swatch()
{
    return varied_current_color();
}

// A swatch with a frame: one black pixel all round, two for the active slot.
void draw_swatch_frame(const SwatchPixels& p, bool active)
{
    const int32_t w = p.width, h = p.height;
    // The four bars overlap at the corners. The drawing functions inset their fill by this same
    // thickness, so the two have to change together.
    const int32_t thickness = active ? 2 : 1;
    fill_swatch_rect(p, 0, 0, w, thickness, kSwatchFrameBlack);
    fill_swatch_rect(p, 0, h - thickness, w, h, kSwatchFrameBlack);
    fill_swatch_rect(p, 0, 0, thickness, h, kSwatchFrameBlack);
    fill_swatch_rect(p, w - thickness, 0, w, h, kSwatchFrameBlack);
}

// ---- Propagation during a drag

// What apply_current_color gives the world, without re-deriving the HLS word
// (a grey keeps the hue the ring set) and without recording.
void propagate_dragged_color()
{
    const bool primary = primary_slot_active();
    const uint32_t rgb = controls_active_rgb();
    // Only the paint colour is limited to printable ones. The shapes, the text layer and the slot
    // itself keep the colour as picked.
    const uint32_t paint = printable_colors_only() ? make_color_printable(rgb) : rgb;
    if (primary) {
        set_paint_color(paint);
        apply_primary_color_to_shapes(rgb);
    } else {
        set_secondary_paint_color(paint);
        apply_secondary_color_to_shapes(rgb);
    }
    // Everything from here on is asked to invalidate or not to draw at once, as this runs at every
    // changed point of a drag. end_color_drag does the immediate redraws.
    sync_color_sliders();
    set_engine_color();
    set_text_layer_color(rgb, kColorInvalidate);
    redraw_state_objects(kStateCurrentColor, false);
    redraw_state_objects(kStateCurrentColor2, false);
    set_state_color(kStateCurrentColor, rgb, false);
    show_color_numbers(kColorInvalidate);
    refresh_color_controls(primary, kColorInvalidate);
    redraw_edited_gradation();
}

// Stores a new HLS word in the active slot; true when it changed.
bool store_active_hls(uint32_t hls)
{
    // Creates the slots on first use, since both pointers are dereferenced below.
    if (current_color_slot == nullptr)
        init_color_slots();
    // An unchanged word returns false, which lets the drag skip the whole propagation when the
    // mouse moves without changing the colour.
    if (hls == *current_color_slot_hls)
        return false;
    *current_color_slot_hls = hls;
    *current_color_slot = hls_to_rgb(hls);
    return true;
}

// Called once before the first point is applied. The slots must exist by then, and the old colour
// must be taken before store_active_hls overwrites it.
void begin_color_drag()
{
    if (current_color_slot == nullptr)
        init_color_slots();
    // Only the primary swatch shows the old colour beside the new one, so nothing is remembered
    // for a secondary drag.
    if (!primary_slot_active())
        return;
    g_color_drag.dragging_primary = 1;
    g_color_drag.remembered = mask_channel_grey(primary_slot.rgb);
}

enum class PickerDragEnd { kRing, kPicker, kTriangle };

void end_color_drag(PickerDragEnd kind)
{
    const bool primary = primary_slot_active();
    if (g_color_drag.dragging_primary) {
        // Cleared before the refresh, so that the swatch is drawn whole in the new colour and no
        // longer split.
        g_color_drag.dragging_primary = 0;
        refresh_color_controls(true, kColorDrawNow);
    }
    if (kind != PickerDragEnd::kPicker)
        show_color_numbers(kColorDrawNow);
    if (kind == PickerDragEnd::kTriangle)
        set_text_layer_color(controls_active_rgb(), kColorDrawNow);
    // The colour is recorded once here, at the end, because the propagation during the drag does
    // not record. However many points a drag passes through, it leaves one record.
    record_current_color(primary, controls_active_rgb());
    update_two_color_gradation();
}

masked_24_bit_object* masked_picker_of(palette_obj* object)
{
    // The type tag is tested before the downcast, and callers take null to mean that the object is
    // not a masked picture.
    if (object == nullptr || object->type != kMasked24BitObject)
        return nullptr;
    return static_cast<masked_24_bit_object*>(object);
}

OktPoint picker_local_point(palette_obj* object, OktPoint global)
{
    OktWindowRecord* window = object->OwnerWindow();
    return window != nullptr ? OktGlobalToLocalIn(window, global) : global;
}

OktPort* picker_tracking_port(palette_obj* object)
{
    return object->OwnerWindow();
}

// True when the masked picture is opaque at the window point.
bool picker_opaque_at(const masked_24_bit_object& object, OktPoint local)
{
    // The bounds test comes first, so the offsets computed below cannot be negative.
    if (object.map_a == nullptr || !OktPtInRect(local, &object.bounds))
        return false;
    LockedSwatchMap map(object.map_a);
    const int32_t x = local.h - object.bounds.left, y = local.v - object.bounds.top;
    // The map can be smaller than the object's bounds, so the offsets are checked against its real
    // size before a pixel is read.
    if (!map.ok() || x >= map.pixels().width || y >= map.pixels().height)
        return false;
    // The top byte of the pixel says whether the picture shows there, which lets clicks beside the
    // ring or the triangle fall through.
    return (map.pixels().row(y)[x] >> 24) != kMaskedTransparent;
}

// The modal drag: `apply` at the press and at every move until the release
// (or the tracking step ends it).
template <class Apply> void track_picker_drag(palette_obj* object, OktPoint local, Apply apply)
{
    // Applied before any waiting, so a press and release without movement still sets the colour.
    // The event that ends the loop is not applied.
    apply(local);
    for (;;) {
        int16_t kind = 0;
        wait_mouse_move_or_up(picker_tracking_port(object), &local, &kind);
        if (kind != kTrackMouseMoved)
            break;
        apply(local);
    }
}

// A click on one of the pickers: not handled off its shape; else the drag,
// each point giving the active slot the HLS word `new_hls` makes of it.
template <class NewHls>
bool picker_click(palette_obj* object, const OktEventRecord& event, PickerDragEnd end, NewHls new_hls)
{
    // All refusals come before begin_color_drag, so each drag that begins also reaches
    // end_color_drag.
    masked_24_bit_object* picture = masked_picker_of(object);
    if (picture == nullptr)
        return false;
    const OktPoint local = picker_local_point(object, event.where);
    if (!picker_opaque_at(*picture, local))
        return false;
    begin_color_drag();
    track_picker_drag(object, local, [&](OktPoint at) {
        if (store_active_hls(new_hls(*picture, at)))
            propagate_dragged_color();
    });
    end_color_drag(end);
    return true;
}

OktPoint picker_rect_centre(const OktRect& r)
{
    // OktPoint takes v first, then h. A rectangle from top 0, left 0 to bottom 100, right 60 gives
    // v 50, h 30.
    return OktPoint{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
}

// The marker's rectangle moved so that its centre is at `centre`.
void centre_picker_marker(palette_obj* object, OktPoint centre)
{
    // Width and height are taken before the edges are overwritten, so the marker keeps its size. A
    // marker 7 wide centred at 50 runs from 47 to 54.
    const int16_t w = int16_t(object->aux_rect.right - object->aux_rect.left);
    const int16_t h = int16_t(object->aux_rect.bottom - object->aux_rect.top);
    object->aux_rect.left = int16_t(centre.h - w / 2);
    object->aux_rect.top = int16_t(centre.v - h / 2);
    object->aux_rect.right = int16_t(object->aux_rect.left + w);
    object->aux_rect.bottom = int16_t(object->aux_rect.top + h);
}

bool hue_picker_horizontal(const OktRect& r)
{
    // A square counts as vertical.
    return (r.bottom - r.top) < (r.right - r.left);
}

TriangleSize picker_triangle_size(const masked_24_bit_object& object)
{
    OktRect r{};
    // Measures the map and not the object's bounds, since drawing and picking both work in the
    // map's rows and columns.
    pixmap_get_bounds(object.map_a, &r);
    return TriangleSize{int16_t(r.bottom - r.top), int16_t(r.right - r.left)};
}

// The picture's geometry is usable: a middle row and a right vertex.
bool picker_triangle_usable(TriangleSize size)
{
    // With at least three rows the half height is 1 or more, and with two columns the width is
    // too. The divisions in triangle_pick and triangle_marker rely on this.
    return size.rows >= 3 && size.cols >= 2;
}

// A value right-padded to `width` characters.
void pad_readout_value(char (&out)[5], const char* text, size_t width)
{
    // Text longer than the width is cut. The width may be at most 4, which leaves the fifth byte
    // for the terminator: "7%" at width 4 becomes "7%" and two spaces.
    const size_t n = std::min(std::strlen(text), width);
    std::memcpy(out, text, n);
    std::memset(out + n, ' ', width - n);
    out[width] = 0;
}

// Draws a C text at (h, v) of the current port.
void draw_readout_text(int16_t h, int16_t v, const char* text)
{
    uint8_t counted[256] = {};
    const size_t n = std::min<size_t>(std::strlen(text), 255);
    // The first byte holds the length, which is why the text is limited to 255 characters.
    counted[0] = uint8_t(n);
    std::memcpy(counted + 1, text, n);
    OktMoveTo(h, v);
    OktDrawString(counted);
}

// An offscreen port on a pixel map, current while it lives.
class ReadoutPort {
  public:
    explicit ReadoutPort(PixelMapHandle map)
    {
        // The current port is saved before anything can fail, because the destructor restores it
        // on every path.
        OktGetPort(&saved_);
        pixels_ = pixmap_port_map(map);
        if (pixels_ == nullptr)
            return;
        opened_ = OktOpenPort(&port_);
        if (!opened_)
            return;
        port_.portPixMap = pixels_;
        port_.portRect = pixels_->bounds;
        // Both the visible region and the clip are set to the map's bounds, so text that runs over
        // the edge is cut there.
        OktRectRgn(port_.visRgn, &pixels_->bounds);
        OktClipRect(&pixels_->bounds);
    }
    ~ReadoutPort()
    {
        // Taken down in reverse: the port is closed, the earlier one made current, and only then
        // is the pixel map freed, as the port still refers to it until it is closed.
        if (opened_)
            OktClosePort(&port_);
        OktSetPort(saved_);
        if (pixels_ != nullptr)
            pixmap_port_map_free(pixels_, nullptr);
    }
    ReadoutPort(const ReadoutPort&) = delete;
    ReadoutPort& operator=(const ReadoutPort&) = delete;

    bool opened() const { return opened_; }

  private:
    OktPort port_;
    OktPort* saved_ = nullptr;
    OktPixMap* pixels_ = nullptr;
    bool opened_ = false;
};

} // namespace

ColorDragState& color_drag_state()
{
    return g_color_drag;
}

// ---- Geometry

uint8_t hue_ring_hue_at(int32_t dx, int32_t dy)
{
    // dy counts upward, so the angle runs anticlockwise from the right. Negative angles gain a
    // full turn, which brings the range to one whole turn from 0.
    OktFixed angle = OktFixATan2(dx, dy);
    if (angle < 0)
        angle += kFixedTwoPi;
    const OktFixed f = OktFixDiv(angle, kFixedTwoPi);
    // Rounds the fraction of a turn to 256 steps, reverses the direction and shifts it by a
    // quarter, so hue 0 is at the bottom. Right is step 0 and gives 192, top is 64 and gives 128,
    // left is 128 and gives 64. A result rounded up to 256 wraps to the same hue as step 0.
    return uint8_t((-((f + 128) >> 8) - 64) & 0xFF);
}

OktPoint hue_ring_marker_center(const OktRect& bounds, uint8_t hue)
{
    const OktPoint centre = picker_rect_centre(bounds);
    // Inverts the mapping of hue_ring_hue_at, and the two must stay in step. Hue 0 gives 192,
    // three quarters of a turn, which is the bottom of the ring.
    const int32_t turn = (-int32_t(hue) - 64) & 0xFF;
    const OktFixed angle = OktFixed((int64_t(turn) * kFixedTwoPi) >> 8);
    // The sine and cosine come with 30 fraction bits; shifting by 14 leaves the 16 that OktFixMul
    // works with here.
    const OktFixed cos16 = OktFracCos(angle) >> 14, sin16 = OktFracSin(angle) >> 14;
    const int32_t rx = ((bounds.right - bounds.left) / 2 - kHueRingMarkerInset) << 16;
    const int32_t ry = ((bounds.bottom - bounds.top) / 2 - kHueRingMarkerInset) << 16;
    // Adding 0x8000 before the shift rounds to the nearest pixel.
    const int32_t dx = (OktFixMul(cos16, rx) + 0x8000) >> 16;
    const int32_t dy = (OktFixMul(sin16, ry) + 0x8000) >> 16;
    // v grows downward while dy counts upward, hence the subtraction.
    return OktPoint{int16_t(centre.v - dy), int16_t(centre.h + dx)};
}

uint8_t hue_picker_hue_at(const OktRect& bounds, OktPoint mouse)
{
    const bool horizontal = hue_picker_horizontal(bounds);
    const int32_t length = horizontal ? bounds.right - bounds.left : bounds.bottom - bounds.top;
    // A length of 1 would make the divisor below zero.
    if (length < 2)
        return 0;
    // Clamped so that a drag past either end holds hue 0 or 255 instead of wrapping round.
    const int32_t p =
        std::clamp<int32_t>(horizontal ? mouse.h - bounds.left : mouse.v - bounds.top, 0, length - 1);
    // The last pixel gives 255 exactly. With a length of 101, position 50 gives 50 * 255 / 100 =
    // 127.
    return uint8_t(p * 255 / (length - 1));
}

int16_t hue_picker_marker_position(const OktRect& bounds, uint8_t hue, int16_t marker_size)
{
    const bool horizontal = hue_picker_horizontal(bounds);
    const int32_t length = horizontal ? bounds.right - bounds.left : bounds.bottom - bounds.top;
    const int32_t start = horizontal ? bounds.left : bounds.top;
    // Returns the marker's leading edge, not its centre. Starting at 10, with length 256, hue 128
    // and a marker of 7, the result is 10 + 128 - 3 = 135.
    return int16_t(start + ((length * hue) >> 8) - marker_size / 2);
}

int32_t triangle_row_width(TriangleSize size, int32_t y)
{
    // The width grows evenly from 0 at the top row to the last column at the middle row, then
    // shrinks back to 0. With 101 rows and 88 columns, rows 25 and 75 both give 25 * 87 / 50 = 43.
    // The result is the last x inside the row and not a count of pixels.
    const int32_t half = (size.rows - 1) / 2;
    if (half <= 0 || y < 0 || y >= size.rows)
        return 0;
    const int32_t from_edge = y <= half ? y : size.rows - 1 - y;
    return from_edge * (size.cols - 1) / half;
}

// White is at the top left, black at the bottom left and the pure hue at the right vertex. Inside,
// the row gives lightness and the distance across the row gives saturation. Points outside are
// moved to the border, so a drag can leave the triangle and still yield a colour.
SaturationLightness triangle_pick(TriangleSize size, int32_t x, int32_t y)
{
    const int32_t last_row = size.rows - 1;
    const int32_t half = last_row / 2;
    const int32_t c1 = size.cols - 1;
    if (!picker_triangle_usable(size))
        return {};
    // The ratio runs from 0 to 0x10000, and dividing it by 257 scales it to 0..255. The clamp
    // keeps rows above or below the picture within that range.
    const auto ratio = [&](int32_t n) {
        return OktFixRatio(int16_t(std::clamp<int32_t>(n, 0, last_row)), int16_t(last_row));
    };
    if (x <= 0) {
        if (y <= 0)
            return {0, 255};
        if (y >= last_row)
            return {0, 0};
        // On the left edge only lightness varies. With a last row of 100, row 25 gives 255 - 16384
        // / 257 = 192.
        return {0, uint8_t(255 - ratio(y) / 257)};
    }
    const bool upper = y <= half;
    const int32_t edge_y = upper ? y : last_row - y;
    // Tests whether the point lies right of the slanted edge, multiplied out so that no division
    // loses precision. edge_y counts from the nearer end, so one test serves both halves.
    if (c1 * edge_y - half * x < 0) {
        // Projects the point at a right angle onto the slanted edge; t is 0 at the left corner and
        // 1.0 at the right vertex. With half and c1 both 50, x 60 and edge_y 30 give 4500 / 5000 =
        // 0.9, which in the upper half makes a lightness of 255 - 114 = 141.
        const OktFixed t = OktFixDiv(half * edge_y + c1 * x, half * half + c1 * c1);
        if (t <= 0)
            return {0, uint8_t(upper ? 255 : 0)};
        if (t >= 0x10000)
            return {255, 128};
        // The edge covers only half the lightness range between its corner and the vertex, so the
        // divisor is 514, twice 257.
        return {255, uint8_t(upper ? 255 - t / 514 : t / 514)};
    }
    const int32_t width = triangle_row_width(size, y);
    // The edge test above has already taken any x beyond the row's width, so the quotient cannot
    // exceed 1.0 and the result fits a byte.
    const uint8_t saturation = width > 0 ? uint8_t(OktFixDiv(x << 16, width << 16) / 257) : 0;
    // The lower half measures from the bottom, so the halves mirror each other: with a last row of
    // 100, row 25 gives 192 and row 75 gives 63.
    const uint8_t lightness = uint8_t(upper ? 255 - ratio(y) / 257 : ratio(edge_y) / 257);
    return {saturation, lightness};
}

OktPoint triangle_marker(TriangleSize size, SaturationLightness sl)
{
    if (!picker_triangle_usable(size))
        return {};
    const int32_t last_row = size.rows - 1;
    // Reverses the row formula of triangle_pick, with rounding: with a last row of 100, lightness
    // 192 returns to row 25.
    const int32_t row = (last_row * (0x10000 - OktFixRatio(sl.lightness, 255)) + 0x8000) >> 16;
    // Saturation is a share of this row's width. Near the top and bottom the rows are narrow, so
    // quite different saturations can put the marker on the same pixel.
    const int32_t x = (triangle_row_width(size, row) * OktFixRatio(sl.saturation, 255) + 0x8000) >> 16;
    return OktPoint{int16_t(row), int16_t(x)};
}

void draw_color_triangle(PixelMapHandle picture, uint8_t hue)
{
    LockedSwatchMap map(picture);
    if (!map.ok())
        return;
    const SwatchPixels& p = map.pixels();
    const TriangleSize size{int16_t(p.height), int16_t(p.width)};
    if (!picker_triangle_usable(size))
        return;
    const int32_t last_row = size.rows - 1;
    for (int32_t y = 0; y < size.rows; ++y) {
        const uint32_t lightness = uint32_t(255 * (last_row - y) / last_row);
        const int32_t width = triangle_row_width(size, y);
        uint32_t* row = p.row(y);
        // Runs up to and including width, which is the last x inside the row. Pixels beyond the
        // slanted edge are left as they are.
        for (int32_t x = 0; x <= width && x < p.width; ++x) {
            // The top and bottom rows have width 0 and draw a single pixel, without saturation.
            const uint32_t saturation = width > 0 ? uint32_t(255 * x / width) : 0;
            row[x] = hls_to_rgb(uint32_t(hue) << 24 | saturation << 16 | lightness << 8);
        }
    }
}

// ---- The read-out

ColorReadoutText color_readout_text(int16_t mode, uint32_t rgb, uint32_t hls)
{
    ColorReadoutText out;
    char text[16];
    if (mode == kColorInfoHsvPercent) {
        // Hue is divided by 256 because it wraps, so it reads 99% at most, while the other two
        // reach 100%. The word 0x80FF8000 reads 50%, 100%, 50%.
        const int values[3] = {int(((hls >> 24) & 0xFF) * 100 >> 8), int(((hls >> 16) & 0xFF) * 100 / 255),
                               int(((hls >> 8) & 0xFF) * 100 / 255)};
        for (int i = 0; i < 3; ++i) {
            std::snprintf(text, sizeof text, "%d%%", values[i]);
            pad_readout_value(out.value[i], text, 4);
        }
        return out;
    }
    for (int i = 0; i < 3; ++i) {
        const unsigned v = (rgb >> (16 - 8 * i)) & 0xFF;
        // The hex form has a leading space to fill the same three characters as the decimal one:
        // 15 shows as " 0F" or as "15" with a space after it.
        std::snprintf(text, sizeof text, mode == kColorInfoHex ? " %02X" : "%u", v);
        pad_readout_value(out.value[i], text, 3);
    }
    return out;
}

void draw_color_readout(PixelMapHandle picture, const OktRect&, int16_t pass)
{
    if (pass != kPassOffscreen || picture == nullptr)
        return;
    OktRect all{};
    pixmap_get_bounds(picture, &all);
    OktOffsetRect(&all, int16_t(-all.left), int16_t(-all.top));
    // Cleared before the port is opened, so the old figures are gone even if the port cannot be
    // opened and no text follows.
    pixmap_fill_rect(picture, &all, kReadoutWhite);
    ReadoutPort port(picture);
    if (!port.opened())
        return;
    OktTextFont(kReadoutFont);
    OktTextSize(kReadoutTextSize);
    const int16_t mode = color_info_mode();
    const ColorReadoutText values = color_readout_text(mode, controls_active_rgb(), controls_active_hls());
    const int16_t first_label = mode == kColorInfoHsvPercent ? kHsvLabels : kRgbLabels;
    for (int i = 0; i < 3; ++i) {
        uint8_t name[256] = {};
        OktGetIndString(name, kReadoutLabelList, int16_t(first_label + i));
        // Only the first character of the string is used, and an empty string leaves a space in
        // its place.
        const char label[3] = {name[0] > 0 ? char(name[1]) : ' ', ':', 0};
        const auto baseline = int16_t(all.top + kReadoutFirstBaseline + kReadoutRowStep * i);
        draw_readout_text(int16_t(all.left + kReadoutLabelLeft), baseline, label);
        draw_readout_text(int16_t(all.left + kReadoutValueLeft), baseline, values.value[i]);
    }
}

// ---- Swatches

void draw_primary_swatch(PixelMapHandle picture, const OktRect&, int16_t pass)
{
    draw_offscreen_swatch(picture, pass, [](const SwatchPixels& p) {
        // Declared at the top so that it covers both halves of the swatch, including the varied
        // old colour.
        SwatchRandomKeeper keep_random;
        const bool varied = color_variability_active();
        const uint32_t flat = mask_channel_grey(primary_color);
        // Swatches with too few rows get neither frame nor split, so they do not show the old
        // colour during a drag.
        if (p.height < kFramedSwatchRows) {
            if (varied)
                fill_swatch_varied(p, 0, 0, p.width, p.height, varied_primary_for_swatch);
            else
                fill_swatch_rect(p, 0, 0, p.width, p.height, previewed_swatch_colour(flat));
            if (varied)
                preview_swatch_rows(p);
            return;
        }
        const bool active = primary_slot_active();
        draw_swatch_frame(p, active);
        const int32_t inset = active ? 2 : 1;
        const int32_t left = inset, right = p.width - inset, top = inset, bottom = p.height - inset;
        // While a primary drag runs, the left half shows the new colour and the right half the old
        // one. An active swatch 42 wide has left 2 and right 40, so it splits at 21. Otherwise the
        // split equals right and the second fill is skipped.
        const int32_t split = g_color_drag.dragging_primary ? left + (right - left) / 2 : right;
        if (varied)
            fill_swatch_varied(p, left, top, split, bottom, varied_primary_for_swatch);
        else
            fill_swatch_rect(p, left, top, split, bottom, flat);
        if (split < right) {
            if (varied) {
                const uint32_t remembered = g_color_drag.remembered;
                for (int32_t y = top; y < bottom; ++y)
                    for (int32_t x = split; x < right; ++x)
                        p.row(y)[x] = mask_channel_grey(vary_color(remembered));
            } else {
                // begin_color_drag has already passed this colour through mask_channel_grey, so it
                // is used directly here.
                fill_swatch_rect(p, split, top, right, bottom, g_color_drag.remembered);
            }
        }
        // Converts the whole swatch, frame included, which is why the flat fills above use
        // unconverted colours.
        preview_swatch_rows(p);
    });
}

void draw_secondary_swatch(PixelMapHandle picture, const OktRect&, int16_t pass)
{
    draw_offscreen_swatch(picture, pass, [](const SwatchPixels& p) {
        const bool active = !primary_slot_active();
        draw_swatch_frame(p, active);
        const int32_t inset = active ? 2 : 1;
        // The secondary colour is shown flat even when variability is active. Only this fill is
        // converted for the preview; the frame stays as drawn.
        fill_swatch_rect(p, inset, inset, p.width - inset, p.height - inset,
                         previewed_swatch_colour(mask_channel_grey(secondary_color)));
    });
}

void draw_flat_color_swatch(PixelMapHandle picture, const OktRect&, int16_t pass)
{
    draw_offscreen_swatch(picture, pass, [](const SwatchPixels& p) {
        fill_swatch_rect(p, 0, 0, p.width, p.height,
                         previewed_swatch_colour(mask_channel_grey(primary_color)));
    });
}

void draw_varied_swatch(PixelMapHandle picture, const OktRect&, int16_t pass)
{
    draw_offscreen_swatch(picture, pass, [](const SwatchPixels& p) {
        if (!color_variability_active()) {
            fill_swatch_rect(p, 0, 0, p.width, p.height,
                             previewed_swatch_colour(mask_channel_grey(primary_color)));
            return;
        }
        {
            // The block ends the keeper's life right after the fill, so the random state is back
            // before the preview runs.
            SwatchRandomKeeper keep_random;
            fill_swatch_varied(p, 0, 0, p.width, p.height, varied_primary_for_swatch);
        }
        // Without a gap between the rows the pixels are one continuous run and go to the plug-in
        // in a single call. Otherwise each row is sent separately.
        if (color_preview_on() && p.stride == p.width)
            output_preview_pixels(p.base, p.width * p.height);
        else
            preview_swatch_rows(p);
    });
}

// ---- The pickers

bool hue_ring_click(palette_obj* object, const OktEventRecord& event)
{
    return picker_click(object, event, PickerDragEnd::kRing,
                        [](const masked_24_bit_object& ring, OktPoint at) {
                            const OktPoint centre = picker_rect_centre(ring.bounds);
                            // The vertical difference is taken the other way round, because
                            // hue_ring_hue_at expects dy to count upward.
                            const uint8_t hue = hue_ring_hue_at(at.h - centre.h, centre.v - at.v);
                            // Saturation and lightness are kept, so turning the ring on a grey
                            // changes the stored hue even though the visible colour may stay the
                            // same.
                            return (controls_active_hls() & 0x00FFFFFF) | uint32_t(hue) << 24;
                        });
}

bool hue_picker_click(palette_obj* object, const OktEventRecord& event)
{
    return picker_click(object, event, PickerDragEnd::kPicker,
                        [](const masked_24_bit_object& picker, OktPoint at) {
                            return (controls_active_hls() & 0x00FFFFFF) |
                                   uint32_t(hue_picker_hue_at(picker.bounds, at)) << 24;
                        });
}

bool color_triangle_click(palette_obj* object, const OktEventRecord& event)
{
    masked_24_bit_object* triangle = masked_picker_of(object);
    // Checked before the drag starts, because triangle_pick returns zero saturation and lightness
    // for an unusable size, which would turn the colour black.
    if (triangle == nullptr || !picker_triangle_usable(picker_triangle_size(*triangle)))
        return false;
    return picker_click(
        object, event, PickerDragEnd::kTriangle, [](const masked_24_bit_object& t, OktPoint at) {
            // The 1 taken off each coordinate is added back by color_triangle_value. Changing only
            // one of them would move the marker away from the clicked point.
            const SaturationLightness sl =
                triangle_pick(picker_triangle_size(t), at.h - t.bounds.left - 1, at.v - t.bounds.top - 1);
            return (controls_active_hls() & 0xFF000000) | uint32_t(sl.saturation) << 16 |
                   uint32_t(sl.lightness) << 8;
        });
}

void hue_ring_value(palette_obj* object)
{
    if (object == nullptr)
        return;
    // The hue comes from the HLS word and not from the RGB, so the marker stays in place when the
    // colour is a grey. Only the marker's rectangle is changed here; nothing is drawn.
    centre_picker_marker(object,
                         hue_ring_marker_center(object->bounds, uint8_t(controls_active_hls() >> 24)));
}

void hue_picker_value(palette_obj* object)
{
    if (object == nullptr)
        return;
    const OktRect& b = object->bounds;
    OktRect& marker = object->aux_rect;
    const uint8_t hue = uint8_t(controls_active_hls() >> 24);
    // The marker moves only along the longer side. Its other two edges keep the position they
    // already have.
    if (hue_picker_horizontal(b)) {
        const int16_t size = int16_t(marker.right - marker.left);
        marker.left = hue_picker_marker_position(b, hue, size);
        marker.right = int16_t(marker.left + size);
    } else {
        const int16_t size = int16_t(marker.bottom - marker.top);
        marker.top = hue_picker_marker_position(b, hue, size);
        marker.bottom = int16_t(marker.top + size);
    }
}

void color_triangle_value(palette_obj* object)
{
    masked_24_bit_object* triangle = masked_picker_of(object);
    if (triangle == nullptr || triangle->map_a == nullptr)
        return;
    const TriangleSize size = picker_triangle_size(*triangle);
    const uint32_t hls = controls_active_hls();
    const OktPoint at = triangle_marker(size, {uint8_t(hls >> 16), uint8_t(hls >> 8)});
    // The marker stands where a click picks its colour: one pixel inside.
    centre_picker_marker(object, OktPoint{int16_t(triangle->bounds.top + 1 + at.v),
                                          int16_t(triangle->bounds.left + 1 + at.h)});
}

void color_triangle_draw(palette_obj* object)
{
    masked_24_bit_object* triangle = masked_picker_of(object);
    if (triangle == nullptr)
        return;
    // The picture depends on the hue alone. A change of saturation or lightness only moves the
    // marker and needs no new pixels.
    draw_color_triangle(triangle->map_a, uint8_t(controls_active_hls() >> 24));
}

void redraw_color_pickers(bool draw_now)
{
    redraw_state_objects(kStateColorHueRing, draw_now);
    redraw_state_objects(kStateColorTriangle, draw_now);
    redraw_state_objects(kStateHorizontalHuePicker, draw_now);
}

// ---- Output preview

bool color_preview_on()
{
    // Both conditions are needed: a chosen preview (a nonzero index) and a front document that has
    // its own preview switched on.
    if (output_preview_index == 0)
        return false;
    DocumentRecord* document = front_document();
    return document != nullptr && document->output_preview != 0;
}

void output_preview_pixels(uint32_t* pixels, int32_t count)
{
    if (pixels == nullptr || count <= 0)
        return;
    // The plug-in is looked up on every call, so passing long runs of pixels costs less than
    // passing them one by one. If none is found, the pixels stay unchanged.
    void* plugin = nth_output_preview_plugin(output_preview_index, 0);
    if (plugin == nullptr)
        return;
    OutputPreviewPixelsRecord record;
    // Source and destination are the same buffer, so the caller's pixels are overwritten and a
    // second call would convert them again.
    record.source = pixels;
    record.destination = pixels;
    record.count = count;
    send_plugin_selector(plugin, kRunPixelsThroughOutputPreview, &record);
}
