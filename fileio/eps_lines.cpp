// fileio/eps_lines.cpp: the EPS writer's text: the PostScript items of string
// list 5, their routing to the main file and the plates, and hex data lines.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fileio/eps_writer.h"
#include "fileio/eps_writer_internal.h"
#include "platform/okt_print_hex.h"
#include "platform/okt_resources.h"

EpsSave* g_eps_save = nullptr;

namespace {

constexpr int16_t kPostScriptList = 5;
// A line with its "\n" never passes this.
constexpr size_t kEpsLineMax = 1024;
void eps_stream_write(EpsStream& stream, const char* text, size_t length)
{
    stream.write(text, length);
}

void eps_route(EpsSave& save, const char* text, size_t length, int16_t target)
{
    if (save.in_composite) {
        eps_stream_write(save.streams[kEpsMainStream], text, length);
        return;
    }
    if (target == kEpsMainStream || target == kEpsMainAndPlates)
        eps_stream_write(save.streams[kEpsMainStream], text, length);
    if (target >= kEpsBlackPlate && target <= kEpsHexPlate6) {
        eps_stream_write(save.streams[target], text, length);
        return;
    }
    if (target == kEpsEveryPlate || target == kEpsMainAndPlates)
        for (int16_t plate = 1; plate <= save.plate_count; ++plate)
            eps_stream_write(save.streams[plate], text, length);
}

} // namespace

const char* postscript_string(int16_t item)
{
    static char text[256];
    uint8_t counted[256] = {};
    OktGetIndString(counted, kPostScriptList, item);
    std::memcpy(text, counted + 1, counted[0]);
    text[counted[0]] = '\0';
    return text;
}

void eps_write_line(const char* text, int16_t target)
{
    if (g_eps_save == nullptr || text == nullptr)
        return;
    char line[kEpsLineMax];
    size_t length = std::strlen(text);
    if (length > kEpsLineMax - 1)
        length = kEpsLineMax - 1;
    std::memcpy(line, text, length);
    line[length++] = '\n';
    eps_route(*g_eps_save, line, length, target);
}

void eps_write_item(int16_t item, int16_t target)
{
    eps_write_line(postscript_string(item), target);
}

void eps_format_item(int16_t item, int target, ...)
{
    char format[256];
    std::strcpy(format, postscript_string(item));
    char line[kEpsLineMax];
    va_list arguments;
    va_start(arguments, target);
    // The formats are the program's own texts; names and other outside text
    // only ever come in as arguments.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int written = std::vsnprintf(line, sizeof line, format, arguments);
#pragma GCC diagnostic pop
    va_end(arguments);
    if (written < 0)
        line[0] = '\0';
    eps_write_line(line, int16_t(target));
}

void eps_write_hex(EpsStream* stream, const uint8_t* bytes, int32_t count)
{
    if (stream == nullptr || count <= 0)
        return;
    // A run of lines at a time, straight into the stream's buffer when it
    // has room, else through a local one.
    constexpr size_t kBytesAtOnce = 64 * kOktHexLineBytes;
    char local[okt_hex_lines_size(kBytesAtOnce)];
    while (count > 0) {
        const size_t take = std::min(size_t(count), kBytesAtOnce);
        const size_t room = okt_hex_lines_size(take);
        if (char* out = stream->claim(room))
            (void)okt_hex_lines(bytes, take, out);
        else
            stream->write(local, okt_hex_lines(bytes, take, local));
        bytes += take;
        count -= int32_t(take);
    }
}

void eps_write_data(EpsStream* stream, const uint8_t* bytes, int32_t count)
{
    if (g_eps_save != nullptr && g_eps_save->options.on(kEpsHexEncoding))
        eps_write_hex(stream, bytes, count);
    else if (stream != nullptr && count > 0)
        stream->write(bytes, size_t(count));
}
