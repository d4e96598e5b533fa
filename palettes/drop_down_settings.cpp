// palettes/drop_down_settings.cpp: the stored list geometry, field by field.
#include "palettes/drop_down_list.h"

#include "toolkit/be_io.h"

// Each field is written on its own in big-endian order, so the record depends on neither the
// host's byte order nor struct padding: a bottom of 300 is stored as the bytes 01 2C at offset 8.
void encode_drop_down_settings(const DropDownSettings& settings, uint8_t out[kDropDownSettingsSize])
{
    store_be16(out, uint16_t(settings.view_mode));
    store_be16(out + 2, 0);
    store_be16(out + 4, uint16_t(settings.list.top));
    store_be16(out + 6, uint16_t(settings.list.left));
    store_be16(out + 8, uint16_t(settings.list.bottom));
    store_be16(out + 10, uint16_t(settings.list.right));
}

bool decode_drop_down_settings(const uint8_t* bytes, int32_t size, DropDownSettings* settings)
{
    if (bytes == nullptr || size != kDropDownSettingsSize)
        return false;
    const auto mode = int16_t(load_be16(bytes));
    if (mode < kViewModeList || mode > kViewModeVariants)
        return false;
    // The casts back to int16_t restore negative coordinates, which are stored as their unsigned
    // 16-bit patterns: FF FF becomes -1.
    const OktRect list{int16_t(load_be16(bytes + 4)), int16_t(load_be16(bytes + 6)),
                       int16_t(load_be16(bytes + 8)), int16_t(load_be16(bytes + 10))};
    // A list of no size would make a pop-up nobody can use or resize.
    if (list.bottom <= list.top || list.right <= list.left)
        return false;
    // Assigned only after all the checks, so a refused record cannot leave a half-changed result.
    settings->view_mode = mode;
    settings->list = list;
    return true;
}
