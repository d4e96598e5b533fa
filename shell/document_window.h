// shell/document_window.h: the document windows: new documents and their
// untitled names, opening, closing and bringing windows to the front, their
// size and place, full-screen mode, the chrome (two scroll bars, the zoom
// slider with its zoom field, two groups of picture buttons) and its layout,
// the document kind's window-object callbacks, and the few commands that act
// on the document window itself. The view arithmetic is view_navigation.h's.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

struct DocumentRecord;
struct FloaterRecord;
struct OktControl;
struct OktEventRecord;
struct OktFileSpec;
struct OktWindowRecord;
struct WindowObject;

// ---- Chrome metrics (window pixels)

constexpr int16_t kScrollBarSize = 15;      // both scroll bars; also the grow box
constexpr int16_t kRulerBand = 15;          // rulers shown: a band at the top and the left
constexpr int32_t kHorizontalScrollRef = 1; // scroll bars' reference values
constexpr int32_t kVerticalScrollRef = 2;
constexpr int16_t kHorizontalScrollLeft = 238;   // left edge of the laid-out horizontal bar
constexpr int16_t kHorizontalScrollCreate = 239; // its left edge when it is made
constexpr int16_t kZoomSliderLeft = 55;          // the zoom slider and its field
constexpr int16_t kZoomFieldMinWidth = 50;
constexpr int16_t kZoomSliderWellInset = 2; // the slider's box below the bar's top
constexpr int16_t kZoomSliderWellGap = 3;   // from the slider's box to the zoom field
constexpr int16_t kRightColumnTop = 59;     // vertical bar's top below the button column
constexpr int16_t kRightColumnTopKey = 74;  // ... with the key picture button
constexpr int16_t kMinimumWindowSide = 100; // a new window is never smaller
constexpr int16_t kGrowMinimumSide = 32;    // grow limit of a normal document window
// A brush-creator canvas's margins around its image area.
constexpr int16_t kCreatorMarginTop = 34, kCreatorMarginLeft = 380;
constexpr int16_t kCreatorMarginBottom = 34, kCreatorMarginRight = 9;

// Picture buttons ('PICT' ids): the bottom-left group (the display-mode
// button by the document's flags, then the two fixed ones) and the
// right-hand column (the output-preview and impasto buttons by state).
enum : int16_t {
    kPictDisplayNormal = 20,
    kPictDisplayFrameStack = 21,
    kPictDisplayPattern = 22,
    kPictNavigator = 199,
    kPictZoomPresets = 26,
    kPictRightFirst = 27,
    kPictRightSecond = 28,
    kPictOutputPreviewOn = 29,
    kPictOutputPreviewOff = 173,
    kPictImpastoOff = 31,
    kPictImpastoOn = 32,
};
constexpr uint32_t kKeyPictureType = 0x504B4559; // 'PKEY'
constexpr int16_t kBottomButtonSize = 16, kBottomButtonStep = 17;
constexpr int16_t kRightButtonSize = 14, kRightButtonStep = 15;

// The window menu's document slots.
constexpr int kWindowMenuDocumentSlots = 23;

// Zoom factors a new window tries, largest first.
inline constexpr double kNewWindowZoomFactors[] = {
    1.0, 2.0 / 3.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125, 1.0 / 12.0, 1.0 / 16.0, 1.0 / 20.0, 0.0425};

// ---- Globals

// Every open document, linked through the record's own first links.
extern CircularList open_documents;
extern uint8_t full_screen_mode;
extern uint8_t full_screen_busy; // the frame is being maximized or restored for full screen
extern OktWindowRecord* full_screen_window;
extern int16_t untitled_counter; // the next untitled suffix, from 1
// Documents with a window-menu slot, in window order; null past the last.
extern DocumentRecord* window_menu_documents[kWindowMenuDocumentSlots];
// 0 subtract, 1 add, 2 new selection.
extern int16_t selection_tool_mode;
extern int16_t wand_selection_mode;

// ---- New documents and opening

// A document of the size with the resolution, units and paper colour
// (opaque), its selection and path state cleared; null when it cannot be made.
DocumentRecord* new_document_record(int16_t width, int16_t height, double resolution, int16_t width_units,
                                    int16_t height_units, int16_t resolution_units, uint32_t paper_color,
                                    const OktFileSpec* file, int16_t flags);
// The file place of the next untitled document: "<string 6 of list 1>-<n>"
// in the program's folder, the running number moving on.
OktFileSpec next_untitled_file_spec();
// A new untitled document ("<name>-<n>", or the brush creator's canvas name)
// in its own window: false, after telling the user, when it cannot be made.
bool new_untitled_document(int16_t width, int16_t height, double resolution, const int16_t units[3],
                           uint32_t paper_color, int16_t flags, bool brush_creator);
// Opens the document's window, sized by the first zoom factor that fits the
// free area; on failure the document is released and false answered.
bool open_document_window(DocumentRecord* document);
// The content size (h width, v height) a new window of the document takes
// in the free area (global, the frame already taken off): the image at its
// zoom by the first factor that fits, plus the scroll bars, at least 100 x
// 100; the free area whole when none fits. A brush-creator canvas takes its
// image at 100 % with its margins and bars.
OktPoint new_window_content_size(const DocumentRecord& document, const OktRect& free_area);

// Closes the front document's window (asking to save changes first): false
// when the user cancelled; true also when there was nothing to close.
bool close_front_document();
// Brings the document window to the front behind the floating palettes and
// its window object in front of the other document windows' objects.
void select_document_window(OktWindowRecord* window);
// The frame's client area (global) less the docked palettes at its edges.
void get_free_document_area(OktRect* area);
// Number of open documents.
int32_t open_document_count();

// ---- Full-screen mode

void enter_full_screen_mode(); // leaves it when it is on
void leave_full_screen_mode();

// ---- Chrome

// Draws the chrome active (the front window) or inactive.
void draw_document_window_chrome(OktWindowRecord* window);
// After any size change: the content rectangle, the scroll bars' and the
// slider's places, the window centre, the view transform and visible area.
void layout_document_window(OktWindowRecord* window);
// The controls with reference values 1 (horizontal) and 2 (vertical), or null.
void get_scroll_bars(OktWindowRecord* window, OktControl** horizontal, OktControl** vertical);
// The image area in window coordinates: the content rectangle with its top
// and left moved in by the ruler band when rulers show; nothing for null.
void document_view_origin(const DocumentRecord* document, OktRect* rect);
// The places of the chrome in a window whose port is `port` (local).
struct DocumentChromeLayout {
    OktRect content;           // the image area before rulers
    OktRect horizontal_scroll; // empty for a brush-creator canvas's hidden bars
    OktRect vertical_scroll;
    OktRect zoom_slider;    // the slider's box (its well within the bar)
    OktRect zoom_field;     // the zoom percentage's text box, inside its frame
    OktRect bottom_buttons; // the three 16-pixel buttons
    OktRect right_buttons;  // the 14-pixel column
};
DocumentChromeLayout document_chrome_layout(const DocumentRecord& document, const OktRect& port);
// The window's document, or null for any other window.
DocumentRecord* document_for_window(OktWindowRecord* window);

// ---- Window-object callbacks of the document kind

void document_update(WindowObject* object, OktEventRecord* event);
void document_activate(WindowObject* object, OktEventRecord* event);
void document_close_box(WindowObject* object);
void document_drag(WindowObject* object, OktEventRecord* event);
void document_grow(WindowObject* object, OktEventRecord* event);
void document_zoom_box(WindowObject* object, bool zoom_out);
// The zoom-out size: the image at its zoom plus the chrome, within the
// screen that holds most of the window; stored as the window's standard state.
void standard_window_size(OktWindowRecord* window);

// ---- Drawing and commands

void redraw_document_window(DocumentRecord* document);
// The content rectangle outside the visible image, in the window's background colour.
void paint_view_margins(DocumentRecord* document);
// The margins, then the whole view drawn over the rest of the content.
void draw_document_view(DocumentRecord* document);
// The XOR handles of the front document's selected floaters.
void draw_selected_floater_handles(DocumentRecord* document);
void invalidate_document_windows();
void toggle_tracing_paper();
void toggle_impasto_display();
void clear_canvas_command(DocumentRecord* document);
// The view rebuilt and the whole window drawn again now (View > Redraw); a
// brush-creator canvas asks its handler.
void redraw_document_fully(DocumentRecord* document);
// Copies the source's layers (a document or a group) into the target.
void copy_layers_into_document(FloaterRecord* source, DocumentRecord* target);
// XOR outline of a dragged layer of `size` centred on the (global) point.
void draw_layer_drag_outline(OktPoint point, OktPoint size);

void set_selection_mode(int16_t mode);
int16_t get_selection_mode();
int16_t get_wand_selection_mode();
void set_wand_selection_mode(int16_t mode);
