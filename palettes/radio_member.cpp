/*
 * Finds the membership stored inside a palette object, relying on its type field to make the
 * static cast valid; both icon types share one class.
 */
#include "palettes/radio_member.h"

#include "palettes/radio_btn_object.h"
#include "palettes/rect_rb_icon_object.h"

radio_member* radio_member_of(palette_obj* object)
{
    if (object == nullptr)
        return nullptr;
    switch (object->type) {
    case kRadioBtnObject:
        return &static_cast<radio_btn_object*>(object)->radio;
    case kRectRbIconObject:
    case kRectRbIconXObject:
        return &static_cast<rect_rb_icon_object*>(object)->radio;
    default:
        return nullptr;
    }
}
