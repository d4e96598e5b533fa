// layers/selection_marquee.h: the animated outline of a mask selection.
// User-interface thread only.
#pragma once

// The idle step's marquee redraw (no marquee is traced yet: nothing).
void animate_marquee(bool restart_phase);
