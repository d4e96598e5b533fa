// palettes/list_library_services.h: what the image and selection lists
// read from the portfolio library (materials/portfolio_library.cpp) and
// the path library, which does not exist yet.
//
// The path library cannot be opened yet, so the selection list stays empty:
// no path is ever listed, and nothing can be selected, dragged or placed
// from it. User-interface thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/okt_types.h"

struct FloaterRecord;

// A layer ('FLOT') record of the open portfolio library, as the image list reads it.
struct PortfolioLayerEntry {
    uint8_t name[256] = {}; // counted
    int32_t record_address = 0;
    int32_t second_value = 0;
    uint8_t flags = 0;            // bit 0x10: it has a preview
    uint32_t preview_type = 0;    // the type of the record its preview reference points to
    std::vector<uint8_t> preview; // that record's data
};

// The top-level items of the open portfolio library from its first.
std::vector<PortfolioLayerEntry> portfolio_layer_entries();
// Writes the floater into the open portfolio library under `name` (counted,
// clipped to 31 characters): 0, or -1 when it could not be written.
int16_t write_library_floater(FloaterRecord* floater, const uint8_t* name);
// Rebuilds the portfolio palette's list from the library.
void rebuild_portfolio_list();

// A 'QWKT' path resource of the path library, and its 'QWPI' picture.
struct PathLibraryEntry {
    int16_t id = 0;
    uint8_t name[256] = {};      // counted
    OktHandle picture = nullptr; // the library's resource, or none
};

// Places the portfolio item of that name and record address where the
// global point lies in a document window; nothing elsewhere.
void place_portfolio_item_at_global(OktPoint global, const uint8_t* name, int32_t block, int32_t offset);

// The paths of the path library in resource order; none yet.
std::vector<PathLibraryEntry> path_library_entries();
