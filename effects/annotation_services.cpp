// effects/annotation_services.cpp: the annotation stand-ins.
#include "effects/annotation_services.h"

// Neither function here touches its arguments, so after false the caller's point is still
// unwritten.
bool annotation_point(const CircularList*, OktPoint*)
{
    return false;
}

void refresh_annotation_color(DocumentRecord*, FloaterRecord*, CircularList*, uint32_t) {}
