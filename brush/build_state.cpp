// brush/build_state.cpp: the staleness test, building on demand, the "build"
// script command, the dab pictures and interactive resizing.
#include "brush/build_state.h"

#include "brush/buildstate_services.h"
#include "brush/captured_dab.h"
#include "brush/dab_builder.h"
#include "brush/size_params.h"
#include "brush/variant_record.h"
#include "platform/okt_events.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/pixel_map_view.h"
#include "script/command_dispatch.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/state_binding.h"
#include "script/text_form_describe.h"
#include "script/text_form_export.h"
#include "shell/dialog_controls.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"

#include <algorithm>
#include <cmath>

// Decides whether the dab last built still fits the current variant, builds it on demand and
// records a build only once it has succeeded. The test compares current_variant with
// last_built_variant, and the menu command, the script command and interactive resizing all lead
// to the same builder. The picture functions draw the dab at the front document's zoom and use a
// valid flag to tell whether the outline image can be used. A resize drag becomes a logarithmic
// size, which is set and recorded before the on-demand build runs.
bool dab_preview_shows_shape = false;

namespace {

constexpr OktFixed kOne = 0x10000;
constexpr int16_t kBuildLabel = 49;

// The fields a static dab is built from, compared one by one.
constexpr float BrushVariant::*kShapingFloats[] = {
    &BrushVariant::min_radius_fraction,
    &BrushVariant::radius,
    &BrushVariant::radius_log,
    &BrushVariant::base_angle,
    &BrushVariant::delta_angle,
    &BrushVariant::min_angle,
    &BrushVariant::thinness,
    &BrushVariant::factor,
    &BrushVariant::rand_rad,
    &BrushVariant::speckle_scale,
    &BrushVariant::scale_size,
};

// For these brushes the staleness test answers false without looking at any field.
bool dab_is_dynamic(const BrushVariant& v)
{
    return v.dab_type > kLastStaticDabType || v.stroke_type == kStrokeImageHose;
}

// Builds the current dab under the watch cursor and the progress display;
// the arrow comes back afterwards.
int16_t build_with_progress()
{
    return build_current_dab(true);
}

void enable_build_button(bool enable)
{
    enable_state_objects(enable, kStateBuiltBrush, true);
}

// The zoom of the front document's view; 1.0 without a document.
OktFixed front_view_zoom()
{
    const DocumentRecord* document = front_document();
    // A zoom of zero or less also counts as 1.0, so the result is always a usable factor.
    return document != nullptr && document->zoom > 0 ? document->zoom : kOne;
}

bool is_flat_dab(int32_t dab_type)
{
    return dab_type == kDabFlat || dab_type == kDabLiquidInkFlat || dab_type == kDabWaterColorFlat;
}

// The "build" token's value: exactly two bytes after the header.
bool read_build_value(Session* session, const ScriptToken& header, int16_t& value)
{
    // A token of another length has its payload skipped, so the session is not left in the middle
    // of it, and value keeps what the caller put there.
    if (header.length != kScriptTokenHeaderSize + 2) {
        (void)session_skip_payload(session, header);
        return false;
    }
    return session_get_bytes(session, &value, 2, kItemWords16) == kSessionReadDone;
}

// Builds, and records the command only when the build succeeded.
void build_and_record()
{
    if (build_with_progress() == kDabBuildDone)
        record_param16(kExtendedBuildBrush, 0);
}

bool build_brush_routine(const CommandCall&)
{
    build_brush_cmd();
    return true;
}

// A 32-bit map of exactly height x width: the same map when it already has
// that size, else a new one (the old one disposed). Null when none can be had.
PixelMapHandle map_of_size(PixelMapHandle map, int16_t height, int16_t width)
{
    if (map != nullptr) {
        OktRect bounds{};
        pixmap_get_bounds(map, &bounds);
        if (bounds.bottom - bounds.top == height && bounds.right - bounds.left == width)
            return map;
    }
    // The new map is made before the old one goes. On failure the result is null and the caller's
    // old map is still valid; on success the old handle is dead and must be replaced.
    PixelMapHandle made = pixmap_new(height, width);
    if (made != nullptr && map != nullptr)
        OktDisposeHandle(map);
    return made;
}

OktRect map_rect(PixelMapHandle map)
{
    OktRect bounds{};
    pixmap_get_bounds(map, &bounds);
    // Moves the bounds to the origin: a map spanning 10 to 50 gives 0 to 40, so right and bottom
    // can serve as width and height.
    return OktRect{0, 0, int16_t(bounds.bottom - bounds.top), int16_t(bounds.right - bounds.left)};
}

// The circle of the interactive resize: drawn and erased alike (pattern XOR).
void frame_resize_circle(OktPoint centre, int32_t radius)
{
    // Radius 0 draws nothing, which lets the tracking loop erase before it has drawn its first
    // circle.
    if (radius <= 0)
        return;
    // The cap of 16383 keeps the corners within 16 bits for centre coordinates up to 16384 either
    // way.
    const int16_t r = int16_t(std::min<int32_t>(radius, 0x3FFF));
    const OktRect circle{int16_t(centre.v - r), int16_t(centre.h - r), int16_t(centre.v + r),
                         int16_t(centre.h + r)};
    OktFrameOval(&circle);
}

double distance_between(OktPoint a, OktPoint b)
{
    return std::hypot(double(b.h - a.h), double(b.v - a.v));
}

// A float field as 16.16, rounded; a value that does not fit (or is not a
// number) gives 0 rather than an undefined conversion.
OktFixed fixed_from_field(float value)
{
    const double fixed = double(value) * 65536.0 + 0.5;
    // Written as a negated test because a NaN fails both comparisons and so lands here as well.
    if (!(fixed > -2147483648.0 && fixed < 2147483647.0))
        return 0;
    return OktFixed(fixed);
}

} // namespace

// Returns a reference, so assigning to the result changes the preference itself.
uint8_t& auto_build_brushes()
{
    return general_prefs().auto_rebuild_dab;
}

bool brush_needs_rebuild()
{
    const BrushVariant& current = current_variant;
    if (dab_is_dynamic(current))
        return false;
    const BrushVariant& built = last_built_variant;
    // Equality is exact, with no tolerance. A NaN equals nothing, itself included, so it reads as
    // a change and asks for a rebuild.
    for (float BrushVariant::*field : kShapingFloats)
        if (!(current.*field == built.*field))
            return true;
    // Only these two and the listed floats make a dab stale; a new field that shapes static dabs
    // has to join the comparison.
    return current.profile != built.profile || current.dab_type != built.dab_type;
}

bool brush_can_build_now()
{
    const BrushVariant& v = current_variant;
    // These two pass before the angle and captured-dab tests, so neither can hold them back.
    if (v.dab_type == kDabSinglePixel || v.stroke_type == kStrokeImageHose)
        return true;
    if (v.delta_angle > 0)
        return false;
    // A captured dab needs its captured pixels; without them there is nothing to build from.
    return !(v.dab_type == kDabCaptured && captured_dab.pixels == nullptr);
}

int16_t brush_build_if_stale()
{
    if (!brush_needs_rebuild()) {
        enable_build_button(false);
        return kDabBuildDone;
    }
    // Both conditions must hold to put the build off: with the preference on, the build is tried
    // anyway. The done result then means only that nothing failed; the dab stays stale and the
    // button is offered.
    if (!brush_can_build_now() && auto_build_brushes() == 0) {
        enable_build_button(true);
        return kDabBuildDone;
    }
    const int16_t result = build_with_progress();
    // A failed build has shown its message and keeps the dab stale; only a
    // finished one is recorded.
    if (result == kDabBuildDone)
        record_param16(kExtendedBuildBrush, 0);
    enable_build_button(false);
    return result;
}

void build_brush_cmd()
{
    (void)build_with_progress();
    // Success is judged by whether the dab is still stale, not by the build's return value.
    if (brush_needs_rebuild())
        return; // the build failed and has said why
    // The dab is current by now, so the call that follows just disables the build button; it
    // neither builds nor records a second time.
    record_param16(kExtendedBuildBrush, 0);
    (void)brush_build_if_stale();
}

uint8_t script_build(ScriptOp op, Session* session, ScriptToken* header, ScriptContext, int16_t)
{
    int16_t value = 0;
    switch (op) {
    case kScriptOpRegister:
        register_script_keyword("build", script_build);
        register_script_extended(kExtendedBuildBrush, script_build, 0);
        return 1;
    case kScriptOpParseText:
        return session_put_ext16(session, kExtendedBuildBrush, 0);
    case kScriptOpPrintText:
        // The value is not printed, but reading it checks the length and moves the session past
        // the token.
        return read_build_value(session, *header, value) && print_text("build\n");
    case kScriptOpExecute:
        // A malformed token stops here with 0 and builds nothing. Once the token is read, the
        // answer is 1 even when the build fails.
        if (!read_build_value(session, *header, value))
            return 0;
        build_and_record();
        return 1;
    case kScriptOpDescribe: {
        // The position is taken before the value is read, because reading moves the session on.
        describe_param_short_range(kBuildLabel, session_tell(session), 1, 0);
        return read_build_value(session, *header, value);
    }
    }
    return 1;
}

void bind_build_state_commands()
{
    bind_command_routine("build_brush_cmd", build_brush_routine);
}

// ---- Dab pictures

DabPictureSize dab_picture_size()
{
    const BrushVariant& v = current_variant;
    const OktFixed radius = fixed_from_field(v.radius);
    // A radius of 10.0 at zoom 2.0 gives 20.0, and a flat dab then shrinks to 18.0.
    OktFixed size = OktFixMul(radius, front_view_zoom());
    if (is_flat_dab(v.dab_type))
        size = OktFixed(double(size) * 0.9);
    return DabPictureSize{size, fixed_from_field(v.base_angle)};
}

void render_cursor_dab_image(BrushOutlineImage* image)
{
    if (image == nullptr)
        return;
    const DabPictureSize dab = dab_picture_size();
    const int16_t side = dab_preview_size(dab.size);
    if (side <= 0)
        return;
    PixelMapHandle map = map_of_size(image->map, side, side);
    if (map == nullptr)
        return;
    // Must be stored at once: map_of_size may have disposed the map this field still names.
    image->map = map;
    const OktRect all = map_rect(map);
    // The map may be reused from an earlier call, so its old picture is cleared first.
    pixmap_fill_rect(map, &all, 0xFFFFFFFF);
    OktHLock(map);
    PixelMapView view;
    pixmap_view(map, &view);
    if (view.base != nullptr)
        build_dab_preview(dab.size, dab.angle, static_cast<uint32_t*>(view.base), side, side, view.rowBytes);
    OktHUnlock(map);
    image->valid = 1;
}

void draw_dab_preview(PixelMapHandle map, int16_t request)
{
    render_dab_preview_picture(map, request, kDabPreviewFill, kDabPreviewTint);
}

void render_dab_preview_picture(PixelMapHandle map, int16_t request, uint32_t fill, uint16_t tint_weight)
{
    // Comes before the request test, so even a request that draws nothing makes the outline image
    // invalid.
    brush_outline_image.valid = 0;
    if (request != kDabPreviewDrawRequest || map == nullptr)
        return;
    const OktRect all = map_rect(map);
    pixmap_fill_rect(map, &all, fill);
    OktHLock(map);
    PixelMapView view;
    pixmap_view(map, &view);
    uint32_t* pixels = static_cast<uint32_t*>(view.base);
    // A single-pixel dab shows its shape whatever the preview mode says.
    const bool shape = dab_preview_shows_shape || current_variant.dab_type == kDabSinglePixel;
    if (pixels != nullptr && shape) {
        const DabPictureSize dab = dab_picture_size();
        build_dab_preview(dab.size, dab.angle, pixels, all.right, all.bottom, view.rowBytes);
    } else if (pixels != nullptr) {
        // The height goes before the width here, the reverse of the build_dab_preview call above.
        render_dab_preview_bitmap(pixels, all.bottom, all.right, view.rowBytes, front_view_zoom());
    }
    OktHUnlock(map);
    if (tint_weight != 0)
        pixmap_tint_rect(map, &all, 0, tint_weight);
}

bool toggle_dab_preview_mode()
{
    dab_preview_shows_shape = !dab_preview_shows_shape;
    refresh_dab_preview(false);
    return true;
}

void invalidate_brush_outline()
{
    brush_outline_image.valid = 0;
}

void refresh_dab_preview(bool flag)
{
    invalidate_brush_outline();
    redraw_state_objects(kStateBrushDabPreview, !flag);
}

// ---- Interactive resizing

OktFixed dragged_size_centre(double distance, OktFixed inverse_zoom)
{
    // The distance is in screen pixels, so the inverse zoom turns it into image size: 2 pixels at
    // zoom 2.0 give size 1.0. The cap applies before the logarithm.
    const double size = std::min(double(inverse_zoom) / 65536.0 * distance, kLargestDraggedSize);
    // The logarithm of zero is not finite and cannot be rounded to an integer. The 0 returned
    // instead is the logarithm of size 1.0.
    if (!(size > 0))
        return 0;
    return OktFixed(std::lround(std::log(size) * 65536.0));
}

void track_brush_resize(OktEventRecord* event)
{
    OktWindowRecord* window = front_document_window();
    const DocumentRecord* document = front_document();
    if (event == nullptr || window == nullptr || document == nullptr)
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(window);
    const OktPoint click = OktGlobalToLocalIn(window, event->where);
    OktPenNormal();
    // Under XOR, drawing the same circle twice restores the pixels, so each circle must be erased
    // with exactly the centre and radius it was drawn with.
    OktPenMode(kOktPatXor);
    OktPenPat(&kOktGrayPat);

    double distance = 0;
    int32_t drawn = 0; // the radius of the circle on the screen
    for (;;) {
        OktPoint at{};
        int16_t kind = 0;
        wait_mouse_move_or_up(window, &at, &kind);
        if (kind != kTrackMouseMoved)
            break;
        distance = distance_between(click, at);
        const int32_t radius = int32_t(std::lround(distance));
        // Without this, a move that keeps the rounded radius would erase and redraw the same
        // circle and flicker.
        if (radius == drawn)
            continue;
        frame_resize_circle(click, drawn);
        drawn = radius;
        frame_resize_circle(click, drawn);
    }
    // Erases the last circle while the pen is still in XOR mode; the pen and the port are put back
    // only after that.
    frame_resize_circle(click, drawn);
    OktPenNormal();
    OktSetPort(saved);
    // A click without a drag, or a drag that ends on its starting point, leaves the size alone and
    // records nothing.
    if (distance == 0)
        return;

    const OktFixed inverse_zoom = OktFixDiv(kOne, document->zoom > 0 ? document->zoom : kOne);
    set_size_centre(dragged_size_centre(distance, inverse_zoom));
    // The radius is read back from the variant rather than worked out from the drag, so this has
    // to follow set_size_centre.
    record_param32(kExtendedMaxSize, fixed_from_field(current_variant.radius));
    (void)brush_build_if_stale();
}
