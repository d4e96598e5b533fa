#include "brush/paintprocs_services.h"

int32_t impasto_dab_depth_plow(DepositRow*, DabPaintRecord*)
{
    return 0;
}
int32_t impasto_dab_depth_uniform(DepositRow*, DabPaintRecord*)
{
    return 0;
}
int32_t impasto_dab_depth_erase(DepositRow*, DabPaintRecord*)
{
    return 0;
}
int32_t impasto_dab_depth_from_source_byte(DepositRow*, DabPaintRecord*)
{
    return 0;
}
int32_t impasto_dab_depth_from_pixel(DepositRow*, DabPaintRecord*)
{
    return 0;
}
int32_t impasto_dab_depth_from_color(DepositRow*, DabPaintRecord*)
{
    return 0;
}

void impasto_depth_bias_row(uint32_t*, int32_t) {}
void impasto_depth_directional_average(uint32_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {}
