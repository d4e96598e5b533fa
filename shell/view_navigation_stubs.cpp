// shell/view_navigation_stubs.cpp: the navigator and the chrome click, not built yet.
#include "shell/view_navigation.h"
OktHandle preview_scale_for_budget(DocumentRecord*, int16_t*, int16_t*, double*, int32_t)
{
    return nullptr;
}
void run_navigator(DocumentRecord*, const OktRect&) {}
bool document_chrome_click(const OktEventRecord*)
{
    return false;
}
