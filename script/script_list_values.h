// script/script_list_values.h: the recorded value of one parameter row, as
// the script list shows it and as its editor reads and writes it.
//
// Values are the stored (big-endian) bytes of the parameter, exactly its
// kind's width; nothing here touches a session. Pure functions on caller
// buffers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "script/text_form_describe.h"

// The stored width of a parameter of `d`'s kind (its size for the counted
// string of kind 16); 0 for the kinds without a value (0, 17 to 20).
int32_t param_value_width(const ParamDescriptor& d);

// The editor of a kind: 0 none, or the dialog 310 to 314.
enum : int16_t {
    kEditNone = 0,
    kEditCheckDialog = 310,
    kEditValueDialog = 311,
    kEditRangeDialog = 312,
    kEditColorDialog = 313,
    kEditTextDialog = 314,
};
int16_t param_editor_dialog(const ParamDescriptor& d);

// A range applies only when its minimum is below its maximum.
bool param_range_applies(const ParamDescriptor& d);

// The value text the row shows after its label (" %d", " %f", " %ld", the
// on/off words, the quoted string, the colour's three bytes by `color_format`);
// for kind 3 the choice's name replaces the label, so the text is empty.
// `words` are the off and on texts (strings 107 and 108 of list 400), C texts.
void param_value_text(const ParamDescriptor& d, const uint8_t* stored, const char* const words[2],
                      const char* color_format, char* out, size_t capacity);
// The index into string list 24 of kind 3's choice, or -1 when the value
// lies outside its b choices.
int32_t param_choice_index(const ParamDescriptor& d, const uint8_t* stored);

// The text the editor's field starts with (the number as the dialog shows it).
void param_edit_text(const ParamDescriptor& d, const uint8_t* stored, char* out, size_t capacity);
// The bounds the range dialog shows as ^0 and ^1.
void param_bound_texts(const ParamDescriptor& d, char* minimum, char* maximum, size_t capacity);

// Turns the editor's text into the stored bytes of kinds 3 to 14: false,
// leaving `stored` as it was, for a text that is not a number of the kind or
// a value outside an applying range (the dialog beeps and stays open).
[[nodiscard]] bool param_parse_edit(const ParamDescriptor& d, const char* text, uint8_t* stored);
// Kind 15: three integers 0 to 255 into bits 16-23, 8-15 and 0-7.
[[nodiscard]] bool param_parse_color(const char* const texts[3], uint8_t* stored);
// Kinds 1 and 2: on (1) or off (0).
void param_store_flag(const ParamDescriptor& d, bool on, uint8_t* stored);
bool param_flag(const ParamDescriptor& d, const uint8_t* stored);

// Kind 16: the stored size of a counted string of `length` characters
// (length + 1 rounded up to even), and its stored bytes with the pad.
constexpr int32_t counted_text_size(int32_t length)
{
    return (length + 2) & ~1;
}

// A real as stored 16.16 (x × 65536 + 0.5) or 2.30 (x × 2^30 + 0.5),
// truncated; false when it is not finite or does not fit 32 bits.
[[nodiscard]] bool real_to_stored(double x, double scale, int32_t* out);
