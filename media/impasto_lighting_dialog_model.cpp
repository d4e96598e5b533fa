// media/impasto_lighting_dialog_model.cpp: what the impasto lighting dialog
// computes without its window: the light markers on the preview sphere, the
// directions of points on it, the sliders' values and the light list.
#include <algorithm>
#include <cmath>

#include "media/impasto_lighting_dialog.h"
#include "media/impasto_settings.h"

namespace {

// At z = 0.99999 the angle to the viewer is about 0.0045 radians, which puts the marker roughly
// 0.2 percent of the half width from the centre, so such lights are drawn exactly there.
constexpr float kLightingTowardViewer = 0.99999f;

// Halves round away from zero. The value must be finite and fit 32 bits, since lround gives no
// usable result otherwise.
int32_t lighting_round(double value)
{
    return int32_t(std::lround(value));
}

} // namespace

// On a 101 x 101 area at the origin, direction (1, 0, 0) gives a = pi/2 and h = sin(pi/4) =
// 0.7071, hence column round(85.36) = 85 and row 50.
OktPoint lighting_marker_center(const OktRect& area, float x, float y, float z)
{
    const int32_t width = area.right - area.left;
    const int32_t height = area.bottom - area.top;
    double h = 0.0, g = 0.0;
    if (!(z >= kLightingTowardViewer)) {
        // Rounding can leave z slightly below -1, where acos would return NaN.
        const double a = std::acos(std::clamp(double(z), -1.0, 1.0));
        const double b = std::atan2(double(y), double(x));
        h = std::cos(b) * std::sin(a / 2.0);
        g = std::sin(b) * std::sin(a / 2.0);
    }
    const int32_t column = area.left + lighting_round((h + 1.0) / 2.0 * double(width - 1));
    const int32_t row = area.top + lighting_round((1.0 - g) / 2.0 * double(height - 1));
    // OktPoint takes the row first, then the column.
    return OktPoint{int16_t(row), int16_t(column)};
}

void lighting_direction_from_point(const OktRect& area, OktPoint point, float direction[3])
{
    // The span is one less than the size, so the last pixel maps to exactly +1. The minimum of 1
    // prevents a division by zero on an empty or one-pixel area.
    const double width = std::max(area.right - area.left - 1, 1);
    const double height = std::max(area.bottom - area.top - 1, 1);
    double u = 2.0 * double(point.h - area.left) / width - 1.0;
    double v = 1.0 - 2.0 * double(point.v - area.top) / height;
    double w = 0.0;
    const double r2 = u * u + v * v;
    // On the rim w stays 0, so p becomes pi and the direction is (0, 0, -1) but for residues near
    // 1e-16 in x and y. Those residues keep the angle, which lighting_marker_center reads back
    // with atan2.
    if (r2 >= 1.0) {
        const double r = std::sqrt(r2);
        u /= r;
        v /= r;
    } else {
        w = std::sqrt(1.0 - r2);
    }
    // The distance from the centre is sin(a/2), so w is cos(a/2) and doubling its acos recovers a.
    // Column 85, row 50 of a 101 x 101 area gives u = 0.7, w = 0.714 and direction (0.9998, 0,
    // 0.02): the round trip is only as fine as the pixels.
    const double p = 2.0 * std::fabs(std::acos(w));
    const double q = std::atan2(v, u);
    direction[0] = float(std::sin(p) * std::cos(q));
    direction[1] = float(std::sin(p) * std::sin(q));
    direction[2] = float(std::cos(p));
}

LightMarker lighting_marker_for(const OktRect& area, const float direction[3], const float color[3])
{
    const OktPoint centre = lighting_marker_center(area, direction[0], direction[1], direction[2]);
    LightMarker marker;
    marker.rect =
        OktRect{int16_t(centre.v - 5), int16_t(centre.h - 5), int16_t(centre.v + 6), int16_t(centre.h + 6)};
    uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c) {
        // NaN and infinity count as 0, because the clamp comes after the rounding and could not
        // repair them. Colour (1, 0.5, 0) packs to 0xFF8000.
        const float channel = std::isfinite(color[c]) ? color[c] : 0.0f;
        rgb = (rgb << 8) | uint32_t(std::clamp(lighting_round(double(channel) * 255.0), 0, 255));
    }
    marker.color = rgb;
    return marker;
}

void lighting_dialog_place_lights(ImpastoSettings* settings)
{
    if (settings == nullptr || settings->lightMarkers == nullptr)
        return;
    // The array needs room for this many markers. Entries past the count keep old contents, so hit
    // tests must pass the current light count.
    const int16_t count = std::clamp<int16_t>(settings->lightCount, 0, kLightCapacity);
    for (int16_t i = 0; i < count; ++i) {
        const LightRecord& light = settings->lights[i];
        settings->lightMarkers[i] = lighting_marker_for(settings->previewRect, light.direction, light.color);
    }
}

int16_t lighting_marker_at(const LightMarker* markers, int16_t count, OktPoint point)
{
    if (markers == nullptr)
        return -1;
    // Walking backwards finds the topmost of overlapping markers first. A count of zero or less
    // skips the loop.
    for (int16_t i = int16_t(std::min<int16_t>(count, kLightCapacity) - 1); i >= 0; --i) {
        const OktRect& r = markers[i].rect;
        if (point.h >= r.left && point.h < r.right && point.v >= r.top && point.v < r.bottom)
            return i;
    }
    return -1;
}

OktFixed lighting_dialog_slider_start(const ImpastoSettings& settings, int16_t item)
{
    // A selection outside the list is treated as no light, so no slot beyond the lights is read.
    const bool has_light = settings.lightCount > 0 && settings.selectedLight >= 0 &&
                           settings.selectedLight < std::min<int16_t>(settings.lightCount, kLightCapacity);
    const LightRecord* light = has_light ? &settings.lights[settings.selectedLight] : nullptr;
    switch (item) {
    case kLightingItemAmount:
        // The division truncates, but rounding in lighting_dialog_apply_slider makes up for it:
        // amount 29 gives 19005, which comes back as 28.9993 and is stored as 29.
        return OktFixed(int32_t(settings.amount) * 65536 / 100);
    case kLightingItemShine:
        // The stored weight counts 4096 as 1.0, and 4096 x 16 is 65536, or 1.0 in 16.16.
        return OktFixed(int32_t(settings.shine) * 16);
    case kLightingItemPicture:
        return OktFixed(int32_t(settings.picture) * 16);
    case kLightingItemReflection:
        return OktFixed(int32_t(settings.reflection) * 16);
    case kLightingItemBrightness:
        return light != nullptr ? OktFixed(lighting_round(double(light->brightness) * 65536.0)) : 0;
    case kLightingItemConcentration:
        return light != nullptr ? OktFixed(int32_t(light->concentration) * 65536) : 0;
    case kLightingItemExposure:
        return OktFixed(lighting_round(double(settings.exposure) * 65536.0));
    case kLightingItemDisplay:
        return OktFixed(int32_t(settings.previewBrightness) * 16);
    default:
        return 0;
    }
}

bool lighting_dialog_apply_slider(ImpastoSettings* settings, int16_t item, OktFixed value)
{
    if (settings == nullptr)
        return false;
    const bool has_light = settings->lightCount > 0 && settings->selectedLight >= 0 &&
                           settings->selectedLight < std::min<int16_t>(settings->lightCount, kLightCapacity);
    LightRecord* light = has_light ? &settings->lights[settings->selectedLight] : nullptr;
    switch (item) {
    case kLightingItemAmount:
        settings->amount = int16_t(lighting_round(double(value) * 100.0 / 65536.0));
        return true;
    case kLightingItemShine:
        settings->shine = int16_t(value >> 4);
        return true;
    case kLightingItemPicture:
        settings->picture = int16_t(value >> 4);
        return true;
    case kLightingItemReflection:
        settings->reflection = int16_t(value >> 4);
        return true;
    case kLightingItemBrightness:
        // Without a selected light the value is dropped, yet the result is still true because the
        // item is a known slider.
        if (light != nullptr)
            light->brightness = float(double(value) / 65536.0);
        return true;
    case kLightingItemConcentration:
        if (light != nullptr)
            light->concentration = int16_t(lighting_round(double(value) / 65536.0));
        return true;
    case kLightingItemExposure:
        settings->exposure = float(double(value) / 65536.0);
        return true;
    case kLightingItemDisplay:
        settings->previewBrightness = int16_t(value >> 4);
        return true;
    default:
        return false;
    }
}

bool lighting_dialog_add_light(ImpastoSettings* settings, OktPoint point)
{
    if (settings == nullptr)
        return false;
    float direction[3];
    lighting_direction_from_point(settings->previewRect, point, direction);
    static constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f};
    if (!settings->AddLight(1.2f, direction, kWhite, 4))
        return false;
    // The count is read after AddLight has raised it, so the index is that of the new last light.
    // Markers and light map are not refreshed by this function.
    settings->selectedLight = int16_t(settings->lightCount - 1);
    return true;
}

bool lighting_dialog_remove_light(ImpastoSettings* settings)
{
    if (settings == nullptr)
        return false;
    const int16_t count = std::min<int16_t>(settings->lightCount, kLightCapacity);
    const int16_t selected = settings->selectedLight;
    if (count < 2 || selected < 0 || selected >= count)
        return false;
    // Copying forward is sound here because the destination starts before the source. With three
    // lights and the middle one selected, light 2 moves to slot 1, slot 2 is cleared and the
    // selection stays at 1; with the last one selected nothing moves and the selection drops to 1.
    std::copy(settings->lights + selected + 1, settings->lights + count, settings->lights + selected);
    settings->lights[count - 1] = LightRecord{};
    settings->lightCount = int16_t(count - 1);
    if (settings->selectedLight >= settings->lightCount)
        settings->selectedLight = int16_t(settings->lightCount - 1);
    return true;
}

void lighting_dialog_prepare(ImpastoSettings* settings)
{
    if (settings == nullptr)
        return;
    // The old map goes first, so Prepare starts without one. The new map may land at the same
    // address, which is why ShadeRow compares a fingerprint of the entries as well as the pointer.
    settings->FreeLightMap();
    settings->Prepare();
}
