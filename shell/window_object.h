// shell/window_object.h: the record behind every window the program shows.
//
// Each framework window of the program carries a WindowObject, a plain
// record with its own callbacks, bound to the window through the window's
// reference value. The event loop, the modal dispatch and the idle passes
// reach a window's behaviour only through it. Every record is also a member
// of the circular list `window_object_list`, kept front to back; passes walk
// it in that order and the first member that answers wins.
//
// A record is built by kind: window_object_init fills the callbacks of the
// kind it builds on and then those of the kind itself. Kinds that carry more
// than the common part use the larger records below; the creator allocates
// the record of its kind (and frees it after detach), calls
// window_object_init and then the record's own attach with the window.
//
// Reference values are 32 bits wide and records live at 64-bit addresses, so
// a bound window's reference value is the record's number in a table of live
// records (256 and up), never its address; window_object_from_window checks
// that the number names a live record bound to that same window.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_menus.h"
#include "platform/okt_types.h"

struct DocumentRecord;
struct OktEventRecord;
struct OktRegion;
struct OktWindowRecord;
struct WindowObject;

// Kind bits of `kind_flags`; a record carries the bit of every kind it was
// built through.
enum : uint32_t {
    kWindowKindListNode = 0x1,
    kWindowKindPlain = 0x2,
    kWindowKindFloating = 0x4,
    kWindowKindDocument = 0x8,
    kWindowKindDialog = 0x10,
    kWindowKindObjectOwned = 0x100,
    kWindowKindColourSet = 0x20000,
    kWindowKindFrameStack = 0x100000,
    kWindowKindPalette = 0x80000000u,
};

// The smallest reference value that can name a record; smaller values are
// ordinary numbers that other windows keep there.
constexpr int32_t kWindowObjectFirstRefValue = 256;

// The list part: links, kind bits and the five list operations. The list
// head is a record of this part alone (kind 1). The list operations take
// the record they are called through first and do not use it.
struct WindowObjectLink {
    WindowObjectLink* next = nullptr;
    WindowObjectLink* prev = nullptr;
    uint32_t kind_flags = 0;
    // Inserts `node` directly after `position`.
    void (*link)(WindowObjectLink* self, WindowObjectLink* position, WindowObjectLink* node) = nullptr;
    // Joins the node's neighbours; the node itself is left as it was.
    void (*unlink)(WindowObjectLink* self, WindowObjectLink* node) = nullptr;
    // Makes `head` an empty list (both links point to head).
    void (*list_init)(WindowObjectLink* self, WindowObjectLink* head) = nullptr;
    bool (*list_is_empty)(WindowObjectLink* self, WindowObjectLink* head) = nullptr;
    // Members after head, head not counted.
    int32_t (*list_count)(WindowObjectLink* self, WindowObjectLink* head) = nullptr;
};

// What the mouse_region callback answers.
enum : int16_t {
    kMouseRegionNone = 0,  // nothing filled
    kMouseRegionAdd = 1,   // filled: add it to the others
    kMouseRegionFinal = 2, // filled, and it is the whole region
};

// The common record. Events passed to callbacks may be changed by them (the
// point of a click or cursor event is made local before the call).
struct WindowObject : WindowObjectLink {
    OktWindowRecord* window = nullptr;
    // The window's reference value before the record bound itself; for the
    // object-owned kind, the reference value of the owning control
    // (window_object_owner_from_ref_value).
    int32_t saved_ref_value = 0;
    uint8_t shown = 0;      // shown by the shell (floating kinds); cleared by attach
    uint8_t wants_idle = 0; // the idle callback is to be called; cleared by attach
    void (*attach)(WindowObject* object, OktWindowRecord* window) = nullptr;
    void (*detach)(WindowObject* object) = nullptr;
    // Idle work while front-most among the idle-wanting records: the sleep
    // in ticks it wants.
    int16_t (*idle)(WindowObject* object, OktEventRecord* event) = nullptr;
    // Draws; called between begin-update and end-update with the window's
    // port current.
    void (*update)(WindowObject* object, OktEventRecord* event) = nullptr;
    // Bit 0 of the event's modifiers set: activate; clear: deactivate.
    void (*activate)(WindowObject* object, OktEventRecord* event) = nullptr;
    // A mouse-down in the content; the point is already local.
    void (*click)(WindowObject* object, OktEventRecord* event) = nullptr;
    void (*mouse_up)(WindowObject* object, OktEventRecord* event) = nullptr;
    // The mouse is over the content (point local): sets the cursor.
    void (*cursor)(WindowObject* object, OktEventRecord* event) = nullptr;
    // Fills `region` (window-local) where the mouse may move without waking
    // the loop; answers kMouseRegionNone, kMouseRegionAdd or kMouseRegionFinal.
    int16_t (*mouse_region)(WindowObject* object, OktPoint local, bool under_mouse,
                            OktRegion* region) = nullptr;
    void (*close_box)(WindowObject* object) = nullptr;
    void (*drag)(WindowObject* object, OktEventRecord* event) = nullptr;
    void (*grow)(WindowObject* object, OktEventRecord* event) = nullptr;
    // True for the zoom-out box (part 8).
    void (*zoom)(WindowObject* object, bool zoom_out) = nullptr;
};

// Document windows (kind 0x8).
struct DocumentWindowObject : WindowObject {
    DocumentRecord* document = nullptr; // null while none
};

// The object-owned kind (0x100): the one drop-down popup window, whose owner
// is the control that popped it up.
struct OwnedWindowObject : WindowObject {
    uint32_t owner_data = 0; // the owner's; cleared by init and on deactivation
};

// Floating windows (0x4) and the kinds built on them.
struct FloatingWindowObject : WindowObject {
    int16_t menu_item = 0;  // item of `menu` checked while shown; <= 0 none
    uint8_t was_shown = 0;  // shown when all palettes were hidden
    uint8_t restorable = 0; // the show-palettes command may show it again
    OktMenuHandle menu = nullptr;
    // The framework's show or hide, nothing else (`shown` is left alone).
    void (*show_hide)(WindowObject* object, bool show) = nullptr;
    // Hides a visible window, else shows it in front; the close box's answer,
    // or true when shown.
    bool (*toggle)(WindowObject* object) = nullptr;
};

// Dialog windows (0x10) and the colour-set, frame-stack and palette windows
// built on them; those owners append their own fields after item_hit.
struct DialogWindowObject : FloatingWindowObject {
    void (*item_hit)(WindowObject* object, int16_t item, OktEventRecord* event) = nullptr;
};

// The control that owns the object-owned window (the drop-down list
// control). Its operations in slot order; HandleKey is operation 3 and
// answers whether it took the key.
class WindowObjectOwner {
  public:
    WindowObjectOwner();
    WindowObjectOwner(const WindowObjectOwner&) = delete;
    WindowObjectOwner& operator=(const WindowObjectOwner&) = delete;
    virtual ~WindowObjectOwner();
    virtual void Draw(OktEventRecord* event) = 0;
    virtual void Activate(OktEventRecord* event) = 0;
    virtual void Idle(OktEventRecord* event) = 0;
    virtual bool HandleKey(OktEventRecord* event) = 0;
    virtual void Click(OktEventRecord* event) = 0;
    // The 32-bit value the owner is named by in `saved_ref_value`.
    int32_t ref_value() const { return ref_value_; }

  private:
    int32_t ref_value_ = 0;
};
// The live owner named by `ref_value`, or null.
WindowObjectOwner* window_object_owner_from_ref_value(int32_t ref_value);

// The list of every record, front to back. Its head is made empty by
// window_object_list_init at start-up and lives to the end of the process.
extern WindowObjectLink window_object_list;
void window_object_list_init();

// Clears `kind_flags` and fills the record for one of the nine kinds; any
// other value leaves the record untouched apart from the cleared flags. The
// record must be of the kind's type: DocumentWindowObject for 0x8,
// OwnedWindowObject for 0x100, FloatingWindowObject for 0x4,
// DialogWindowObject (or a record built on it) for 0x10 and the kinds built
// on it, WindowObject for 0x2, WindowObjectLink for 0x1.
void window_object_init(WindowObjectLink* object, uint32_t kind);
// True when any of `bits` is set in `kind_flags`.
bool window_object_has_flag(const WindowObjectLink* object, uint32_t bits);

// The front member of the list and the one behind `object`; null at the end.
WindowObject* window_object_first();
WindowObject* window_object_next(const WindowObject* object);
// Moves the record to the front of the list.
void window_object_move_to_front(WindowObject* object);

// The window's record: null for a null window, for a system window (kind
// below 0), and unless the reference value names a live record bound to this
// same window.
WindowObject* window_object_from_window(OktWindowRecord* window);
bool is_document_window(OktWindowRecord* window); // record with bit 0x8
bool is_floating_window(OktWindowRecord* window); // record with bit 0x4
// The brush-creator marker of a document window's document; false for any
// other window and for a document window without a document.
bool is_document_window_flag864(OktWindowRecord* window);
// The front-most document window of the framework's window list, or null.
OktWindowRecord* find_first_document_window();
// Walking the framework's list front to back up to the first document
// window: the last floating window met, or null.
OktWindowRecord* last_floating_window();
// Brings the window to the front, then its record to the front of the list.
void select_window_object(OktWindowRecord* window);
// Begin-update, the window's port, the record's update with an update event
// made for it (code 6, the window as message), end-update.
void redraw_window_object(OktWindowRecord* window);
// The minimum tracking size of a brush-creator canvas's document window
// (h = 737 wide, v = 516 high) into *min_track_size: true; false, leaving it
// alone, for any other window.
bool document_min_size(OktWindowRecord* window, OktPoint* min_track_size);
