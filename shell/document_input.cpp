// shell/document_input.cpp: no tool tracks the mouse yet.
#include "shell/document_input.h"

bool interaction_in_progress()
{
    return false;
}

int16_t document_idle(WindowObject*, OktEventRecord*)
{
    return 100;
}

void document_mouse_down(WindowObject*, OktEventRecord*) {}
void document_mouse_up(WindowObject*, OktEventRecord*) {}
