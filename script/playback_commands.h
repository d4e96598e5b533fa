// script/playback_commands.h: starting a script from the scripts dialog or
// by a key, and the clicks the main loop lets through while a script plays.
// User-interface thread only.
#pragma once
#include <cstdint>

struct OktEventRecord;

// How long play_script_by_key waits for its key, in ticks.
constexpr uint32_t kScriptKeyWaitTicks = 120;

// The scripts dialog, titled for playing: the script picked there plays.
void play_chosen_script();
// Waits up to two seconds for a key and plays the first script (in index
// order) whose name ends in a backslash and that key; beeps once when no key
// came or no script matches.
void play_script_by_key();
// Closes any playback and plays script `id` of the library, showing the
// playing state; the menus come back when it cannot start.
void play_library_script(int16_t id);
// A mouse-down while a script plays: given to the click handler of the
// window whose content it lies in, in that window's coordinates; true when
// a window took it (clicks elsewhere, and in windows without an object, are
// dropped).
bool route_click_to_window(const OktEventRecord& event);
