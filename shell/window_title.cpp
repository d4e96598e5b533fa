// shell/window_title.cpp: document window titles.
#include "shell/window_title.h"

#include <cstdio>
#include <cstring>

#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "script/enable_rule_services.h"
#include "shell/dialog_files.h"
#include "shell/frontview_services.h"
#include "toolkit/counted_string.h"

namespace {

// Builds a document window's title from a resource format and the file name plus zoom or frame
// numbers. Strings are counted: byte 0 holds the length, so a title ends at 255 bytes.
// update_document_window_title builds and sets it unconditionally, while
// refresh_document_window_title remembers one set of inputs and the resulting text, and skips the
// work while both still match.
constexpr int16_t kTitleMessagesList = 1;
constexpr int16_t kTitleSuffixList = 400;

void append_title_bytes(uint8_t* title, const uint8_t* bytes, int count)
{
    // title[0] is both length and write index: at length 3 the next byte goes to title[4]. Bytes
    // beyond 255 are dropped.
    for (int i = 0; i < count && title[0] < 255; ++i)
        title[++title[0]] = bytes[i];
}

void counted_title_number(int64_t value, const char* format, uint8_t* out)
{
    char text[32];
    // The longest 64-bit number takes 20 characters, 21 with a percent sign, so the text and its
    // length byte fit the callers' 32-byte buffers.
    const int length = std::snprintf(text, sizeof text, format, static_cast<long long>(value));
    out[0] = uint8_t(length);
    for (int i = 0; i < length; ++i)
        out[i + 1] = uint8_t(text[i]);
}

} // namespace

void format_title(const uint8_t* format, const uint8_t* const* args, int count, uint8_t* title)
{
    const uint8_t* order[3] = {};
    int at = 1;
    const int end = format[0] + 1;
    const bool rotated = end > 1 && format[1] == '~';
    // A leading '~' shifts the arguments by one: for name, first, second, ^0 gives first, ^1
    // second and ^2 the name.
    for (int i = 0; i < count && i < 3; ++i)
        order[i] = rotated ? args[(i + 1) % count] : args[i];
    if (rotated)
        ++at;
    title[0] = 0;
    for (; at < end; ++at) {
        const uint8_t c = format[at];
        // A '^' at the end, or before a character that names no argument, is copied as ordinary
        // text. Inserted arguments are not scanned again, so a '^' in a file name stays as it is.
        const int param = c == '^' && at + 1 < end ? format[at + 1] - '0' : -1;
        if (param >= 0 && param < count && param < 3) {
            append_title_bytes(title, order[param] + 1, order[param][0]);
            ++at;
        } else {
            append_title_bytes(title, &c, 1);
        }
    }
}

void document_window_title(const DocumentRecord& document, uint8_t* title)
{
    uint8_t format[256], name[256], first[32], second[32];
    if (const FrameStack* stack = document.frame_stack) {
        file_name_to_display(stack->file_name, name);
        OktGetIndString(format, kTitleMessagesList, kTitleFrameFormat);
        // current_frame counts from 0 and may equal frame_count; the total then grows by one so
        // the number shown never passes it. With 10 frames, position 9 gives 10 and 10, position
        // 10 gives 11 and 11.
        const int64_t total =
            int64_t(stack->frame_count) + (stack->current_frame == stack->frame_count ? 1 : 0);
        counted_title_number(int64_t(stack->current_frame) + 1, "%lld", first);
        counted_title_number(total, "%lld", second);
        const uint8_t* args[3] = {name, first, second};
        format_title(format, args, 3, title);
        return;
    }
    file_name_to_display(document.file_name, name);
    OktGetIndString(format, kTitleMessagesList, kTitleZoomFormat);
    // Zoom is 16.16 fixed point, and 0x8000 rounds to the nearest percent: 0xAAAB gives 67. The
    // 64-bit product keeps large zooms from overflowing.
    counted_title_number((int64_t(document.zoom) * 100 + 0x8000) >> 16, "%lld%%", first);
    const uint8_t* args[2] = {name, first};
    format_title(format, args, 2, title);
    if (document.output_preview != 0 && output_preview_plugin_available()) {
        uint8_t suffix[256];
        OktGetIndString(suffix, kTitleSuffixList, kTitleOutputPreviewSuffix);
        append_title_bytes(title, suffix + 1, suffix[0]);
    }
}

void update_document_window_title(OktWindowRecord* window, DocumentRecord* document)
{
    if (document == nullptr || window == nullptr)
        return;
    uint8_t title[256];
    document_window_title(*document, title);
    OktSetWTitle(window, title);
}

namespace {

// Everything document_window_title reads, as of the last refresh.
struct TitleInputs {
    // The pointers here are only compared, never followed, so the entry may outlive its window and
    // document.
    const OktWindowRecord* window = nullptr;
    const DocumentRecord* document = nullptr;
    int32_t zoom = 0;
    const FrameStack* stack = nullptr;
    int32_t current_frame = 0, frame_count = 0;
    bool output_preview = false;
    uint8_t name[256] = {}; // counted
};

bool same_counted(const uint8_t* a, const uint8_t* b)
{
    // The length byte is compared too, so strings of different length differ and bytes past the
    // end do not count.
    return std::memcmp(a, b, size_t(a[0]) + 1) == 0;
}

bool operator==(const TitleInputs& a, const TitleInputs& b)
{
    return a.window == b.window && a.document == b.document && a.zoom == b.zoom && a.stack == b.stack &&
           a.current_frame == b.current_frame && a.frame_count == b.frame_count &&
           a.output_preview == b.output_preview && same_counted(a.name, b.name);
}

TitleInputs title_inputs(const OktWindowRecord* window, const DocumentRecord& document)
{
    TitleInputs inputs;
    inputs.window = window;
    inputs.document = &document;
    inputs.stack = document.frame_stack;
    const uint8_t* name = document.file_name;
    // Follows the same branch as document_window_title, leaving zoom and preview at their defaults
    // for a frame stack. Anything new the title depends on must be added here and to the
    // comparison, or a refresh will miss its change.
    if (const FrameStack* stack = document.frame_stack) {
        inputs.current_frame = stack->current_frame;
        inputs.frame_count = stack->frame_count;
        name = stack->file_name;
    } else {
        inputs.zoom = document.zoom;
        inputs.output_preview = document.output_preview != 0 && output_preview_plugin_available();
    }
    std::memcpy(inputs.name, name, size_t(name[0]) + 1);
    return inputs;
}

// Starts with a null window, which a refresh rejects, so the first refresh always builds the
// title.
TitleInputs g_refreshed_inputs;
uint8_t g_refreshed_title[256] = {};

} // namespace

void refresh_document_window_title(OktWindowRecord* window, DocumentRecord* document)
{
    if (document == nullptr || window == nullptr)
        return;
    const TitleInputs inputs = title_inputs(window, *document);
    uint8_t shown[256];
    // Reading the title back from the window catches text set by other means since the last
    // refresh.
    OktGetWTitle(window, shown);
    if (inputs == g_refreshed_inputs && same_counted(shown, g_refreshed_title))
        return;
    uint8_t title[256];
    document_window_title(*document, title);
    if (!same_counted(title, shown))
        OktSetWTitle(window, title);
    g_refreshed_inputs = inputs;
    std::memcpy(g_refreshed_title, title, size_t(title[0]) + 1);
}
