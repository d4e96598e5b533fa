// palettes/selector_pending_services.cpp: the tool tips and the custom
// palettes the selectors call, until the palette windows and the custom
// palettes land; each yields to the real routine. No tip shows, and
// dropping a cell tells the user that custom palettes are not available.
#include "palettes/custom_palettes.h"
#include "palettes/palette_windows.h"
#include "shell/alerts.h"

[[gnu::weak]] OktWindowRecord* show_tool_tip(const uint8_t* /*text*/, const OktEventRecord& /*event*/,
                                             OktWindowRecord* /*window*/)
{
    return nullptr;
}

[[gnu::weak]] void set_tool_tip_window(OktWindowRecord* /*window*/) {}

[[gnu::weak]] void drop_cell_on_custom_palette(OktPoint /*global*/, CDropDownListControl* /*selector*/,
                                               int16_t /*cell*/)
{
    report_not_available("Custom palettes");
}
