// brush/old_variant_services.h: what the old-record conversion asks of the
// plug-in host, by its final name, until the host exists.
#pragma once
#include "brush/variant_record.h"

#include <cstdint>

// Stores the ids of the plug-in brush named `name` (a counted string) into
// `variant`. No plug-in brush is installed yet, so nothing is stored.
void bind_variant_plugin_ids(const uint8_t* name, BrushVariant& variant);
