// shell/view_scale.h: the front document's view scale. User-interface
// thread only.
#pragma once
#include <cstdint>

struct OktEventRecord;

// Zooms the front document to `zoom` (16.16).
void set_view_scale(int32_t zoom, const OktEventRecord* event);
