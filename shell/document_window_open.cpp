// shell/document_window_open.cpp: new documents, their untitled names, and
// opening and closing their windows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "layers/selection_state.h"
#include "materials/pattern_library.h"
#include "media/impasto_lighting_dialog.h"
#include "mosaic/clone_source.h"
#include "platform/okt_controls.h"
#include "platform/okt_files.h"
#include "platform/okt_fonts.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "script/player.h"
#include "shell/alerts.h"
#include "shell/cursor_feedback.h"
#include "shell/dialog_slider.h"
#include "shell/document_window.h"
#include "shell/document_window_internal.h"
#include "shell/docwin_services.h"
#include "shell/filecmds_services.h"
#include "shell/frontview_services.h"
#include "shell/program_folder.h"
#include "shell/render_services.h"
#include "shell/save_questions.h"
#include "shell/toolbox.h"
#include "shell/view_navigation.h"
#include "shell/view_scale.h"
#include "shell/window_object.h"
#include "shell/window_title.h"

// Builds document records, gives them windows and takes both down again. A new untitled document
// is named, allocated and passed to open_document_window, which creates a hidden window, measures
// its frame, sizes it, links window, object and document, and then adds the document to the ring
// headed here. Closing runs the other way: controls and window go first, then the ring entry and
// menu slot, then the picture, after which another document comes to the front. The head points to
// itself when nothing is open.
CircularList open_documents{&open_documents, &open_documents};
// The number is used up when a name is made, so a document that then fails to open leaves a gap.
int16_t untitled_counter = 1;
DocumentRecord* window_menu_documents[kWindowMenuDocumentSlots] = {};

namespace {

constexpr int16_t kMessageNoMemory = 11;
constexpr int16_t kMessageNoDocument = 73;
constexpr int16_t kUntitledList = 1, kUntitledIndex = 6;
constexpr int16_t kCreatorList = 800, kCreatorIndex = 1;

// The zoom slider: 1 % to 1600 % as log10 of the zoom in 16.16 (-2.0 to
// log10(16) rounded), in steps of 1/64.
constexpr OktFixed kZoomLogMinimum = -2 * 65536;
// log10(16) is about 1.20412, and times 65536 that is 78913.2.
constexpr OktFixed kZoomLogMaximum = 78913;
// One step is 1024, which multiplies the zoom by 10^(1/64), about 1.037.
constexpr OktFixed kZoomSliderStep = 65536 / 64;

// Only the front window's slider can be moved by hand.
void zoom_slider_changed(DialogSlider*)
{
    apply_zoom_slider();
}

// "<percent>%" of 10^value x 100, rounded.
void format_zoom_slider_value(OktFixed value, uint8_t* text, bool)
{
    // A value of 0 gives 100 %, -131072 gives 1 % and 19728 gives 200 %.
    const long percent = std::lround(std::pow(10.0, value / 65536.0) * 100.0);
    // The first byte holds the length, so the characters start at text + 1 and the buffer needs
    // 256 bytes.
    const int length = std::snprintf(reinterpret_cast<char*>(text + 1), 255, "%ld%%", percent);
    // snprintf returns the untruncated length, or a negative number on error; the clamp keeps the
    // length byte within the 254 characters that fit.
    text[0] = uint8_t(std::clamp(length, 0, 254));
}

// The frame's widths around the content of `window` (left, top, right,
// bottom, as the structure region exceeds the content).
OktRect window_frame_widths(OktWindowRecord* window)
{
    OktRect structure{};
    OktGetRegionBounds(window->strucRgn, &structure);
    const OktRect& content = window->contentRect;
    // Content top 122 with structure top 100 gives a top width of 22.
    return OktRect{int16_t(content.top - structure.top), int16_t(content.left - structure.left),
                   int16_t(structure.bottom - content.bottom), int16_t(structure.right - content.right)};
}

// The content rectangle (global) of a new window for `document`.
OktRect new_window_bounds(const DocumentRecord& document, OktWindowRecord* window)
{
    OktRect area{};
    get_free_document_area(&area);
    const OktRect frame = window_frame_widths(window);
    // One extra pixel is left at the top and left: area top 20 with a frame width of 22 puts the
    // content at 43.
    area.top = int16_t(area.top + 1 + frame.top);
    area.left = int16_t(area.left + 1 + frame.left);
    area.bottom = int16_t(area.bottom - frame.bottom);
    area.right = int16_t(area.right - frame.right);
    const OktPoint size = new_window_content_size(document, area);
    return OktRect{area.top, area.left, int16_t(area.top + size.v), int16_t(area.left + size.h)};
}

void create_document_scroll_bars(OktWindowRecord* window, const DocumentChromeLayout& layout)
{
    static const uint8_t kNoTitle[1] = {0};
    const OktRect vertical{layout.vertical_scroll.top, layout.vertical_scroll.left,
                           layout.vertical_scroll.bottom, layout.vertical_scroll.right};
    OktRect horizontal = layout.horizontal_scroll;
    // The bar begins no further left than this limit, even if the layout puts it there.
    horizontal.left = std::max<int16_t>(horizontal.left, int16_t(kHorizontalScrollCreate));
    OktControl* v =
        OktNewControl(window, &vertical, kNoTitle, false, 0, 0, 0, kOktScrollBarProc, kVerticalScrollRef);
    OktControl* h =
        OktNewControl(window, &horizontal, kNoTitle, false, 0, 0, 0, kOktScrollBarProc, kHorizontalScrollRef);
    remember_scroll_bars(window, h, v);
}

void set_new_window_view(DocumentRecord* document, const OktRect& content)
{
    document->window_rect = content;
    document->view_width = content.right - content.left;
    document->view_height = content.bottom - content.top;
    // 0x10000 is 1.0 in 16.16, so the view starts at 100 % with an identity rotation.
    document->zoom = 0x10000;
    document->rotation_angle = 0;
    const int32_t identity[4] = {0x10000, 0, 0, 0x10000};
    std::copy(identity, identity + 4, document->rotation);
    // The centre of the content is paired with the centre of the picture. Halving is done in whole
    // pixels before scaling, so a width of 641 gives 320.
    document->window_origin = {((content.left + content.right) / 2) * 65536,
                               ((content.top + content.bottom) / 2) * 65536};
    document->picture_origin = {(document->width / 2) * 65536, (document->height / 2) * 65536};
    // The sizes, zoom, rotation and origins above must be set before the view is computed from
    // them.
    recompute_view(document, 0);
    if (document->brush_creator_canvas == 0)
        compute_scroll_extents(document);
}

// Releases a document that never got its window.
bool fail_document_open(DocumentRecord* document, WindowObject* object)
{
    // The object has not been attached yet on this path, so it is deleted without a detach; null
    // is allowed. The document is released too, so the caller must not touch it after the false
    // result.
    delete static_cast<DocumentWindowObject*>(object);
    picture_release(document);
    return false;
}

DocumentRecord* document_of_node(CircularList* node)
{
    // The cast holds only for nodes inside a document, never for the ring's head.
    return static_cast<DocumentRecord*>(static_cast<FloaterRecord*>(node));
}

} // namespace

// Rebuilt from the open documents in window order, so a closed document
// leaves no gap and a document past the last slot simply has none.
void rebuild_window_menu_documents()
{
    int slot = 0;
    for (CircularList* node = open_documents.next; node != &open_documents; node = node->next) {
        DocumentRecord* document = document_of_node(node);
        if (document->window != nullptr && document->brush_creator_canvas == 0 &&
            slot < kWindowMenuDocumentSlots)
            window_menu_documents[slot++] = document;
    }
    // Clearing the unused slots drops pointers left from a longer list.
    std::fill(window_menu_documents + slot, window_menu_documents + kWindowMenuDocumentSlots, nullptr);
}

int32_t open_document_count()
{
    return list_count(&open_documents);
}

DocumentRecord* new_document_record(int16_t width, int16_t height, double resolution, int16_t width_units,
                                    int16_t height_units, int16_t resolution_units, uint32_t paper_color,
                                    const OktFileSpec* file, int16_t flags)
{
    // picture_new takes the height first, unlike this function. The mask sets the colour's top
    // byte, so 0x00FFFFFF becomes 0xFFFFFFFF.
    DocumentRecord* document =
        picture_new(height, width, file, nullptr, paper_color | 0xFF000000u, uint8_t(flags != 0));
    if (document == nullptr)
        return nullptr;
    document->resolution = float(resolution);
    document->unit_codes[0] = width_units;
    document->unit_codes[1] = height_units;
    document->unit_codes[2] = resolution_units;
    document->has_selection = 0;
    document->selection_from_paths = 0;
    list_init(&document->paths);
    document->paper_color = paper_color | 0xFF000000u;
    return document;
}

OktFileSpec next_untitled_file_spec()
{
    OktFileSpec file;
    uint8_t base[256] = {};
    // The name is data to the format, never the format itself.
    OktGetIndString(base, kUntitledList, kUntitledIndex);
    char text[256];
    // The base name carries its length in its first byte, which limits how much is printed. Base
    // "Blank" with counter 3 gives "Blank-3", length 7.
    const int length = std::snprintf(text, sizeof text, "%.*s-%d", int(base[0]),
                                     reinterpret_cast<const char*>(base + 1), int(untitled_counter));
    // A name that would need 257 characters was cut to 255 by the buffer, and the clamp makes the
    // length byte agree.
    file.name[0] = uint8_t(std::clamp(length, 0, 255));
    std::memcpy(file.name + 1, text, file.name[0]);
    ++untitled_counter;
    get_program_folder(&file.volume, &file.parID, nullptr);
    return file;
}

bool new_untitled_document(int16_t width, int16_t height, double resolution, const int16_t units[3],
                           uint32_t paper_color, int16_t, bool brush_creator)
{
    leave_full_screen_mode();
    OktFileSpec file;
    if (brush_creator) {
        // The brush creator's canvas takes a fixed name and leaves the untitled counter alone.
        OktGetIndString(file.name, kCreatorList, kCreatorIndex);
        get_program_folder(&file.volume, &file.parID, nullptr);
    } else {
        file = next_untitled_file_spec();
    }
    DocumentRecord* document =
        new_document_record(width, height, resolution, units[0], units[1], units[2], paper_color, &file, 1);
    if (document == nullptr) {
        alert_message(kMessageNoDocument);
        return false;
    }
    // This must be set before the window opens, because sizing, scroll extents, the zoom slider
    // and showing the window all depend on it.
    document->brush_creator_canvas = uint8_t(brush_creator);
    // The document has already been released when this fails, so nothing is cleaned up here.
    if (!open_document_window(document))
        return false;
    if (brush_creator) {
        // The handler is made last, so it receives a document that already has its window.
        document->brush_creator_handler = brush_creator_handler_new(document);
        if (document->brush_creator_handler != nullptr)
            brush_creator_handler_activate(document->brush_creator_handler, true);
    }
    return true;
}

OktPoint new_window_content_size(const DocumentRecord& document, const OktRect& free_area)
{
    int16_t image_h = document.width, image_v = document.height;
    picture_zoom_point(document, &image_h, &image_v);
    const int32_t free_width = free_area.right - free_area.left;
    const int32_t free_height = free_area.bottom - free_area.top;
    // A creator canvas gets its image plus margins and scroll bar, whatever the free area is.
    if (document.brush_creator_canvas != 0) {
        return OktPoint{int16_t(image_v + kCreatorMarginTop + kCreatorMarginBottom + kScrollBarSize),
                        int16_t(image_h + kCreatorMarginLeft + kCreatorMarginRight + kScrollBarSize)};
    }
    // Factors are tried in table order and the first that fits both ways wins. For an image 1000
    // wide, a factor of 0.5 asks for 500 plus the scroll bar, but never less than the minimum
    // side.
    for (const double factor : kNewWindowZoomFactors) {
        const int32_t width =
            std::max<int32_t>(int32_t(image_h * factor) + kScrollBarSize, kMinimumWindowSide);
        const int32_t height =
            std::max<int32_t>(int32_t(image_v * factor) + kScrollBarSize, kMinimumWindowSide);
        if (width <= free_width && height <= free_height)
            return OktPoint{int16_t(height), int16_t(width)};
    }
    // No factor fitted, so the window takes the whole free area.
    return OktPoint{int16_t(free_height), int16_t(free_width)};
}

bool open_document_window(DocumentRecord* document)
{
    leave_full_screen_mode();
    clear_brush_cursor_if_brush_tool();

    // The nothrow form returns null when memory runs out, which the test below needs.
    auto* object = new (std::nothrow) DocumentWindowObject;
    if (object == nullptr) {
        alert_message(kMessageNoMemory);
        return fail_document_open(document, nullptr);
    }
    window_object_init(object, kWindowKindDocument);

    uint8_t title[256];
    OktGetIndString(title, kUntitledList, kUntitledIndex);
    // The new window goes behind the last floating one so that palettes stay above it.
    OktWindowRecord* palette = last_floating_window();
    if (OktWindowRecord* old_front = g_front_document_window) {
        OktHiliteWindow(old_front, false);
        draw_document_window_chrome(old_front);
    }
    // Frame widths can be measured only on an existing window, so it is made hidden at a throwaway
    // size and then moved and sized.
    OktRect provisional{100, 100, 200, 200};
    OktWindowRecord* window = OktNewCWindow(nullptr, &provisional, title, false, kOktDocumentProc,
                                            palette != nullptr ? palette : kOktInFront, true, 0);
    if (window == nullptr)
        return fail_document_open(document, object);
    const OktRect bounds = new_window_bounds(*document, window);
    OktMoveWindow(window, bounds.left, bounds.top, false);
    OktSizeWindow(window, int16_t(bounds.right - bounds.left), int16_t(bounds.bottom - bounds.top), false);

    // Later calls such as layout_document_window receive only the window, so the links are made
    // before them.
    object->attach(object, window);
    object->document = document;
    document->window = window;
    document->window_object = object;

    // The font calls below act on the current port.
    OktSetPort(window);
    const DocumentChromeLayout layout = document_chrome_layout(*document, window->portRect);
    set_new_window_view(document, layout.content);
    OktTextFont(kChromeFont);
    OktTextSize(kChromeFontSize);
    create_document_scroll_bars(window, layout);
    if (document->brush_creator_canvas == 0) {
        // The slider is given the address of a field in the document, so it must be disposed
        // before the document is released.
        document->zoom_slider = slider_new(layout.zoom_slider, kZoomLogMinimum, kZoomLogMaximum,
                                           &document->zoom_slider_value, window, zoom_slider_changed, nullptr,
                                           format_zoom_slider_value, kZoomSliderStep, false);
    }

    layout_document_window(window);
    update_rotation_display(true);
    update_scroll_bars(window);
    update_document_window_title(window, document);

    // Cleared after the setup, so that laying out the window does not count as an edit.
    document->changed = 0;
    // Inserting after the head's previous node puts the document at the end of the ring.
    list_insert_after(open_documents.previous, document);
    if (document->brush_creator_canvas == 0)
        rebuild_window_menu_documents();
    // A creator canvas's window is not shown here.
    if (document->brush_creator_canvas == 0)
        OktShowWindow(window);

    OktHiliteWindow(window, true);
    set_front_document(document, window);
    draw_document_window_chrome(window);
    // zoom_to_fit is given no document, so it follows set_front_document.
    if (document->brush_creator_canvas == 0)
        zoom_to_fit();
    return true;
}

bool close_front_document()
{
    DocumentRecord* document = g_front_document;
    OktWindowRecord* window = g_front_document_window;
    // With nothing to close the result is true; false is returned only when ask_save_changes
    // refuses.
    if (window == nullptr || document == nullptr)
        return true;
    // While a script plays, the document closes without the question. Otherwise a frame stack has
    // its frame handled in place of being asked about.
    if (playback_state().playing == 0) {
        if (document->frame_stack != nullptr)
            frame_stack_frame_valid(document->frame_stack);
        else if (!ask_save_changes(document))
            return false;
    }
    // An open lighting dialog on the picture's settings ends first.
    impasto_lighting_dialog_end_for(document);
    // This waits until the close is certain, so a refused close stays in full screen, and it
    // precedes the window's disposal.
    leave_full_screen_mode();
    int16_t creator_button = 0;
    if (document->brush_creator_canvas != 0) {
        // The button is noted now so that the tool can be selected again once the canvas is gone.
        creator_button = current_toolbox_button();
        brush_creator_handler_release(document->brush_creator_handler);
        document->brush_creator_handler = nullptr;
    }
    clear_brush_cursor_if_brush_tool();
    if (document->frame_stack != nullptr)
        close_frame_stack(document);
    slider_dispose(document->zoom_slider);
    document->zoom_slider = nullptr;
    dispose_zoom_field(document);

    // Kept in a local because the document's field is cleared before the object is detached and
    // deleted.
    WindowObject* object = document->window_object;
    // The remembered bars are forgotten before the controls are destroyed, so no pointer to them
    // is left behind.
    remember_scroll_bars(window, nullptr, nullptr);
    OktKillControls(window);
    OktDisposeWindow(window);
    document->window = nullptr;
    document->window_object = nullptr;
    g_front_document_window = nullptr;
    if (object != nullptr) {
        object->detach(object);
        delete static_cast<DocumentWindowObject*>(object);
    }
    // Unlinking comes before the rebuild, so the menu slots hold no pointer to the document when
    // it is released.
    list_unlink(document);
    rebuild_window_menu_documents();
    // What derives from the clone source goes before the document does.
    const bool was_clone_source = clone_source_closing(document);
    // Read now because the document is gone when the answer is needed.
    const bool was_creator = document->brush_creator_canvas != 0;
    if (g_front_document == document)
        g_front_document = nullptr;
    picture_release(document);

    OktWindowRecord* next_window = find_first_document_window();
    DocumentRecord* next = next_window != nullptr ? document_for_window(next_window) : nullptr;
    // With no usable window found in front, the last document in the ring takes over; its window
    // may be null, which the next test allows for.
    if (next == nullptr && !list_is_empty(&open_documents)) {
        next = document_of_node(open_documents.previous);
        next_window = next->window;
    }
    if (next_window != nullptr) {
        select_document_window(next_window);
        OktSetPort(next_window);
        OktHiliteWindow(next_window, true);
    }
    // Both values are null when no document is left.
    set_front_document(next, next_window);

    if (was_creator)
        select_tool_by_button(creator_button);
    // The current pattern, if there is one, becomes the clone source in place of the closed
    // document.
    if (was_clone_source)
        if (DocumentRecord* pattern = current_pattern_document())
            set_clone_source_command(pattern);
    return true;
}

void select_document_window(OktWindowRecord* window)
{
    if (window == nullptr)
        return;
    // Going behind the last palette brings the window above other documents without covering the
    // palettes.
    if (OktWindowRecord* palette = last_floating_window())
        OktSendBehind(window, palette);
    else
        OktBringToFront(window);
    if (WindowObject* object = window_object_from_window(window))
        window_object_move_to_front(object);
}

void get_free_document_area(OktRect* area)
{
    OktGetRegionBounds(OktGetGrayRgn(), area);
    OktRect palette{};
    // A palette counts as docked when its edge lies within 2 pixels of the area's: with the area
    // at 0, a left edge of 2 docks and 3 does not.
    if (docked_palette_rect(1, &palette) && std::abs(palette.left - area->left) <= 2)
        area->left = palette.right;
    if (docked_palette_rect(3, &palette)) {
        if (std::abs(palette.top - area->top) <= 2)
            area->top = palette.bottom;
        else if (std::abs(palette.bottom - area->bottom) <= 2)
            area->bottom = palette.top;
    }
    // A palette moving the right edge can bring that edge to one in an earlier slot, so passes
    // repeat until nothing moves. With the edge at 1000, slot 6 at 800 to 900 and slot 7 at 900 to
    // 1000, the first pass gives 900, the second 800 and the third ends the loop.
    for (bool moved = true; moved;) {
        moved = false;
        // The scan stops at the first slot for which no docked rectangle is reported.
        for (int16_t slot = 6; docked_palette_rect(slot, &palette); ++slot) {
            // Requiring the palette to start left of the edge makes every move shrink the area.
            // Without it, a palette at most 2 pixels wide would match again forever.
            if (palette.left < area->right && std::abs(palette.right - area->right) <= 2) {
                area->right = palette.left;
                moved = true;
            }
        }
    }
}
