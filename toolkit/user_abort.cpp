/*
 * Polls the event queue for an abort key and latches the result in user_cancelled, so later polls
 * answer true without a new key until a caller clears it. A separate flag holds the silent-alerts
 * switch.
 */
#include "toolkit/user_abort.h"

#include "platform/okt_events.h"

uint8_t user_cancelled = 0;
uint8_t g_alertsSilent = 0;
void* g_toolkitInstance = nullptr;
void* g_toolkitMainWindow = nullptr;

namespace {

constexpr uint8_t kEscape = 27;
constexpr uint8_t kPeriod = 46;
// Mouse down, mouse up and key down.
constexpr uint16_t kAbortFlushMask = 14;

bool is_abort_key(const OktEventQueueElement& e)
{
    if (e.what != kOktKeyDown)
        return false;
    const uint32_t character = e.message & 0x7F;
    return character == kEscape || (character == kPeriod && (e.modifiers & kOktCmdKey) != 0);
}

bool abort_key_pending()
{
    // Walks the queue without removing anything, so a poll that finds no abort key leaves waiting
    // clicks and keys for their normal reader.
    for (const OktEventQueueElement* e = OktGetEvQHdr()->head; e; e = e->next) {
        if (is_abort_key(*e))
            return true;
    }
    return false;
}

} // namespace

bool user_abort_requested()
{
    (void)OktStillDown(); // lets the layer take pending input into the queue
    if (!abort_key_pending())
        return user_cancelled != 0;
    OktEventRecord event;
    while (OktGetNextEvent(kAbortFlushMask, &event)) {
    }
    user_cancelled = 1;
    return true;
}

void set_alerts_silent(bool flag)
{
    g_alertsSilent = flag ? 1 : 0;
}

bool alerts_silent()
{
    return g_alertsSilent != 0;
}
