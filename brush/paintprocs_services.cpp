#include "brush/paintprocs_services.h"

bool impasto_plow_active()
{
    return false;
}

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

int32_t clone_row_affine(DepositRow*, DabPaintRecord*)
{
    return 0;
}
int32_t clone_row_bilinear(DepositRow*, DabPaintRecord*)
{
    return 0;
}
int32_t clone_row_perspective(DepositRow*, DabPaintRecord*)
{
    return 0;
}
