// platform/backend/x11_keys.h: X key events in the framework's terms.
//
// Key numbers are the framework's classic keyboard positions (okt_input.h),
// looked up from the key's keysyms; characters are system-set (Windows-1252)
// bytes, with the framework's control codes (OktKeyCharacter) for the keys
// that type no text.
#pragma once
#include <X11/Xlib.h>

#include <cstdint>

#include "platform/okt_backend.h"

// The key number a key has when none of its keysyms is in the table: no key
// of the classic keyboard has it, so it never reads as a real key.
constexpr uint8_t kOktX11UnknownKey = 127;

// The framework key number of a keysym; -1 when the table has none.
int OktX11KeyNumber(KeySym sym);
// The system-set character a keysym types (a function key: the function-key
// code); 0 when it types none.
uint8_t OktX11KeyCharacter(KeySym sym);
// The modifier word (command 0x0100, shift 0x0200, option 0x0800) of an X
// state mask: Ctrl is command, Alt (Mod1) is option.
uint16_t OktX11Modifiers(unsigned int state);

// A KeyPress or KeyRelease as raw input; false for a key that is neither on
// the classic keyboard nor types a character.
bool OktX11TranslateKey(const XKeyEvent& event, OktRawInput* out);
