/*
 * Answers a request to open the drop-down slider with a "not available" report.
 */
#include "palettes/drop_down_services.h"

#include "shell/alerts.h"

void CDropDownSliderControl::Open(OktPoint /*global*/)
{
    report_not_available("Drop-down slider");
}
