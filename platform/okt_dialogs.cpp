/*
 * Keeps the four replacement texts and moves text in and out of dialog items through their
 * handles. OktParamText fills a shared table that substitute_param_text reads at each expansion,
 * so a call affects only later expansions. Setting a text first looks for the dialog item that
 * owns the handle, to choose between its edit record and the bare handle, and redraws the item if
 * there is one.
 */
#include "platform/okt_dialogs.h"

#include "platform/okt_dialogs_internal.h"
#include "platform/okt_memory.h"
#include "platform/okt_textedit.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int kParamCount = 4;

std::array<OktCountedText, kParamCount>& param_texts()
{
    static std::array<OktCountedText, kParamCount> texts{};
    return texts;
}

} // namespace

std::vector<uint8_t> substitute_param_text(const uint8_t* text, size_t length, size_t limit)
{
    std::vector<uint8_t> out;
    const auto& params = param_texts();
    for (size_t i = 0; i < length && out.size() < limit; ++i) {
        const uint8_t c = text[i];
        // "^2" gives 2 and picks the third text. "^7" gives 7 and is copied as it stands, as is a
        // caret in last place.
        const int param = i + 1 < length && c == '^' ? text[i + 1] - '0' : -1;
        if (param < 0 || param >= kParamCount) {
            out.push_back(c);
            continue;
        }
        const OktCountedText& p = params[size_t(param)];
        out.insert(out.end(), p.begin() + 1, p.begin() + 1 + p[0]);
        ++i;
    }
    // The loop tests the limit only between steps: 250 bytes plus a 100-byte text make 350, cut
    // here to a limit of 255.
    out.resize(std::min(out.size(), limit));
    return out;
}

void OktParamText(const uint8_t* text0, const uint8_t* text1, const uint8_t* text2, const uint8_t* text3)
{
    auto& params = param_texts();
    const uint8_t* given[kParamCount] = {text0, text1, text2, text3};
    for (int i = 0; i < kParamCount; ++i) {
        OktCountedText& p = params[size_t(i)];
        // Each call replaces all four texts, so a null argument empties its entry.
        p.fill(0);
        if (given[i])
            std::memcpy(p.data(), given[i], size_t(given[i][0]) + 1);
    }
}

void OktSetDialogItemText(OktHandle item, const uint8_t* text)
{
    if (!item)
        return;
    OktDialogRecord* dialog = nullptr;
    int16_t number = 0;
    const bool shown = find_text_item(item, &dialog, &number);
    OktDialogItem* it = shown ? dialog_item(dialog, number) : nullptr;
    if (it && it->edit) {
        // The record takes the text into the same handle and lays it out.
        if (!OktTESetText(text + 1, text[0], it->edit))
            return;
    } else {
        OktSetHandleSize(item, text[0]);
        if (OktMemError() != kOktNoErr)
            return;
        std::memcpy(*item, text + 1, text[0]);
    }
    if (shown)
        redraw_dialog_item(dialog, number);
}

void OktGetDialogItemText(OktHandle item, uint8_t* text)
{
    text[0] = 0;
    if (!item)
        return;
    const int32_t n = std::min(OktGetHandleSize(item), int32_t(255));
    if (n <= 0)
        return;
    std::memcpy(text + 1, *item, size_t(n));
    text[0] = uint8_t(n);
}

void OktSelectDialogItemText(OktDialogRecord* dialog, int16_t item, int16_t start, int16_t end)
{
    const OktDialogItem* it = dialog_item(dialog, item);
    if (!it || !dialog_item_is_edit(*it) || dialog_item_hidden(*it))
        return;
    activate_edit_item(dialog, item, start, end);
}
