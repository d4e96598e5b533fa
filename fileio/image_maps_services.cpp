// fileio/image_maps_services.cpp: the "not available" image-map writers.
#include "fileio/image_maps_services.h"

#include "shell/alerts.h"

// Each of the three writers only raises the not-available alert and answers 0, so a caller that
// tests for failure sees none.
int16_t write_ncsa_image_map(DocumentRecord*)
{
    report_not_available("NCSA image maps");
    return 0;
}

int16_t write_cern_image_map(DocumentRecord*)
{
    report_not_available("CERN image maps");
    return 0;
}

int16_t write_html_image_map(DocumentRecord*)
{
    report_not_available("Client-side image maps");
    return 0;
}
