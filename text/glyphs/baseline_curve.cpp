/*
 * Bends text along a chain of cubic Bézier segments and lets the chain be edited by handles. Two
 * parallel arrays hold it: the model curve, unrotated, and the placed curve, which is the model
 * turned by the angle and then possibly moved. Edits change placed points, carry them back to the
 * model with SyncModelPoint, and end in RebuildFlattened, which renews the polyline and the
 * handles. Mapping, drawing and the search for a clicked piece read that polyline with its
 * tangents and running lengths. The stored block holds the model, the angle and the centering, so
 * reading it rebuilds the rest.
 */
#include "text/glyphs/baseline_curve.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "raster/pixel_map_view.h"
#include "text/glyphs/float_affine.h"
#include "text/glyphs/glyph_render.h"
#include "toolkit/be_io.h"
#include "toolkit/coverage_raster.h"

namespace {

// In the units of the placed curve: how far a control point may lie from the chord before the
// piece is halved again.
constexpr float kCurveTolerance = 0.5f;
constexpr float kTwoPi = 6.2831855f;
constexpr uint32_t kCurveColour = 0x000000FF;
// Halvings of one flattened piece before it is taken as flat whatever its shape: far below
// the tolerance for any curve that fits the layer, and a bound for curves that never settle.
constexpr int kMostFlattenDepth = 24;

// The curve's arithmetic reads best as arithmetic.
FloatVector2 operator+(FloatVector2 a, FloatVector2 b)
{
    return FloatVector2::Sum(a, b);
}
FloatVector2 operator-(FloatVector2 a, FloatVector2 b)
{
    return FloatVector2::Difference(a, b);
}
FloatVector2 operator*(FloatVector2 a, float k)
{
    return FloatVector2::Scaled(a, k);
}
FloatVector2 curve_midpoint(FloatVector2 a, FloatVector2 b)
{
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
}
float curve_length(FloatVector2 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// (dx, dy) turned by the angle whose cosine and sine are c and s, the way the placed curve
// stands to the model curve, and back.
FloatVector2 to_placed(FloatVector2 d, float c, float s)
{
    // With c = 0 and s = 1, (1, 0) becomes (0, -1), and to_model turns (0, -1) back into (1, 0).
    return {d.x * c + d.y * s, d.y * c - d.x * s};
}
FloatVector2 to_model(FloatVector2 d, float c, float s)
{
    return {d.x * c - d.y * s, d.x * s + d.y * c};
}

// Truncated toward zero to 16 bits (the low 16 bits of the value clamped to 32 bits).
int16_t handle_coordinate(float f)
{
    // NaN fails the comparison with itself and becomes 0; the two clamps keep the float-to-integer
    // conversion defined for huge values.
    const int32_t whole = !(f == f)             ? 0
                          : f >= 2147483647.0f  ? INT32_MAX
                          : f <= -2147483648.0f ? INT32_MIN
                                                : int32_t(f);
    // Values beyond 16 bits wrap instead of saturating: 70000 gives 4464.
    return int16_t(uint16_t(uint32_t(whole)));
}

// The vertical coordinate comes first in the point, so y is passed before x.
OktPoint handle_position(FloatVector2 p)
{
    return {handle_coordinate(p.y), handle_coordinate(p.x)};
}

// The most points a flattened curve holds: far more than any curve across a layer of 32767
// pixels needs at the tolerance, and a bound for a stored curve of absurd extent, which is
// then left without a polyline (mapped as a straight baseline).
constexpr uint32_t kMostFlattenedPoints = 65536;

bool all_finite(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// Copies through memcpy because the stored bytes need not be aligned for a float. Native means the
// host's byte order; otherwise the bits are big-endian.
float read_curve_float(const uint8_t* p, bool native)
{
    float f;
    if (native) {
        std::memcpy(&f, p, 4);
    } else {
        const uint32_t bits = load_be32(p);
        std::memcpy(&f, &bits, 4);
    }
    return f;
}

void write_curve_float(uint8_t*& cursor, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    store_be32(cursor, bits);
    cursor += 4;
}

// Appends first to gain the room, then shifts the tail up by one and writes the value into the
// gap. Inserting at 1 among three elements moves two; inserting at the count moves none. The bytes
// are moved raw, so T must be trivially copyable, and the value must not be an element of the same
// array.
template <typename T> bool array_insert(GrowableArray<T>& a, uint32_t at, const T& value)
{
    if (!a.Append(value))
        return false;
    T* data = a.Data();
    std::memmove(data + at + 1, data + at, (a.Count() - 1 - at) * sizeof(T));
    data[at] = value;
    return true;
}

// Closes the gap by moving the tail down one place. The index must name an existing element,
// because the size of the tail is computed unsigned.
template <typename T> void array_remove(GrowableArray<T>& a, uint32_t at)
{
    T* data = a.Data();
    std::memmove(data + at, data + at + 1, (a.Count() - at - 1) * sizeof(T));
    (void)a.SetCount(a.Count() - 1);
}

} // namespace

// ---- The flattened curve

FlattenedCurve::FlattenedCurve()
{
    points.SetGrowthLimit(16384);
    tangents.SetGrowthLimit(16384);
    lengths.SetGrowthLimit(32768);
}

// Expects empty arrays. The first entry stands for the origin, and each later piece adds one entry
// to all three arrays, so one index serves point, tangent and length. After a false answer the
// arrays may be partly filled, and RebuildFlattened discards them.
bool FlattenedCurve::Build(const FloatVector2& origin, GrowableArray<BezierSegment>& segments,
                           float tolerance)
{
    if (!tangents.Append({1, 0}) || !points.Append(origin) || !lengths.Append(0.0f))
        return false;
    float length = 0;
    FloatVector2 start = origin;
    for (BezierSegment& segment : segments) {
        if (!FlattenSegment(start, segment.control_point_1, segment.control_point_2, segment.end_point,
                            tolerance, 0, &length))
            return false;
        // The index of the point where this segment ends. Pieces from the previous segment's index
        // up to this one, exclusive, belong to the segment; InsertJoint finds its segment that
        // way.
        segment.flat_index = int32_t(points.Count() - 1);
        start = segment.end_point;
    }
    const uint32_t n = points.Count();
    // Inner points get the direction between their two neighbours, which smooths the turn at each
    // vertex. The first and last keep the direction of their own piece.
    for (uint32_t k = 1; k + 1 < n; ++k) {
        FloatVector2 d = points[k + 1] - points[k - 1];
        const float l = curve_length(d);
        tangents[k] = l < 1e-15f ? FloatVector2{1, 0} : d * (1.0f / l);
    }
    return true;
}

bool FlattenedCurve::FlattenSegment(const FloatVector2& s, const FloatVector2& c1, const FloatVector2& c2,
                                    const FloatVector2& e, float t, int depth, float* length)
{
    const FloatVector2 chord = e - s, a = c1 - s, b = e - c2;
    const float l = curve_length(chord);
    // The cross product is the chord's length times the control's distance from the chord line, so
    // comparing it with l * t avoids a division. For the chord (10, 0) and the offset (3, 0.4) it
    // is 4, below 10 * 0.5 = 5, and that control passes.
    const float d1 = std::fabs(chord.y * a.x - a.y * chord.x);
    const float d2 = std::fabs(chord.y * b.x - b.y * chord.x);
    // The second test serves pieces whose ends nearly meet: with a zero chord the first can't
    // succeed, so the piece counts as flat once both control offsets are shorter than the
    // tolerance.
    const bool flat = (l * t > d1 && l * t > d2) ||
                      (t > l && t * t > a.x * a.x + a.y * a.y && t * t > b.x * b.x + b.y * b.y);
    if (points.Count() >= kMostFlattenedPoints)
        return false;
    if (flat || depth >= kMostFlattenDepth) {
        *length += l;
        // A piece without a chord keeps the direction of the one before it.
        const FloatVector2 tangent = l > 0 ? chord * (1.0f / l) : tangents[tangents.Count() - 1];
        // The last tangent was provisional, copied from the piece before. It is overwritten with
        // the direction of the piece that starts there, and the same direction is appended as the
        // provisional tangent of the new end.
        tangents[tangents.Count() - 1] = tangent;
        return tangents.Append(tangent) && points.Append(e) && lengths.Append(*length);
    }
    // De Casteljau's construction at one half. The left half is flattened before the right one,
    // which keeps points and lengths in the order of travel.
    const FloatVector2 m01 = curve_midpoint(s, c1), m12 = curve_midpoint(c1, c2), m23 = curve_midpoint(c2, e);
    const FloatVector2 m012 = curve_midpoint(m01, m12), m123 = curve_midpoint(m12, m23);
    const FloatVector2 mid = curve_midpoint(m012, m123);
    return FlattenSegment(s, m01, m012, mid, t, depth + 1, length) &&
           FlattenSegment(mid, m123, m23, e, t, depth + 1, length);
}

// ---- Construction and the model curve

DTCurveTransformation::DTCurveTransformation()
{
    placed_.SetGrowStep(1);
    model_.SetGrowStep(1);
    ResetToDefault();
}

DTCurveTransformation::~DTCurveTransformation() = default;

// One segment from (0, 0) to (200, 0) whose middle lies at y = -52.5. The angle is kept, so the
// placed curve comes out turned by it.
bool DTCurveTransformation::ResetToDefault()
{
    (void)model_.SetCount(0);
    model_origin_ = {0, 0};
    (void)model_.Append(BezierSegment{{70, -70}, {130, -70}, {200, 0}, 0, 0});
    RebuildPlaced();
    return true;
}

// Points are numbered along the chain: 0 is the origin, then each segment adds its two controls
// and its end. Joint j is therefore point 3j, with its incoming control at 3j - 1 and its outgoing
// one at 3j + 1. Point 5 gives segment (5 - 1) / 3 = 1 and remainder 1, its second control.
// ModelPoint numbers the model the same way.
FloatVector2& DTCurveTransformation::PlacedPoint(int32_t p)
{
    if (p == 0)
        return placed_origin_;
    BezierSegment& s = placed_[uint32_t(p - 1) / 3];
    return (p - 1) % 3 == 0 ? s.control_point_1 : (p - 1) % 3 == 1 ? s.control_point_2 : s.end_point;
}

FloatVector2& DTCurveTransformation::ModelPoint(int32_t p)
{
    if (p == 0)
        return model_origin_;
    BezierSegment& s = model_[uint32_t(p - 1) / 3];
    return (p - 1) % 3 == 0 ? s.control_point_1 : (p - 1) % 3 == 1 ? s.control_point_2 : s.end_point;
}

FloatVector2 DTCurveTransformation::Joint(int32_t joint) const
{
    return joint == 0 ? placed_origin_ : placed_[uint32_t(joint - 1)].end_point;
}

// Turns the model about its own origin, which stays fixed. The placed curve starts again at that
// origin, so an earlier MoveTo no longer counts and a caller that wants another position moves it
// afterwards, as CopyFrom does.
void DTCurveTransformation::RebuildPlaced()
{
    const float c = std::cos(angle_), s = std::sin(angle_);
    const FloatVector2 m = model_origin_;
    (void)placed_.SetCount(0);
    for (const BezierSegment& segment : model_)
        if (!placed_.Append(segment))
            break;
    placed_origin_ = m;
    for (BezierSegment& segment : placed_)
        for (FloatVector2* q : {&segment.control_point_1, &segment.control_point_2, &segment.end_point})
            *q = m + to_placed(*q - m, c, s);
    RebuildFlattened();
}

void DTCurveTransformation::RebuildFlattened()
{
    // The old polyline goes first, so a failed build leaves none. Readers test for that: MapPoint
    // falls back to a straight baseline and Draw draws nothing.
    flattened_.reset();
    std::unique_ptr<FlattenedCurve> curve(new (std::nothrow) FlattenedCurve);
    if (curve && curve->Build(placed_origin_, placed_, kCurveTolerance)) {
        // The model keeps the indices too, since RebuildPlaced copies whole segments from it.
        for (uint32_t i = 0; i < placed_.Count() && i < model_.Count(); ++i)
            model_[i].flat_index = placed_[i].flat_index;
        flattened_ = std::move(curve);
    }
    RebuildHandles();
}

void DTCurveTransformation::RebuildHandles()
{
    // Handle ids are 0 to n for the joints, n + 1 for the selected joint's incoming control and n
    // + 2 for its outgoing one. The ids depend on the segment count, so all handles are made anew.
    RemoveAllHandles();
    const int32_t selected = selected_joint_;
    // Cleared first because SelectJoint does nothing for a joint already selected, and its control
    // handles are gone by now. If the remembered joint no longer exists, SelectJoint refuses it
    // and nothing stays selected.
    selected_joint_ = -1;
    (void)AddHandle(0, handle_position(placed_origin_), 0);
    for (uint32_t k = 1; k <= placed_.Count(); ++k)
        (void)AddHandle(int32_t(k), handle_position(placed_[k - 1].end_point), 0);
    SelectJoint(selected);
}

void DTCurveTransformation::SyncModelPoint(int32_t p)
{
    const float c = std::cos(angle_), s = std::sin(angle_);
    if (p > 0) {
        // Measured from the placed origin, turned back, and added to the model origin, so both
        // origins must already agree when this runs.
        ModelPoint(p) = model_origin_ + to_model(PlacedPoint(p) - placed_origin_, c, s);
    } else if (placed_.Count() > 0) {
        // When the origin itself has moved it can't be its own reference, so its place is taken
        // from the first control. That works only while the placed and model versions of that
        // control still match, before it is moved too.
        model_origin_ =
            model_[0].control_point_1 + to_model(placed_origin_ - placed_[0].control_point_1, c, s);
    }
}

// A shift leaves tangents and lengths as they are, so moving the polyline's points saves
// flattening again. The model isn't touched; the handles hold absolute positions and must be
// rebuilt.
void DTCurveTransformation::MoveTo(const FloatVector2& point)
{
    if (point == placed_origin_)
        return;
    const FloatVector2 d = point - placed_origin_;
    placed_origin_ = point;
    for (BezierSegment& segment : placed_)
        for (FloatVector2* q : {&segment.control_point_1, &segment.control_point_2, &segment.end_point})
            *q = *q + d;
    if (flattened_)
        for (FloatVector2& q : flattened_->points)
            q = q + d;
    RebuildHandles();
}

bool DTCurveTransformation::CopyFrom(const DTCurveTransformation& other)
{
    // Copying onto itself would empty the model before reading from it.
    if (&other == this)
        return true;
    angle_ = other.angle_;
    model_origin_ = other.model_origin_;
    (void)model_.SetCount(0);
    for (const BezierSegment& segment : other.model_)
        if (!model_.Append(segment))
            break;
    RebuildPlaced();
    // Has to follow RebuildPlaced, which puts the curve back at the model's origin.
    MoveTo(other.placed_origin_);
    selected_joint_ = other.selected_joint_;
    curve_mode_ = other.curve_mode_;
    centering_ = other.centering_;
    fixed_direction_ = other.fixed_direction_;
    return true;
}

// ---- Settings

bool DTCurveTransformation::SetCurveMode(int32_t mode)
{
    // Answers whether the mode changed; SetCentering, Rotate and ResetRotation answer in the same
    // way.
    if (mode == curve_mode_)
        return false;
    curve_mode_ = mode;
    return true;
}

bool DTCurveTransformation::SetCentering(float centering)
{
    if (centering == centering_)
        return false;
    centering_ = centering;
    return true;
}

void DTCurveTransformation::SetAlignment(uint8_t code)
{
    // The share of the curve's length added to a position in MapPoint: x = 0 falls on the start
    // for code 0, on the middle for 1, and on the end for every other code.
    centering_ = code == 0 ? 0.0f : code == 1 ? 0.5f : 1.0f;
}

void DTCurveTransformation::SetFixedAngle(float degrees)
{
    const float radians = degrees * 0.017452778f;
    // The direction in which mode 1 measures y. Zero degrees gives (0, 1), which leaves y vertical
    // whatever the curve does.
    fixed_direction_ = {std::sin(radians), std::cos(radians)};
}

bool DTCurveTransformation::Rotate(double delta)
{
    float angle = float(angle_ + delta);
    // Only one turn is added or taken off, which is enough while the old angle is within a turn
    // and the change is less than one. 6.0 + 0.5 becomes about 0.217.
    if (angle >= kTwoPi)
        angle -= kTwoPi;
    else if (angle < 0)
        angle += kTwoPi;
    if (angle == angle_)
        return false;
    angle_ = angle;
    RebuildPlaced();
    return true;
}

bool DTCurveTransformation::ResetRotation()
{
    if (angle_ == 0)
        return false;
    angle_ = 0;
    RebuildPlaced();
    return true;
}

// ---- Mapping

void DTCurveTransformation::MapPoint(const FloatVector2& p, FloatVector2* out, const FloatVector2& r) const
{
    const FlattenedCurve* f = flattened_.get();
    // A polyline with a single point has no direction to follow, so it is treated like mode 0: the
    // text is only shifted to the origin.
    if (curve_mode_ == 0 || f == nullptr || f->points.Count() <= 1) {
        *out = p + placed_origin_;
        return;
    }
    const uint32_t n = f->points.Count();
    const FloatVector2* v = f->points.Data();
    const FloatVector2* t = f->tangents.Data();
    const float* lg = f->lengths.Data();
    const float total = lg[n - 1];
    // In mode 2 the reference point decides the place on the curve, so points sharing one
    // reference move together without being bent. In the other modes each point finds its place
    // from its own x.
    const FloatVector2 along = curve_mode_ == 2 ? r : p;
    // Distance along the curve. With a total of 200, centering 0.5 and x = -30 it is 70.
    const float s = along.x + total * centering_;

    uint32_t i = 0, j = 0;
    float w = 0;
    // Beyond either end both indices name the end point, and the formula below continues straight
    // along its tangent.
    if (s < 0) {
        i = j = 0;
    } else if (s >= total) {
        i = j = n - 1;
    } else {
        // Finds an index whose length is at most s while the next exceeds it, or one exactly equal
        // to s. Rounding the middle up makes lo advance when two candidates remain. For lengths 0,
        // 40, 100 and s = 70, the first middle is 1 and lo moves there, then 2 is rejected; i = 1,
        // j = 2 and w = 30 / 60 = 0.5.
        uint32_t lo = 0, hi = n - 1;
        while (lo < hi) {
            const uint32_t mid = (lo + hi + 1) / 2;
            if (lg[mid] > s) {
                hi = mid - 1;
            } else if (lg[mid] == s) {
                lo = mid;
                break;
            } else {
                lo = mid;
            }
        }
        i = lo;
        j = i + 1 < n ? i + 1 : i;
        // Two points at one length (a piece without a chord) weigh nothing apart.
        w = lg[j] != lg[i] ? (s - lg[i]) / (lg[j] - lg[i]) : 0.0f;
    }
    // Each neighbour is carried along its own tangent to the distance s, and the two results are
    // blended. At w = 0 this gives exactly the first point and near w = 1 it approaches the
    // second, with the direction turning gradually instead of jumping at vertices.
    const FloatVector2 bi = v[i] + t[i] * (s - lg[i]), bj = v[j] + t[j] * (s - lg[j]);
    const FloatVector2 base = bi * (1 - w) + bj * w;
    const FloatVector2 d = t[i] * (1 - w) + t[j] * w;
    if (curve_mode_ == 1)
        *out = base + fixed_direction_ * along.y;
    else
        *out = base + FloatVector2{-d.y, d.x} * along.y;
    // The point's offset from the reference is turned by the curve's direction. For a direction of
    // (0, 1), an offset of (5, 0) adds (0, 5).
    if (curve_mode_ == 2) {
        const FloatVector2 g = p - r;
        out->x += g.x * d.x - g.y * d.y;
        out->y += g.x * d.y + g.y * d.x;
    }
}

// ---- Joints

bool DTCurveTransformation::SelectJoint(int32_t j)
{
    const int32_t n = int32_t(placed_.Count());
    // Any negative number clears the selection; a joint past the last is refused.
    if (j == selected_joint_ || j > n)
        return false;
    if (selected_joint_ >= 0) {
        RemoveHandle(n + 1);
        RemoveHandle(n + 2);
    }
    selected_joint_ = j < 0 ? -1 : j;
    if (selected_joint_ >= 0) {
        // The first joint has no incoming control and the last no outgoing one, so the ends get
        // one handle each.
        if (j > 0)
            (void)AddHandle(n + 1, handle_position(placed_[uint32_t(j - 1)].control_point_2), 0);
        if (j < n)
            (void)AddHandle(n + 2, handle_position(placed_[uint32_t(j)].control_point_1), 0);
    }
    return true;
}

int32_t DTCurveTransformation::GetJointKind() const
{
    if (selected_joint_ < 0)
        return 0;
    if (selected_joint_ == 0)
        return 1;
    // A joint's kind is stored in the segment that arrives at it. The origin has no such segment
    // and reports 1.
    return placed_[uint32_t(selected_joint_ - 1)].bezier_type;
}

bool DTCurveTransformation::SetJointKind(int32_t kind)
{
    const int32_t s = selected_joint_, n = int32_t(placed_.Count());
    // The kind relates the two controls around a joint, so the end joints are refused, as is a
    // kind already set.
    if (s <= 0 || s >= n || placed_[uint32_t(s - 1)].bezier_type == kind)
        return false;
    placed_[uint32_t(s - 1)].bezier_type = kind;
    model_[uint32_t(s - 1)].bezier_type = kind;
    if (kind == 1) {
        const FloatVector2 joint = placed_[uint32_t(s - 1)].end_point;
        FloatVector2& outgoing = placed_[uint32_t(s)].control_point_1;
        FloatVector2& incoming = placed_[uint32_t(s - 1)].control_point_2;
        // Both offsets are copied before the controls are written through the references. Kind 1
        // puts the controls on one line through the joint, each at its old distance: offsets (10,
        // 0) and (0, 10) become about (7.07, -7.07) and (-7.07, 7.07).
        const FloatVector2 o = outgoing - joint, in = incoming - joint, g = o - in;
        const float lg = curve_length(g);
        // Coinciding controls give no line between them, so the line is taken at right angles to
        // their common offset.
        if (lg < 1e-10f) {
            outgoing = joint + FloatVector2{o.y, -o.x};
            incoming = joint - FloatVector2{o.y, -o.x};
        } else {
            const FloatVector2 u = g * (1.0f / lg);
            outgoing = joint + u * curve_length(o);
            incoming = joint - u * curve_length(in);
        }
        SyncModelPoint(3 * s + 1);
        SyncModelPoint(3 * s - 1);
    }
    RebuildFlattened();
    return true;
}

bool DTCurveTransformation::HandleMoved(int32_t id, const OktPoint& position, bool symmetric,
                                        bool toggle_kind)
{
    const FloatVector2 p{float(position.h), float(position.v)};
    const int32_t n = int32_t(placed_.Count());
    if (id <= n) {
        // Dragging the first joint can move the whole curve, in which case the model keeps its
        // points.
        if (id == 0 && move_whole_) {
            MoveTo(p);
            return true;
        }
        // Taken before the joint is overwritten. The controls beside it receive the same shift,
        // and so keep their offsets from it.
        const FloatVector2 delta = p - Joint(id);
        PlacedPoint(3 * id) = p;
        // For joint 0 this must run before point 1 is shifted below, since the model origin is
        // worked out from that control.
        SyncModelPoint(3 * id);
        if (id > 0) {
            PlacedPoint(3 * id - 1) = PlacedPoint(3 * id - 1) + delta;
            SyncModelPoint(3 * id - 1);
        }
        if (id < n) {
            PlacedPoint(3 * id + 1) = PlacedPoint(3 * id + 1) + delta;
            SyncModelPoint(3 * id + 1);
        }
    } else {
        const int32_t k = id - n, s = selected_joint_;
        if (s < 0 || n == 0 || (k != 1 && k != 2))
            return false;
        // An end joint has just one control, so both handle ids lead to it there.
        if (s == 0) {
            PlacedPoint(1) = p;
            SyncModelPoint(1);
        } else if (s == n) {
            PlacedPoint(3 * n - 1) = p;
            SyncModelPoint(3 * n - 1);
        } else {
            BezierSegment& before = placed_[uint32_t(s - 1)];
            if (toggle_kind) {
                before.bezier_type = before.bezier_type == 1 ? 2 : 1;
                model_[uint32_t(s - 1)].bezier_type = before.bezier_type;
            }
            // For s = 2, k = 1 moves point 5 and opposes 7, while k = 2 moves 7 and opposes 5.
            const int32_t moved = 3 * s - 3 + 2 * k, opposite = 3 * s + 3 - 2 * k;
            // Kind 1 keeps the opposite control in line through the joint. With the joint at (100,
            // 100), the dragged control at (120, 100) and the other 10 away, the other goes to
            // (80, 100) when symmetric and to (90, 100) otherwise. A control dragged onto the
            // joint gives no direction, so without symmetry the other stays put.
            if (before.bezier_type == 1) {
                const FloatVector2 joint = before.end_point, d = p - joint;
                FloatVector2& other = PlacedPoint(opposite);
                const float ld = curve_length(d);
                if (symmetric)
                    other = joint - d;
                else if (ld > 1e-10f)
                    other = joint - d * (curve_length(other - joint) / ld);
                SyncModelPoint(opposite);
            }
            PlacedPoint(moved) = p;
            SyncModelPoint(moved);
        }
    }
    RebuildFlattened();
    return true;
}

bool DTCurveTransformation::AppendSegment(const BezierSegment& segment)
{
    return InsertSegment(placed_.Count(), segment);
}

bool DTCurveTransformation::InsertSegment(uint32_t at, const BezierSegment& segment)
{
    // Both arrays must keep equal counts, so a failed second insertion undoes the first. The
    // model's new entry holds placed coordinates until the caller runs SyncModelPoint on its
    // points.
    if (!array_insert(placed_, at, segment))
        return false;
    if (!array_insert(model_, at, segment)) {
        array_remove(placed_, at);
        return false;
    }
    return true;
}

void DTCurveTransformation::RemoveSegment(uint32_t at)
{
    array_remove(placed_, at);
    array_remove(model_, at);
}

int32_t DTCurveTransformation::InsertJoint(const OktPoint& q16)
{
    if (HitTest(q16) >= 0)
        return -1;
    const FloatVector2 q{float(q16.h), float(q16.v)};
    const uint32_t h = placed_.Count();
    int32_t best = -1;
    // A click counts as on the curve when it lies less than 4 units from a piece; the nearest
    // piece wins, and the first of equals.
    float best_distance = 4.0f, arc = 0;
    if (const FlattenedCurve* f = flattened_.get()) {
        for (uint32_t k = 0; k + 1 < f->points.Count(); ++k) {
            const FloatVector2 d = q - f->points[k], t = f->tangents[k];
            // e is the distance across the tangent and u the distance along it; u must fall within
            // the piece's own length for the piece to qualify.
            const float e = std::fabs(d.x * t.y - d.y * t.x), u = d.x * t.x + d.y * t.y;
            if (e < best_distance && u >= 0 && f->lengths[k] + u <= f->lengths[k + 1]) {
                best_distance = e;
                best = int32_t(k);
                arc = f->lengths[k] + u;
            }
        }
    }
    if (best < 0) {
        BezierSegment segment{{}, {}, q, 0, 1};
        if (h > 0) {
            const BezierSegment& last = placed_[h - 1];
            // Mirrors the last incoming control through the end point, so the added segment leaves
            // in the direction in which the curve arrived.
            segment.control_point_1 = last.end_point * 2 - last.control_point_2;
            segment.control_point_2 = (segment.control_point_1 + q) * 0.5f;
        } else {
            // With no segment yet, controls at the thirds make a straight line.
            segment.control_point_1 = placed_origin_ * 0.6666667f + q * 0.33333334f;
            segment.control_point_2 = placed_origin_ * 0.33333334f + q * 0.6666667f;
        }
        if (!AppendSegment(segment))
            return -1;
        for (int32_t p = 1; p <= 3; ++p)
            SyncModelPoint(int32_t(3 * h) + p);
        RebuildFlattened();
        return int32_t(h) + 1;
    }
    uint32_t b = 0;
    // Piece k starts at point k, so a segment ending at that point is passed over: with ends at 8
    // and 20, piece 8 belongs to the second segment.
    while (b < h && placed_[b].flat_index <= best)
        ++b;
    if (b == h)
        return -1;
    const FlattenedCurve& f = *flattened_;
    const FloatVector2 p0 = b == 0 ? placed_origin_ : placed_[b - 1].end_point;
    // A copy, because the insertion below shifts the array.
    const BezierSegment old = placed_[b];
    const float l0 = f.lengths[b == 0 ? 0 : uint32_t(placed_[b - 1].flat_index)];
    const float l1 = f.lengths[uint32_t(old.flat_index)];
    // The share of the segment's length serves as the curve parameter: an arc of 150 between 100
    // and 300 gives 0.25. Length and parameter do not run evenly together, so the new joint can
    // land slightly along the curve from the click.
    const float fr = l1 != l0 ? (arc - l0) / (l1 - l0) : 0.0f, g = 1 - fr;
    const FloatVector2 q0 = p0 * g + old.control_point_1 * fr,
                       q1 = old.control_point_1 * g + old.control_point_2 * fr;
    const FloatVector2 q2 = old.control_point_2 * g + old.end_point * fr;
    const FloatVector2 r0 = q0 * g + q1 * fr, r1 = q1 * g + q2 * fr, split = r0 * g + r1 * fr;
    // The split leaves the curve's shape as it was. The first part goes in before the old segment,
    // which becomes the second part and keeps its end and kind but needs new controls.
    if (!InsertSegment(b, BezierSegment{q0, r0, split, 0, 1}))
        return -1;
    placed_[b + 1].control_point_1 = r1;
    placed_[b + 1].control_point_2 = q2;
    // The two controls and end of the first part and the two controls of the second; the old end
    // point did not move.
    for (int32_t p = 1; p <= 5; ++p)
        SyncModelPoint(int32_t(3 * b) + p);
    RebuildFlattened();
    return int32_t(b) + 1;
}

bool DTCurveTransformation::DeleteJoint(int32_t j)
{
    const int32_t n = int32_t(placed_.Count());
    if (n == 0 || j < 0 || j > n)
        return false;
    if (j == selected_joint_)
        SelectJoint(-1);
    if (j == 0) {
        // The curve now starts at the former joint 1, and both origins move there together.
        placed_origin_ = placed_[0].end_point;
        model_origin_ = model_[0].end_point;
        RemoveSegment(0);
    } else if (j < n) {
        // The later segment takes over the earlier one's outgoing control, so one cubic spans
        // both. Deleting joint 2 joins 1 to the former 3. The model copies its own matching
        // control and needs no sync.
        placed_[uint32_t(j)].control_point_1 = placed_[uint32_t(j - 1)].control_point_1;
        model_[uint32_t(j)].control_point_1 = model_[uint32_t(j - 1)].control_point_1;
        RemoveSegment(uint32_t(j - 1));
    } else {
        // The joint that becomes the new end is given kind 1, the kind GetJointKind reports for
        // the first joint.
        if (j > 1) {
            placed_[uint32_t(j - 2)].bezier_type = 1;
            model_[uint32_t(j - 2)].bezier_type = 1;
        }
        RemoveSegment(uint32_t(j - 1));
    }
    RebuildFlattened();
    return true;
}

// ---- Bounds and drawing

void DTCurveTransformation::GetControlBounds(FloatRect* out) const
{
    *out = {1e38f, 1e38f, -1e38f, -1e38f};
    // Mode 0 leaves the inverted box, which contains no point.
    if (curve_mode_ == 0)
        return;
    out->ExtendToPoint(placed_origin_);
    for (const BezierSegment& s : placed_)
        for (const FloatVector2& q : {s.control_point_1, s.control_point_2, s.end_point})
            out->ExtendToPoint(q);
    // A negative inset enlarges the box by 10 on each side.
    out->Inset(-10, -10);
}

void DTCurveTransformation::GetDrawBounds(FloatRect* out, float scale) const
{
    *out = {1e38f, 1e38f, -1e38f, -1e38f};
    if (curve_mode_ == 0)
        return;
    // The size of one output pixel in curve units; a scale of 2 gives 0.5. The scale must not be
    // zero.
    const float unit = 1.0f / scale;
    if (flattened_)
        for (const FloatVector2& q : flattened_->points)
            out->ExtendToPoint(q);
    const int32_t n = int32_t(placed_.Count()), s = selected_joint_;
    if (s >= 0) {
        out->ExtendToPoint(Joint(s));
        if (s > 0)
            out->ExtendToPoint(placed_[uint32_t(s - 1)].control_point_2);
        if (s < n)
            out->ExtendToPoint(placed_[uint32_t(s)].control_point_1);
    }
    out->Inset(-unit, -unit);
    // These squares have the same half sizes as those in Draw, 2 pixels at joints and 1 at
    // controls, so the box covers them.
    auto square = [out](FloatVector2 c, float half) {
        out->UnionWith(FloatRect{c.x - half, c.y - half, c.x + half, c.y + half});
    };
    for (int32_t k = 0; k <= n; ++k)
        square(Joint(k), 2 * unit);
    if (s > 0)
        square(placed_[uint32_t(s - 1)].control_point_2, unit);
    if (s >= 0 && s < n)
        square(placed_[uint32_t(s)].control_point_1, unit);
}

bool DTCurveTransformation::Draw(PixelMapView& view, const IntRect& area, const FloatAffine& m) const
{
    if (curve_mode_ == 0 || !flattened_)
        return true;
    // The lines go into the area's own pixels, through M followed by -area's corner.
    PixelMapView sub;
    sub.Clear();
    view.SubView({0, 0}, area, &sub);
    const IntRect sub_bounds{0, 0, area.right - area.left, area.bottom - area.top};
    CoverageRaster raster;
    raster.bounds = &sub_bounds;
    raster.target = &sub;
    // A copy, because the squares further down are filled in the full view and need the transform
    // without the shift.
    FloatAffine local = m;
    local.Translate({-float(area.left), -float(area.top)});
    auto line = [&](FloatVector2 a, FloatVector2 b) {
        local.TransformPoint(&a);
        local.TransformPoint(&b);
        raster.DrawEdge(a.x, a.y, b.x, b.y, 65536.0f, kCurveColour);
    };
    const FlattenedCurve& f = *flattened_;
    for (uint32_t k = 0; k + 1 < f.points.Count(); ++k)
        line(f.points[k], f.points[k + 1]);
    const int32_t n = int32_t(placed_.Count()), s = selected_joint_;
    if (s > 0)
        line(Joint(s), placed_[uint32_t(s - 1)].control_point_2);
    if (s >= 0 && s < n)
        line(Joint(s), placed_[uint32_t(s)].control_point_1);
    sub.Release();

    // Squares need a transform that keeps orientation and a size to measure one pixel by.
    const float det = m.a * m.d - m.c * m.b;
    // Written as a negation so that NaN is turned away too. The lines are already drawn by then,
    // and only the squares are left out.
    if (!(det > 0) || !std::isfinite(det))
        return true;
    // The root of the determinant is the mean scale, so r is one pixel in curve units. A uniform
    // scale of 2 gives 4 and r = 0.5, and a joint's square comes out 4 pixels wide.
    const float r = 1.0f / std::sqrt(det);
    auto square = [&](FloatVector2 c, float half) {
        const FloatRect bounds{c.x - half, c.y - half, c.x + half, c.y + half};
        fill_quad(g_scan_converter, bounds, bounds.TopLeft(), bounds.TopRight(), bounds.BottomRight(),
                  bounds.BottomLeft(), kCurveColour, 1.0f, 0, m, view, area);
    };
    for (int32_t k = 0; k <= n; ++k)
        square(Joint(k), 2 * r);
    if (s > 0)
        square(placed_[uint32_t(s - 1)].control_point_2, r);
    if (s >= 0 && s < n)
        square(placed_[uint32_t(s)].control_point_1, r);
    return true;
}

// ---- The stored block

int32_t DTCurveTransformation::SerializedSize() const
{
    // Twelve bytes for count, angle and centering, then six floats and a kind for each segment;
    // one segment takes 40.
    return int32_t(12 + 28 * model_.Count());
}

void DTCurveTransformation::Write(uint8_t*& cursor) const
{
    // The caller must provide SerializedSize() bytes, and the cursor ends just past them.
    store_be32(cursor, model_.Count());
    cursor += 4;
    write_curve_float(cursor, angle_);
    write_curve_float(cursor, centering_);
    for (const BezierSegment& s : model_) {
        for (const FloatVector2& q : {s.control_point_1, s.control_point_2, s.end_point}) {
            // Stored relative to the model origin, which is why Read can set that origin to zero.
            write_curve_float(cursor, q.x - model_origin_.x);
            write_curve_float(cursor, q.y - model_origin_.y);
        }
        store_be32(cursor, uint32_t(s.bezier_type));
        cursor += 4;
    }
}

bool DTCurveTransformation::Read(const uint8_t*& cursor, const uint8_t* end, bool floats_native)
{
    const size_t available = size_t(end - cursor);
    if (available < 12)
        return false;
    const uint32_t count = load_be32(cursor);
    // Dividing the space left, instead of multiplying the count, can't overflow. With 68 bytes
    // available, at most (68 - 12) / 28 = 2 segments are accepted.
    if (size_t(count) > (available - 12) / 28)
        return false;
    const float header[2] = {read_curve_float(cursor + 4, floats_native),
                             read_curve_float(cursor + 8, floats_native)};
    if (!all_finite(header, 2))
        return false;
    // All floats are checked before anything is changed, so a false answer leaves both the curve
    // and the cursor as they were.
    for (uint32_t i = 0; i < count; ++i) {
        float values[6];
        for (int v = 0; v < 6; ++v)
            values[v] = read_curve_float(cursor + 12 + 28 * size_t(i) + 4 * size_t(v), floats_native);
        if (!all_finite(values, 6))
            return false;
    }
    angle_ = header[0];
    centering_ = header[1];
    model_origin_ = {0, 0};
    (void)model_.SetCount(0);
    (void)placed_.SetCount(0);
    const uint8_t* p = cursor + 12;
    for (uint32_t i = 0; i < count; ++i, p += 28) {
        BezierSegment s;
        s.control_point_1 = {read_curve_float(p, floats_native), read_curve_float(p + 4, floats_native)};
        s.control_point_2 = {read_curve_float(p + 8, floats_native), read_curve_float(p + 12, floats_native)};
        s.end_point = {read_curve_float(p + 16, floats_native), read_curve_float(p + 20, floats_native)};
        // The kind is big-endian even when the floats are native, like the count.
        s.bezier_type = int32_t(load_be32(p + 24));
        (void)model_.Append(s);
    }
    cursor = p;
    RebuildPlaced();
    return true;
}
