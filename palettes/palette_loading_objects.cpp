// The factory of stored palette objects, by type code.
#include <iterator>

#include "palettes/button_2_state_object.h"
#include "palettes/check_box_object.h"
#include "palettes/edit_text_object.h"
#include "palettes/horiz_divider_object.h"
#include "palettes/horizontal_rail_object.h"
#include "palettes/masked_24_bit_object.h"
#include "palettes/menu_bar_object.h"
#include "palettes/mini_btn_object.h"
#include "palettes/narrow_slider_object.h"
#include "palettes/palette_loading.h"
#include "palettes/palette_obj.h"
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
#include "shell/alerts.h"

namespace {

using MakeObject = palette_obj* (*)(PaletteReadCursor&);

// Gives every constructor the same signature, so that the table can hold plain function pointers.
// The constructor itself reads the header and payload and so moves the cursor.
template <class Object> palette_obj* make(PaletteReadCursor& cursor)
{
    return new Object(cursor);
}

// The payload length leaves out the common object header. It must equal what the class's
// constructor reads, or load_palette_object refuses every object of that type.
struct StoredClass {
    int16_t type;
    int32_t payload;
    MakeObject make;
};

// Every class a compiled palette can hold, with its stored payload length.
constexpr StoredClass kStoredClasses[] = {
    {kMasked24BitObject, 274, make<masked_24_bit_object>},
    {kRectRbIconObject, 140, make<rect_rb_icon_object>},
    {kShapedShadowObject, 2, make<shaped_shadow_object>},
    {kVerticalDividerObject, 0, make<vertical_divider_object>},
    {kHorizDividerObject, 0, make<horiz_divider_object>},
    {kButton2StateObject, 214, make<button_2_state_object>},
    {kRectProgramObject, 264, make<rect_program_object>},
    {kSliderObject, 222, make<slider_object>},
    {kPopupObject, 220, make<popup_object>},
    {kTextObject, 140, make<text_object>},
    {kPushBtnObject, 206, make<push_btn_object>},
    {kVerticalRailObject, 0, make<vertical_rail_object>},
    {kMiniBtnObject, 198, make<mini_btn_object>},
    {kRectFlatColorObject, 138, make<rect_flat_color_object>},
    {kRectPictureObject, 130, make<rect_picture_object>},
    {kQuickdrawRectObject, 258, make<quickdraw_rect_object>},
    {kScrollBarObject, 132, make<scroll_bar_object>},
    {kNarrowSliderObject, 208, make<narrow_slider_object>},
    {kCheckBoxObject, 202, make<check_box_object>},
    {kRadioBtnObject, 138, make<radio_btn_object>},
    {kHorizontalRailObject, 0, make<horizontal_rail_object>},
    {kMenuBarObject, 28, make<menu_bar_object>},
    {kEditTextObject, 200, make<edit_text_object>},
    {kRectPictureMenuObject, 132, make<rect_picture_menu_object>},
    {kRectRbIconXObject, 142, make<rect_rb_icon_X_object>},
};

// A linear search by type code; null means that no class is stored under that code.
const StoredClass* stored_class(int16_t type)
{
    for (const StoredClass& entry : kStoredClasses)
        if (entry.type == type)
            return &entry;
    return nullptr;
}

// Big-endian, high byte first: 0x12, 0x34 gives 0x1234. It reads without moving the cursor, so the
// constructor still starts at the header.
uint16_t peek_u16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

palette_obj* refuse_object()
{
    (void)alert_message(kPaletteLoadFailedMessage);
    return nullptr;
}

} // namespace

// Answers -1 for an unknown type, because 0 is a real length: dividers and rails have a header and
// nothing more.
int32_t palette_payload_size(int16_t type)
{
    const StoredClass* entry = stored_class(type);
    return entry == nullptr ? -1 : entry->payload;
}

// Looks ahead at the type and flags, checks that the whole object is present, and only then lets
// the class read itself. Null means that the alert has been shown, so callers must not show
// another. The cursor is not moved back on failure, so the load has to stop there.
palette_obj* load_palette_object(PaletteReadCursor& cursor)
{
    if (cursor.left() < kPaletteObjHeaderSize)
        return refuse_object();
    const uint8_t* header = cursor.data + cursor.offset;
    const auto type = static_cast<int16_t>(peek_u16(header + 2));
    // Two big-endian halves, high one first: 0x0001 and 0x0002 make 0x00010002.
    const uint32_t flags = (uint32_t(peek_u16(header + 4)) << 16) | peek_u16(header + 6);
    const StoredClass* entry = stored_class(type);
    // The subtraction cannot wrap, because the test above has ensured at least a header's worth of
    // bytes. A slider therefore needs the header plus 222.
    if (entry == nullptr || cursor.left() - kPaletteObjHeaderSize < size_t(entry->payload))
        return refuse_object();
    // Type 8 with the drop-down flag is an edit text over the slider payload.
    const MakeObject make_object =
        (type == kSliderObject && (flags & kObjEditDropDown) != 0) ? make<edit_text_object> : entry->make;
    const size_t start = cursor.offset;
    palette_obj* object = make_object(cursor);
    // The expected length follows the stored type, not the class that was made: an edit text built
    // from a slider record must take the slider's 222 bytes, not the 200 of its own entry.
    if (object != nullptr && cursor.offset == start + kPaletteObjHeaderSize + size_t(entry->payload) &&
        !cursor.failed)
        return object;
    // A class that took other than its stored length leaves the stream out
    // of step: nothing after it could be trusted.
    if (object != nullptr) {
        // The object has not joined a list yet, so it is unbound and deleted without the unlink
        // that free_palette_objects does.
        object->BindState(false);
        delete object;
    }
    return refuse_object();
}
