/*
 * Raw pen and mouse packets become samples with screen positions and scaled ranges, and two tilt
 * angles become one tilt and a bearing. GetSample pulls a packet through the virtual NextPacket
 * and completes the same sample in place, using the object's scale and offset fields. Pen
 * orientation goes through the virtual ConvertOrientation, whose default reads the tables that the
 * constructor fills.
 */
#include "toolkit/pen_tablet.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kTiltCells = 15;                            // cells -15..15 of 5 degrees
constexpr int kTiltSide = 2 * kTiltCells + 1;             // 31
constexpr int kTiltInputs = 100;                          // inputs -100..100
constexpr int kTiltUnitsPerCell = 7;                      // 7 input units to 5 degrees
constexpr double kMagnitudePerRadian = 194.8056503444799; // 255 at 75 degrees
constexpr double kDirectionPerRadian = 40.584510488433295;

uint16_t tilt_cell(int row, int column)
{
    const double five_degrees = std::numbers::pi / 36;
    const double x = column * five_degrees;
    const double y = row * five_degrees;
    // Magnitude is capped because diagonal tilts exceed the byte: row 15, column 15 computes to
    // about 360 and is stored as 255, with direction 31.
    const double magnitude = std::min(255.0, std::trunc(std::sqrt(x * x + y * y) * kMagnitudePerRadian));
    double direction = std::atan2(y, x);
    // atan2 gives -pi..pi; negative angles move up a turn so the direction fits an unsigned byte.
    if (direction < 0)
        direction += 2 * std::numbers::pi;
    const double low = std::clamp(std::trunc(direction * kDirectionPerRadian), 0.0, 255.0);
    return uint16_t((int(magnitude) << 8) | int(low));
}

// Bilinear interpolation of four cell values in 16.16, the fractions 16.16.
int64_t interpolate(const int32_t (&v)[4], uint32_t fx, uint32_t fy)
{
    const int64_t top = (int64_t(v[0]) << 16) + int64_t(v[1] - v[0]) * fx;
    const int64_t bottom = (int64_t(v[2]) << 16) + int64_t(v[3] - v[2]) * fx;
    // A 16.16 difference times a 16.16 fraction has 32 fraction bits, so 16 are shifted off.
    // Values 0, 100, 0, 100 with fx = 32768 give 3276800, which is 50.0.
    return top + (((bottom - top) * fy) >> 16);
}

// Corrects by a single turn, so the input must lie within one turn of 0..1.
double wrap_unit(double turn)
{
    if (turn >= 1.0)
        return turn - 1.0;
    if (turn < 0.0)
        return turn + 1.0;
    return turn;
}

} // namespace

TQZTablet::TQZTablet()
{
    for (int row = -kTiltCells; row <= kTiltCells; ++row)
        for (int column = -kTiltCells; column <= kTiltCells; ++column)
            tiltTable[(row + kTiltCells) * kTiltSide + column + kTiltCells] = tilt_cell(row, column);
    for (int v = -kTiltInputs; v <= kTiltInputs; ++v) {
        // Floor division: the remainder stays 0..6 for negative inputs too.
        int cell = v >= 0 ? v / kTiltUnitsPerCell : -((-v + kTiltUnitsPerCell - 1) / kTiltUnitsPerCell);
        // For v = -1 the cell is -1 and the remainder 6, so the fraction is 6 * 65536 / 7 = 56173:
        // six sevenths of the way from cell -1 to cell 0.
        int remainder = v - kTiltUnitsPerCell * cell;
        if (cell < -kTiltCells || cell > kTiltCells) {
            cell = std::clamp(cell, -kTiltCells, kTiltCells);
            remainder = 0;
        }
        const int i = v + kTiltInputs;
        tiltColumn[i] = uint16_t(cell + kTiltCells);
        tiltRowOffset[i] = uint16_t((cell + kTiltCells) * kTiltSide);
        tiltFraction[i] = uint16_t((remainder << 16) / kTiltUnitsPerCell);
    }
}

bool TQZTablet::GetSample(TabletSample& s)
{
    if (!NextPacket(s))
        return false;
    // Mouse positions are already screen pixels, so no scale applies, and pressure is full.
    if (s.kind != 2) {
        s.x = s.rawX;
        s.y = s.rawY;
        s.pressure = 1.0;
        s.z = s.tangentPressure = s.tilt = s.bearing = s.twist = 0;
        return true;
    }
    s.x = s.rawX * xScale + xOffset;
    s.y = s.rawY * yScale + yOffset;
    s.z = s.hasZ ? s.rawZ * zScale : 0;
    // A pen without a pressure axis paints at full pressure; missing height or twist counts as 0.
    s.pressure = s.hasPressure ? std::min(s.rawPressure * pressureScale, 1.0) : 1.0;
    s.tangentPressure = s.hasTangentPressure ? std::min(s.rawTangentPressure * tangentScale, 1.0) : 1.0;
    if (s.hasOrientation) {
        ConvertOrientation(s);
    } else {
        s.tilt = 0;
        s.bearing = 0;
    }
    s.twist = s.hasTwist ? std::min(s.rawTwist * twistScale, 1.0) : 0;
    return true;
}

void TQZTablet::ConvertOrientation(TabletSample& s)
{
    // Bytes outside -100..100 have no cell; they count as the nearest edge.
    const int x = std::clamp<int>(int8_t(s.rawAltitude & 0xFF), -kTiltInputs, kTiltInputs) + kTiltInputs;
    // The low byte is read as signed, so 0x9C is -100 and 0x80, -128, is held at -100. Adding 100
    // gives a table index of 0..200.
    const int y = std::clamp<int>(int8_t(s.rawAzimuth & 0xFF), -kTiltInputs, kTiltInputs) + kTiltInputs;
    const int column = tiltColumn[x];
    const int next_column = std::min(column + 1, kTiltSide - 1);
    const int row = tiltRowOffset[y];
    // Row offsets are multiples of 31, so the next row is 31 entries on; at the last row or column
    // the edge cell serves as its own neighbour.
    const int next_row = std::min(row + kTiltSide, (kTiltSide - 1) * kTiltSide);
    const uint16_t cells[4] = {tiltTable[row + column], tiltTable[row + next_column],
                               tiltTable[next_row + column], tiltTable[next_row + next_column]};
    int32_t magnitude[4], direction[4];
    bool past_half_turn = false;
    for (int i = 0; i < 4; ++i) {
        magnitude[i] = cells[i] >> 8;
        direction[i] = cells[i] & 0xFF;
        // 128 is half a turn in 256ths. Halfway between 250 and 0 the result would be 125, nearly
        // opposite; with 0 read as 256 it is 253.
        past_half_turn = past_half_turn || direction[i] > 128;
    }
    // Direction 0 beside one past half a turn is the same direction as 256:
    // interpolating across the seam otherwise sweeps the whole circle.
    if (past_half_turn)
        for (int32_t& d : direction)
            if (d == 0)
                d = 256;
    const double m = double(interpolate(magnitude, tiltFraction[x], tiltFraction[y])) / 65536.0;
    const double d = double(interpolate(direction, tiltFraction[x], tiltFraction[y])) / 65536.0;
    s.tilt = std::clamp(m / 256.0, 0.0, 1.0);
    // A direction raised to 256 gives exactly 1.0, which wraps back to 0.
    s.bearing = wrap_unit(d / 256.0);
}
