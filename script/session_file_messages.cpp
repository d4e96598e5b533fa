/*
 * Keeps the alert indices in one function-local static vector, created at first use, which all
 * three calls share; the getter returns a reference, not a copy.
 */
#include "script/session_file_messages.h"

#include <cstdio>

namespace {

std::vector<int16_t>& message_log()
{
    static std::vector<int16_t> log;
    return log;
}

} // namespace

void alert_script_message(int16_t index)
{
    message_log().push_back(index);
    std::fprintf(stderr, "script alert: message %d of string list 32\n", int(index));
}

const std::vector<int16_t>& script_message_log()
{
    return message_log();
}

void clear_script_message_log()
{
    message_log().clear();
}
