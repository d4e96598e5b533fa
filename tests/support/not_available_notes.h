// tests/support/not_available_notes.h: what the user is told when a feature
// is not built yet, or by any other note alert. While an AlertNotes (or a
// NotAvailableNotes, for the not-available note 2170) lives, alerts show on the
// headless screen (which the test has set up) from the program's resource
// files (opened here when the test has not), and whenever the program waits
// with a note in front, the note's text as it is drawn is kept and the note
// answered with Return. A wait with no note in front ends at once, so a test that expects
// a note and gets none cannot hang.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/okt_dialogs.h"
#include "platform/okt_dialogs_internal.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "tests/support/silent_alerts.h"

class AlertNotes {
  public:
    // The note `alert_id`, whose text is its item `text_item`.
    AlertNotes(int16_t alert_id, int16_t text_item)
    {
        texts().clear();
        shown_item() = text_item;
        if (OktGetResource(OktFourCC("ALRT"), alert_id) == nullptr) {
            outer_file_ = OktCurResFile();
            setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
            opened_ = OktOpenStandardResources() == kOktNoErr;
        }
        OktHeadlessSetIdleHook(&AlertNotes::idle);
    }
    ~AlertNotes()
    {
        OktHeadlessSetIdleHook(nullptr);
        if (opened_)
            while (OktCurResFile() != outer_file_ && OktCurResFile() != 0)
                OktCloseResFile(OktCurResFile());
    }
    AlertNotes(const AlertNotes&) = delete;
    AlertNotes& operator=(const AlertNotes&) = delete;

    // The texts of the notes answered, in order.
    static std::vector<std::string>& texts()
    {
        static std::vector<std::string> seen;
        return seen;
    }

  private:
    static int16_t& shown_item()
    {
        static int16_t item = 2;
        return item;
    }

    static OktIdleAnswer idle()
    {
        OktWindowRecord* window = OktFrontWindow();
        if (window == nullptr || window->windowKind != kOktDialogKind)
            return kOktIdleStop;
        auto* dialog = static_cast<OktDialogRecord*>(window);
        OktHandle handle = nullptr;
        OktGetDialogItem(dialog, shown_item(), nullptr, &handle, nullptr);
        uint8_t text[256] = {};
        OktGetDialogItemText(handle, text);
        // The text as it is drawn, with the parameter texts in place.
        const std::vector<uint8_t> shown = substitute_param_text(text + 1, text[0], 255);
        texts().emplace_back(shown.begin(), shown.end());
        OktHeadlessPostKey(kOktKeyReturn, '\r', 0, true);
        OktHeadlessPostKey(kOktKeyReturn, '\r', 0, false);
        return kOktIdleContinue;
    }

    LiveAlerts alerts_;
    int16_t outer_file_ = 0;
    bool opened_ = false;
};

class NotAvailableNotes : public AlertNotes {
  public:
    NotAvailableNotes() : AlertNotes(2170, 2) {}
};
