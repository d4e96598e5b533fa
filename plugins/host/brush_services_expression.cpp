#include "plugins/host/brush_services.h"

#include "plugins/host/brush_services_internal.h"

int32_t klwExpressionValue(int16_t source, int32_t flags, int32_t, int16_t, const DabContext*)
{
    brush_services_check_thread();
    if (source < kExpressionNone || source > kExpressionRandom)
        return flags < 0 ? 0 : (flags > 0x10000 ? 0x10000 : flags);
    return (flags & 0xFF) != 0 ? 0 : 0x10000;
}

void klwResetStrokeValue() {}
