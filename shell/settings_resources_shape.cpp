#include <cstring>
#include <span>

#include "shell/settings_resources.h"
#include "shell/startup_services.h"
#include "toolkit/be_io.h"

namespace {

constexpr OktResType kShapePrefsType = OktFourCC("SHPF");
constexpr uint32_t kFieldMask = 0x3F;
constexpr uint32_t kFieldLimit = 26;
constexpr uint32_t kStyleBits = 0x06;

template <class Io> void transfer(Io& io, ShapePrefs& p)
{
    io.i32(p.word_0);
    io.u32(p.attributes);
    for (uint32_t& color : p.colors)
        io.u32(color);
    io.i32(p.word_20);
    io.i32(p.word_24);
    io.i32(p.word_28);
    io.u32(p.word_32);
    io.u32(p.word_36);
    io.i32(p.fixed_40);
    io.i32(p.fixed_44);
    io.i16(p.half_48);
    io.i16(p.half_50);
    io.i16(p.half_52);
    io.i16(p.half_54);
    io.i32(p.word_56);
}

uint32_t clear_field_at_or_above_limit(uint32_t word, int shift)
{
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

uint32_t clean_shape_attributes(uint32_t attributes)
{
    attributes = clear_field_at_or_above_limit(attributes, 20);
    attributes = clear_field_at_or_above_limit(attributes, 26);
    if ((attributes & kStyleBits) == 0)
        attributes |= 0x02;
    return attributes;
}

ShapeDefaults shape_defaults_from(const ShapePrefs& prefs)
{
    ShapeDefaults d;
    d.attributes = clean_shape_attributes(prefs.attributes);
    d.word_24 = prefs.word_24;
    d.word_28 = prefs.word_28;
    d.low_32 = uint16_t(prefs.word_32);
    d.low_36 = uint16_t(prefs.word_36);
    d.packed = uint8_t(uint8_t(prefs.half_52) * 16 + uint8_t(prefs.half_50));
    d.fixed_40 = prefs.fixed_40;
    d.fixed_44 = prefs.fixed_44;
    d.half_48 = prefs.half_48;
    return d;
}

bool load_shape_prefs()
{
    PrefsFileCurrent prefs_file;
    OktHandle h = OktGet1Resource(kShapePrefsType, kShapePrefsId);
    if (h && OktSizeResource(h) == kShapePrefsSize) {
        const ShapePrefs stored = decode_shape_prefs(reinterpret_cast<const uint8_t*>(*h));
        OktReleaseResource(h);
        set_shape_defaults(shape_defaults_from(stored));
        return true;
    }
    uint8_t bytes[kShapePrefsSize];
    encode_shape_prefs(ShapePrefs{}, bytes);
    return put_settings_resource(kShapePrefsType, kShapePrefsId, bytes, kShapePrefsSize);
}
