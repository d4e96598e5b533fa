// materials/paper_texture_maker.h: "Make Paper Texture", papers made from a
// periodic pattern. Each cell of a lattice of the chosen spacing and angle
// ranks its pixel positions by one of eight pattern functions; the ranks
// become evenly spaced grey levels, so the paper acts as a halftone screen.
// The result tiles seamlessly. User-interface thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_types.h"

constexpr int16_t kMakePaperTextureDialog = 108;
constexpr int16_t kPaperPatternMenu = 125;
constexpr int16_t kPaperPatternTypes = 8;

// The remembered settings.
struct PaperMakerSettings {
    int16_t type = 1;     // 1..8
    float spacing = 5.0f; // pixels, 1..100
    float angle = 0.0f;   // radians, 0..pi
};
PaperMakerSettings& paper_maker_settings();

// The pattern function of `type` (1..8) at cell coordinates u, w in [-1, 1);
// 0 for a type outside 1..8.
double paper_pattern_value(int16_t type, float u, float w);

// The lattice of a spacing and angle (step 1 of the build), counts in 64 bits.
struct PaperLattice {
    int64_t x = 0, y = 0;
    int64_t g = 0;     // gcd(|x|, |y|)
    int64_t count = 0; // x^2 + y^2
    int64_t n = 0;     // count / g: the paper's edge
    int64_t l = 0, m = 0, t = 0;
};
PaperLattice paper_lattice(float spacing, float angle);
// The work bytes of a lattice: 5 n^2 + 17 count, in 64 bits.
int64_t paper_lattice_work_bytes(const PaperLattice& lattice);
// True when a paper of the lattice can be built at all (its edge fits a
// paper's 16-bit size and its work fits memory's bounds).
bool paper_lattice_buildable(const PaperLattice& lattice);
// The cell number of pixel (i, j) of the lattice's paper (any i, j: the
// paper repeats every n pixels both ways).
int64_t paper_lattice_cell(const PaperLattice& lattice, int64_t i, int64_t j);
// The angle the memory fallback tries next; false for 0 or a right angle,
// where it gives up.
bool paper_maker_fallback_angle(float angle, float* next);

// The n x n grey levels of the paper of a lattice and type (row-major), or
// empty for a type outside 1..8 or a lattice too large to build.
std::vector<uint8_t> periodic_paper_levels(const PaperLattice& lattice, int16_t type);
// The paper as a 'QWPG' resource in a new handle (kind 2, n x n, 72 dpi,
// rows at 22), falling back to snapped angles when memory is short; null
// (alert 11) when nothing could be built, or for a type outside 1..8.
OktHandle make_periodic_paper(float spacing, float angle, int16_t type);
// Dialog 108: name (counted, in/out), spacing, angle, type (in/out).
bool make_paper_texture_dialog(uint8_t* name, float* spacing, float* angle, int16_t* type);
// The command "Make Paper Texture".
void make_paper_texture_command();
