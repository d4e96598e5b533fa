// layers/selection_marquee.cpp: no marquee is traced yet.
#include "layers/selection_marquee.h"

void animate_marquee(bool) {}
