#include "shell/toolbox_services.h"

void tool_group_popup(rect_rb_icon_object*, RadioGroupRecord*) {}
