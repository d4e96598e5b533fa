// shell/prefs_page_frame.h: what every page of the preferences does around
// its own items: the dialog opened at the remembered position, its etched
// separators, the page pop-up (menu 183) bound to the page's number, the
// greyed menu bar while it runs, and the event loop that hands other
// windows' events to the modal dispatcher. User-interface thread only.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "shell/popup_binding.h"

struct OktDialogRecord;
struct OktEventRecord;

class PrefsPageFrame {
  public:
    // Opens dialog `dialog_id` for page `page`, with its page pop-up at
    // `popup_item` and etched separators at `separators`. ok() is false
    // when the dialog cannot be opened.
    PrefsPageFrame(int16_t dialog_id, int16_t page, int16_t popup_item,
                   std::initializer_list<int16_t> separators);
    // Frees the pop-up bindings, remembers the position, disposes the
    // dialog and gives the menu bar back.
    ~PrefsPageFrame();
    PrefsPageFrame(const PrefsPageFrame&) = delete;
    PrefsPageFrame& operator=(const PrefsPageFrame&) = delete;

    bool ok() const { return dialog_ != nullptr; }
    OktDialogRecord* dialog() const { return dialog_; }
    // Arrow cursor, the dialog shown with its default-button ring, the menu
    // bar greyed.
    void show();

    // Waits for the next item the user hits in the page: true with *item
    // (0 when the event hit none); false when the modal dispatcher or an
    // idle hook that says stop ends the page (as Cancel).
    bool next_item(int16_t* item, OktEventRecord* event);
    // For a hit of the page pop-up: the page chosen, or 0 when the choice
    // did not change.
    int16_t choose_page();
    // Puts the page pop-up back on this page (a refused page change).
    void stay_on_page();

  private:
    OktDialogRecord* dialog_ = nullptr;
    int16_t dialog_id_ = 0;
    int16_t page_ = 0;
    int16_t chosen_page_ = 0; // the page pop-up's variable
    PopupBinding pages_;
    bool shown_ = false;
};
