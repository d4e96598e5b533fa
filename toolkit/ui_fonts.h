// toolkit/ui_fonts.h: the two interface fonts every dialog and palette draws
// its labels with.
//
// The settings come from string lists 16031 and 31 of the localized resource
// library (list 31 stands in when list 16031 lacks the name); font names are
// the classic names "applFont", "systemFont", "geneva", "monaco", "times",
// "helvetica" and "symbol" (exact case), and for the small font also the
// framework's own font names (OktGetFNum). They are read once per process:
// changing the lists needs a restart. User-interface thread only.
#pragma once
#include <cstdint>

// The interface font: name item 1 (4 on a Japanese system), size item 2 (5),
// both from the list the name was found in. A missing or unknown name gives
// font 3, a missing size 9.
void load_ui_font_setting(int16_t& fontNumber, int16_t& size);
// The small interface font: name item 10, size item 11. The name is looked up
// among the framework's fonts first; a framework answer of 0 counts as
// unknown. A missing or unknown name gives font 4, a missing size 9.
void load_ui_small_font_setting(int16_t& fontNumber, int16_t& size);

// Set the current port's font and size, loading the setting on first use.
void use_ui_font();
void use_ui_small_font();
int16_t ui_small_font_number();
int16_t ui_small_font_size();
