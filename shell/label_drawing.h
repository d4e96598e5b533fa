// shell/label_drawing.h: the labels of the palettes and the brush-creator
// window, drawn through the framework's text in the current port.
//
// Label sizes follow the screen's vertical resolution: kind 1 is 10 points,
// every other kind 8 points, scaled by resolution / 72. Texts are counted
// strings of the system set. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// The label font number (set when the palette strings are read) and the
// colour of a highlighted label, 0xRRGGBB.
extern int16_t palette_label_font;
extern uint32_t palette_highlight_color;

// Height and width of a label in pixels.
struct LabelExtent {
    int16_t height = 0;
    int16_t width = 0;
    friend constexpr bool operator==(const LabelExtent&, const LabelExtent&) = default;
};

// Label alignment: the text's right edge on the rectangle's right, its left
// edge on the rectangle's left, or centred. Other values draw left aligned.
enum : int16_t { kLabelAlignRight = -1, kLabelAlignLeft = 0, kLabelAlignCenter = 1 };

// The framework text size of a label of `size_kind` on a screen of
// `resolution` pixels per inch: MulDiv(points, resolution, 72), rounded.
int16_t label_text_size(int16_t size_kind, int16_t resolution);
// The screen's vertical resolution in pixels per inch, as the platform
// renders text.
int16_t label_screen_resolution();

// draw_label_text_color in the highlight colour when `highlighted`, else black.
LabelExtent draw_label_text(const uint8_t* text, const OktRect& rect, int16_t size_kind, int16_t alignment,
                            bool highlighted);
// Draws the text (cut at the end to the rectangle's width, with an ellipsis)
// in the label font and size, vertically centred in the rectangle and
// aligned as asked, in `color` (0xRRGGBB). The port's colour, font and size
// stay set. Nothing, and (0, 0), for a null or empty text.
LabelExtent draw_label_text_color(const uint8_t* text, const OktRect& rect, int16_t size_kind,
                                  int16_t alignment, uint32_t color);
// The extent of the whole text in the label font and size; (0, 0) for a
// null or empty text. Sets the port's font and size.
LabelExtent measure_label_text(const uint8_t* text, int16_t size_kind);
// Foreground black, background white in the current port.
void reset_port_colors();
