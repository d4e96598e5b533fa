// palettes/list_library_services.cpp: no path library yet.
#include "palettes/list_library_services.h"

#include "shell/alerts.h"

std::vector<PathLibraryEntry> path_library_entries()
{
    return {};
}
