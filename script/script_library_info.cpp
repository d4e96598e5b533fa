// script/script_library_info.cpp: the script information dialog.
#include "script/script_library_info.h"

#include "script/header_token_ids.h"
#include "script/script_library.h"
#include "script/script_library_scripts.h"
#include "script/script_token.h"
#include "script/session.h"

#include "platform/okt_dates.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_sound.h"
#include "shell/alerts.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Reads the payload of a start-time or artist token when it has the size
// its kind allows; false when the script ends or is damaged there.
bool read_info_token(Session* session, const ScriptToken& header, ScriptHeaderInfo* info)
{
    // The token's length includes its header, so the payload is what remains after it.
    const int32_t payload = header.length - kScriptTokenHeaderSize;
    // The start time is seven 16-bit words, so a payload of exactly 14 bytes is accepted. A token
    // of another size is skipped at the end of the function and leaves has_start_time false.
    if (header.id == kTokenStartTime && payload == int32_t(sizeof info->start_time)) {
        if (session_get_bytes(session, info->start_time.data(), payload, kItemWords16) != kSessionReadDone)
            return false;
        info->has_start_time = true;
        return true;
    }
    // An artist payload runs from 2 bytes, a length byte and one character, up to the 256 that the
    // buffers hold. The upper limit keeps the read below inside stored.
    if (header.id == kTokenArtistName && payload >= 2 && payload <= int32_t(sizeof info->artist)) {
        uint8_t stored[sizeof info->artist];
        if (session_get_payload(session, header, stored) != kSessionReadDone)
            return false;
        // The name must lie inside the token.
        if (stored[0] < payload) {
            // In a 6-byte payload the length byte can be at most 5. A larger one leaves has_artist
            // false, and the artist buffer is not touched.
            std::memcpy(info->artist, stored, size_t(stored[0]) + 1);
            info->has_artist = true;
        }
        // The payload has been read whether or not the name was accepted, so the caller can go on
        // to the next header.
        return true;
    }
    // A token of no interest, or of an unexpected size, must still be passed over so that the next
    // read begins at a header.
    return session_skip_payload(session, header);
}

void set_info_item_text(OktDialogRecord* dialog, int16_t item, const uint8_t* text)
{
    // Starts as null so that an item for which no handle comes back is left alone.
    OktHandle handle = nullptr;
    OktGetDialogItem(dialog, item, nullptr, &handle, nullptr);
    if (handle)
        OktSetDialogItemText(handle, text);
}

void info_counted_text(const std::string& text, uint8_t* counted)
{
    // A length byte holds at most 255, so longer text is cut there. The caller's buffer must have
    // room for 256 bytes.
    const size_t length = text.size() < 255 ? text.size() : 255;
    counted[0] = uint8_t(length);
    std::memcpy(counted + 1, text.data(), length);
}

} // namespace

bool read_script_header_info(int16_t id, ScriptHeaderInfo* info)
{
    uint8_t name[256];
    Session* session = session_open(session_library_files().kind, id, 1, name);
    if (!session)
        return false;
    // A script that ends or is damaged early stops the loop but is no failure: what was found so
    // far is kept and the result is still true. Callers must therefore test has_artist and
    // has_start_time before using the fields.
    for (int n = 0; n < kScriptInfoTokens; ++n) {
        ScriptToken header;
        if (session_get_bytes(session, &header, sizeof header, kItemHeader) != kSessionReadDone ||
            !read_info_token(session, header, info))
            break;
    }
    session_close(session);
    session_free(session);
    return true;
}

void script_start_time_text(const std::array<int16_t, 7>& record, uint8_t* text)
{
    // The record's order, from year to weekday, is that of the fields filled here.
    const OktDateTimeRec date{record[0], record[1], record[2], record[3], record[4], record[5], record[6]};
    uint32_t seconds = 0;
    // The date and time texts are both made from a count of seconds, so the record is converted
    // first.
    OktDate2Secs(&date, &seconds);
    uint8_t day[256], time[256];
    OktDateString(seconds, kOktAbbrevDate, day);
    OktTimeString(seconds, true, time);
    info_counted_text(std::string(reinterpret_cast<const char*>(day + 1), day[0]) + " " +
                          std::string(reinterpret_cast<const char*>(time + 1), time[0]),
                      text);
}

void script_info_dialog(const uint8_t* name)
{
    const int16_t id = find_script_by_name(name);
    ScriptHeaderInfo info;
    if (id < 0 || !read_script_header_info(id, &info))
        return;
    // Both flags are needed: a script that opened may still lack either token among its first six.
    if (!info.has_artist || !info.has_start_time) {
        OktSysBeep(1);
        return;
    }
    OktDialogRecord* dialog = OktGetNewDialog(kScriptInfoDialogId, nullptr, kOktDialogInFront);
    if (!dialog) {
        (void)alert_message(kAlertDialogNotOpened);
        return;
    }
    uint8_t text[256];
    set_info_item_text(dialog, kInfoItemName, name);
    set_info_item_text(dialog, kInfoItemArtist, info.artist);
    script_start_time_text(info.start_time, text);
    set_info_item_text(dialog, kInfoItemStartTime, text);
    info_counted_text(std::to_string(script_size(id)), text);
    set_info_item_text(dialog, kInfoItemSize, text);
    OktHideDialogItem(dialog, kInfoItemHidden);
    // Escape closes it as the button does.
    dialog->cancelItem = kInfoItemClose;
    // Item 0 ends the loop as well as the close button. Starting at 0 means that a first call
    // which sets no item cannot keep the dialog running.
    int16_t item = 0;
    do
        OktModalDialog(nullptr, &item);
    while (item != kInfoItemClose && item != 0);
    OktDisposeDialog(dialog);
}
