#include "layers/layer_services.h"

// ---- Selections

void make_selection_from_paths(DocumentRecord*) {}

// ---- Masks

void fill_mask_from_source(DocumentRecord*, ChannelNode*, int16_t) {}
