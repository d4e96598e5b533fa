// shell/grabber.cpp: grabber scrolling (unfinished: the bodies follow).
#include "shell/grabber.h"

void grabber_begin(const OktEventRecord&) {}
void grabber_track() {}
bool grabber_end()
{
    return false;
}
bool grabber_active()
{
    return false;
}
void center_view() {}
void scroll_view_by(OktWindowRecord*, DocumentRecord*, int32_t, int32_t) {}
