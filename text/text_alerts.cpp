/*
 * Passes a text message index on to alert_message and drops its result.
 */
#include "text/text_alerts.h"

#include "shell/alerts.h"

void text_message_alert(int16_t index)
{
    (void)alert_message(index);
}
