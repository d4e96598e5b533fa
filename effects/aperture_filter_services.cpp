// Stand-in for the elliptical aperture filter: not available.
#include "effects/aperture_filter_services.h"

#include "shell/alerts.h"

uint8_t focus_filter_run(int16_t, FloaterRecord*, const OktRect&, float, float, float, uint8_t,
                         uint8_t preview)
{
    if (!preview)
        report_not_available("The elliptical aperture");
    return 0;
}
