/*
 * Both pixel conversions try percent first, then look the unit up in one table of inches per unit,
 * where a factor of 0 marks a kind that is not a length and lets the number through unchanged.
 * Percent needs its own branch because it scales by the reference size and ignores the resolution.
 */
#include "shell/dialog_units.h"

#include <bit>

namespace {

// Inches per unit of the length units; 0 for the kinds that are not lengths.
double inches_per_unit(int16_t unit)
{
    switch (unit) {
    case kUnitInches:
        return 1.0;
    case kUnitCentimetres:
        return kInchesPerCentimetre;
    case kUnitPoints:
        return kInchesPerPoint;
    case kUnitPicas:
        return kInchesPerPica;
    case kUnitColumns:
        return kInchesPerColumn;
    default:
        return 0.0;
    }
}

} // namespace

double pixels_to_units(double pixels, int16_t unit, double resolution, double reference)
{
    if (unit == kUnitPercent)
        return pixels * (100.0 / reference);
    const double inches = inches_per_unit(unit);
    // At 72 pixels per inch, 144 pixels in columns is 144 / (72 x 2) = 1.
    return inches != 0.0 ? pixels / (resolution * inches) : pixels;
}

double units_to_pixels(double value, int16_t unit, double resolution, double reference)
{
    if (unit == kUnitPercent)
        return value * reference * 0.01;
    const double inches = inches_per_unit(unit);
    return inches != 0.0 ? value * (resolution * inches) : value;
}

double cm_to_inches(float cm)
{
    return double(cm) * kInchesPerCentimetre;
}

double inches_to_cm(float inches)
{
    return double(inches) * 2.54;
}

double widen_float(float value)
{
    return double(value);
}

double widen_float_word(uint32_t bits)
{
    // The bits are reinterpreted, not converted as a number: 0x3F800000 gives 1.0.
    return double(std::bit_cast<float>(bits));
}
