// palettes/list_library_services.cpp: no portfolio or path library yet.
#include "palettes/list_library_services.h"

#include "shell/alerts.h"

std::vector<PortfolioLayerEntry> portfolio_layer_entries()
{
    return {};
}

int16_t write_library_floater(FloaterRecord*, const uint8_t*)
{
    report_not_available("Portfolio libraries");
    return -1;
}

void rebuild_portfolio_list() {}

std::vector<PathLibraryEntry> path_library_entries()
{
    return {};
}
