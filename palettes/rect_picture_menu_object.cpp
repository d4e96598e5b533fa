/*
 * Shows a picture as a toolbar button that pops up a menu and routes the chosen item to a command.
 * The binding owns the menu and points at current_item, which counts from 1, while SetIndexValue
 * takes values from 0. The menu comes from the interface resource file or from the state's
 * handler. A click highlights the button, runs the menu, sends the choice and then restores the
 * face; the check mark is set again from current_item after each change.
 */
#include "palettes/rect_picture_menu_object.h"

#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_layer_source.h"
#include "palettes/palette_picture.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "platform/okt_theme.h"
#include "script/command_names.h"
#include "script/dynamic_menu.h"
#include "script/palette_callbacks.h"
#include "script/state_binding.h"
#include "shell/alpha_blit.h"
#include "shell/app_startup.h"
#include "shell/menu_routing.h"

namespace {

// The pop-up's text: menu font 1 at 9 points.
constexpr int16_t kPictureMenuFont = 1;
constexpr int16_t kPictureMenuFontSize = 9;

} // namespace

rect_picture_menu_object::rect_picture_menu_object(PaletteReadCursor& cursor) : palette_obj(cursor)
{
    picture_id = cursor.s16();
    menu_id = cursor.s16();
    cursor.counted(command_name, kButtonNameField);
    cursor.counted(state_name, kButtonNameField);
    picture.reset(fetch_palette_picture(kPalettePictureType, picture_id, owner));
    // The rectangle and the value pointer are filled in before the state's handler can receive the
    // binding. The pointer refers to a field of this object, so it holds only while the object
    // stays at its address.
    binding.item_rect = bounds;
    binding.value = &current_item;
    if (menu_id >= 1)
        load_menu();
    // A picture id of -1 lets the handler found by state_name set up the binding; a name without a
    // handler leaves it as it is.
    if (picture_id == -1) {
        if (MenuStateHandler set_up = rect_picture_menu_state_handler(state_name))
            set_up(&binding);
    }
    flags |= kObjHotTracking;
    BindState(true);
}

rect_picture_menu_object::rect_picture_menu_object(const PaletteLayerSource& source) : palette_obj(source)
{
    picture.reset(layer_picture(source, true));
    compiled_picture.take(picture.get());
    binding.item_rect = bounds;
    binding.value = &current_item;
}

rect_picture_menu_object::~rect_picture_menu_object()
{
    popup_binding_dispose(&binding);
}

void rect_picture_menu_object::WritePayload(PaletteWriteCursor& out) const
{
    // The id goes through compiled_picture, because an object built from a layer got its picture
    // from the layer and not by picture_id.
    out.s16(compiled_picture.id_for_writing(picture_id, name));
    out.s16(menu_id);
    out.counted(command_name, kButtonNameField);
    out.counted(state_name, kButtonNameField);
}

bool rect_picture_menu_object::Draw(PixelMapHandle, const OktRect& clip, int16_t pass)
{
    // Without a picture, not even the button face is drawn.
    if (pass != kPassWindow || !rects_meet(draw_rect, clip) || picture.get() == nullptr)
        return false;
    set_button_port(*this);
    const bool pressed = (flags & kObjHighlighted) != 0;
    const int16_t state = face_theme_state(false, pressed, false, hot_object() == this);
    // The face goes first, since the picture is blended over it.
    OktDrawThemePart(kOktThemeToolBarClass, kOktThemeToolBarButtonPart, state, &bounds);
    AlphaBlit(button_port(*this), picture.get(), &bounds, &clip, pressed);
    return true;
}

bool rect_picture_menu_object::TrackClick(const OktEventRecord& event)
{
    // The port has to be set before OktLocalToGlobal below, which converts from the current port's
    // coordinates.
    set_button_port(*this);
    flags |= kObjHighlighted;
    Redraw(true);
    int32_t choice = 0;
    if (binding.menu != nullptr) {
        // The menu opens from the bottom left corner of the button, with its first item placed
        // there; an empty menu passes 0 for no item.
        OktPoint corner{bounds.bottom, bounds.left};
        OktLocalToGlobal(&corner);
        OktSetMenuFont(binding.menu, kPictureMenuFont, kPictureMenuFontSize);
        const int16_t first = OktCountMenuItems(binding.menu) > 0 ? 1 : 0;
        choice = OktPopUpMenuSelect(binding.menu, corner.v, corner.h, first);
    }
    // The low 16 bits hold the item number, and 0 there means that nothing was chosen.
    if ((choice & 0xFFFF) != 0) {
        char text[64];
        pstr_to_cstr(command_name, text);
        const uint32_t menu_key = static_cast<uint32_t>(choice);
        // If command_name is no known command, the choice is routed as a menu choice. Otherwise
        // the object's own command gets it as its value, except in menu capture mode, when nothing
        // is sent.
        if (command_id_from_name(text) < 0)
            menu_command_router(menu_key, event.modifiers, this);
        else if (!menu_capture_mode)
            dispatch_named_command(command_name, this, menu_key, event.modifiers);
    }
    // Runs with or without a choice, so the button never stays highlighted after a click.
    flags &= ~uint32_t{kObjHighlighted};
    Redraw(true);
    // The choice is not stored in current_item here; the mark follows that field as it stands
    // after the command.
    sync_check_mark();
    return true;
}

void rect_picture_menu_object::GetText(uint8_t* out)
{
    // Set first, so that a missing menu or an item out of range yields an empty counted string.
    out[0] = 0;
    if (binding.menu == nullptr || current_item < 1 || current_item > OktCountMenuItems(binding.menu))
        return;
    OktGetMenuItemText(binding.menu, current_item, out);
}

void rect_picture_menu_object::BindState(bool bind)
{
    bind_state_object_by_name(bind, state_name, this);
}

void rect_picture_menu_object::SetIndexValue(int16_t value, bool mode)
{
    // Turns the index into an item number: 2 selects item 3, and -1 gives 0, which is no item.
    const auto item = static_cast<int16_t>(value + 1);
    const bool changed = current_item != item;
    current_item = item;
    sync_check_mark();
    Redraw(changed ? mode : false);
}

void rect_picture_menu_object::MoveContentBy(int16_t dh, int16_t dv)
{
    // The binding keeps its own copy of the rectangle, which must move along with the object.
    OktOffsetRect(&binding.item_rect, dh, dv);
}

void rect_picture_menu_object::Resize(int16_t dh, int16_t dv)
{
    palette_obj::Resize(dh, dv);
    AnchorRect(binding.item_rect, dh, dv);
}

// The menu comes from the interface resource file and is installed as a
// pop-up, as the dialog kit's bound menus are; the binding owns it.
void rect_picture_menu_object::load_menu()
{
    const int16_t saved_file = OktCurResFile();
    OktUseResFile(interface_res_file);
    binding.menu = OktGetMenu(menu_id);
    // Restored before the null test, so a failed load also leaves the caller's resource file
    // current.
    OktUseResFile(saved_file);
    if (binding.menu == nullptr)
        return;
    // A choice goes to the command of the item of the bar's menu of this id
    // (or to the object's command): this copy shows only the labels.
    strip_menu_item_commands(binding.menu);
    OktInsertMenu(binding.menu, kOktHierMenu);
    binding.menu_id = menu_id;
}

// The dialog kit's sync would also draw its own pop-up box over the picture;
// only its check mark is wanted here.
void rect_picture_menu_object::sync_check_mark()
{
    if (binding.menu == nullptr)
        return;
    const int16_t count = OktCountMenuItems(binding.menu);
    // Visiting every item clears the old mark as well; a current_item of 0 or past the end leaves
    // none checked.
    for (int16_t item = 1; item <= count; ++item)
        OktCheckMenuItem(binding.menu, item, item == current_item);
}
