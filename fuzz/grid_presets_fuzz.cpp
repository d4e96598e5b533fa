// fuzz/grid_presets_fuzz.cpp: a 'PGPS' preset of the preferences file, as a
// damaged or hostile file may hold it: anything but 36 bytes is ignored, and
// whatever a preset holds (a spacing of 0 or below, points anywhere) the
// perspective grid it gives draws into a view band, ending and staying in
// the band.
//
// Input: the preset's bytes.
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/grid.h"
#include "shell/view_render.h"

namespace {

constexpr int16_t kSide = 48;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DocumentRecord* const document = [] {
        DocumentRecord* d = picture_new_default(kSide, kSide, nullptr, 0x00FFFFFF, 0);
        if (d != nullptr) {
            const int32_t rotation[4] = {0x10000, 0, 0, 0x10000};
            d->zoom = 0x10000;
            view_transform_set(&d->transforms, FixedPoint{}, FixedPoint{}, d->zoom, rotation);
            d->window_rect = OktRect{0, 0, kSide, kSide};
        }
        return d;
    }();
    fuzz_check(document != nullptr, "a picture is made");
    reset_grid_settings();
    PerspectiveGrid grid;
    grid.reset_pending = 0;
    const PerspectiveGrid before = grid;
    const bool taken = perspective_grid_from_preset(std::span<const uint8_t>(data, size), &grid);
    fuzz_check(taken == (size == kGridPresetSize), "only a preset of 36 bytes is taken");
    if (!taken) {
        fuzz_check(grid.spacing == before.spacing && grid.point_a == before.point_a,
                   "a refused preset changes nothing");
        return 0;
    }
    fuzz_check(grid.show_horizontal <= 1 && grid.show_vertical <= 1, "the show flags read as 0 or 1");
    uint8_t back[kGridPresetSize];
    perspective_grid_to_preset(grid, back);
    PerspectiveGrid again;
    fuzz_check(perspective_grid_from_preset(back, &again) && again.spacing == grid.spacing &&
                   again.point_a == grid.point_a && again.point_b == grid.point_b &&
                   again.horizontal_color == grid.horizontal_color &&
                   again.vertical_color == grid.vertical_color,
               "a preset written back reads the same");
    perspective_grid = grid;
    grid_shown = 1;
    grid_perspective_mode = 1;
    constexpr uint32_t kGuard = 0xDEADBEEFu;
    std::vector<uint32_t> band(size_t(kSide) * kSide + 2, kGuard);
    draw_grid_into_band(document, band.data() + 1, OktRect{0, 0, kSide, kSide});
    fuzz_check(band.front() == kGuard && band.back() == kGuard, "the grid stays inside its band");
    reset_grid_settings();
    return 0;
}
