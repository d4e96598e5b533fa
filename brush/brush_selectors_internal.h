// brush/brush_selectors_internal.h: what the category and variant selectors
// share. User-interface thread only.
#pragma once
#include <cstdint>

#include "raster/pixmap.h"

namespace Zemra::Lumarti::Commands {
class CCustomPalCommand;
}

// The selectors' pictures: the 30 x 30 icons and the stroke previews of 24
// rows and 151 columns.
constexpr int16_t kSelectorIconSide = 30;
constexpr int16_t kStrokePreviewRows = 24;
constexpr int16_t kStrokePreviewColumns = 151;

// Room the tile cache must give before a selector picture is read.
constexpr int32_t kSelectorImageRoom = 2097152;

// Messages of string list 1.
constexpr int16_t kSelectorNoMemoryMessage = 11;
constexpr int16_t kWrongCategoryIconMessage = 630;

// A new "set brush" command of the current library for (category, variant),
// the variant also its label; null when memory ran out. All names counted.
Zemra::Lumarti::Commands::CCustomPalCommand* make_set_brush_command(const uint8_t* category,
                                                                    const uint8_t* variant);
