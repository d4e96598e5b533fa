// The image processor's stand-in.
#include "effects/image_processor_services.h"

#include "shell/alerts.h"

void image_processor(int16_t, uint8_t)
{
    report_not_available("The image processor");
}
