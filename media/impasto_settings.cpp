// media/impasto_settings.cpp: the impasto settings record, its 'EIMP'
// chunk, and giving pictures and layers their settings and depth planes.
#include "media/impasto_settings.h"

#include <cmath>
#include <cstring>
#include <new>

#include "raster/picture.h"
#include "raster/tile_store.h"
#include "raster/view_mapping.h"
#include "shell/front_document.h"

namespace {

// 'EIMP' field offsets.
constexpr size_t kEimpCount = 4;
// Twenty slots of 32 bytes from offset 6 end at 646, where the exposure begins, so changing the
// slot count or size would shift each later field.
constexpr size_t kEimpLights = 6;
constexpr size_t kEimpLightBytes = 32;
constexpr size_t kEimpExposure = 646;
constexpr size_t kEimpAmbient = 650;
constexpr size_t kEimpDepthScale = 662;
constexpr size_t kEimpAmount = 666;
constexpr size_t kEimpPicture = 668;
constexpr size_t kEimpShine = 670;
constexpr size_t kEimpReflection = 676;

// Going through uint16_t makes the bytes the two's complement pattern: -2 is written as FF FE, and
// get_be16 casts back to recover the sign.
void put_be16(uint8_t* out, int16_t value)
{
    const auto v = uint16_t(value);
    out[0] = uint8_t(v >> 8);
    out[1] = uint8_t(v);
}

void put_be_float(uint8_t* out, float value)
{
    // The bit pattern is copied rather than the value converted, so a float survives the round
    // trip exactly; 1.0 is stored as 3F 80 00 00.
    uint32_t v;
    std::memcpy(&v, &value, sizeof v);
    out[0] = uint8_t(v >> 24);
    out[1] = uint8_t(v >> 16);
    out[2] = uint8_t(v >> 8);
    out[3] = uint8_t(v);
}

int16_t get_be16(const uint8_t* in)
{
    return int16_t(uint16_t(in[0] << 8 | in[1]));
}

float get_be_float(const uint8_t* in)
{
    // Each byte is widened before its shift, because a plain byte promotes to a signed int and
    // 0x80 << 24 would not fit one.
    const uint32_t v = uint32_t(in[0]) << 24 | uint32_t(in[1]) << 16 | uint32_t(in[2]) << 8 | in[3];
    float value;
    std::memcpy(&value, &v, sizeof value);
    return value;
}

// The light slot `index` of a chunk; a float that is not finite reads as 0
// when `sanitise` is set (slots beyond the count carry no meaning).
LightRecord chunk_light(const uint8_t* in, int index, bool sanitise)
{
    // Slot 1 starts at 6 + 32 = 38. Within a slot the concentration is at 2, brightness at 4,
    // direction at 8 and colour at 20.
    const uint8_t* at = in + kEimpLights + size_t(index) * kEimpLightBytes;
    const auto value = [&](size_t offset) {
        const float f = get_be_float(at + offset);
        return sanitise && !std::isfinite(f) ? 0.0f : f;
    };
    LightRecord light;
    // The stored reserved word is not read back, so it becomes 0 whatever the chunk holds.
    light.reserved = 0;
    light.concentration = get_be16(at + 2);
    light.brightness = value(4);
    for (int c = 0; c < 3; ++c) {
        light.direction[c] = value(8 + 4 * size_t(c));
        light.color[c] = value(20 + 4 * size_t(c));
    }
    return light;
}

bool light_finite(const LightRecord& light)
{
    if (!std::isfinite(light.brightness))
        return false;
    for (int c = 0; c < 3; ++c)
        if (!std::isfinite(light.direction[c]) || !std::isfinite(light.color[c]))
            return false;
    return true;
}

} // namespace

// The weights are 12-bit fractions, so 1638 is about 0.4 of the highlight. No light map is
// requested here: PrepareLighting must run before rows can be lit, as impasto_ensure_lighting
// arranges.
ImpastoSettings::ImpastoSettings()
{
    InitDefaults();
    depthScale = 0.006f;
    amount = 100;
    picture = 1638;
    shine = 4096;
    reflection = 0;
}

ImpastoSettings::~ImpastoSettings()
{
    FreeLightMap();
    // slopeLight is owned and allocated as an array, while slopeLightSource merely points at the
    // map it was sampled from and is not deleted.
    delete[] slopeLight;
}

void ImpastoSettings::PrepareLighting()
{
    FreeLightMap();
    Prepare();
}

void ImpastoSettings::AssignSettings(const ImpastoSettings& other)
{
    // Without this return, assigning a record to itself would copy arrays onto themselves and
    // rebuild the light map for nothing.
    if (&other == this)
        return;
    std::copy(other.ambient, other.ambient + 3, ambient);
    lightCount = other.lightCount;
    std::copy(other.lights, other.lights + kLightCapacity, lights);
    exposure = other.exposure;
    depthScale = other.depthScale;
    amount = other.amount;
    picture = other.picture;
    shine = other.shine;
    reflection = other.reflection;
    dialogPosition = other.dialogPosition;
    // The light map is not copied from `other`, so it is built again here, after the lights,
    // ambient and exposure are all in place.
    PrepareLighting();
}

SurfaceParameters ImpastoSettings::Surface() const
{
    // ShadePixel's shine weighs the highlight and its amount the diffuse light.
    return SurfaceParameters{picture, shine, reflection};
}

void ImpastoSettings::ToChunk(uint8_t out[kImpastoChunkBytes]) const
{
    // Clearing first gives the bytes no field covers a fixed value: 0-3, 672-675 and 678 to the
    // end are written as 0.
    std::memset(out, 0, kImpastoChunkBytes);
    put_be16(out + kEimpCount, lightCount);
    // All slots are written, including those from lightCount on, so the layout does not depend on
    // how many lights are in use.
    for (int i = 0; i < kLightCapacity; ++i) {
        const LightRecord& light = lights[i];
        uint8_t* at = out + kEimpLights + size_t(i) * kEimpLightBytes;
        put_be16(at, light.reserved);
        put_be16(at + 2, light.concentration);
        put_be_float(at + 4, light.brightness);
        for (int c = 0; c < 3; ++c) {
            put_be_float(at + 8 + 4 * size_t(c), light.direction[c]);
            put_be_float(at + 20 + 4 * size_t(c), light.color[c]);
        }
    }
    put_be_float(out + kEimpExposure, exposure);
    for (int c = 0; c < 3; ++c)
        put_be_float(out + kEimpAmbient + 4 * size_t(c), ambient[c]);
    put_be_float(out + kEimpDepthScale, depthScale);
    put_be16(out + kEimpAmount, amount);
    put_be16(out + kEimpPicture, picture);
    put_be16(out + kEimpShine, shine);
    put_be16(out + kEimpReflection, reflection);
}

bool ImpastoSettings::ChunkValid(const uint8_t in[kImpastoChunkBytes])
{
    // The count is read as signed, so FF FF becomes -1 and is refused along with counts above the
    // capacity.
    const int16_t count = get_be16(in + kEimpCount);
    if (count < 0 || count > kLightCapacity)
        return false;
    for (int i = 0; i < count; ++i)
        if (!light_finite(chunk_light(in, i, false)))
            return false;
    // Brightness, direction and colour are tested raw for the counted slots alone; a NaN in a
    // later slot does not refuse the chunk, because FromChunk reads it as 0.
    if (!std::isfinite(get_be_float(in + kEimpExposure)) ||
        !std::isfinite(get_be_float(in + kEimpDepthScale)))
        return false;
    for (int c = 0; c < 3; ++c)
        if (!std::isfinite(get_be_float(in + kEimpAmbient + 4 * size_t(c))))
            return false;
    return true;
}

bool ImpastoSettings::FromChunk(const uint8_t in[kImpastoChunkBytes])
{
    // The whole chunk is checked before the first assignment, which is what leaves the settings
    // untouched on refusal.
    if (!ChunkValid(in))
        return false;
    lightCount = get_be16(in + kEimpCount);
    for (int i = 0; i < kLightCapacity; ++i)
        lights[i] = chunk_light(in, i, true);
    exposure = get_be_float(in + kEimpExposure);
    for (int c = 0; c < 3; ++c)
        ambient[c] = get_be_float(in + kEimpAmbient + 4 * size_t(c));
    depthScale = get_be_float(in + kEimpDepthScale);
    amount = get_be16(in + kEimpAmount);
    picture = get_be16(in + kEimpPicture);
    shine = get_be16(in + kEimpShine);
    reflection = get_be16(in + kEimpReflection);
    PrepareLighting();
    // True means that the chunk was accepted; PrepareLighting returns no result, so a light map
    // that could not be built does not change the answer.
    return true;
}

bool impasto_depth_plane_init(FloaterRecord* record)
{
    if (record == nullptr)
        return false;
    // An existing plane is kept as it is, so a repeated call does not reset its depth to flat.
    if (record->third_plane.valid != 0)
        return true;
    return tile_grid_init(&record->third_plane, record, record->width, record->height, kImpastoFlatDepth,
                          kElementInt32, 1, 0.0, double(kImpastoDepthMax));
}

bool impasto_ensure_lighting(DocumentRecord* picture)
{
    if (picture == nullptr)
        return false;
    if (picture->impasto_settings != nullptr)
        return true;
    auto* settings = new (std::nothrow) ImpastoSettings;
    if (settings == nullptr)
        return false;
    // The default lights must be set before PrepareLighting, which builds the map from them. The
    // picture receives the pointer last, and owns the record from then on.
    settings->DefaultLights();
    settings->PrepareLighting();
    picture->impasto_settings = settings;
    return true;
}

bool impasto_ensure(DocumentRecord* picture)
{
    if (picture == nullptr)
        return false;
    if (picture->impasto_settings != nullptr)
        return true;
    if (!impasto_ensure_lighting(picture))
        return false;
    // Existing settings returned above, so the record destroyed here is the one this call made,
    // and a failed plane leaves the picture as it was found.
    if (!impasto_depth_plane_init(picture)) {
        impasto_settings_destroy(picture);
        return false;
    }
    return true;
}

void impasto_settings_destroy(DocumentRecord* picture)
{
    if (picture == nullptr)
        return;
    delete picture->impasto_settings;
    // Clearing the pointer makes a second call harmless, since deleting null does nothing, and
    // lets document_shows_impasto answer false.
    picture->impasto_settings = nullptr;
}

bool document_shows_impasto(const DocumentRecord* picture)
{
    return picture != nullptr && picture->impasto_settings != nullptr && picture->impasto_shown != 0;
}

void redraw_front_picture()
{
    DocumentRecord* picture = front_document();
    // The rectangle takes top, left, bottom, right, so height comes before width.
    if (picture != nullptr)
        picture_invalidate_rect(picture, OktRect{0, 0, picture->height, picture->width});
}

void impasto_redraw_if_shown()
{
    const DocumentRecord* picture = front_document();
    // The null tests come first because reflection is read through the settings pointer. At
    // reflection 0 a new clone source cannot alter the relief, so the redraw is skipped.
    if (picture != nullptr && picture->impasto_settings != nullptr &&
        picture->impasto_settings->reflection > 0 && picture->impasto_shown != 0)
        redraw_front_picture();
}
