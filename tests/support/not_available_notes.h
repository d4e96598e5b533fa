// tests/support/not_available_notes.h: what the user is told when a feature
// is not built yet. While a NotAvailableNotes lives, alerts show on the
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

class NotAvailableNotes {
  public:
    NotAvailableNotes()
    {
        texts().clear();
        if (OktGetResource(OktFourCC("ALRT"), kNoteAlert) == nullptr) {
            outer_file_ = OktCurResFile();
            setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
            opened_ = OktOpenStandardResources() == kOktNoErr;
        }
        OktHeadlessSetIdleHook(&NotAvailableNotes::idle);
    }
    ~NotAvailableNotes()
    {
        OktHeadlessSetIdleHook(nullptr);
        if (opened_)
            while (OktCurResFile() != outer_file_ && OktCurResFile() != 0)
                OktCloseResFile(OktCurResFile());
    }
    NotAvailableNotes(const NotAvailableNotes&) = delete;
    NotAvailableNotes& operator=(const NotAvailableNotes&) = delete;

    // The texts of the notes answered, in order.
    static std::vector<std::string>& texts()
    {
        static std::vector<std::string> seen;
        return seen;
    }

  private:
    static constexpr int16_t kNoteAlert = 2170;
    static constexpr int16_t kNoteTextItem = 2;

    static OktIdleAnswer idle()
    {
        OktWindowRecord* window = OktFrontWindow();
        if (window == nullptr || window->windowKind != kOktDialogKind)
            return kOktIdleStop;
        auto* dialog = static_cast<OktDialogRecord*>(window);
        OktHandle handle = nullptr;
        OktGetDialogItem(dialog, kNoteTextItem, nullptr, &handle, nullptr);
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
