// brush/buildstate_services.cpp: the brush outline image, kept here until
// the cursor code takes it over.
#include "brush/buildstate_services.h"

BrushOutlineImage brush_outline_image;
