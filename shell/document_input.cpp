// shell/document_input.cpp: no tool tracks the mouse yet.
#include "shell/document_input.h"

uint8_t clone_source_point_drag = 0;
uint8_t clone_destination_point_drag = 0;

bool interaction_in_progress()
{
    return false;
}

int16_t document_idle(WindowObject*, OktEventRecord*)
{
    return 0;
}

void document_mouse_down(WindowObject*, OktEventRecord*) {}
void document_mouse_up(WindowObject*, OktEventRecord*) {}

int16_t rect_handle_hit(const DocumentRecord*, OktPoint, const OktRect&, int16_t)
{
    return 0;
}

int16_t perspective_grid_hit(const OktEventRecord*)
{
    return 6;
}

int16_t hit_clone_source_point(const OktEventRecord*)
{
    return -1;
}

int16_t hit_clone_destination_point(const OktEventRecord*)
{
    return -1;
}

void drag_clone_source_point() {}
void drag_clone_destination_point() {}
void end_clone_source_point_drag() {}
void end_clone_destination_point_drag() {}
void draw_clone_point_markers() {}
void leave_wet_layer_for_variant(DocumentRecord*) {}
