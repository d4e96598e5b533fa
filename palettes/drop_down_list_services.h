// palettes/drop_down_list_services.h: what the custom-palette commands and
// the custom palettes ask of the drop-down selectors, until those exist.
// No selector is made yet, so no selector has cells: a command finds no
// icon in one and no cell can be dropped. The drop-down controls replace
// this with their own header. User-interface thread only.
#pragma once
#include <cstdint>

#include "raster/pixmap.h"

namespace Zemra::Lumarti::Commands {
class CCustomPalCommand;
}

class CDropDownListControl {
  public:
    virtual ~CDropDownListControl() = default;
    // The command for a cell, or none.
    virtual Zemra::Lumarti::Commands::CCustomPalCommand* MakeCommand(int16_t /*cell*/) { return nullptr; }
    int16_t cell_count() const { return 0; }
    PixelMapHandle GetCellItem(int16_t /*index*/) const { return nullptr; }
    const uint8_t* GetCellName(int16_t /*index*/) const { return nullptr; }
};

// The script selector: none is made yet.
inline CDropDownListControl* get_script_selector()
{
    return nullptr;
}
