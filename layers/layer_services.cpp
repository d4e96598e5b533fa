#include "layers/layer_services.h"

// ---- Selections

// ---- Masks

void fill_mask_from_source(DocumentRecord*, ChannelNode*, int16_t) {}
