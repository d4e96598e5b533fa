// raster/lighting.cpp: the lights, and the light map they are turned into.
#include "raster/lighting.h"

#include <algorithm>
#include <cmath>

#include "platform/okt_memory.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"

namespace {

// Terms below this add nothing to a highlight. It also ends the repeated squaring in LightSum
// early: 0.1 goes to 0.01, 1e-4, 1e-8 and then 1e-16, which is dropped.
constexpr float kTinyPower = 1e-10f;

// value x scale truncated toward zero, at most 32767 (the terms are never negative).
// Held to 16 bits: lights of negative brightness, or values read from a
// file, may take a sum below -32768 or make no number at all (then 0).
int16_t light_fixed12(float value)
{
    // Tested before the clamp, which would pass a NaN through to an integer conversion that is
    // undefined.
    if (std::isnan(value))
        return 0;
    return int16_t(std::clamp(value, -32768.0f, 32767.0f));
}

} // namespace

void LightingSettings::InitDefaults()
{
    // The pointer is overwritten, not freed, so a record that already owns a map needs
    // FreeLightMap first.
    lightMap = nullptr;
    lightCount = 0;
    defaultsReady = 0;
    mapSize = kLightMapSize;
    ambient12[0] = ambient12[1] = ambient12[2] = 400;
    exposure12 = 4096;
    lightCapacity = kLightCapacity;
    exposure = 1.0f;
    // Runs last because it reads lightCount and defaultsReady. It raises exposure to 1.414 while
    // exposure12 stays 4096 until Prepare recomputes it as 5791.
    DefaultLights();
}

void LightingSettings::DefaultLights()
{
    if (!defaultsReady) {
        const float floats[6] = {0.4f, 0.6f, 0.0f, 1.0f, 1.0f, 1.0f};
        std::copy(floats, floats + 6, defaultFloats);
        defaultShorts[0] = 1638;
        defaultShorts[1] = 2457;
        defaultShorts[2] = 0;
        defaultColor = 0xFFFFFF;
        defaultLevels[0] = defaultLevels[1] = defaultLevels[2] = 4096;
        defaultsReady = 1;
    }
    // A record that already has lights keeps its own ambient and exposure.
    if (lightCount == 0) {
        ambient[0] = ambient[1] = ambient[2] = 0.01f;
        exposure = 1.414f;
        const float direction[3] = {-4.0f, 4.0f, 4.0f};
        const float white[3] = {1.0f, 1.0f, 1.0f};
        AddLight(1.2f, direction, white, 4);
    }
}

bool LightingSettings::AddLight(float brightness, const float direction[3], const float color[3],
                                int16_t concentration)
{
    // The record holds 20 slots: a light beyond them would overwrite the
    // fields that follow, so it is refused.
    if (lightCount < 0 || lightCount >= kLightCapacity) {
        return false;
    }
    LightRecord& light = lights[lightCount++];
    // The direction must have a length above zero, or the division has no finite result. The
    // default (-4, 4, 4) has length 6.93 and is stored as about (-0.577, 0.577, 0.577).
    const float inverse = 1.0f / std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] +
                                           direction[2] * direction[2]);
    light.reserved = 0;
    light.concentration = concentration;
    light.brightness = brightness;
    for (int c = 0; c < 3; ++c) {
        light.direction[c] = direction[c] * inverse;
        light.color[c] = color[c];
    }
    return true;
}

void LightingSettings::FreeLightMap()
{
    OktDisposePtr(lightMap);
    // Null is what makes the next Prepare build a new map.
    lightMap = nullptr;
}

void LightingSettings::LightSum(const float normal[3], LightMapEntry* out) const
{
    float specular = 0.0f;
    float channel[3] = {0.0f, 0.0f, 0.0f};
    // Keeps the loop inside the array whatever count the record holds.
    const int count = std::clamp<int>(lightCount, 0, kLightCapacity);
    for (int i = 0; i < count; ++i) {
        const LightRecord& light = lights[i];
        const float* L = light.direction;
        const float r = normal[0] * L[0] + normal[1] * L[1] + normal[2] * L[2];
        // r is the cosine between normal and light; when negative, the light is behind the surface
        // and adds no diffuse colour.
        if (r >= 0.0f) {
            for (int c = 0; c < 3; ++c) {
                channel[c] += r * light.brightness * light.color[c];
            }
        }
        // The half-way vector between the light and the viewer.
        const float hz = L[2] + 1.0f;
        const float s = normal[0] * L[0] + normal[1] * L[1] + normal[2] * hz;
        // This also keeps the division below from a zero length: a light at (0, 0, -1) gives hz =
        // 0 and s = 0 and is skipped.
        if (s >= 0.0f && s * s >= kTinyPower) {
            // Dividing by the squared length gives the squared cosine without a square root.
            float v = s * s / (L[0] * L[0] + L[1] * L[1] + hz * hz);
            // Each round doubles the exponent, so concentration 4 turns the squared cosine into
            // its 32nd power.
            for (int k = 0; k < light.concentration && v >= kTinyPower; ++k) {
                v *= v;
            }
            if (v >= kTinyPower) {
                specular += light.brightness * v;
            }
        }
    }
    const float scale = exposure * 4096.0f;
    out->specular = light_fixed12(specular * exposure * 4096.0f);
    out->red = light_fixed12(channel[0] * scale);
    out->green = light_fixed12(channel[1] * scale);
    out->blue = light_fixed12(channel[2] * scale);
}

void LightingSettings::Prepare()
{
    // The fixed-point fields are refreshed even when the map exists, but the map has the exposure
    // built in, so a changed exposure also needs FreeLightMap.
    exposure12 = light_fixed12(exposure * 4096.0f);
    for (int c = 0; c < 3; ++c) {
        ambient12[c] = light_fixed12(ambient[c] * 4096.0f);
    }
    const int32_t n = mapSize;
    // Index of the centre entry, 32 for a map of 65; SampleLightMap counts from it.
    mapHalf = int16_t((n - 1) / 2);
    if (lightMap) {
        return;
    }
    // For a map of 65 the room wanted is 196120 bytes. With 100000 free the shortfall is 96120,
    // and the tile cache must have at least 32120 to spare.
    const int32_t shortfall = 16 * n * n + 8 * n + 128000 - OktFreeMem();
    if (shortfall > 0) {
        if (tile_cache_spare_bytes() < shortfall - 64000) {
            alert_message(kLightingOutOfMemoryAlert);
            return;
        }
        tile_cache_release(shortfall);
    }
    lightMap = reinterpret_cast<LightMapEntry*>(OktNewPtr(n * n * int32_t(sizeof(LightMapEntry))));
    // Tried only once the map exists, so the single test of squares covers both failures.
    float* squares = lightMap ? reinterpret_cast<float*>(OktNewPtr(n * int32_t(sizeof(float)))) : nullptr;
    if (!squares) {
        FreeLightMap();
        alert_message(kLightingOutOfMemoryAlert);
        return;
    }
    const float step = 2.0f / float(n - 1);
    for (int32_t i = 0; i < n; ++i) {
        const float t = -1.0f + float(i) * step;
        squares[i] = t * t;
    }
    for (int32_t u = 0; u < n; ++u) {
        const float y = -1.0f + float(u) * step;
        // Rows follow y and columns follow x, the order in which SampleLightMap reads them.
        LightMapEntry* row = lightMap + u * n;
        for (int32_t j = 0; j < n; ++j) {
            const float x = -1.0f + float(j) * step;
            // The square of the normal's z. When it is not positive, the two squares sum to at
            // least 1, so the division at the rim is never by zero.
            const float d = 1.0f - squares[u] - squares[j];
            float normal[3] = {x, y, 0.0f};
            if (d > 0.0f) {
                normal[2] = std::sqrt(d);
            } else {
                // On or outside the rim the normal lies in the picture plane.
                const float inverse = 1.0f / std::sqrt(squares[u] + squares[j]);
                normal[0] *= inverse;
                normal[1] *= inverse;
            }
            LightSum(normal, &row[j]);
        }
    }
    OktDisposePtr(squares);
}
