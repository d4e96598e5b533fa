/*
 * Turns the type code of a layer source into an object of the matching class. Each case hands the
 * unchanged source to the same template with another class, and that class's constructor does the
 * building. A code without a class and a failed allocation both give null, which
 * make_compiled_object reports. A new class needs a constructor taking the source and a case here,
 * or its code ends in the default.
 */
#include <new>

#include "palettes/button_2_state_object.h"
#include "palettes/check_box_object.h"
#include "palettes/edit_text_object.h"
#include "palettes/horiz_divider_object.h"
#include "palettes/horizontal_rail_object.h"
#include "palettes/masked_24_bit_object.h"
#include "palettes/menu_bar_object.h"
#include "palettes/mini_btn_object.h"
#include "palettes/narrow_slider_object.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_layer_source.h"
#include "palettes/popup_object.h"
#include "palettes/push_btn_object.h"
#include "palettes/quickdraw_rect_object.h"
#include "palettes/radio_btn_object.h"
#include "palettes/rect_flat_color_object.h"
#include "palettes/rect_picture_menu_object.h"
#include "palettes/rect_picture_object.h"
#include "palettes/rect_program_object.h"
#include "palettes/rect_rb_icon_object.h"
#include "palettes/scroll_bar_object.h"
#include "palettes/shaped_shadow_object.h"
#include "palettes/slider_object.h"
#include "palettes/text_object.h"
#include "palettes/vertical_divider_object.h"
#include "palettes/vertical_rail_object.h"

namespace {

// When the allocation fails, the nothrow form skips the constructor and gives null, which stays
// null as a palette_obj pointer. An exception thrown by the constructor itself is not turned into
// null.
template <class Class> palette_obj* made(const PaletteLayerSource& source)
{
    return new (std::nothrow) Class(source);
}

} // namespace

// Only the type is looked at here. The object comes back in no list; make_compiled_object links it
// in.
palette_obj* construct_compiled_object(const PaletteLayerSource& source)
{
    switch (source.type) {
    case kMasked24BitObject:
        return made<masked_24_bit_object>(source);
    case kRectRbIconObject:
        return made<rect_rb_icon_object>(source);
    case kShapedShadowObject:
        return made<shaped_shadow_object>(source);
    case kVerticalDividerObject:
        return made<vertical_divider_object>(source);
    case kHorizDividerObject:
        return made<horiz_divider_object>(source);
    case kButton2StateObject:
        return made<button_2_state_object>(source);
    case kRectProgramObject:
        return made<rect_program_object>(source);
    case kSliderObject:
        return made<slider_object>(source);
    case kPopupObject:
        return made<popup_object>(source);
    case kTextObject:
        return made<text_object>(source);
    case kPushBtnObject:
        return made<push_btn_object>(source);
    case kVerticalRailObject:
        return made<vertical_rail_object>(source);
    case kMiniBtnObject:
        return made<mini_btn_object>(source);
    case kRectFlatColorObject:
        return made<rect_flat_color_object>(source);
    case kRectPictureObject:
        return made<rect_picture_object>(source);
    case kQuickdrawRectObject:
        return made<quickdraw_rect_object>(source);
    case kScrollBarObject:
        return made<scroll_bar_object>(source);
    case kNarrowSliderObject:
        return made<narrow_slider_object>(source);
    case kCheckBoxObject:
        return made<check_box_object>(source);
    // The group comes with the source, so make_radio_group has to run before its buttons are made.
    case kRadioBtnObject:
        return made<radio_btn_object>(source);
    case kHorizontalRailObject:
        return made<horizontal_rail_object>(source);
    case kMenuBarObject:
        return made<menu_bar_object>(source);
    case kEditTextObject:
        return made<edit_text_object>(source);
    case kRectPictureMenuObject:
        return made<rect_picture_menu_object>(source);
    // A separate code with a separate class, not another spelling of kRectRbIconObject.
    case kRectRbIconXObject:
        return made<rect_rb_icon_X_object>(source);
    // Null keeps such a code out of the object lists, since only a non-null result is inserted.
    default:
        // 0, 10, 14 to 16, the run-time palette card (28) and above 30.
        return nullptr;
    }
}
