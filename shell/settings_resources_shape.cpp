/*
 * Converts the shape preferences to and from their 60-byte record, cleans flags words and loads
 * the record from the preferences file. Encoding and decoding share the transfer template, so both
 * follow one field order. load_shape_prefs hands a valid record on to the shape code, and
 * otherwise writes a default record in its place.
 */
#include <cstring>
#include <span>

#include "shapes/vector/shape_attr_commands.h"
#include "shapes/vector/shape_attributes.h"
#include "shell/settings_resources.h"
#include "toolkit/be_io.h"

namespace {

constexpr OktResType kShapePrefsType = OktFourCC("SHPF");
// Six bits, the width of one method field; values run from 0 to 63, and those from 26 up are
// cleared.
constexpr uint32_t kFieldMask = 0x3F;
constexpr uint32_t kFieldLimit = 26;
constexpr uint32_t kStyleBits = 0x06;

// The order of these calls is the stored layout: twelve 4-byte fields, four of 2 bytes and a last
// one of 4 make 60. The reserved fields are carried too, so the later ones keep their offsets.
template <class Io> void transfer(Io& io, ShapePrefs& p)
{
    io.i32(p.new_shape_switches);
    io.u32(p.default_flags);
    io.u32(p.outline_color);
    io.u32(p.selected_point_color);
    io.u32(p.handle_color);
    io.i32(p.reserved_20);
    io.u32(p.fill_color);
    io.u32(p.stroke_color);
    io.i32(p.fill_opacity);
    io.i32(p.stroke_opacity);
    io.i32(p.miter_limit);
    io.i32(p.stroke_width);
    io.i16(p.flatness);
    io.i16(p.cap_style);
    io.i16(p.join_style);
    io.i16(p.reserved_54);
    io.i32(p.reserved_56);
}

uint32_t clear_field_at_or_above_limit(uint32_t word, int shift)
{
    // A field of 26 at shift 20 is 0x01A00000 and is cleared; 25 stays. Bits outside the field are
    // kept.
    if (((word >> shift) & kFieldMask) >= kFieldLimit)
        word &= ~(kFieldMask << shift);
    return word;
}

} // namespace

void encode_shape_prefs(const ShapePrefs& prefs, uint8_t* out)
{
    // Written into a local record first: GCC 12 at -O3 cannot see the
    // caller's buffer size and warns about the writer's stores.
    uint8_t stored[kShapePrefsSize] = {};
    BeWriter io{std::span<uint8_t>(stored)};
    // transfer needs a reference it can change, because the reader fills the fields through it.
    ShapePrefs copy = prefs;
    transfer(io, copy);
    std::memcpy(out, stored, sizeof stored);
}

ShapePrefs decode_shape_prefs(const uint8_t* stored)
{
    BeReader io(stored, kShapePrefsSize);
    ShapePrefs prefs;
    transfer(io, prefs);
    return prefs;
}

uint32_t clear_unknown_shape_methods(uint32_t flags)
{
    return clear_field_at_or_above_limit(clear_field_at_or_above_limit(flags, 20), 26);
}

uint32_t clean_shape_attributes(uint32_t attributes)
{
    attributes = clear_unknown_shape_methods(attributes);
    // With neither style bit set, 0x08 becomes 0x0A; 0x04 stays as it is.
    if ((attributes & kStyleBits) == 0)
        attributes |= 0x02;
    return attributes;
}

bool load_shape_prefs()
{
    PrefsFileCurrent prefs_file;
    OktHandle h = OktGet1Resource(kShapePrefsType, kShapePrefsId);
    // The exact size is required because the decoder is told to expect 60 bytes whatever the
    // handle holds.
    if (h && OktSizeResource(h) == kShapePrefsSize) {
        const ShapePrefs stored = decode_shape_prefs(reinterpret_cast<const uint8_t*>(*h));
        // The decoded record is a copy, so the resource can be let go before it is used.
        OktReleaseResource(h);
        shape_prefs = stored;
        load_shape_defaults(stored);
        return true;
    }
    uint8_t bytes[kShapePrefsSize];
    encode_shape_prefs(ShapePrefs{}, bytes);
    return put_settings_resource(kShapePrefsType, kShapePrefsId, bytes, kShapePrefsSize);
}
