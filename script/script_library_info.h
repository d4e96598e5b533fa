// script/script_library_info.h: the information of a script: who recorded
// it, when, and how large it is, as read from its first tokens and shown in
// dialog 84. User-interface thread only.
#pragma once
#include <array>
#include <cstdint>

constexpr int16_t kScriptInfoDialogId = 84;
// Dialog 84's items.
enum : int16_t {
    kInfoItemClose = 1,
    kInfoItemName = 2,
    kInfoItemStartTime = 3,
    kInfoItemArtist = 4,
    kInfoItemSize = 5,
    kInfoItemHidden = 10,
};
// How many tokens at the start of a script are looked at.
constexpr int kScriptInfoTokens = 6;

// What the first tokens of a script say about it.
struct ScriptHeaderInfo {
    bool has_artist = false;
    bool has_start_time = false;
    uint8_t artist[256] = {};            // counted string (token 13)
    std::array<int16_t, 7> start_time{}; // token 11: year, month, day, hour, minute, second, weekday
};

// Reads at most the first six tokens of script `id`, keeping the artist's
// name and the start time and reading past everything else. False when the
// script cannot be opened.
bool read_script_header_info(int16_t id, ScriptHeaderInfo* info);

// The abbreviated date text, a blank and the time text (with seconds) of a
// start-time record: "Mon, Jan 5, 2004 14:05:09".
void script_start_time_text(const std::array<int16_t, 7>& record, uint8_t* text);

// Shows dialog 84 for the named script; a beep instead when its artist or
// start time is missing, nothing when there is no such script.
void script_info_dialog(const uint8_t* name);
