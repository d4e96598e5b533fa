// raster/lighting.h: the shading model shared by impasto paint, liquid-ink
// layers and the surface-texture effect.
//
// Up to 20 coloured directional lights with an ambient colour and an
// exposure are turned once into a light map: a table over the surface
// normals of the upper hemisphere holding the diffuse colour and the
// specular intensity in 12-bit fixed point (4096 = 1.0). Shading a pixel is
// then a bilinear lookup of the map by the normal's x and y and a few integer
// products, so the per-pixel path never touches floating point or powers.
// The map is rebuilt only when the lights change (the owner frees it with
// FreeLightMap). User-interface thread only.
#pragma once
#include <cstdint>

struct PixelMapView;

constexpr int16_t kLightCapacity = 20;
constexpr int16_t kLightMapSize = 65;
// The alert shown when the light map cannot be had.
constexpr int16_t kLightingOutOfMemoryAlert = 11;

// One light map entry, 12-bit fixed point, each at most 32767.
struct LightMapEntry {
    int16_t specular = 0;
    int16_t red = 0;
    int16_t green = 0;
    int16_t blue = 0;
};

// A directional light (32 bytes).
struct LightRecord {
    int16_t reserved = 0;      // always 0
    int16_t concentration = 0; // times the specular term is squared
    float brightness = 0.0f;
    float direction[3] = {}; // unit vector toward the light, z toward the viewer
    float color[3] = {};     // red, green, blue, 0..1
};

// The picture a reflective surface mirrors (the clone source): its size and
// a bilinear sampler at 16.16 picture coordinates giving 12-bit red, green
// and blue.
struct ReflectionSource {
    int32_t width = 0;
    int32_t height = 0;
    void (*sample)(const void* context, int32_t x16, int32_t y16, int16_t rgb12[3]) = nullptr;
    const void* context = nullptr;
};

// Surface parameters of ShadePixel, 12-bit fixed point.
struct SurfaceParameters {
    int16_t shine = 0;
    int16_t amount = 0;
    int16_t reflection = 0;
};

// A plain record: it is embedded at the start of the document's impasto
// settings, so it has no constructor or destructor; call InitDefaults.
struct LightingSettings {
    int16_t mapSize;
    LightMapEntry* lightMap; // mapSize x mapSize entries, y outer; null until prepared
    int16_t ambient12[3];
    int16_t mapHalf;
    int16_t exposure12;
    float ambient[3];
    int16_t lightCount;
    int16_t lightCapacity;
    LightRecord lights[kLightCapacity];
    float exposure;
    int16_t defaultsReady;
    // The default-light block: filled once, not read by the lighting itself.
    float defaultFloats[6];
    int16_t defaultShorts[3];
    int32_t defaultColor;
    int16_t defaultLevels[3];

    // Map null, no lights, map size 65, ambient12 400, exposure 1.0 (4096),
    // then DefaultLights.
    void InitDefaults();
    // Fills the default-light block once; with no light, sets a dim ambient,
    // exposure 1.414 and one white light from the upper left.
    void DefaultLights();
    // Appends a light with its direction normalised. Returns false and adds
    // nothing when all 20 slots are taken.
    bool AddLight(float brightness, const float direction[3], const float color[3], int16_t concentration);
    void FreeLightMap();
    // Recomputes the 12-bit fields and builds the light map when it is
    // missing. When memory cannot be had, alert 11 is shown and the map stays
    // null (callers then draw unshaded).
    void Prepare();
    // The light map entry for the unit normal n.
    void LightSum(const float normal[3], LightMapEntry* out) const;
    // Bilinear lookup of `map` (of this record's mapSize and mapHalf) at the
    // 12-bit point x, y, each in -4096..4096.
    void SampleLightMap(const LightMapEntry* map, int16_t x, int16_t y, LightMapEntry* out) const;
    // Shades one pixel at the normal's 12-bit x and y with the 12-bit surface
    // colour; `reflection` may be null. Returns 0x00RRGGBB. The map must be
    // prepared.
    uint32_t ShadePixel(int16_t x, int16_t y, const SurfaceParameters& surface, const int16_t color12[3],
                        const ReflectionSource* reflection) const;
    // Draws the lit sphere of `map` (of size mapSize) into a 32-bit view,
    // scaled by the 12-bit intensity; black outside the disc. Nothing when the
    // map is null.
    void DrawPreviewSphere(PixelMapView* view, const LightMapEntry* map, int16_t mapSize, int16_t intensity);
};

// 2^24 over the map's brightest specular + channel sum, as a 16-bit value;
// 256 when that sum is not positive or the quotient is below 256; 0 for a
// null map.
int16_t light_map_exposure_scale(const LightMapEntry* map, int16_t mapSize);
