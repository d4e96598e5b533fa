// script/playback_services.h: what the player asks of subsystems that are
// not built yet. Each answers "not available" until its subsystem replaces it.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct OktEventRecord;
struct OktWindowRecord;

// True when the clipboard holds a picture (no clipboard yet: false).
bool clipboard_holds_picture();
// Enables or disables the whole menu bar while a script plays (the menu
// bar's owner replaces this; until then nothing changes).
void set_menu_bar_enabled(bool enabled);
// Makes the whole canvas the document's selection, marked rectangular (no
// selection code yet: nothing changes).
void set_rectangular_selection_to_canvas(DocumentRecord* document);
// Opens the undo step of a stroke about to be painted (no stroke driver yet:
// nothing is opened).
void prepare_stroke_undo(int16_t command);

// The program's side of a window: the document, palette and dialog windows
// of the application shell, each with its click handler.
class WindowObject {
  public:
    virtual ~WindowObject() = default;
    // A mouse-down in the window's content at `local` (window coordinates).
    virtual void Click(const OktEventRecord& event, OktPoint local) = 0;
    // Redraws what the window's update region holds.
    virtual void Update() = 0;
};
// The window's object, or null (no window objects yet: always null).
WindowObject* window_object_from_window(OktWindowRecord* window);
