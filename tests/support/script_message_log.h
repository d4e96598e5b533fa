// tests/support/script_message_log.h: the script messages (string list 32)
// among the alerts recorded since the last clear, oldest first.
#pragma once
#include <cstdint>
#include <vector>

#include "shell/alerts.h"

inline std::vector<int16_t> script_message_log()
{
    std::vector<int16_t> out;
    for (const AlertLogEntry& entry : alert_log())
        if (entry.list == kScriptMessagesList)
            out.push_back(entry.index);
    return out;
}

inline void clear_script_message_log()
{
    clear_alert_log();
}
