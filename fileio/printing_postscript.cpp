// fileio/printing_postscript.cpp: the PostScript text of a print job, sent as
// picture comments through one growing text buffer.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fileio/printing.h"
#include "fileio/printing_internal.h"
#include "platform/okt_memory.h"
#include "platform/okt_print.h"
#include "platform/okt_print_hex.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "toolkit/user_abort.h"

namespace {

// Comments carry at most this much text each.
constexpr int32_t kCommentPiece = 16384;
constexpr int32_t kTextResourcePiece = 1024;

// Exists between ps_begin and ps_end. Outside that span it is null, and ps_send then drops its
// text without an error.
OktHandle g_ps_buffer = nullptr;
// Once set, this silences further output and further alerts. ps_begin clears it and ps_end does
// not, so callers can still ask ps_failed afterwards.
bool g_ps_failed = false;

// Memory ran out: the job stops (alert 11 once), the program goes on.
void ps_out_of_memory()
{
    if (!g_ps_failed)
        (void)alert_message(kAlertPrintNoMemory);
    g_ps_failed = true;
    user_cancelled = 1;
    OktPrSetError(kOktPrAbort);
}

// Sends `count` bytes through the buffer, in comments of at most
// kCommentPiece bytes.
void ps_send(const char* bytes, size_t count)
{
    if (g_ps_failed || g_ps_buffer == nullptr)
        return;
    while (count > 0) {
        // The limit also keeps the count within the 16-bit size of a comment. 40000 bytes go out
        // as 16384, 16384 and 7232.
        const int32_t n = int32_t(std::min<size_t>(count, kCommentPiece));
        // The buffer grows and is not shrunk between pieces. Whether growing worked is read from
        // the size afterwards, and the handle is dereferenced only after that, since resizing can
        // move its block.
        if (OktGetHandleSize(g_ps_buffer) < n) {
            OktSetHandleSize(g_ps_buffer, n);
            if (OktGetHandleSize(g_ps_buffer) < n) {
                ps_out_of_memory();
                return;
            }
        }
        std::memcpy(*g_ps_buffer, bytes, size_t(n));
        OktPicComment(kOktPostScriptHandle, int16_t(n), g_ps_buffer);
        bytes += n;
        count -= size_t(n);
    }
}

} // namespace

bool ps_begin()
{
    g_ps_failed = false;
    g_ps_buffer = OktNewHandle(16);
    if (g_ps_buffer == nullptr) {
        ps_out_of_memory();
        return false;
    }
    OktPicComment(kOktPostScriptBegin, 0, nullptr);
    return true;
}

void ps_end()
{
    if (g_ps_buffer == nullptr)
        return;
    OktPicComment(kOktPostScriptEnd, 0, nullptr);
    OktDisposeHandle(g_ps_buffer);
    g_ps_buffer = nullptr;
}

bool ps_failed()
{
    return g_ps_failed;
}

void ps_write_line(const char* text)
{
    if (text == nullptr)
        return;
    std::string out;
    for (const char* p = text; *p; ++p) {
        out.push_back(*p);
        // Callers end lines with a carriage return alone; the line feed is added here. Text sent
        // through ps_write_bytes is left as it is.
        if (*p == '\r')
            out.push_back('\n');
    }
    ps_send(out.data(), out.size());
}

void ps_write_hex(const uint8_t* bytes, int32_t count)
{
    if (bytes == nullptr || count <= 0)
        return;
    std::vector<char> text(okt_hex_lines_size(size_t(count)));
    ps_send(text.data(), okt_hex_lines(bytes, size_t(count), text.data()));
}

void ps_write_bytes(const uint8_t* bytes, int32_t count)
{
    if (bytes != nullptr && count > 0)
        ps_send(reinterpret_cast<const char*>(bytes), size_t(count));
}

bool ps_write_text_resource(int16_t id)
{
    OktHandle text = OktGetResource(kTextResourceType, id);
    if (text == nullptr || *text == nullptr)
        return false;
    const int32_t size = OktGetHandleSize(text);
    for (int32_t at = 0; at < size && !g_ps_failed; at += kTextResourcePiece)
        ps_write_bytes(reinterpret_cast<const uint8_t*>(*text) + at, std::min(kTextResourcePiece, size - at));
    return true;
}

std::string ps_format(int16_t item)
{
    uint8_t text[256] = {};
    OktGetIndString(text, kPostScriptList, item);
    // The first byte is the length, so an item that was not found gives an empty string.
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void ps_write_item(int16_t item, PsWriter writer)
{
    if (writer != nullptr)
        writer(ps_format(item).c_str());
}

void ps_vprintf(int16_t item, va_list args)
{
    const std::string form = ps_format(item);
    if (form.empty())
        return;
    // The arguments are walked twice, once to measure and once to write, and a va_list cannot be
    // reused after the first pass. The string item acts as the format, so its conversions must
    // match what the caller passes.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, form.c_str(), again);
    va_end(again);
    if (n <= 0)
        return;
    std::vector<char> text(size_t(n) + 1);
    std::vsnprintf(text.data(), text.size(), form.c_str(), args);
    ps_write_line(text.data());
}

void ps_printf(int item, ...)
{
    va_list args;
    // item is an int because va_start needs a last named parameter whose type does not change
    // under promotion; an int16_t would not do.
    va_start(args, item);
    ps_vprintf(int16_t(item), args);
    va_end(args);
}

std::string ps_string_text(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        // Parentheses and backslashes have meaning inside a PostScript string. Other bytes outside
        // printable ASCII become three octal digits, so 0xE9 gives \351 and a digit that follows
        // cannot join the code.
        if (c == '(' || c == ')' || c == '\\') {
            out.push_back('\\');
            out.push_back(char(c));
        } else if (c < 0x20 || c >= 0x7F) {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out.push_back(char(c));
        }
    }
    return out;
}
