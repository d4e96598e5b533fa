// tests/app/direct_stroke.h: the stroke engine called directly, in the
// test's own process, on the document a run of the program painted by hand:
// the whole program started on the headless screen in a copy of the runtime
// folder, a new document of the same size and paper, the same variant of the
// shipped library, the three random sources where the run's recording found
// them when it began, and the stroke points the recording holds, handed to
// the stroke driver as the brush tool hands them on. This header names no
// X11 type, so that the screen tests can include it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace direct_stroke {

struct Brush {
    std::string category, variant;
};

struct Painting {
    std::string error;            // why nothing was painted; empty when it was
    int points = 0;               // the stroke points handed to the driver
    std::vector<uint32_t> canvas; // width x height canvas pixels, 0xRRGGBB, row by row
};

// Paints the first stroke of the recording `script` kept in the session file
// `scripts` (a program folder's "Lumarti8 Scripts.ssd") with `brush` onto a
// new width x height document of `paper` (0xRRGGBB).
Painting paint_recorded_stroke(const std::string& scripts, const std::string& script, const Brush& brush,
                               int16_t width, int16_t height, uint32_t paper);

} // namespace direct_stroke
