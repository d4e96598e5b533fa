// brush/media_options.h: the options of the wet and thick-paint media whose
// operations go beyond the plain parameter binding: the impasto draw-to and
// depth-method choices and the impasto flags, the liquid-ink type, the
// resaturation taper of the paint well, the water-colour wind direction with
// its indicator control, and the clone-colour option.
//
// Each change stores the field of current_variant, broadcasts the new state
// to the palette objects bound to it and records its parameter. The script
// handlers and dispatcher rows of these parameters live with the brush
// parameter table and call the operations below; the "play_" forms are what
// a handler's execute operation runs before it records the token itself.
// Values outside a choice's range are refused (nothing changes); slider
// values are clamped to the slider's range. User-interface thread only.
#pragma once
#include <cstdint>
#include <string>

#include "platform/okt_types.h"

// ---- Impasto (parameters 119 to 122)

// The draw-to choice a `z-drawing-mask` word shows: 2 (colour and depth)
// when both draw bits are set, else 1 (depth) when the depth bit is, else 0.
int16_t impasto_draw_to_choice(int16_t z_drawing_mask);
// Command 412 "Set Impasto Draw To" with the choice 0 (colour), 1 (depth) or
// 2 (both); any other choice changes nothing. Selects the paint procedures,
// enables the depth controls while depth is drawn, and records parameter 119
// with the whole mask word (the invert and subtract bits included).
void change_impasto_draw_to(int16_t choice);
// Execute of "impasto_draw_to": the token's value becomes the whole mask word
// and the derived choice is broadcast. The handler records.
void play_impasto_draw_to(int16_t mask);
// Command 411 "Set Impasto Depth Method" with the pop-up's item index (the
// depth method minus 1, so -1 to 4): stores the method, selects the paint
// procedures, records parameter 120 with the method.
void change_impasto_depth_method(int16_t index);
// Execute of "impasto_depth_method" with the method 0 to 5. The handler records.
void play_impasto_depth_method(int16_t method);
// Commands 550 "Toggle Impasto Invert" and 551 "Toggle Impasto Negative
// Depth" (the dispatcher passes 0 and the check box's new value): set or
// clear the bit, record parameter 121 or 122 with the flag, broadcast.
void change_impasto_invert(int16_t ignored, int16_t flag);
void change_impasto_negative_depth(int16_t ignored, int16_t flag);
// Their execute side: set or clear the bit and broadcast; the handler records.
void set_impasto_invert(int16_t flag);
void set_impasto_negative_depth(int16_t flag);

// ---- Liquid ink (parameter 133)

// Command 326 "Set Brush Liquid Ink Type" and the execute operation of
// "liquid_ink_type" with the pop-up's item index 0 to 8: stores index + 1,
// broadcasts it, updates the method pop-ups and records parameter 133 with
// the index.
void change_liquid_ink_type(int16_t index);

// ---- Resaturation taper (parameter 44, state 42 "Brush Dryout")

// The taper slider value: ln of the taper distance in 16.16, 0 to 10.0;
// 10.0 means no tapering.
constexpr OktFixed kResatTaperOff = 0xA0000;
OktFixed& resat_taper_value();
// Command 321's set operation: stores v (clamped to 0 to 10.0); 10.0 turns
// tapering off and keeps the old distance, anything less turns it on with the
// distance e^v.
void set_resat_taper(OktFixed value);
// The slider's action callback: the same from the slider value, marking the
// bound objects for redrawing.
void resat_taper_slider_action();
// Command 321's record operation: records parameter 44 with the slider value.
void record_resat_taper();
// The slider value a variant's taper fields give (the taper part of
// refresh_well_values): 10.0 when tapering is off, else ln of the distance. A
// `tapering-resat` byte other than 0 or 1 is reset to 0 first. A distance
// that has no finite logarithm gives 10.0 as well, and a value outside the
// slider's range is clamped to it. Stores the value in the slider value and
// returns it.
OktFixed refresh_resat_taper();

// ---- Wind direction (state 350 "Wind Direction", token 320)

// The degrees the wind direction indicator shows for an angle in radians: 0
// to 359 (a negative or non-finite angle shows 0, a full turn or more 359).
int32_t wind_direction_degrees(float radians);
// The indicator text for the degrees: the localized format (a counted
// string) when it holds exactly one whole-number conversion (flags, and a
// width and precision of at most two digits allowed; "%%" aside) and nothing
// else that printf would read;
// any other text, or none, gives the built-in kWindDirectionFormat.
constexpr const char* kWindDirectionFormat = "%d";
std::string wind_direction_text(int32_t degrees, const uint8_t* localized);
// Sets the indicator text (state 351 "Wind Direction Indicator") from
// `diffuse-direction`; mode 0 draws at once, 1 marks for redrawing.
void update_wind_direction_text(int16_t mode);
// (The wind direction's token 320 is recorded by record_wind_direction,
// brush/brush_params.h.)

// The masked picture of the wind direction control: 32-bit pixels whose top
// byte is the mask (255: outside the control's shape), shown in `rect`.
struct WindIndicatorPicture {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t row_words = 0; // pixels from one row to the next
    OktRect rect{};        // where the picture is shown (top, left, bottom, right)
};
// The colours wind_indicator_draw paints with (mask bytes are kept).
constexpr uint32_t kWindIndicatorGrey = 0x808080;
constexpr uint32_t kWindIndicatorArrow = 0x000000;
// Paints the picture grey and draws the arrow along `diffuse-direction` and
// the mark at the centre; true when it drew (false for an empty picture).
bool wind_indicator_draw(const WindIndicatorPicture& picture);

// Where a drag reads the mouse: the button state and the mouse position in
// the coordinates of the picture's rect.
class WindPointer {
  public:
    virtual ~WindPointer() = default;
    virtual bool StillDown() = 0;
    virtual OktPoint Mouse() = 0;
};
// Reads the event layer.
WindPointer& event_wind_pointer();
// The click procedure of the wind direction control: a click outside the
// rect, or on a masked-out pixel, does nothing. Otherwise, until the button
// is released, each mouse position at least 3 pixels from the picture's
// centre sets `diffuse-direction` to its angle, redraws the control and its
// text; on release the wind direction is recorded. True when the click was
// taken.
bool wind_indicator_click(const WindIndicatorPicture& picture, OktPoint where, WindPointer& pointer);

// ---- Clone colour (parameter 18, state 330 "Use Clone Color")

// Command 583 "Toggle Use Clone Color": flips `clone-sample`, records
// parameter 18 with the new value, broadcasts it and enables the colour and
// clone controls to suit.
void toggle_use_clone_color();
// Execute of "use_clone_color": the same without the flip and the record.
void set_use_clone_color(int16_t flag);
// The clone colour replaces the current and background colours (their
// controls disabled, state 395 set) while it is on and `tool` is the brush.
void apply_clone_colour_controls(int16_t tool);
