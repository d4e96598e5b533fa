// brush/buildstate_services.cpp: the size parameters are not built; the
// outline image is kept until the cursor code takes it over.
#include "brush/buildstate_services.h"

BrushOutlineImage brush_outline_image;

void set_size_centre(OktFixed) {}
