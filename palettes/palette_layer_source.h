// palettes/palette_layer_source.h: what the palette compiler hands the
// compiler constructor of an object class.
//
// Every class has a constructor `explicit X(const PaletteLayerSource&)` that
// makes the object from one layer of a document: bounds and draw rect are
// the layer's bounds, the name is the layer's name (cut to 31 characters),
// the state number the state record's (0 without one), the payload the
// class's defaults. User-interface thread only.
#pragma once
#include <cstdint>

struct FloaterRecord;
struct PaletteRecord;
struct PaletteStateRecord;
struct RadioGroupRecord;

struct PaletteLayerSource {
    int16_t id = 0;
    int16_t type = 0;
    uint32_t flags = 0;
    PaletteRecord* owner = nullptr;
    PaletteStateRecord* state_record = nullptr; // null for a palette-level object
    FloaterRecord* layer = nullptr;
    // The group a radio button or radio icon joins; null for other classes.
    RadioGroupRecord* group = nullptr;
    // The class's own choices, read by three classes: arg1 non-zero asks a
    // text for its variant, a shadow for an empty mask instead of the
    // layer's transparency, a pop-up for its name as a label.
    int32_t arg1 = 0;
    int32_t arg2 = 0;
};
