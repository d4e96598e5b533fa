// media/media_dialog_internal.h: the modal run shared by the media folder's
// small dialogs.
#pragma once
#include <cstdint>

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_windows.h"
#include "shell/dialog_support.h"
#include "shell/menu_state.h"
#include "toolkit/system_services.h"

// Owns an open dialog while it runs modally: shows it with its default
// button ringed and the menus off, hands out the items hit, and on every way
// out gives the menus back, disposes of the dialog and updates the menus for
// whatever the dialog changed. The dialog must be filled in first.
class MediaModalDialog {
  public:
    explicit MediaModalDialog(OktDialogRecord* dialog) : dialog_(dialog)
    {
        OktShowWindow(dialog_);
        draw_default_button_ring(dialog_);
        disable_menus_for_modal(true);
    }
    ~MediaModalDialog()
    {
        disable_menus_for_modal(false);
        OktDisposeDialog(dialog_);
        update_menus();
    }
    MediaModalDialog(const MediaModalDialog&) = delete;
    MediaModalDialog& operator=(const MediaModalDialog&) = delete;

    // The next item hit, through the standard filter; 0 when the dialog was closed.
    int16_t next_item()
    {
        int16_t item = 0;
        OktModalDialog(standard_dialog_filter, &item);
        return item;
    }

  private:
    OktDialogRecord* dialog_;
};
