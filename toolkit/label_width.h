// toolkit/label_width.h: shortening a label to a pixel width.
#pragma once
#include <cstdint>

// Measures the counted string in the current port's font. When it is wider
// than max_width, characters are removed from the end (at least one is kept)
// until it fits together with an ellipsis, the ellipsis is appended and the
// result is true; a text that fits is left alone (false). The string must be a
// full 256-byte counted string: the result never exceeds 255 characters.
bool truncate_pstr_to_width(uint8_t* text, int16_t max_width);
