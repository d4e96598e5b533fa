// palettes/list_library_services.cpp: no portfolio or path library yet.
#include "palettes/list_library_services.h"

std::vector<PortfolioLayerEntry> portfolio_layer_entries()
{
    return {};
}

std::vector<PathLibraryEntry> path_library_entries()
{
    return {};
}
