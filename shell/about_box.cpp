// shell/about_box.cpp: the about box.
#include "shell/about_box.h"

#include "platform/okt_dialogs.h"
#include "platform/okt_memory.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "platform/plat_shell.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/main_event_loop.h"
#include "shell/splash.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"

namespace {

constexpr int32_t kPurgeAfterAbout = 0x800000;

void set_static_text(OktDialogRecord* dialog, int16_t item, const char* text)
{
    OktHandle handle = nullptr;
    OktGetDialogItem(dialog, item, nullptr, &handle, nullptr);
    // A length byte and up to 255 characters, the longest a counted string can be.
    uint8_t counted[256];
    cstr_to_pstr(text, counted);
    OktSetDialogItemText(handle, counted);
}

} // namespace

const char* about_version_text()
{
    return build_splash_text();
}

const char* about_build_text()
{
    return plat_program_version_text();
}

void about_box(uint16_t)
{
    // Both ways out put this file back, so the caller's resource lookups go on as before.
    const int16_t saved_file = OktCurResFile();
    OktUseResFile(app_res_file);
    OktDialogRecord* dialog = open_dialog(kAboutDialogId, nullptr, kOktDialogInFront);
    if (dialog == nullptr) {
        OktUseResFile(saved_file);
        return;
    }
    set_static_text(dialog, kAboutVersionItem, about_version_text());
    set_static_text(dialog, kAboutBuildItem, about_build_text());
    int16_t type = 0;
    OktRect box{};
    // The box is read back so that the item can become a user item in the same place. This comes
    // before the window is shown, so the first drawing already goes through splash_text_item_proc.
    OktGetDialogItem(dialog, kAboutSplashTextItem, &type, nullptr, &box);
    OktSetDialogItem(dialog, kAboutSplashTextItem, kOktUserItem, splash_text_item_proc, &box);
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    // item starts at 0 so that the loop is entered; hits on other items just go round again.
    for (int16_t item = 0; item != kAboutOkItem;)
        OktModalDialog(standard_dialog_filter, &item);
    // Disposed of before the purge, so that the dialog no longer holds its memory by then.
    OktDisposeDialog(dialog);
    OktPurgeMem(kPurgeAfterAbout);
    OktUseResFile(saved_file);
}
