// shell/menu_not_available.cpp: the "not available" note for commands whose
// routine nobody provides yet.
#include "shell/menu_not_available.h"

#include "platform/okt_menus.h"
#include "shell/alerts.h"

namespace {

// Finds a readable name for a command, from its menu item or else from the request itself, and
// passes it to the alert.
constexpr uint8_t kEllipsis = 0x85; // "…" in the system set

std::string counted_text(const uint8_t* text)
{
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

std::string without_ellipsis(std::string label)
{
    // At most one ellipsis is removed: "Print…" and "Print..." both give "Print". A label that is
    // nothing but an ellipsis becomes empty, and the caller then falls back to the command's name.
    if (!label.empty() && uint8_t(label.back()) == kEllipsis)
        label.pop_back();
    else if (label.ends_with("..."))
        label.resize(label.size() - 3);
    return label;
}

} // namespace

std::string command_display_name(const CommandRequest& request)
{
    if (request.menu_item() > 0) {
        uint8_t text[256] = {};
        OktGetMenuItemText(OktGetMenuHandle(request.menu_id()), request.menu_item(), text);
        std::string label = without_ellipsis(counted_text(text));
        if (!label.empty())
            return label;
    }
    return request.name != nullptr ? counted_text(request.name) : std::string();
}

void alert_command_not_available(const CommandRequest& request, CommandId, const char*)
{
    report_not_available(command_display_name(request).c_str());
}
