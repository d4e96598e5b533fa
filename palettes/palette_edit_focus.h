// palettes/palette_edit_focus.h: what a palette text field gives the focus
// operations of palette_obj.h (set_focused_edit_text,
// palette_object_send_command, the caret idle).
//
// Two classes can hold the keys: edit_text_object (type 27, its own field)
// and slider_object (type 8, its value box). Each also derives from
// palette_edit_focus, so that the focus code reaches the field's text record
// and command without knowing the class. User-interface thread only.
#pragma once
#include <cstdint>

class palette_obj;
struct OktEditRecord;

class palette_edit_focus {
  public:
    virtual ~palette_edit_focus() = default;
    // The field's text-edit record, or null while it has none. The focus code
    // deactivates it on a commit and gives it the caret's idle time.
    virtual OktEditRecord* FocusEditRecord() = 0;
    // The counted command name a commit sends (the empty name sends nothing
    // the dispatcher knows).
    virtual const uint8_t* FocusCommandName() const = 0;

  protected:
    // No state of its own: copies of the classes copy nothing here.
    palette_edit_focus() = default;
    palette_edit_focus(const palette_edit_focus&) = default;
    palette_edit_focus& operator=(const palette_edit_focus&) = default;
};

// The field of an object that can hold the keys, or null (no object, or one
// of another class).
palette_edit_focus* palette_edit_focus_of(palette_obj* object);
