#include "platform/okt_colorpicker.h"

#include <deque>

namespace {

struct ColorReply {
    bool confirmed;
    OktRGBColor chosen;
};

struct PickerState {
    std::deque<ColorReply> replies;
    OktRGBColor lastShown{};
};

PickerState& picker()
{
    static PickerState s;
    return s;
}

} // namespace

bool OktGetColor(OktPoint, const uint8_t*, const OktRGBColor* in, OktRGBColor* out)
{
    PickerState& s = picker();
    s.lastShown = *in;
    if (s.replies.empty())
        return false;
    const ColorReply reply = s.replies.front();
    s.replies.pop_front();
    if (!reply.confirmed)
        return false;
    *out = reply.chosen;
    return true;
}

void OktHeadlessQueueColorReply(bool confirmed, OktRGBColor chosen)
{
    picker().replies.push_back(ColorReply{confirmed, chosen});
}

OktRGBColor OktHeadlessLastColorShown()
{
    return picker().lastShown;
}

void OktHeadlessResetColorReplies()
{
    picker().replies.clear();
    picker().lastShown = {};
}
