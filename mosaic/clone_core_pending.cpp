// Temporary, until the cloning core's point lists are built: a weak
// definition of the offsets that the core's own definition replaces.
#include "mosaic/clone_points.h"

__attribute__((weak)) CloneOffset clone_offsets[2];
