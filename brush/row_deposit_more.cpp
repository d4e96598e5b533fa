// Unfinished: the routines paint nothing until their bodies land.
#include "brush/row_deposit_more.h"

int32_t deposit_row_grain_threshold(DepositRow*, DabPaintRecord*)
{
    return 0;
}

int32_t deposit_row_grain_bandpass_opacity(DepositRow*, DabPaintRecord*)
{
    return 0;
}

int32_t deposit_row_grain_bandpass_clone(DepositRow*, DabPaintRecord*)
{
    return 0;
}

int32_t deposit_row_grain_bandpass_subtractive(DepositRow*, DabPaintRecord*)
{
    return 0;
}

int32_t deposit_row_bandpass_subtractive(DepositRow*, DabPaintRecord*)
{
    return 0;
}

int32_t deposit_row_eraser(DepositRow*, DabPaintRecord*)
{
    return 0;
}

int32_t deposit_row_mask_colorize(DepositRow*, DabPaintRecord*)
{
    return 0;
}

int32_t deposit_row_remove_density(DepositRow*, DabPaintRecord*)
{
    return 0;
}

int32_t deposit_row_increase_density(DepositRow*, DabPaintRecord*)
{
    return 0;
}

int32_t deposit_row_grain_threshold_subtractive(DepositRow*, DabPaintRecord*)
{
    return 0;
}

int32_t deposit_row_grain_wet_subtractive(DepositRow*, DabPaintRecord*)
{
    return 0;
}

int32_t deposit_row_wet_remove_density(DepositRow*, DabPaintRecord*)
{
    return 0;
}

int32_t deposit_row_wet_diffuse_subtractive(DepositRow*, DabPaintRecord*)
{
    return 0;
}

int32_t deposit_row_grain_colorize(DepositRow*, DabPaintRecord*)
{
    return 0;
}

int32_t deposit_row_grain_digital_wet_subtractive(DepositRow*, DabPaintRecord*)
{
    return 0;
}

int32_t deposit_row_digital_wet_remove_density(DepositRow*, DabPaintRecord*)
{
    return 0;
}

int32_t deposit_row_digital_wet_diffuse_subtractive(DepositRow*, DabPaintRecord*)
{
    return 0;
}

int32_t deposit_row_none(DepositRow*, DabPaintRecord*)
{
    return 0;
}
