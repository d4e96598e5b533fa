#include "platform/okt_fonts.h"

#include "platform/okt_quickdraw.h"
#include "platform/plat_fonts.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Framework font numbers, the names OktGetFNum knows them by and the
// fontconfig family each is drawn with. Every number names the same family
// so that text measures the same on every machine that has the project's
// fonts installed.
struct FontEntry {
    int16_t number;
    const char* name;
    const char* family;
    int16_t default_points;
};

constexpr FontEntry kFonts[] = {
    {0, "System", "DejaVu Sans", 12}, // also stands in for unknown numbers
    {1, "Application", "DejaVu Sans", 9},   {3, "Dialog", "DejaVu Sans", 7},
    {4, "Dialog Values", "DejaVu Sans", 9}, {21, "Display", "DejaVu Sans", 14},
};

constexpr int32_t kScreenDpi = 96;
constexpr int32_t kPointsPerInch = 72;

const FontEntry& font_entry(int16_t number)
{
    for (const FontEntry& entry : kFonts) {
        if (entry.number == number)
            return entry;
    }
    return kFonts[0];
}

OktPort& current_port()
{
    OktPort* port = nullptr;
    OktGetPort(&port);
    return *port;
}

PlatFontRequest port_font(const OktPort& port)
{
    const FontEntry& entry = font_entry(port.txFont);
    const int32_t points = port.txSize > 0 ? port.txSize : entry.default_points;
    return PlatFontRequest{
        .family = entry.family,
        .bold = (port.txFace & kOktBold) != 0,
        .italic = (port.txFace & kOktItalic) != 0,
        .pixel_size = (points * kScreenDpi + kPointsPerInch / 2) / kPointsPerInch,
    };
}

int16_t measure(const uint8_t* bytes, size_t count)
{
    const int32_t width = plat_text_width(port_font(current_port()), bytes, count);
    return int16_t(std::min<int32_t>(width, std::numeric_limits<int16_t>::max()));
}

} // namespace

void OktTextFont(int16_t font)
{
    current_port().txFont = font;
}

void OktTextSize(int16_t size)
{
    current_port().txSize = size;
}

void OktTextFace(uint8_t face)
{
    current_port().txFace = face;
}

void OktGetFNum(const uint8_t* name, int16_t* number)
{
    *number = 0;
    for (const FontEntry& entry : kFonts) {
        if (std::strlen(entry.name) == name[0] && std::memcmp(entry.name, name + 1, name[0]) == 0) {
            *number = entry.number;
            return;
        }
    }
}

int16_t OktStringWidth(const uint8_t* text)
{
    return measure(text + 1, text[0]);
}

int16_t OktCharWidth(int16_t ch)
{
    const uint8_t byte = uint8_t(ch);
    return measure(&byte, 1);
}
