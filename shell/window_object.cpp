// shell/window_object.cpp: the list of window records, the binding of a
// record to its window, and the questions the shell asks about windows.
#include "shell/window_object.h"

#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "script/enable_rule_services.h"
#include "shell/loop_services.h"
#include "shell/main_event_loop.h"
#include "shell/window_object_internal.h"
#include "shell/window_object_refs.h"

// The head of a circular, doubly linked list of window records. The head is a link but not a
// record: reaching it again ends a walk, and an empty list is a head linked to itself.
// window_object_list_init must run before the list is used.
WindowObjectLink window_object_list;

namespace {

RefValueTable<WindowObject>& bound_records()
{
    static RefValueTable<WindowObject> table;
    return table;
}

RefValueTable<WindowObjectOwner>& window_owners()
{
    // A static inside a function is built on first use, so an owner constructed during static
    // initialisation finds the table ready, and the table outlives such an owner.
    static RefValueTable<WindowObjectOwner> table;
    return table;
}

WindowObject* record_after(const WindowObjectLink* link)
{
    // Coming back to the head means the end. Every other node is taken to be a WindowObject, which
    // makes the cast valid.
    return link->next == &window_object_list ? nullptr : static_cast<WindowObject*>(link->next);
}

} // namespace

// ---- the list operations of the list-node kind

void window_list_link(WindowObjectLink*, WindowObjectLink* position, WindowObjectLink* node)
{
    // The node's own links are set first, and position->next is replaced last because the line
    // before still needs the old neighbour.
    node->next = position->next;
    node->prev = position;
    position->next->prev = node;
    position->next = node;
}

void window_list_unlink(WindowObjectLink*, WindowObjectLink* node)
{
    // Both neighbours are written through, so the node must be in a list. Its own links are left
    // as they were.
    node->prev->next = node->next;
    node->next->prev = node->prev;
}

void window_list_init(WindowObjectLink*, WindowObjectLink* head)
{
    head->next = head;
    head->prev = head;
}

bool window_list_is_empty(WindowObjectLink*, WindowObjectLink* head)
{
    return head->next == head;
}

int32_t window_list_count(WindowObjectLink*, WindowObjectLink* head)
{
    int32_t count = 0;
    for (const WindowObjectLink* node = head->next; node != head; node = node->next)
        ++count;
    return count;
}

void window_object_list_init()
{
    // Comes first because the next line calls list_init through the head's own pointer.
    window_object_init(&window_object_list, kWindowKindListNode);
    window_object_list.list_init(&window_object_list, &window_object_list);
}

WindowObject* window_object_first()
{
    return record_after(&window_object_list);
}

WindowObject* window_object_next(const WindowObject* object)
{
    return record_after(object);
}

// Every pass that reorders the list puts the record first: the list mirrors
// the windows' front-to-back order, so the window just brought to the front
// answers before the ones behind it.
void window_object_move_to_front(WindowObject* object)
{
    // The record must already be linked. Unlinking first keeps the ring whole even when the record
    // is already at the front.
    object->unlink(object, object);
    object->link(object, &window_object_list, object);
}

// ---- binding

void bind_window_record(WindowObject* object, OktWindowRecord* window)
{
    object->window = window;
    object->shown = 0;
    object->wants_idle = 0;
    // The window's old reference value is saved before the next line replaces it with the table's
    // value, by which window_object_from_window finds the record. Binding does not link the record
    // into the list.
    object->saved_ref_value = OktGetWRefCon(window);
    OktSetWRefCon(window, bound_records().bind(object));
}

void window_object_detach(WindowObject* object)
{
    // Unlinking needs the neighbour pointers, so they are cleared only afterwards.
    object->unlink(object, object);
    object->next = object->prev = nullptr;
    // Drops the pending mouse-up target, so that it does not keep pointing at a detached record.
    if (mouse_up_target == object)
        mouse_up_target = nullptr;
    bound_records().release(object);
}

WindowObject* window_object_from_window(OktWindowRecord* window)
{
    if (window == nullptr || OktGetWindowKind(window) < 0)
        return nullptr;
    WindowObject* object = bound_records().at(OktGetWRefCon(window));
    // A reference value alone is not proof, since a window may carry one that bind_window_record
    // did not set; the record must also name this very window.
    return object != nullptr && object->window == window ? object : nullptr;
}

WindowObjectOwner::WindowObjectOwner() : ref_value_(window_owners().bind(this)) {}

WindowObjectOwner::~WindowObjectOwner()
{
    window_owners().release(this);
}

WindowObjectOwner* window_object_owner_from_ref_value(int32_t ref_value)
{
    return window_owners().at(ref_value);
}

// ---- questions

bool window_object_has_flag(const WindowObjectLink* object, uint32_t bits)
{
    // One matching bit is enough: flags 0x2 tested with bits 0x6 give true.
    return (object->kind_flags & bits) != 0;
}

namespace {

bool window_has_kind(OktWindowRecord* window, uint32_t bits)
{
    const WindowObject* object = window_object_from_window(window);
    // A window without a record has no kind, so the questions built on this answer false for it.
    return object != nullptr && window_object_has_flag(object, bits);
}

} // namespace

bool is_document_window(OktWindowRecord* window)
{
    return window_has_kind(window, kWindowKindDocument);
}

bool is_floating_window(OktWindowRecord* window)
{
    return window_has_kind(window, kWindowKindFloating);
}

namespace {

const DocumentRecord* document_of_window(OktWindowRecord* window)
{
    if (!is_document_window(window))
        return nullptr;
    // The kind test above makes this cast valid and also ensures that the lookup finds a record.
    return static_cast<const DocumentWindowObject*>(window_object_from_window(window))->document;
}

} // namespace

bool is_document_window_flag864(OktWindowRecord* window)
{
    const DocumentRecord* document = document_of_window(window);
    return document != nullptr && document_is_brush_creator_canvas(document);
}

OktWindowRecord* find_first_document_window()
{
    // Passing null starts at the frontmost window, so the first hit is the front document window.
    for (OktWindowRecord* window = OktNextWindow(nullptr); window != nullptr; window = OktNextWindow(window))
        if (is_document_window(window))
            return window;
    return nullptr;
}

OktWindowRecord* last_floating_window()
{
    OktWindowRecord* last = nullptr;
    for (OktWindowRecord* window = OktNextWindow(nullptr); window != nullptr;
         window = OktNextWindow(window)) {
        // The search ends at the first document window. For the order floating A, floating B,
        // document, floating C, the result is B; with no floating window ahead of the document it
        // is null.
        if (is_document_window(window))
            break;
        if (is_floating_window(window))
            last = window;
    }
    return last;
}

void select_window_object(OktWindowRecord* window)
{
    OktSelectWindow(window);
    // A window without a record is still selected; only the list stays as it was. Otherwise the
    // record moves too, keeping the list in step with the window order.
    if (WindowObject* object = window_object_from_window(window))
        window_object_move_to_front(object);
}

void redraw_window_object(OktWindowRecord* window)
{
    OktBeginUpdate(window);
    OktSetPort(window);
    // The begin and end calls bracket the update even when no record exists to draw the window.
    // The record's handler gets an update event whose message is the window's HWND.
    if (WindowObject* object = window_object_from_window(window)) {
        OktEventRecord event;
        event.what = kOktUpdateEvt;
        event.message = OktGetWindowHWND(window);
        object->update(object, &event);
    }
    OktEndUpdate(window);
}

bool document_min_size(OktWindowRecord* window, OktPoint* min_track_size)
{
    // For other windows the size is left untouched, and false tells the caller that no minimum was
    // set here.
    if (!is_document_window_flag864(window))
        return false;
    min_track_size->h = 737;
    min_track_size->v = 516;
    return true;
}
