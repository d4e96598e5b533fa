/*
 * Writes the recorded tokens of a session to a stream as text. session_export_text resets the
 * shared export state, then reads one token header after another and lets the token's handler
 * print it. The print functions build whole lines and pass them through print_text, which checks
 * the line length and writes. The first failure sets a flag that stops all further output and
 * makes the export return false after an alert.
 */
#include "script/text_form_export.h"

#include <cstring>
#include <string>

#include "platform/okt_fixmath.h"
#include "script/script_library_paths.h"
#include "script/script_registry.h"
#include "script/script_token.h"
#include "script/session.h"
#include "script/text_form_import.h"
#include "shell/alerts.h"

namespace {

// The stream of the export in progress, the characters printed since the
// last line feed, and whether anything failed.
struct ExportState {
    std::FILE* file = nullptr;
    int line_chars = 0;
    bool failed = false;
};
ExportState g_tf_export;

// (x + 0x8000) >> 16, cut to 16 bits as printed.
int tf_round_fixed(int64_t x)
{
    // Adding half a unit rounds to the nearest whole: 1.5 is 98304, plus 32768 is 131072, which
    // gives 2.
    return int16_t((x + 0x8000) >> 16);
}

// The handler that prints a token, or null when none may.
ScriptHandler tf_print_handler(const ScriptToken& header)
{
    if (header.id == kScriptParam32Token || header.id == kScriptParam16Token) {
        const ScriptExtendedEntry* entry = script_extended_entry(header.aux & 0xFF);
        const bool is_32bit = header.id == kScriptParam32Token;
        // The low byte of aux picks the entry, and its width must agree with the token's; a
        // mismatch counts as no handler.
        if (entry == nullptr || bool(entry->flags & kExtendedIs32Bit) != is_32bit)
            return nullptr;
        return entry->handler;
    }
    const ScriptTokenEntry* entry = script_token_entry(header.id);
    return entry != nullptr ? entry->handler : nullptr;
}

} // namespace

void print_begin(std::FILE* out)
{
    // Must run before anything is printed: it clears the failure flag and line count of an earlier
    // export. The stream stays the caller's to close.
    g_tf_export = ExportState{out, 0, false};
}

bool session_export_text_file(Session* source, const OktFileSpec& file)
{
    std::string path;
    // A refused path and a file that cannot be opened both leave the stream null and share one
    // alert.
    std::FILE* out = confined_file_path(file, &path) ? std::fopen(path.c_str(), "w") : nullptr;
    if (!out) {
        (void)alert_message(kExportWriteFailedAlert);
        return false;
    }
    bool written = session_export_text(source, out);
    // A close that fails lost what was still buffered: tell the user unless
    // the export told already.
    if (std::fclose(out) != 0 && written) {
        (void)alert_message(kExportWriteFailedAlert);
        written = false;
    }
    return written;
}

bool print_text(const char* text)
{
    if (g_tf_export.failed || g_tf_export.file == nullptr)
        return false;
    // The count runs on across calls, so a line printed in pieces is measured as a whole. The
    // check comes before the write, so a text that makes a line too long is not written at all.
    for (const char* p = text; *p != '\0'; ++p) {
        // A carriage return ends a line for the importer too.
        g_tf_export.line_chars = *p == '\n' || *p == '\r' ? 0 : g_tf_export.line_chars + 1;
        if (g_tf_export.line_chars > kTextLineMaxChars) {
            g_tf_export.failed = true;
            return false;
        }
    }
    if (std::fputs(text, g_tf_export.file) < 0) {
        g_tf_export.failed = true;
        return false;
    }
    return true;
}

bool print_fixed_line(const char* name, int32_t value, int16_t display_kind)
{
    char line[256];
    switch (display_kind) {
    case 1:
        // The product is formed in 64 bits because value × 100 can exceed 32: 0.5 is 32768, times
        // 100 is 3276800, printed as 50.
        std::snprintf(line, sizeof line, "%s %d percent\n", name, tf_round_fixed(int64_t(value) * 100));
        break;
    case 2:
        std::snprintf(line, sizeof line, "%s %d degrees\n", name,
                      tf_round_fixed(OktFixMul(value, OktFixDiv(180 * 65536, 205888))));
        break;
    case 3:
        std::snprintf(line, sizeof line, "%s %10.5f\n", name, double(value) * (1 / 65536.0));
        break;
    case 4:
        std::snprintf(line, sizeof line, "%s %d\n", name, tf_round_fixed(value));
        break;
    default:
        // Other display kinds print nothing, and that counts as success.
        return true;
    }
    return print_text(line);
}

bool print_checked_line(const char* name, int16_t flag)
{
    char line[256];
    std::snprintf(line, sizeof line, "%s %s\n", name, flag != 0 ? "checked" : "unchecked");
    return print_text(line);
}

bool print_short_line(const char* name, int16_t value)
{
    char line[256];
    std::snprintf(line, sizeof line, "%s %d\n", name, value);
    return print_text(line);
}

bool session_export_text(Session* source, std::FILE* out)
{
    print_begin(out);
    ScriptToken header;
    // The loop also ends when a token has no handler or its handler returns false; the result is
    // false only if the failure flag was set.
    while (!g_tf_export.failed &&
           session_get_bytes(source, &header, sizeof header, kItemHeader) == kSessionReadDone) {
        const ScriptHandler handler = tf_print_handler(header);
        if (handler == nullptr || !handler(kScriptOpPrintText, source, &header, ScriptContext{}, 0))
            break;
    }
    // Text may still sit in the stream's buffer, so a write error might show only on this flush.
    if (!g_tf_export.failed && std::fflush(out) != 0)
        g_tf_export.failed = true;
    if (g_tf_export.failed)
        (void)alert_message(kExportWriteFailedAlert);
    return !g_tf_export.failed;
}
