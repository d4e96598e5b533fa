// fileio/separations_build.cpp: the tables of the separations colour model,
// built from a 'QWEP' settings resource and a private 'QWMX' model copy.
#include "fileio/separations.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "toolkit/be_io.h"
#include "toolkit/extended80.h"

namespace {

using Matrix = double[3][3];
// A triple whose meaning changes along the build: Y, x, y as read, X, Y, Z after yxy_to_xyz, and
// red, green, blue once the inverse matrix is applied.
struct Vec3 {
    double v[3] = {};
};

// With 513 entries the full ink value 4096 has an entry of its own: remap_grid turns it into (4096
// + 4) / 8 = 512, the last index.
constexpr int32_t kCurvePositions = 513; // x = j / 512, j = 0..512
constexpr int32_t kInkScale = 4096;

// `v` held to lo..hi, and a value that is not a number (damaged data run
// through the arithmetic) as 0, so that it converts to an integer safely.
double held(double v, double lo, double hi)
{
    // NaN has to be tested first, because std::clamp would hand it back unchanged.
    return std::isnan(v) ? 0.0 : std::clamp(v, lo, hi);
}

// Infinities and NaN become 0 here, so a damaged field cannot bring them into the arithmetic;
// callers that divide by such a field must still deal with 0.
double extended_at(const uint8_t* p)
{
    double value = 0;
    extended80_to_double(p, &value);
    return std::isfinite(value) ? value : 0.0;
}

// Y, x, y stored as three extended values.
Vec3 read_yxy(const uint8_t* p)
{
    return {
        {extended_at(p), extended_at(p + kExtended80RecordSize), extended_at(p + 2 * kExtended80RecordSize)}};
}

// X, Y, Z from Y, x, y; a chromaticity y of 0 gives black.
Vec3 yxy_to_xyz(const Vec3& yxy)
{
    const double Y = yxy.v[0], x = yxy.v[1], y = yxy.v[2];
    if (y == 0)
        return {};
    return {{x * Y / y, Y, (1 - x - y) * Y / y}};
}

Vec3 apply(const Matrix& m, const Vec3& a)
{
    Vec3 r;
    for (int i = 0; i < 3; ++i)
        r.v[i] = m[i][0] * a.v[0] + m[i][1] * a.v[1] + m[i][2] * a.v[2];
    return r;
}

// The inverse of m into out; a determinant whose size is below 0.0001 leaves
// out unchanged.
void invert(const Matrix& m, Matrix& out)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // The negated comparison also catches a NaN determinant. Callers preset `out` to the identity,
    // which is then what they go on with.
    if (!(std::fabs(det) >= 0.0001))
        return;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Taking the indices cyclically puts the cofactor's sign into the order of the
            // products, so no separate sign is needed. Rows skip j and columns skip i, which also
            // does the transposing.
            const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
            out[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
        }
    }
}

// The RGB-to-XYZ matrix from the primaries' chromaticities, each primary
// scaled so that RGB (1, 1, 1) gives the white point.
void rgb_to_xyz_matrix(const uint8_t* space, Matrix& m, Matrix& inverse)
{
    // Each column holds one primary's x, y and z = 1 - x - y; the stored Y of a primary is not
    // used.
    Matrix chroma = {};
    for (int p = 0; p < 3; ++p) {
        const Vec3 yxy = read_yxy(space + p * 3 * kExtended80RecordSize);
        chroma[0][p] = yxy.v[1];
        chroma[1][p] = yxy.v[2];
        chroma[2][p] = 1 - yxy.v[1] - yxy.v[2];
    }
    const Vec3 white = yxy_to_xyz(read_yxy(space + 9 * kExtended80RecordSize));
    Matrix chroma_inverse = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    invert(chroma, chroma_inverse);
    // Solves chroma x scale = white, so the three scaled columns add up to the white point.
    const Vec3 scale = apply(chroma_inverse, white);
    for (int i = 0; i < 3; ++i)
        for (int p = 0; p < 3; ++p)
            m[i][p] = chroma[i][p] * scale.v[p];
    invert(m, inverse);
}

// Brings an RGB colour into 0..1: a negative channel lifts all three by the
// smallest; then a largest channel above 1 divides all by it, or one that
// grew past the largest before the lift scales back to that.
void limit_rgb(Vec3& rgb)
{
    // Taken before the lift, so that lifting does not brighten the colour. For example (-0.1, 0.3,
    // 0.6) lifts to (0, 0.4, 0.7), and scaling by 0.6 / 0.7 gives about (0, 0.34, 0.6).
    const double max_before = std::max({rgb.v[0], rgb.v[1], rgb.v[2]});
    const double min = std::min({rgb.v[0], rgb.v[1], rgb.v[2]});
    if (min < 0)
        for (double& c : rgb.v)
            c -= min;
    const double max = std::max({rgb.v[0], rgb.v[1], rgb.v[2]});
    if (max > 1) {
        for (double& c : rgb.v)
            c /= max;
    } else if (max > max_before && max > 0) {
        for (double& c : rgb.v)
            c *= max_before / max;
    }
}

// Rescales the luminance of the 16 measured colours to the range of the RGB space, takes them
// through the inverse matrix, and stores them in fixed point twice: by overprint index and in
// vector lane order.
void build_overprints(const uint8_t* model, const Matrix& m, const Matrix& inverse, SeparationTables& t)
{
    const uint16_t flags = load_be16(model);
    Vec3 measured[16];
    // The search for the darkest starts at index 7, cyan, magenta and yellow together, and looks
    // at no lower index; on a tie the lower index stays.
    int brightest = 0, darkest = 7;
    for (int i = 0; i < 16; ++i) {
        measured[i] = read_yxy(model + kQwmxInkColorsOffset + i * 3 * kExtended80RecordSize);
        if (measured[i].v[0] > measured[brightest].v[0])
            brightest = i;
        if (i >= 7 && measured[i].v[0] < measured[darkest].v[0])
            darkest = i;
    }
    const double white_y = apply(m, Vec3{{1, 1, 1}}).v[1];
    const double black_y = apply(m, Vec3{}).v[1];
    const double bright_y = measured[brightest].v[0], dark_y = measured[darkest].v[0];
    Vec3 rgb[16];
    for (int i = 0; i < 16; ++i) {
        Vec3 yxy = measured[i];
        if (flags & kQwmxNormalised) {
            // Pure scaling, with the brightest colour landing on white_y: with a brightest Y of 80
            // and a white_y of 100, a Y of 20 becomes 25.
            yxy.v[0] = bright_y != 0 ? yxy.v[0] * white_y / bright_y : 0;
            rgb[i] = apply(inverse, yxy_to_xyz(yxy));
            limit_rgb(rgb[i]);
        } else {
            // Stretches the luminance so that the darkest lands on black_y and the brightest on
            // white_y: with 5 and 85 mapped to 0 and 100, 45 becomes 50. Equal ends would divide
            // by zero, so every colour then takes white_y.
            yxy.v[0] = bright_y != dark_y
                           ? black_y + (yxy.v[0] - dark_y) * (white_y - black_y) / (bright_y - dark_y)
                           : white_y;
            rgb[i] = apply(inverse, yxy_to_xyz(yxy));
        }
    }
    // Conversion alone need not bring the two ends to exact RGB white and black, so they are set
    // outright; the paper keeps its measured tint when the model asks for it.
    if (flags & kQwmxNormalised) {
        if (!(flags & kQwmxKeepPaper))
            rgb[brightest] = {{1, 1, 1}};
        rgb[darkest] = {};
    }
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            t.overprint[i][c] = int32_t(held(rgb[i].v[c], -4.0, 4.0) * kInkScale);
    constexpr int kLaneOrder[16] = {0, 2, 4, 6, 1, 3, 5, 7, 8, 10, 12, 14, 9, 11, 13, 15};
    const int used = 1 << t.inks;
    for (int lane = 0; lane < 16; ++lane)
        for (int c = 0; c < 3; ++c)
            t.overprint_lanes[c][lane] = kLaneOrder[lane] < used ? t.overprint[kLaneOrder[lane]][c] : 0;
}

void build_axes(int32_t d, SeparationTables& t)
{
    for (int v = 0; v < 256; ++v) {
        // The 0.001 keeps channel 255 just short of the last node, so the cell's far node e + 1 is
        // still inside the grid. With d = 17, 255 gives 15.999: cell 15, fraction 32735.
        const double position = v * (d - 1 - 0.001) / 255;
        const int32_t e = int32_t(position);
        t.fraction[v] = int32_t((position - e) * 32768);
        t.red_offset[v] = e * d * d * 4;
        t.green_offset[v] = e * d * 4;
        t.blue_offset[v] = e * 4;
    }
    t.red_stride = d * d * 4;
    t.green_stride = d * 4;
    t.blue_stride = 4;
}

void read_output_curve(const uint8_t* p, uint16_t* curve)
{
    // The cap keeps inks in 15 bits: the conversion multiplies them by areas of up to 0x8000, and
    // a full 16-bit value would overflow the 32-bit product.
    for (int i = 0; i < 256; ++i)
        curve[i] = std::min<uint16_t>(load_be16(p + 2 * i), 0x7FFF);
}

// The 513 ink values of one separation curve, held to the ink's limits.
void curve_table(const SeparationCurve& curve, int32_t low, int32_t high, int16_t* table)
{
    for (int j = 0; j < kCurvePositions; ++j) {
        const double value = separation_curve_value(curve, j / 512.0);
        // Values are rounded to 1/512 and then scaled by 8 to the 4096 scale: 0.3 gives 154 steps,
        // or 1232. The hold comes before the integer conversion, and the limits keep the result
        // within int16_t.
        const double steps = held(std::round(value * 512), -1e6, 1e6);
        table[j] = int16_t(std::clamp<int32_t>(int32_t(steps) * 8, low, high));
    }
}

bool read_curves(const uint8_t* settings, int inks, bool per_ink, SeparationCurve curves[4])
{
    // Curves beyond this count are neither read nor checked, so a damaged block for an unused ink
    // does not fail the build.
    const int count = per_ink ? (inks == 4 ? 4 : 3) : 1;
    for (int i = 0; i < count; ++i)
        if (!read_separation_curve(settings + kQwepCurveOffset + i * kQwepCurveSize, &curves[i]))
            return false;
    return true;
}

// Maps every grid node's inks through the curve tables and turns the grid
// into host-order values in place.
void remap_grid(uint8_t* grid, int32_t nodes, const int16_t tables[4][kCurvePositions], bool has_black_table)
{
    // Input and output share the same memory. This works because each value is loaded before its
    // own slot is written; a second pass over the same grid would misread the host-order results
    // as big-endian.
    int16_t* out = reinterpret_cast<int16_t*>(grid);
    for (int32_t n = 0; n < nodes * 4; ++n) {
        const int32_t v = int16_t(load_be16(grid + 2 * n));
        const int ink = n & 3;
        // Rounds to the nearest table step: 1003 gives 125 and 1004 gives 126. The clamp covers
        // grid values outside 0..4096.
        const int32_t index = std::clamp((v + 4) / 8, 0, kCurvePositions - 1);
        // Without a black table, tables[3] is unfilled and must not be read. Black is only
        // byte-swapped then, and the conversions give 0 for it with three inks.
        out[n] = (ink == 3 && !has_black_table) ? int16_t(v) : tables[ink][index];
    }
}

} // namespace

// Both checks come before the first write, so a rejected block leaves `curve` as it was.
bool read_separation_curve(const uint8_t* block, SeparationCurve* curve)
{
    const int16_t count = int16_t(load_be16(block));
    if (count < 1 || count > kSeparationCurveMaxCount)
        return false;
    const double step = extended_at(block + 2 + 2 * kExtended80RecordSize);
    // A NaN or infinite step has already become 0 and is refused here too, as
    // separation_curve_value divides by the step. A negative step passes.
    if (!(std::fabs(step) > 0))
        return false;
    curve->count = count;
    curve->x0 = extended_at(block + 2);
    curve->step = step;
    for (int i = 0; i < kSeparationCurveMaxCount; ++i)
        curve->values[i] = extended_at(block + kSeparationCurveValuesOffset + i * kExtended80RecordSize);
    return true;
}

double separation_curve_value(const SeparationCurve& curve, double x)
{
    const int32_t n = curve.count;
    // The position in units of control values, bounded so that the later index conversion stays in
    // range.
    const double t = held((x - curve.x0) / curve.step, -1e6, 1e6);
    const double k = std::trunc(t);
    const double u = t - k;
    // Control values, continued in a straight line beyond both ends.
    const auto point = [&](double position) {
        if (n == 1)
            return curve.values[0];
        // The slope of the first two values is carried on: with 10 and 14, position -1 gives 6. A
        // single control value has no slope, so it is returned as a constant above.
        if (position < 0)
            return curve.values[0] - (curve.values[0] - curve.values[1]) * position;
        if (position > n - 1)
            return curve.values[n - 1] + (curve.values[n - 1] - curve.values[n - 2]) * (position - (n - 1));
        return curve.values[int32_t(position)];
    };
    const double p0 = point(k - 1), p1 = point(k), p2 = point(k + 1), p3 = point(k + 2);
    const double u2 = u * u, u3 = u2 * u;
    // The weights add up to 6. At u = 0 they are 1, 4, 1, 0, so the curve is drawn towards its
    // control values rather than through them: 0, 6, 6 gives 5 at the middle one.
    return (p0 * (1 - u) * (1 - u) * (1 - u) + p1 * (3 * u3 - 6 * u2 + 4) +
            p2 * (-3 * u3 + 3 * u2 + 3 * u + 1) + p3 * u3) /
           6;
}

void separation_ink_limits(const int16_t percent[8], int32_t low[4], int32_t high[4])
{
    bool valid = true;
    // The comparison is strict, so an equal pair such as 0, 0 is invalid as well, and one bad pair
    // resets the limits of all four inks.
    for (int i = 0; i < 4; ++i)
        valid &= percent[2 * i] >= 0 && percent[2 * i + 1] <= 100 && percent[2 * i] < percent[2 * i + 1];
    for (int i = 0; i < 4; ++i) {
        const int32_t min = valid ? percent[2 * i] : 0, max = valid ? percent[2 * i + 1] : 100;
        // Lower limits round down, upper ones up (90 % gives 3687), so that a
        // range never loses a value at either end.
        low[i] = min * kInkScale / 100;
        high[i] = (max * kInkScale + 99) / 100;
    }
}

void separation_output_table(bool use_gamma, double gamma, uint8_t table[1025])
{
    // A gamma of 0 (or one that is not a number) keeps the linear table.
    const bool gamma_usable = use_gamma && std::isfinite(gamma) && gamma > 0 && 65536 / gamma < 0x7FFFFFFF;
    // The exponent is rounded to a multiple of 1/65536: a gamma of 1.8 gives 36409 / 65536, about
    // 0.5556.
    const double exponent = gamma_usable ? std::round(65536 / gamma) / 65536 : 1;
    for (int i = 0; i <= 1024; ++i)
        table[i] = gamma_usable ? uint8_t(std::lround(255 * std::pow(i / 1024.0, exponent)))
                                : uint8_t((128 + 255 * i) / 1024);
}

// Every check that can fail comes before remap_grid, so on false the grid is still big-endian and
// unchanged, though some fields of `tables` may already be set. A model copy can be built from
// once.
bool build_separation_tables(const uint8_t* settings, int32_t settings_size, uint8_t* model,
                             int32_t model_size, SeparationTables* tables)
{
    if (settings_size < kQwepSize || model_size < kQwmxGridOffset)
        return false;
    // Read as signed, so a size of 0x8000 or more turns negative and fails the minimum. The 64-bit
    // product cannot overflow, and passing it also bounds the 32-bit products of d further on.
    const int32_t d = int16_t(load_be16(model + kQwmxGridSizeOffset));
    if (d < kQwmxMinGridSize || int64_t(d) * d * d * kQwmxNodeSize > model_size - kQwmxGridOffset)
        return false;
    SeparationTables& t = *tables;
    const uint16_t settings_flags = load_be16(settings);
    t.inks = (settings_flags & kQwepFourInks) ? 4 : 3;
    t.curve_per_ink = (settings_flags & kQwepCurvePerInk) != 0;
    SeparationCurve curves[4];
    if (!read_curves(settings, t.inks, t.curve_per_ink, curves))
        return false;

    Matrix m = {}, inverse = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    rgb_to_xyz_matrix(model + kQwmxRgbSpaceOffset, m, inverse);
    build_overprints(model, m, inverse, t);
    const uint16_t model_flags = load_be16(model);
    separation_output_table((model_flags & kQwmxOutputGamma) != 0, extended_at(model + kQwmxGammaOffset),
                            t.output);
    t.grid_size = d;
    build_axes(d, t);

    int16_t percent[8];
    for (int i = 0; i < 8; ++i)
        percent[i] = int16_t(load_be16(settings + kQwepInkLimitsOffset + 2 * i));
    separation_ink_limits(percent, t.limit_low, t.limit_high);

    // With a shared curve only entry 0 is filled, and separation_rgb_of then looks every ink up
    // there.
    const int output_curves = t.curve_per_ink ? t.inks : 1;
    for (int i = 0; i < output_curves; ++i)
        read_output_curve(settings + kQwepOutputCurveOffset + i * kQwepOutputCurveSize, t.output_curve[i]);

    int16_t ink_tables[4][kCurvePositions];
    // False only for three inks with a curve each, when no fourth separation curve has been read.
    const bool black_table = !(t.curve_per_ink && t.inks == 3);
    for (int ink = 0; ink < 4; ++ink) {
        if (ink == 3 && !black_table)
            continue;
        // A shared curve still needs a table for each ink, because the limits differ between inks.
        curve_table(curves[t.curve_per_ink ? ink : 0], t.limit_low[ink], t.limit_high[ink], ink_tables[ink]);
    }
    remap_grid(model + kQwmxGridOffset, d * d * d, ink_tables, black_table);
    // The tables borrow the grid, so the model copy must outlive them.
    t.grid = reinterpret_cast<const int16_t*>(model + kQwmxGridOffset);
    return true;
}
