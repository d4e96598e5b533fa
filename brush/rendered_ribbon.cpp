// brush/rendered_ribbon.cpp: pieces of a stroke into ribbon quads and fans.
#include "brush/rendered_ribbon.h"

#include "brush/rendered_brush.h"
#include "brush/variant_record.h"
#include "plugins/host/brush_services.h"
#include "raster/engine_random.h"
#include "raster/picture.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Both limits are used by ribbon_fan_steps; the distance is in layer pixels because the radius is
// a half-width in layer pixels.
constexpr float kFanFlatness = 0.1f; // the chord's largest distance from the circle
constexpr int32_t kMaxFanSteps = 100;
constexpr float kLevelMinLength = 0.00001f;

RibbonPoint operator+(RibbonPoint a, RibbonPoint b)
{
    return {a.x + b.x, a.y + b.y};
}
RibbonPoint operator-(RibbonPoint a, RibbonPoint b)
{
    return {a.x - b.x, a.y - b.y};
}
RibbonPoint operator*(float s, RibbonPoint p)
{
    return {s * p.x, s * p.y};
}
float ribbon_length(RibbonPoint p)
{
    return std::sqrt(p.x * p.x + p.y * p.y);
}
// The normal of a unit direction: the left of travel with rows growing downward.
RibbonPoint ribbon_normal(RibbonPoint u)
{
    // Travel to the right, (1, 0), gives (0, -1), which points up the screen. Side 0 lies along
    // this vector and side 1 opposite it.
    return {u.y, -u.x};
}
float ribbon_side_sign(int side)
{
    // Side 0 is the +n edge and side 1 the -n edge. ribbon_side_v must use the same numbering, or
    // the texture would be mirrored across the ribbon.
    return side == 0 ? 1.0f : -1.0f;
}
float ribbon_side_v(int side)
{
    return side == 0 ? 0.0f : 1.0f;
}

// The test is a range, so it relies on the pattern sources being numbered together between these
// two constants.
bool ribbon_pattern_source()
{
    const int16_t source = current_variant.brush_source;
    return source >= kBrushSourcePattern && source <= kBrushSourcePatternOpacity;
}

// The clone source's size in pixels; false while there is none.
bool ribbon_clone_source_size(float* width, float* height)
{
    FloaterRecord* source = nullptr;
    int32_t offset_v = 0, offset_h = 0;
    uint8_t composited = 0;
    // A source with a zero dimension counts as none, so TextureStep never divides by a zero width.
    // On failure the outputs are left untouched, which is why the callers start them at 0.
    if (klwGetCloneSource(&source, &offset_v, &offset_h, &composited) != kKlwNoError || source == nullptr ||
        source->width <= 0 || source->height <= 0)
        return false;
    *width = float(source->width);
    *height = float(source->height);
    return true;
}

void ribbon_union_area(IntRect* area, const IntRect& drawn)
{
    // An inverted rectangle means nothing was drawn and must not reach the union. One whose left
    // equals its right still counts.
    if (drawn.left <= drawn.right && drawn.top <= drawn.bottom)
        area->Union(drawn);
}

} // namespace

int32_t ribbon_fan_steps(float angle, float radius)
{
    // A chord spanning the angle 2x strays from its circle by radius * (1 - cos x), so x is the
    // arc cosine of 1 - flatness / radius. The clamp keeps acos defined when the radius is below
    // 0.05 or zero.
    const double cosine = std::clamp(1.0 - double(kFanFlatness) / double(radius), -1.0, 1.0);
    // With radius 10 the cosine is 0.99 and one step covers about 0.283 radians, so a fan of 0.785
    // radians gives 2.77, rounded to 3 steps. A huge radius makes the divisor 0 and the quotient
    // infinite, which the upper limit below catches before the conversion to an integer.
    const double steps = double(angle) / (2.0 * std::acos(cosine));
    // NaN fails both comparisons and takes the single step.
    if (!(steps >= 1.0))
        return 1;
    if (steps >= double(kMaxFanSteps))
        return kMaxFanSteps;
    return int32_t(std::floor(steps + 0.5));
}

void RenderedStrokeSource::QuadOutput::RenderQuadPair(const float destination[8], const float source[8],
                                                      IntRect* touched)
{
    renderer_->RenderQuadPair(destination, source, touched);
}

void RenderedStrokeSource::QuadOutput::RenderTriangle(const float destination[6], const float source[6],
                                                      IntRect* touched)
{
    renderer_->RenderTriangle(destination, source, touched);
}

void RenderedStrokeSource::QuadOutput::Flush()
{
    renderer_->FlushTriangles();
}

// The quad renderer keeps a pointer to this object as the data of its pixel procedures, and
// quad_output_ points at the quad_renderer member. The object must therefore stay at one address
// while it is in use, and copying is deleted.
RenderedStrokeSource::RenderedStrokeSource(FloaterRecord* target, DocumentRecord* document, void* selection)
    : output_(&quad_output_)
{
    quad_renderer.Reset();
    quad_renderer.Init(target, document, selection, flatness_tolerance);
    quad_renderer.SetPixelProcs(this, rendered_pixel_proc, rendered_byte_proc);
    // The pixels of the procedures, a triangle at a time, and the triangles
    // of a piece a tile at a time.
    quad_renderer.SetTriangleFill(rendered_triangle_fill);
    // Queued triangles are filled later than they are submitted, so what the pixel procedures read
    // must not change until output_->Flush() has run.
    quad_renderer.queue_triangles = true;
}

std::unique_ptr<RenderedStrokeSource> new_rendered_stroke_source(FloaterRecord* target,
                                                                 DocumentRecord* document, void* selection)
{
    return std::unique_ptr<RenderedStrokeSource>(new (std::nothrow)
                                                     RenderedStrokeSource(target, document, selection));
}

// The quad renderer is only reset here, never set up for a target, because drawing goes to the
// given output. That output is not owned and must outlive this source.
RenderedStrokeSource::RenderedStrokeSource(RibbonOutput* output) : output_(output)
{
    quad_renderer.Reset();
}

// Returns how far t advances over a piece. The sum h0 + h1 is the mean full width, so a colour
// source gains 1 for each width travelled: length 20 with half-widths of 5 gives 2. A 200 by 100
// pattern gives 20 * 100 / (10 * 200) = 1, one whole image whose height fills the ribbon.
float RenderedStrokeSource::TextureStep(float length, float h0, float h1) const
{
    float width = 0.0f, height = 0.0f;
    // Without a clone source a pattern has no aspect to keep; it advances like a colour.
    if (ribbon_pattern_source() && ribbon_clone_source_size(&width, &height))
        return length * height / ((h0 + h1) * width);
    return length / (h0 + h1);
}

// Draws one piece behind its input: the new piece fixes the end of the pending one, which is
// drawn, and then takes its place. Corners at the junction come from the new p0 and h0, while the
// pending piece's centre line and fan use its own end point and half-width, so consecutive calls
// should agree on both.
void RenderedStrokeSource::AddPiece(RibbonPoint p0, RibbonPoint p1, float h0, float h1, float o0, float o1,
                                    uint32_t c0, uint32_t c1, IntRect* area)
{
    area->SetEmpty();
    const RibbonPoint d = p1 - p0;
    const float length = ribbon_length(d);
    // The negated test also rejects NaN. Returning before the state is touched means a repeated
    // point leaves the pending piece waiting, and the next real piece joins onto it.
    if (!(length > 0.0f) || !std::isfinite(length))
        return;
    const RibbonPoint u = (1.0f / length) * d;
    const RibbonPoint n = ribbon_normal(u);

    // The widening comes before the minimum is applied and before TextureStep, so the texture
    // advance follows the width actually drawn.
    if (current_variant.profile == kProfileTrapezoid) {
        h0 += 0.5f;
        h1 += 0.5f;
    }
    // Written so that a NaN half-width becomes the narrowest ribbon too.
    if (!(h0 >= 0.5f))
        h0 = 0.5f;
    if (!(h1 >= 0.5f))
        h1 = 0.5f;
    const float step = TextureStep(length, h0, h1);

    RibbonPiece piece;
    piece.start = p0;
    piece.start_half_width = h0;
    piece.start_opacity = o0;
    piece.start_color = c0;
    piece.end = p1;
    piece.end_half_width = h1;
    piece.end_opacity = o1;
    piece.end_color = c1;
    piece.direction = u;
    piece.length = length;

    // The first piece has no junction, so it gets a square start and is only stored. Nothing is
    // drawn and the area stays empty.
    if (state.no_previous) {
        state.no_previous = 0;
        for (int side = 0; side < 2; ++side) {
            state.start_edge[side] = p0 + (ribbon_side_sign(side) * h0) * n;
            state.start_fan[side] = 0;
        }
        piece.start_bisector = u;
        // The random phase is drawn once, for the first piece. Later pieces carry it on through
        // t1, and it travels with a saved state.
        piece.t0 =
            current_variant.brush_source == kBrushSourcePatternOpacity ? float(engine_random_unit()) : 0.0f;
        piece.t1 = piece.t0 + step;
        state.pending = piece;
        return;
    }

    // The junction at p0 between the pending piece and this one.
    const RibbonPiece& previous = state.pending;
    const RibbonPoint pu = previous.direction;
    const RibbonPoint pn = ribbon_normal(pu);
    const RibbonPoint sum = u + pu;
    const float sum_length = ribbon_length(sum);
    // The sign tells which way the pen turned. Going right and then down, pu = (1, 0) and u = (0,
    // 1), gives -1: the inside of the turn is then below the path, on side 1.
    const float cross = u.x * pu.y - u.y * pu.x;
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN; the clamp prevents that.
    const float turn = std::fabs(std::acos(std::clamp(u.x * pu.x + u.y * pu.y, -1.0f, 1.0f)));

    // The end values belong to the pending piece and the start values to the new one. They
    // describe the two sides of the same junction and must be set together.
    PieceEnd end;
    RibbonPoint start_edge[2];
    uint8_t start_fan[2] = {0, 0};
    RibbonPoint fan_rim[2];
    RibbonPoint fan_bisector[2];
    RibbonPoint bisector = u;
    if (!(sum_length > 0.0f)) {
        // The pen went straight back: there is no bisector. Each piece
        // keeps its own square end, folded over the other.
        for (int side = 0; side < 2; ++side) {
            end.edge[side] = p0 + (ribbon_side_sign(side) * h0) * pn;
            start_edge[side] = p0 + (ribbon_side_sign(side) * h0) * n;
        }
    } else {
        bisector = (1.0f / sum_length) * sum;
        const RibbonPoint nb = ribbon_normal(bisector);
        if (turn == 0.0f || cross == 0.0f) {
            for (int side = 0; side < 2; ++side)
                end.edge[side] = start_edge[side] = p0 + (ribbon_side_sign(side) * h0) * nb;
        } else {
            const int inner = cross >= 0.0f ? 0 : 1;
            const int outer = 1 - inner;
            const float half_cos = std::fabs(std::cos(turn / 2.0f));
            // The mitre point lies on the bisector's normal, further out than the half-width. For
            // a right-angle turn with h0 = 10 it is 10 / 0.707 = 14.1 pixels from p0.
            float reach = h0 / half_cos;
            // Beyond a turn of 120 degrees the mitre would exceed twice the half-width and grow
            // without bound, so it is cut to the shorter of the two pieces. At 170 degrees with h0
            // = 10 it would otherwise be about 115 pixels long.
            if (1.0f / half_cos > 2.0f)
                reach = std::min({reach, length, previous.length});
            end.edge[inner] = start_edge[inner] = p0 + (ribbon_side_sign(inner) * reach) * nb;
            const float outer_sign = ribbon_side_sign(outer);
            // When the width changes by more than a quarter of the length and the turn is under 1
            // radian, the outer edges meet in one shared point with no fan. Length 8 going from
            // half-width 3 to 6 qualifies, since 2 < 3.
            if (length / 4.0f < std::fabs(h1 - h0) && turn < 1.0f) {
                end.edge[outer] = start_edge[outer] = p0 + (outer_sign * h0) * nb;
            } else {
                end.edge[outer] = p0 + (outer_sign * h0) * pn;
                start_edge[outer] = p0 + (outer_sign * h0) * n;
                // The fan is split at the bisector: the pending piece draws from its own edge to
                // this point, and the new piece draws from here to its start edge. Each half
                // covers half the turn.
                end.bisector_point = p0 + (outer_sign * h0) * nb;
                end.fan_side = outer;
                end.turn = turn;
                start_fan[outer] = 1;
                fan_rim[outer] = end.edge[outer];
                fan_bisector[outer] = end.bisector_point;
            }
        }
    }
    piece.start_bisector = bisector;
    piece.turn = turn;
    // Taking over the previous t1 keeps patterns and gradations running across the junction
    // without a jump.
    piece.t0 = previous.t1;
    piece.t1 = piece.t0 + step;

    // Must come before the state is replaced, because DrawHalf reads the pending piece and its
    // start corners from there.
    DrawPiece(end, area);

    state.pending = piece;
    for (int side = 0; side < 2; ++side) {
        state.start_edge[side] = start_edge[side];
        state.start_fan[side] = start_fan[side];
        state.fan_rim[side] = fan_rim[side];
        state.fan_bisector[side] = fan_bisector[side];
    }
}

// Setting no_previous at the end makes a second call draw nothing and lets the next AddPiece begin
// a new stroke.
void RenderedStrokeSource::Finish(IntRect* area)
{
    area->SetEmpty();
    if (state.no_previous)
        return;
    const RibbonPiece& piece = state.pending;
    const RibbonPoint n = ribbon_normal(piece.direction);
    PieceEnd end;
    for (int side = 0; side < 2; ++side)
        end.edge[side] = piece.end + (ribbon_side_sign(side) * piece.end_half_width) * n;
    DrawPiece(end, area);
    state.no_previous = 1;
}

void RenderedStrokeSource::DrawPiece(const PieceEnd& end, IntRect* area)
{
    for (int side = 0; side < 2; ++side)
        DrawHalf(side, end, area);
    // The pending piece changes next.
    output_->Flush();
}

// Draws the start fan, the quad and the end fan of one side in that order, sharing a between them
// by length. The centre line runs from 0 to 1 over the quad alone, while the edge also spends part
// of that range on its fans.
void RenderedStrokeSource::DrawHalf(int side, const PieceEnd& end, IntRect* area)
{
    const RibbonPiece& piece = state.pending;
    const bool start_fan = state.start_fan[side] != 0;
    const bool end_fan = end.fan_side == side;
    // Each piece owns half the turn, hence the division by 2. Half-width 10 and a right-angle turn
    // give an arc of 7.85; with length 50 and no end fan, the edge of the quad starts at a = 7.85
    // / 57.85 = 0.136.
    const float start_arc = start_fan ? piece.start_half_width * piece.turn / 2.0f : 0.0f;
    const float end_arc = end_fan ? piece.end_half_width * end.turn / 2.0f : 0.0f;
    const float total = start_arc + piece.length + end_arc;
    const float a_start_edge = start_arc / total;
    const float a_end_edge = (start_arc + piece.length) / total;
    const float v_edge = ribbon_side_v(side);
    const RibbonPoint start_edge = state.start_edge[side];
    const RibbonPoint end_edge = end.edge[side];

    if (start_fan) {
        const float pivot_texture[2] = {0.0f, 0.5f};
        const float rim_start_texture[2] = {0.0f, v_edge};
        const float rim_end_texture[2] = {a_start_edge, v_edge};
        DrawFan(piece.start, pivot_texture, piece.start_half_width, state.fan_bisector[side],
                rim_start_texture, start_edge, rim_end_texture, piece.turn / 2.0f, area);
    }

    float destination[8];
    float texture[8];
    // Both sides list their corners so that P0 to P1 follows the travel and P0 to P3 crosses from
    // the +n side towards -n. SetQuadLevels depends on this order.
    if (side == 0) {
        const float d[8] = {start_edge.x, start_edge.y, end_edge.x,    end_edge.y,
                            piece.end.x,  piece.end.y,  piece.start.x, piece.start.y};
        const float t[8] = {a_start_edge, 0.0f, a_end_edge, 0.0f, 1.0f, 0.5f, 0.0f, 0.5f};
        std::copy(d, d + 8, destination);
        std::copy(t, t + 8, texture);
    } else {
        const float d[8] = {piece.start.x, piece.start.y, piece.end.x,  piece.end.y,
                            end_edge.x,    end_edge.y,    start_edge.x, start_edge.y};
        const float t[8] = {0.0f, 0.5f, 1.0f, 0.5f, a_end_edge, 1.0f, a_start_edge, 1.0f};
        std::copy(d, d + 8, destination);
        std::copy(t, t + 8, texture);
    }
    // Only a pattern is sampled at a level; other sources never read them.
    if (state.level_flag && ribbon_pattern_source()) {
        // Triangles queued earlier, such as those of the start fan, must be filled before the
        // levels they read are overwritten.
        output_->Flush();
        SetQuadLevels(destination, texture);
    }
    IntRect drawn;
    drawn.SetEmpty();
    output_->RenderQuadPair(destination, texture, &drawn);
    ribbon_union_area(area, drawn);

    if (end_fan) {
        const float pivot_texture[2] = {1.0f, 0.5f};
        const float rim_start_texture[2] = {a_end_edge, v_edge};
        const float rim_end_texture[2] = {1.0f, v_edge};
        DrawFan(piece.end, pivot_texture, piece.end_half_width, end_edge, rim_start_texture,
                end.bisector_point, rim_end_texture, end.turn / 2.0f, area);
    }
}

void RenderedStrokeSource::DrawFan(RibbonPoint pivot, const float pivot_texture[2], float radius,
                                   RibbonPoint rim_start, const float rim_start_texture[2],
                                   RibbonPoint rim_end, const float rim_end_texture[2], float angle,
                                   IntRect* area)
{
    if (angle == 0.0f)
        return;
    const int32_t steps = ribbon_fan_steps(angle, radius);
    const RibbonPoint from = rim_start - pivot;
    const RibbonPoint to = rim_end - pivot;
    // Turn the way that carries the rim start onto the rim end.
    const float turning = from.x * to.y - from.y * to.x >= 0.0f ? 1.0f : -1.0f;
    const float start_angle = std::atan2(from.y, from.x);
    const float step_angle = turning * angle / float(steps);
    RibbonPoint rim = rim_start;
    for (int32_t i = 1; i <= steps; ++i) {
        // The last rim point is the given one, so the fan meets its quad exactly.
        const float theta = start_angle + step_angle * float(i);
        const RibbonPoint next =
            i == steps ? rim_end : pivot + radius * RibbonPoint{std::cos(theta), std::sin(theta)};
        // The steps turn through equal angles, so these fractions spread the texture evenly along
        // the arc, while the pivot keeps one texture point for the whole fan.
        const float f0 = float(i - 1) / float(steps);
        const float f1 = float(i) / float(steps);
        const float destination[6] = {pivot.x, pivot.y, rim.x, rim.y, next.x, next.y};
        const float texture[6] = {pivot_texture[0],
                                  pivot_texture[1],
                                  rim_start_texture[0] + (rim_end_texture[0] - rim_start_texture[0]) * f0,
                                  rim_start_texture[1] + (rim_end_texture[1] - rim_start_texture[1]) * f0,
                                  rim_start_texture[0] + (rim_end_texture[0] - rim_start_texture[0]) * f1,
                                  rim_start_texture[1] + (rim_end_texture[1] - rim_start_texture[1]) * f1};
        IntRect drawn;
        drawn.SetEmpty();
        output_->RenderTriangle(destination, texture, &drawn);
        ribbon_union_area(area, drawn);
        rim = next;
    }
}

// Sets one level per quad edge: the base-2 logarithm of source pixels per layer pixel. An edge
// covering half of a 400-pixel height over 25 layer pixels gives log2(200 / 25) = 3.
void RenderedStrokeSource::SetQuadLevels(const float destination[8], const float texture[8])
{
    float width = 0.0f, height = 0.0f;
    const bool has_source = ribbon_clone_source_size(&width, &height);
    // Edges P0P1, P0P3, P1P2, P3P2: the first and last run along a, the others across.
    static constexpr int kEdges[4][2] = {{0, 1}, {0, 3}, {1, 2}, {3, 2}};
    for (int e = 0; e < 4; ++e) {
        const int i = kEdges[e][0], j = kEdges[e][1];
        const float dx = destination[2 * j] - destination[2 * i];
        const float dy = destination[2 * j + 1] - destination[2 * i + 1];
        const float along = std::sqrt(dx * dx + dy * dy);
        const bool along_a = e == 0 || e == 3;
        const float texture_length = along_a ? std::fabs(texture[2 * j] - texture[2 * i]) * width
                                             : std::fabs(texture[2 * j + 1] - texture[2 * i + 1]) * height;
        float level = 0.0f;
        // The level stays 0 for an enlarged pattern, a missing source or an edge collapsed to
        // almost nothing, which also avoids dividing by zero.
        if (has_source && along >= kLevelMinLength && texture_length > along)
            level = std::log2(texture_length / along);
        state.levels[e] = level;
    }
}
