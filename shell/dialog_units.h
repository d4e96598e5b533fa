// shell/dialog_units.h: sizes and resolutions in the units the dialogs offer.
//
// A resolution is in pixels per inch; a column is 2 inches; the reference of
// kUnitPercent is the size that counts as 100 %. The conversion factors are
// the program's own constants, kept exactly so that a size typed in one unit
// and read back in another gives the same figures as stored documents and
// scripts expect. Safe on any thread.
#pragma once
#include <cstdint>

// Unit kinds of sizes and resolutions (stored in preferences and documents).
enum : int16_t {
    kUnitPixels = 1,
    kUnitInches = 2,
    kUnitCentimetres = 3,
    kUnitPoints = 4,
    kUnitPicas = 5,
    kUnitColumns = 6,
    kUnitPercent = 7,
};

// Inches per unit of the units measured in inches.
constexpr double kInchesPerCentimetre = 0.39370078740157477;
constexpr double kInchesPerPoint = 0.013837000138370002;
constexpr double kInchesPerPica = 0.16604400166044;
constexpr double kInchesPerColumn = 2.0;

// A size in pixels expressed in `unit`: pixels / (resolution x inches per
// unit) for the length units, pixels x (100 / reference) for percent; pixels
// and unknown kinds give the size unchanged.
double pixels_to_units(double pixels, int16_t unit, double resolution, double reference);
// The inverse: value x (resolution x inches per unit) for the length units,
// value x reference x 0.01 for percent; pixels and unknown kinds unchanged.
double units_to_pixels(double value, int16_t unit, double resolution, double reference);

// Centimetres to inches (x 0.39370078740157477) and back (x 2.54), the float
// argument widened to double first.
double cm_to_inches(float cm);
double inches_to_cm(float inches);
// A float, or the float whose bits a 32-bit word holds, widened to double.
double widen_float(float value);
double widen_float_word(uint32_t bits);
