// brush/brush_state.h: the paint colours the dab procedures deposit and the
// colour the dab engines paint with.
//
// The current-colour code (color/current_colors.h) decides the colours and
// writes them here; the brush code only reads them. User-interface thread only.
#pragma once
#include <cstdint>

// The primary and secondary paint colours, 0x00RRGGBB: the current colours,
// or their printable equivalents while printable colours only is on.
extern uint32_t primary_color;
extern uint32_t secondary_color;

void set_paint_color(uint32_t rgb);
void set_secondary_paint_color(uint32_t rgb);

// The dab engines' context colour: the primary slot's colour as the user
// chose it (never the printable equivalent).
uint32_t engine_context_color();
// Copies the primary slot's colour into the engines' context. No dab engine
// exists yet to be prepared again, so nothing else happens.
void set_engine_color();
