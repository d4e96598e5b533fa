// layers/floater_dialogs_internal.h: the frame the three floater dialogs
// share: opening with the floater's name, position and link text, the loop's
// common items, reading the fields on OK and the one undoable change they
// end in. User-interface thread only.
#pragma once
#include <cstdint>

struct FloaterRecord;
struct OktDialogRecord;

// The items every floater dialog has.
enum : int16_t {
    kFloaterDialogOk = 1,
    kFloaterDialogCancel = 2,
    kFloaterDialogName = 3,
    kFloaterDialogTop = 4,
    kFloaterDialogLeft = 5,
    kFloaterDialogLink = 6,
};

// What the fields hold.
struct FloaterDialogValues {
    uint8_t name[256] = {};
    int16_t top = 0, left = 0;
    uint8_t link[256] = {};
};

// What a common item did.
enum class FloaterDialogStep : uint8_t {
    Continue, // handled, or not one of the common items
    Accept,   // OK, with the fields read and valid
    Cancel,
};

class FloaterDialogFrame {
  public:
    // `first_label` is the item of the name field's label (the four labels
    // of fields 3 to 6 follow it).
    FloaterDialogFrame(int16_t dialog_id, FloaterRecord* floater, int16_t first_label);
    ~FloaterDialogFrame();
    FloaterDialogFrame(const FloaterDialogFrame&) = delete;
    FloaterDialogFrame& operator=(const FloaterDialogFrame&) = delete;

    // Steps 1 and 2: bounds brought up to date, the dialog opened and filled;
    // false when it cannot be opened.
    bool open();
    OktDialogRecord* dialog() const { return dialog_; }
    // The next item hit (OK dimmed while the name is empty).
    int16_t next_item();
    // OK (fields read; a long name or a bad number keeps the dialog open),
    // Cancel, the labels and the keyboard script of the number fields.
    FloaterDialogStep handle(int16_t item);
    const FloaterDialogValues& chosen() const { return chosen_; }
    // Steps 4 to 8 with the compositing method given.
    void commit(int16_t method);

  private:
    int16_t dialog_id_;
    FloaterRecord* floater_;
    int16_t first_label_;
    OktDialogRecord* dialog_ = nullptr;
    int16_t saved_script_ = 0;
    bool script_switched_ = false;
    FloaterDialogValues initial_;
    FloaterDialogValues chosen_;
};

// The compositing method a dialog passes on: the floater's own for image,
// water-colour and liquid-ink floaters, 0 for any other type.
int16_t floater_dialog_method(const FloaterRecord* floater);
