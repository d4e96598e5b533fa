// brush/selection_services.cpp: the stand-in of collaboration.
#include "brush/selection_services.h"

bool collaboration_active()
{
    return false;
}
