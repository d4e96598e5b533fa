// shell/menu_texts.h: the texts of the menu items that toggle between a
// "show" and a "hide" form (or two other forms) with the program's state.
// User-interface thread only.
#pragma once
#include <cstdint>

// The text (counted, 256 bytes) of the item of command index `index`; the
// indexes this module does not know are handed to the text link that was in
// place before bind_menu_texts.
void menu_state_text(int16_t index, uint8_t* text);
// Puts menu_state_text into the command binding's state-text link (once).
void bind_menu_texts();
