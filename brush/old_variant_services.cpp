// brush/old_variant_services.cpp: the plug-in host is not there; no plug-in
// brush can be named, so no ids are stored.
#include "brush/old_variant_services.h"

void bind_variant_plugin_ids(const uint8_t*, BrushVariant&) {}
