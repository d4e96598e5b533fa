// brush/saved_strokes.cpp: PLACEHOLDER: being built.
#include "brush/saved_strokes.h"

uint8_t use_saved_stroke = 0;

void load_saved_strokes_menu() {}
