/*
 * Shows the start-up dialog and draws its version text. Opening it replaces one dialog item with a
 * user item whose procedure draws the text, so the procedure must be installed before the dialog
 * is drawn. The text is built once and shared by later calls.
 */
#include "shell/splash.h"

#include <cstdio>
#include <cstring>

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_fonts.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"

namespace {

constexpr int16_t kSplashFont = 21;
constexpr int16_t kSplashSize = 14;

} // namespace

const char* build_splash_text()
{
    static char text[64];
    // Static storage starts zeroed, so a zero first byte means the text is not built yet.
    if (text[0] == 0)
        std::snprintf(text, sizeof text, "%s%s %s%s", "8", "", "", "");
    return text;
}

void splash_text_item_proc(OktDialogRecord* dialog, int16_t item)
{
    OktRect box;
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    const OktPattern pen = OktGetDialogPort(dialog)->pnPat;
    OktTextFont(kSplashFont);
    OktTextSize(kSplashSize);
    OktPenPat(&pen);
    OktMoveTo(box.left, box.bottom);
    const char* text = build_splash_text();
    OktDrawText(text, 0, int16_t(std::strlen(text)));
    OktPenNormal();
    OktTextFont(0);
    OktTextSize(12);
}

OktDialogRecord* open_splash_dialog()
{
    OktDialogRecord* dialog = OktGetNewDialog(kSplashDialogId, nullptr, kOktDialogInFront);
    if (!dialog)
        return nullptr;
    int16_t type = 0;
    OktRect box;
    // The rectangle is read first and handed back below, so the item keeps its place when its kind
    // and procedure change.
    OktGetDialogItem(dialog, kSplashTextItem, &type, nullptr, &box);
    OktSetDialogItem(dialog, kSplashTextItem, kOktUserItem, splash_text_item_proc, &box);
    OktShowWindow(dialog);
    OktSetPort(OktGetDialogPort(dialog));
    OktDrawDialog(dialog);
    return dialog;
}

void close_splash_dialog(OktDialogRecord* dialog)
{
    OktDisposeDialog(dialog);
}
