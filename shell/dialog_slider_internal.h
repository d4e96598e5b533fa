// shell/dialog_slider_internal.h: what the slider's record, drawing and
// tracking files share.
#pragma once
#include <cstdint>

struct DialogSlider;

// The width of a value-text digit in the sliders' font, measured by the first slider made.
extern int16_t g_slider_digit_width;

// Redraws what a thumb move changed: the track and
// thumb, and the value text when the variable differs from the value last
// drawn.
void slider_redraw_thumb(DialogSlider* slider);
