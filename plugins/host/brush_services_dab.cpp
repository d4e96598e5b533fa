#include "plugins/host/brush_services.h"

#include "plugins/host/brush_services_internal.h"

int32_t current_dab_size = 0;

int32_t klwGetDabBuffer(uint32_t** buffer, int16_t* height, int16_t* width, uint8_t** row_scratch,
                        int16_t* row_length)
{
    brush_services_check_thread();
    if (buffer == nullptr || height == nullptr || width == nullptr || row_scratch == nullptr ||
        row_length == nullptr)
        return kKlwParamError;
    // The work buffers come with the stroke state; none are allocated yet.
    *buffer = nullptr;
    *row_scratch = nullptr;
    *height = *width = *row_length = 0;
    return kKlwNoError;
}

int32_t klwGetDabSize()
{
    return current_dab_size;
}

int32_t klwGetDabRadius()
{
    return klwGetDabSize();
}

int32_t klwGetStrokeDirection()
{
    return kNoStrokeDirection;
}

const DabPaintRecord* klwGetStrokeState()
{
    return nullptr;
}

int32_t klwSelectBuiltinDabProcs(KlwRowProc row_proc, int16_t kind)
{
    brush_services_check_thread();
    if (row_proc == nullptr || kind < 1 || kind > 8)
        return kKlwParamError;
    // The paint-procedure slots come with the dab methods.
    return kKlwNotImplemented;
}
