// script/script_list_edit.h: editing a parameter row's recorded value in
// place. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/text_form_describe.h"

struct Session;

// Given the row and its stored value (its kind's width; 258 bytes room),
// replaces the value and answers true, or answers false to change nothing.
using ParamEditor = bool (*)(const ParamDescriptor& d, uint8_t* stored);

// Reads row `index` of `rows` (the shown script's outline) from the stored
// script, lets `editor` change it and writes it back with the same width;
// a kind-16 string of a new size moves the rest of the script first and
// then adjusts its command's length. False when nothing was written.
bool edit_parameter_row(const std::vector<ParamDescriptor>& rows, size_t index, ParamEditor editor);
// The editor that runs the kind's dialog (310 to 314).
bool edit_parameter_in_dialog(const ParamDescriptor& d, uint8_t* stored);
// Writes the counted string `counted` as the parameter `d` of the command
// whose header stands at `command`, resizing the command when its stored
// size changes.
[[nodiscard]] bool write_resized_text(Session* session, int32_t command, const ParamDescriptor& d,
                                      const uint8_t* counted);
