// layers/paint_bucket_internal.h: what the paint bucket's units share.
#pragma once
#include <cstdint>

// Makes cursor `id` current: 200 in its colour form, the others from the
// resource chain; a missing cursor leaves the current one.
void show_bucket_cursor(int16_t id);
