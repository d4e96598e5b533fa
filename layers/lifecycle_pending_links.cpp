// Until the rendered copies are on this branch: no floater has one, so there
// is nothing to discard. Weak, so the real definition replaces it; this file
// goes when that lands.
#include "layers/group_collapse.h"

__attribute__((weak)) void discard_floater_rendering(FloaterRecord*) {}
