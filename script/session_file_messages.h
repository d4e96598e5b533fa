// script/session_file_messages.h: the stop alert of string list 32 that the
// session file shows, until the application shell has it.
//
// alert_script_message only records the index (for tests and the log) and
// names it on stderr; nobody answers it. User-interface thread only.
#pragma once
#include <cstdint>
#include <vector>

void alert_script_message(int16_t index);

// The indices shown since the last clear, oldest first.
const std::vector<int16_t>& script_message_log();
void clear_script_message_log();
