// tools/rescomp/rescomp_palette_classes.h: the palette object classes a
// 'P3PA' block names, with their type codes and payload layouts.
#pragma once
#include <span>
#include <string_view>

#include "tools/rescomp/rescomp_layout.h"

struct PaletteClass {
    const char* name; // as a source writes it after `object`
    int16_t type;     // the stored type code
    Layout payload;
};

// Every class of the stored type table, in type-code order.
std::span<const PaletteClass> palette_classes();
// The class of a name, or null.
const PaletteClass* palette_class(std::string_view name);

// The 76-byte object header, the 146-byte palette header, the 120-byte
// state record and the 154-byte radio group record.
extern const Layout kObjectHeaderLayout;
extern const Layout kPaletteHeaderLayout;
extern const Layout kStateRecordLayout;
extern const Layout kGroupRecordLayout;
