#include "shell/dialog_support.h"

#include "platform/okt_colors.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_fonts.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_theme.h"
#include "toolkit/system_services.h"

namespace {

// The framework's standard modal filter, kept at start-up.
OktModalFilterProc g_standard_filter = nullptr;

OktModalFilterProc standard_filter_proc()
{
    if (g_standard_filter == nullptr)
        install_standard_dialog_filter();
    return g_standard_filter;
}

// A group box's caption starts this far right of the box's left edge, past
// the corner, and the frame is broken this far either side of it.
constexpr int16_t kGroupCaptionIndent = 8;
constexpr int16_t kGroupCaptionPad = 2;

} // namespace

void install_standard_dialog_filter()
{
    OktGetStdFilterProc(&g_standard_filter);
}

bool standard_dialog_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    if (event->what != kOktKeyDown)
        return false;
    return standard_filter_proc()(dialog, event, item);
}

int16_t modal_dialog_item_hit(OktDialogRecord* dialog, OktEventRecord* event)
{
    int16_t item = 0;
    if (standard_dialog_filter(dialog, event, &item))
        return item;
    OktDialogRecord* which = nullptr;
    if (!OktDialogSelect(event, &which, &item) || which != dialog)
        return 0;
    return item;
}

bool dialog_select_event(const OktEventRecord* event, OktDialogRecord* dialog, int16_t* item)
{
    // The framework's dialog selection does exactly this walk for the dialog
    // an event belongs to; a modeless dialog's window object only sees the
    // events of its own dialog, so the answer is the dialog's.
    OktDialogRecord* owner = nullptr;
    int16_t hit = 0;
    if (!OktDialogSelect(event, &owner, &hit) || owner != dialog)
        return false;
    *item = hit;
    return true;
}

void set_list_definition_proc(int16_t ldef_id, OktListDefProc proc)
{
    OktSetListDefProc(ldef_id, proc);
}

void draw_dialog_group_box(OktDialogRecord* dialog, OktPoint top_left, OktPoint bottom_right,
                           int16_t title_item, bool with_title)
{
    OktSetPort(OktGetDialogPort(dialog));
    const int16_t top = top_left.v, left = top_left.h, bottom = bottom_right.v, right = bottom_right.h;
    uint8_t title[256] = {};
    if (with_title) {
        OktHandle text_handle = nullptr;
        OktGetDialogItem(dialog, int16_t(title_item + 1), nullptr, &text_handle, nullptr);
        if (text_handle != nullptr)
            OktGetDialogItemText(text_handle, title);
    }
    OktFontInfo font{};
    OktGetFontInfo(&font);
    // The caption straddles the top edge, its middle on the frame.
    const auto baseline = int16_t(top + (font.ascent - font.descent) / 2);
    const auto caption_top = int16_t(baseline - font.ascent);
    const auto caption_bottom = int16_t(baseline + font.descent);
    // Only the caption's strip is erased, never the inside: the items in the
    // box are the dialog's and must stay. The whole strip goes, as a new
    // caption may be shorter than the old.
    if (with_title) {
        const OktRect strip{caption_top, left, caption_bottom, int16_t(right + 1)};
        OktEraseRect(&strip);
    }
    set_fore_color_rgb(kOktThemeShadow);
    const OktRect shadow{int16_t(top - 1), left, int16_t(bottom - 1), right};
    OktFrameRect(&shadow);
    set_fore_color_rgb(kOktThemeLight);
    const OktRect light{top, int16_t(left + 1), bottom, int16_t(right + 1)};
    OktFrameRect(&light);
    set_fore_color_rgb(0x000000);
    if (!with_title || title[0] == 0)
        return;
    const auto pen = int16_t(left + kGroupCaptionIndent);
    // A caption longer than the box ends in an ellipsis inside it.
    OktTruncString(int16_t(right - pen - kGroupCaptionIndent), title, kOktTruncEnd);
    const OktRect behind_title{caption_top, int16_t(pen - kGroupCaptionPad), caption_bottom,
                               int16_t(pen + OktStringWidth(title) + kGroupCaptionPad)};
    OktEraseRect(&behind_title);
    OktMoveTo(pen, baseline);
    OktDrawString(title);
}

uint16_t fpu_get_control_word()
{
    uint16_t word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}

void fpu_set_control_word(uint16_t word)
{
    __asm__ volatile("fldcw %0" : : "m"(word));
}
