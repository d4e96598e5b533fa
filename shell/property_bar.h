// shell/property_bar.h: the brush section's row of labelled number fields in
// the property bar, rebuilt for the current variant's dab type and method.
//
// The row objects are palette objects marked kPropertyBarRowFlag, placed
// after the section's anchor (its first object); every other object of the
// section is left alone. User-interface thread only.
#pragma once
#include <array>
#include <cstdint>

// Marks the objects of the row among the section's fixed ones.
constexpr uint32_t kPropertyBarRowFlag = 0x80000;

// A row: up to seven item numbers (labels of string list 9877; 0 is the
// divider), -1 ending it early.
constexpr int kPropertyBarSlots = 7;
using PropertyBarRow = std::array<int16_t, kPropertyBarSlots>;

// The row for a dab type, a brush method (0..8, 8 the plug-in method) and the
// variant's brush source, before the grain items are dropped for methods that
// do not apply paper grain. Types or methods outside the table add nothing
// to the fixed four (size, opacity, grain, divider).
PropertyBarRow property_bar_row(int dab_type, int brush_method, int brush_source);

// Removes the previous row and builds the current variant's; nothing when
// the program has no property bar.
void layout_property_bar();

// Binds "layout_property_bar", the after-routine of the commands that change
// what the row shows.
void bind_property_bar_commands();
