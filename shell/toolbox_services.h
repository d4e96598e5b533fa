// shell/toolbox_services.h: the toolbox's flyout of a switch group, before
// the toolbox exists: no flyout opens, and the held icon stays as it was.
#pragma once

class rect_rb_icon_object;
struct RadioGroupRecord;

// Pops up the members of the switch group beside the icon held down, for
// the user to pick another; opens nothing yet.
void tool_group_popup(rect_rb_icon_object* icon, RadioGroupRecord* group);
