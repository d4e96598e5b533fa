// mosaic/clone_mapping_pending.cpp: until the clone mapping lands, the two
// names of it the clone source and points call, as weak no-ops that its own
// definitions replace. Deleted when it lands.
#include "mosaic/clone_mapping.h"

__attribute__((weak)) int16_t clone_transform_class = 0;
__attribute__((weak)) void update_clone_mapping() {}
