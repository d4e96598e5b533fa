/*
 * Forwards path alerts to the shell's alert calls, discarding their results.
 */
#include "shapes/paths/path_alerts.h"

#include "shell/alerts.h"

void path_stop_alert(const char* text)
{
    (void)alert_text(text);
}

void path_memory_alert()
{
    (void)alert_message(11);
}
