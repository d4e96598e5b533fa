#include "layers/layer_services.h"

#include "raster/picture.h"
#include "raster/raster_sampling.h"
#include "raster/tile_rows.h"
#include "shell/alerts.h"

#include <utility>

// ---- Selections

void make_selection_from_paths(DocumentRecord*) {}

// ---- Masks

void fill_mask_from_source(DocumentRecord*, ChannelNode*, int16_t) {}
