// raster/row_blend_select.cpp: choosing the row function for a layer or a
// shape. The method and the variant are resolved here, once per selection.
#include "raster/row_blenders.h"

#include <array>
#include <optional>

#include "raster/picture.h"
#include "raster/row_blend_internal.h"

RowBlender g_row_blender = &blend_row_none;
uint16_t g_row_blender_opacity = 0;

namespace {

using row_blend::BlendFamily;
using row_blend::BlendVariant;
using row_blend::DestUse;
using row_blend::SourceUse;

constexpr uint16_t kFullOpacity = 0xFFFF;

// Every named row function by family and variant.
using NamedTable = std::array<row_blend::VariantRow, row_blend::kFamilyCount>;
constexpr NamedTable named_table()
{
    NamedTable table{};
#define ROW_BLEND_ENTRY(name, family, variant)                                                               \
    table[std::size_t(BlendFamily::family)][std::size_t(BlendVariant::variant)] = &name;
    ROW_BLEND_NAMED_FUNCTIONS(ROW_BLEND_ENTRY)
#undef ROW_BLEND_ENTRY
    return table;
}
constexpr NamedTable kNamed = named_table();

// The family of each method number 0 .. 25; none for the unassigned numbers.
// Methods 0 and 8 are the normal method, whose family depends on the opacity.
using F = BlendFamily;
constexpr std::array<std::optional<BlendFamily>, 26> kMethodFamily = {
    F::normal,           // 0
    F::linear_add,       // 1
    F::hls_color,        // 2
    F::invert,           // 3
    F::multiply,         // 4
    F::luma_lighten,     // 5
    F::lightness_hue,    // 6
    std::nullopt,        // 7
    F::normal,           // 8
    F::dissolve,         // 9
    std::nullopt,        // 10
    F::multiply,         // 11
    F::screen,           // 12
    F::overlay,          // 13
    F::soft_light,       // 14
    F::hard_light,       // 15
    std::nullopt,        // 16
    F::darken,           // 17
    F::lighten,          // 18
    F::difference,       // 19
    std::nullopt,        // 20
    F::hue,              // 21
    F::saturation,       // 22
    F::color,            // 23
    F::luminosity,       // 24
    F::linear_curve_mix, // 25
};
// Shapes have no method 25.
constexpr int kShapeMethodCount = 25;

std::optional<BlendFamily> family_of(int32_t method, int32_t method_count, uint16_t opacity)
{
    if (method < 0 || method >= method_count)
        return std::nullopt;
    const std::optional<BlendFamily> family = kMethodFamily[std::size_t(method)];
    if (family == BlendFamily::normal && opacity == kFullOpacity)
        return BlendFamily::normal_opaque;
    return family;
}

// Takes the opacity; true when that settles the selection (opacity 0).
bool select_opacity(uint16_t opacity)
{
    g_row_blender_opacity = opacity;
    if (opacity != 0)
        return false;
    g_row_blender = &blend_row_none;
    return true;
}

void select_family(std::optional<BlendFamily> family, BlendVariant variant)
{
    // A number without a family keeps the row function in force.
    if (family)
        g_row_blender = kNamed[std::size_t(*family)][std::size_t(variant)];
}

} // namespace

void select_row_blender(const FloaterRecord* picture)
{
    if (select_opacity(picture->opacity))
        return;
    if (picture->show_mask != 0) {
        g_row_blender = picture->opacity == kFullOpacity ? &blend_row_show_mask_opaque : &blend_row_show_mask;
        return;
    }
    const SourceUse source = picture->mask_in_use == 0     ? SourceUse::ignored
                             : picture->mask_inverted != 0 ? SourceUse::coverage
                                                           : SourceUse::transparency;
    const DestUse dest = picture->draw_limit_on == 0        ? DestUse::ignored
                         : picture->draw_limit_outside != 0 ? DestUse::outside
                                                            : DestUse::inside;
    select_family(family_of(picture->composite_method, int32_t(kMethodFamily.size()), picture->opacity),
                  row_blend::make_variant(source, dest));
}

void select_shape_row_blender(uint32_t flags, uint16_t fill_opacity, uint16_t stroke_opacity, uint8_t stroke)
{
    const int32_t method = int32_t(stroke != 0 ? (flags >> 26) & 0x3F : (flags >> 20) & 0x3F);
    const uint16_t opacity = stroke != 0 ? stroke_opacity : fill_opacity;
    if (select_opacity(opacity))
        return;
    select_family(family_of(method, kShapeMethodCount, opacity), BlendVariant::masked);
}
