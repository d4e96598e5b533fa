// shell/window_object_kinds.cpp: the callbacks of each kind of window record
// and window_object_init, which builds a record kind on kind.
#include "color/color_set_palette.h"
#include "palettes/palette_window_callbacks.h"
#include "palettes/palette_windows.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "script/enable_rule_services.h"
#include "shell/cursor_feedback.h"
#include "shell/document_input.h"
#include "shell/document_window.h"
#include "shell/loop_services.h"
#include "shell/main_event_loop.h"
#include "shell/palette_visibility.h"
#include "shell/window_object.h"
#include "shell/window_object_internal.h"

// Supplies the behaviour of each kind of window record and installs it in layers: each init
// function first runs the one it builds on, then replaces the callbacks that differ, so the last
// assignment wins. window_object_init picks the layer to start from, and the record's own attach
// must come after it. From then on these functions are reached through the record's pointers.
// Attach, click, drag and toggle also place the record in window_object_list, whose order is kept
// in step with the windows on screen.
void set_arrow_cursor()
{
    if (const OktCursor* arrow = OktGetCursor(kOktArrowCursor))
        OktSetCursor(arrow);
}

namespace {

// ---- plain windows

// Every record goes in front of the first document record, behind the
// others: floating and other windows stay in front of every document in list
// order whichever was made first, and a new document is the front document.
void plain_attach(WindowObject* object, OktWindowRecord* window)
{
    bind_window_record(object, window);
    // Starting from the tail puts the record last when the list holds no document. In an empty
    // list prev is the head itself, so the record becomes the only member.
    WindowObjectLink* position = window_object_list.prev;
    for (WindowObject* member = window_object_first(); member != nullptr;
         member = window_object_next(member)) {
        if (window_object_has_flag(member, kWindowKindDocument)) {
            // With a list F1, F2, D1 the position is F2 and the new record lands between F2 and
            // D1. If the document is the first member, prev is the list head, which serves as a
            // position like any member.
            position = member->prev;
            break;
        }
    }
    object->link(object, position, object);
}

int16_t plain_idle(WindowObject*, OktEventRecord*)
{
    return 100;
}

// Called outside an update it empties the update region; inside one (the
// loop's update) there is nothing left to do.
void plain_update(WindowObject* object, OktEventRecord*)
{
    if (object->window->inUpdate)
        return;
    OktBeginUpdate(object->window);
    OktEndUpdate(object->window);
}

void plain_ignore_event(WindowObject*, OktEventRecord*) {}
void plain_ignore(WindowObject*) {}
void plain_ignore_zoom(WindowObject*, bool) {}

void plain_cursor(WindowObject*, OktEventRecord*)
{
    set_arrow_cursor();
}

int16_t plain_mouse_region(WindowObject*, OktPoint, bool, OktRegion*)
{
    return kMouseRegionNone;
}

void plain_drag(WindowObject* object, OktEventRecord* event)
{
    set_arrow_cursor();
    OktDragWindow(object->window, event->where, &all_screens_rect);
    // The drag's outcome is not looked at, so the record comes to the front even when the window
    // stayed where it was.
    window_object_move_to_front(object);
}

// ---- floating windows

void floating_attach(WindowObject* object, OktWindowRecord* window)
{
    // The plain attach binds the record and clears `shown`; the fields below belong to the
    // floating part and are cleared here. A menu item stored before attach is lost, so it has to
    // be set afterwards, while `restorable` and `menu` keep their values.
    plain_attach(object, window);
    auto* floating = static_cast<FloatingWindowObject*>(object);
    floating->menu_item = 0;
    floating->was_shown = 0;
}

void floating_hide(WindowObject* object)
{
    auto* floating = static_cast<FloatingWindowObject*>(object);
    if (floating->menu_item > 0 && floating->menu != nullptr)
        OktCheckMenuItem(floating->menu, floating->menu_item, false);
    // The menu mark above is removed in either case, but the window is hidden and the memory check
    // run only when `shown` is set, so a second call does neither.
    if (floating->shown) {
        OktShowHide(object->window, false);
        tile_memory_check();
    }
    floating->was_shown = 0;
    floating->shown = 0;
}

void floating_show_hide(WindowObject* object, bool show)
{
    OktShowHide(object->window, show);
}

// A visible window is hidden through its close box; the answer is then
// false, the window being no longer shown.
bool floating_toggle(WindowObject* object)
{
    auto* floating = static_cast<FloatingWindowObject*>(object);
    if (object->window->visible) {
        // Goes through the record's callback, not floating_hide, so that kinds with their own
        // close box do their own closing work.
        object->close_box(object);
        return false;
    }
    if (palettes_hidden())
        show_palettes();
    // The window is selected and its record moved before it is shown, so it appears already in
    // front.
    OktSelectWindow(object->window);
    window_object_move_to_front(object);
    OktShowWindow(object->window);
    floating->was_shown = 1;
    floating->shown = 1;
    return true;
}

// ---- dialog windows

void dialog_update(WindowObject* object, OktEventRecord*)
{
    // The cast to a dialog record holds only for a real dialog window; for any other window
    // nothing is drawn.
    if (OktIsDialogWindow(OktGetWindowHWND(object->window)))
        OktDrawDialog(static_cast<OktDialogRecord*>(object->window));
}

// The click's point is local; the dialog selection takes it global.
void dialog_click(WindowObject* object, OktEventRecord* event)
{
    // A command-click only brings the window forward: it returns before the dialog selection, so
    // no item is hit.
    if (event->what == kOktMouseDown && (event->modifiers & kOktCmdKey) != 0) {
        OktSelectWindow(object->window);
        window_object_move_to_front(object);
        return;
    }
    // The conversion is made on a copy, so item_hit still receives the event with its local point.
    OktEventRecord global = *event;
    // Local-to-global conversion works from the current port, so the dialog's port must be set
    // first.
    OktSetPort(object->window);
    OktLocalToGlobal(&global.where);
    OktDialogRecord* dialog = nullptr;
    int16_t item = 0;
    if (OktDialogSelect(&global, &dialog, &item))
        static_cast<DialogWindowObject*>(object)->item_hit(object, item, event);
}

void dialog_item_ignore(WindowObject*, int16_t, OktEventRecord*) {}

// ---- the object-owned window

WindowObjectOwner* owner_of(const WindowObject* object)
{
    // The owner is looked up by value on each call and no pointer is kept, so an owner that has
    // gone yields null and the callers skip it.
    return window_object_owner_from_ref_value(object->saved_ref_value);
}

void owned_update(WindowObject* object, OktEventRecord* event)
{
    if (WindowObjectOwner* owner = owner_of(object))
        owner->Draw(event);
}

void owned_activate(WindowObject* object, OktEventRecord* event)
{
    // On deactivation the window is hidden and owner_data cleared before the owner hears of it.
    // saved_ref_value is left alone, so the lookup below still finds the owner.
    if ((event->modifiers & kOktActiveFlag) == 0) {
        OktHideWindow(object->window);
        static_cast<OwnedWindowObject*>(object)->owner_data = 0;
    }
    if (WindowObjectOwner* owner = owner_of(object))
        owner->Activate(event);
}

void owned_click(WindowObject* object, OktEventRecord* event)
{
    OktSelectWindow(object->window);
    window_object_move_to_front(object);
    if (WindowObjectOwner* owner = owner_of(object)) {
        // The owner gets Idle with the same event before Click, as it does from owned_cursor when
        // the mouse moves over the window.
        owner->Idle(event);
        owner->Click(event);
    }
}

void owned_cursor(WindowObject* object, OktEventRecord* event)
{
    if (WindowObjectOwner* owner = owner_of(object))
        owner->Idle(event);
    // Set after the owner's Idle, so the arrow replaces any cursor chosen there; it is also set
    // when there is no owner.
    set_arrow_cursor();
}

// ---- building

void init_list_node(WindowObjectLink* node)
{
    // Each layer adds its bit to flags that window_object_init has cleared. A dialog thus ends
    // with 0x1 + 0x2 + 0x4 + 0x10 = 0x17, and a palette with 0x80000017.
    node->kind_flags |= kWindowKindListNode;
    node->link = window_list_link;
    node->unlink = window_list_unlink;
    node->list_init = window_list_init;
    node->list_is_empty = window_list_is_empty;
    node->list_count = window_list_count;
}

void init_plain(WindowObject* object)
{
    // Fills every callback of the common record, so kinds built on this one need to replace only
    // what differs and have no null callback there.
    init_list_node(object);
    object->kind_flags |= kWindowKindPlain;
    object->attach = plain_attach;
    object->detach = window_object_detach;
    object->idle = plain_idle;
    object->update = plain_update;
    object->activate = plain_ignore_event;
    object->click = plain_ignore_event;
    object->mouse_up = plain_ignore_event;
    object->close_box = plain_ignore;
    object->grow = plain_ignore_event;
    object->zoom = plain_ignore_zoom;
    object->cursor = plain_cursor;
    object->mouse_region = plain_mouse_region;
    object->drag = plain_drag;
}

void init_floating(FloatingWindowObject* object)
{
    init_plain(object);
    object->kind_flags |= kWindowKindFloating;
    object->attach = floating_attach;
    object->close_box = floating_hide;
    object->show_hide = floating_show_hide;
    object->toggle = floating_toggle;
    object->restorable = 1;
}

void init_dialog(DialogWindowObject* object)
{
    init_floating(object);
    object->kind_flags |= kWindowKindDialog;
    object->update = dialog_update;
    object->click = dialog_click;
    object->item_hit = dialog_item_ignore;
}

void init_document(DocumentWindowObject* object)
{
    // Builds on the list part alone, so the flags are 0x9 without the plain bit, and nothing is
    // inherited from init_plain. A callback added to WindowObject must therefore be set both there
    // and here.
    init_list_node(object);
    object->kind_flags |= kWindowKindDocument;
    object->attach = plain_attach;
    object->detach = window_object_detach;
    object->idle = document_idle;
    object->update = document_update;
    object->activate = document_activate;
    object->click = document_mouse_down;
    object->mouse_up = document_mouse_up;
    object->cursor = document_mouse_moved;
    object->mouse_region = document_cursor_region;
    object->close_box = document_close_box;
    object->drag = document_drag;
    object->grow = document_grow;
    object->zoom = document_zoom_box;
}

void init_owned(OwnedWindowObject* object)
{
    // Flags become 0x103. Attach, idle, mouse-up, close box and drag stay those of a plain window.
    init_plain(object);
    object->kind_flags |= kWindowKindObjectOwned;
    object->update = owned_update;
    object->activate = owned_activate;
    object->click = owned_click;
    object->cursor = owned_cursor;
    object->owner_data = 0;
}

void init_colour_set(DialogWindowObject* object)
{
    init_dialog(object);
    object->kind_flags |= kWindowKindColourSet;
    object->close_box = color_set_window_close;
    object->item_hit = color_set_window_item_hit;
}

void init_frame_stack(DialogWindowObject* object)
{
    init_dialog(object);
    object->kind_flags |= kWindowKindFrameStack;
    object->close_box = frame_stack_window_close;
    object->item_hit = frame_stack_window_item_hit;
}

void init_palette(DialogWindowObject* object)
{
    // Replacing click means dialog_click and its command-click rule are not installed for
    // palettes; item_hit stays the one that does nothing.
    init_dialog(object);
    object->kind_flags |= kWindowKindPalette;
    object->update = palette_window_update;
    object->click = palette_window_click;
    object->cursor = palette_window_cursor;
    object->close_box = palette_window_close;
    object->drag = palette_window_drag;
    object->zoom = palette_window_zoom;
}

} // namespace

void window_object_init(WindowObjectLink* object, uint32_t kind)
{
    object->kind_flags = 0;
    // The kind is compared as a whole value, not bit by bit: 0x14 matches no case and leaves the
    // flags at 0. The casts are unchecked, so a record smaller than its kind's type would be
    // written past its end.
    switch (kind) {
    case kWindowKindListNode:
        init_list_node(object);
        break;
    case kWindowKindPlain:
        init_plain(static_cast<WindowObject*>(object));
        break;
    case kWindowKindFloating:
        init_floating(static_cast<FloatingWindowObject*>(object));
        break;
    case kWindowKindDocument:
        init_document(static_cast<DocumentWindowObject*>(object));
        break;
    case kWindowKindDialog:
        init_dialog(static_cast<DialogWindowObject*>(object));
        break;
    case kWindowKindObjectOwned:
        init_owned(static_cast<OwnedWindowObject*>(object));
        break;
    case kWindowKindColourSet:
        init_colour_set(static_cast<DialogWindowObject*>(object));
        // The record may be a larger one derived from DialogWindowObject; only the part up to
        // item_hit is filled, and the fields after it are the owner's to set.
        break;
    case kWindowKindFrameStack:
        init_frame_stack(static_cast<DialogWindowObject*>(object));
        break;
    case kWindowKindPalette:
        init_palette(static_cast<DialogWindowObject*>(object));
        break;
    default:
        break;
    }
}
