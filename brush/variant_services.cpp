// brush/variant_services.cpp: the brush library's stand-ins (see the header).
#include "brush/variant_services.h"

void load_captured_dab()
{
    captured_dab = CapturedDabBitmap{};
}
