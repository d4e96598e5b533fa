// text/text_alerts.h: the messages the text engine shows itself, kept in one place so that
// the rest of the engine reaches no window code.
#pragma once
#include <cstdint>

// Message `index` of the general message list.
void text_message_alert(int16_t index);
