// fileio/printing_marks.cpp: halftone screens, registration marks and the
// plate bar of the separations.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "fileio/printing.h"
#include "fileio/printing_internal.h"
#include "platform/okt_dates.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"

namespace {

// Writes the PostScript for halftone screens, registration marks and the plate bar of a
// separation. The wording comes from string list 5: item_to fills an item with numbers or text and
// hands the result to the writer the caller supplies. The arguments here must therefore match the
// conversions of each item in number, order and type. Items that set something up, such as patch
// size or ink, go out before those that rely on it.
constexpr const char* kInkLetters[4] = {"C", "M", "Y", ""};

// Item `item` of string list 5 formatted with the arguments, through `writer`.
// `item` is an int, as the last parameter before the arguments must be a
// type that is not promoted.
void item_to(PsWriter writer, int item, ...)
{
    // Without a writer nothing is sent.
    if (writer == nullptr)
        return;
    const std::string form = ps_format(int16_t(item));
    va_list args;
    va_start(args, item);
    va_list again;
    va_copy(again, args);
    // The first pass only measures. It uses up the argument list it is given, hence the copy; the
    // second pass fills a buffer with one byte more for the terminator. An empty result or a
    // formatting error sends nothing.
    const int n = std::vsnprintf(nullptr, 0, form.c_str(), again);
    va_end(again);
    if (n > 0) {
        std::vector<char> text(size_t(n) + 1);
        std::vsnprintf(text.data(), text.size(), form.c_str(), args);
        writer(text.data());
    }
    va_end(args);
}

// A custom screen: the spot function of 'SCRE' `id` (a 16-bit line count,
// then counted lines), defined under the ink's letter.
void write_custom_screen(int16_t id, const char* letter, PsWriter writer)
{
    OktHandle screen = OktGetResource(kScreenType, id);
    if (screen == nullptr || *screen == nullptr)
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*screen);
    const int32_t size = OktGetHandleSize(screen);
    if (size < 2)
        return;
    item_to(writer, kPsCustomSpotBegin, letter);
    // The count is stored high byte first: bytes 1 and 2 mean 258 lines.
    const int32_t lines = bytes[0] << 8 | bytes[1];
    int32_t at = 2;
    for (int32_t i = 0; i < lines && at < size; ++i) {
        const int32_t length = bytes[at];
        // With 10 bytes in all and a line at 7, a length of 2 just fits (7 + 1 + 2 = 10) and 3
        // does not. The closing item is still sent after an early stop.
        if (at + 1 + length > size)
            break; // a line the resource does not hold
        std::string line(reinterpret_cast<const char*>(bytes + at + 1), size_t(length));
        line += "\r";
        writer(line.c_str());
        at += 1 + length;
    }
    item_to(writer, kPsCustomSpotEnd);
}

} // namespace

void ps_write_screens(const ScreenSettings& settings, PsWriter writer, int16_t plate)
{
    // Turns lines per centimetre into lines per inch: 20 becomes 50.8.
    const double factor = (settings.flags & 1) != 0 ? 2.54 : 1.0;
    const bool lettered = settings.type == 4;
    const auto letter = [&](int ink) { return lettered ? kInkLetters[ink] : ""; };
    if (settings.type >= 1 && settings.type <= 3)
        for (int ink = 0; ink < 4; ++ink)
            write_custom_screen(int16_t(settings.type * 10 + ink), kInkLetters[ink], writer);
    const auto f = [&](int ink) { return double(settings.inks[ink].frequency) * factor; };
    const auto a = [&](int ink) { return double(settings.inks[ink].angle); };
    switch (postscript_mode()) {
    // Colour needs all four screens on one page, sent as two items of two inks.
    case 2:
        item_to(writer, kPsColorScreensCM, f(0), a(0), letter(0), f(1), a(1), letter(1));
        item_to(writer, kPsColorScreensYK, f(2), a(2), letter(2), f(3), a(3), letter(3));
        return;
    case 3: {
        // A plate outside 0 to 3 takes the black screen.
        const int ink = plate >= 0 && plate <= 3 ? plate : 3;
        item_to(writer, kPsScreen, f(ink), a(ink), letter(ink));
        return;
    }
    default:
        item_to(writer, kPsScreen, f(3), a(3), letter(3));
        return;
    }
}

// Draws a mark centred on (x, y). With w 20 and x 100 the horizontal line runs from 90 to 110, and
// the short paper-coloured one over it from 96 to 104. The order matters, as the paper lines must
// cover the ink ones; the last item returns to ink for whatever follows.
void ps_registration_mark(int32_t x, int32_t y, int32_t w, int32_t h, PsWriter writer)
{
    item_to(writer, kPsMarkBegin);
    item_to(writer, kPsMarkInk);
    item_to(writer, kPsLine, int(x - w / 2), int(y), int(x + w / 2), int(y));
    item_to(writer, kPsLine, int(x), int(y - h / 2), int(x), int(y + h / 2));
    item_to(writer, kPsCircle, int(x), int(y), 0.2 * w);
    item_to(writer, kPsMarkPaper);
    const int32_t sw = print_round(0.2 * w), sh = print_round(0.2 * h);
    item_to(writer, kPsLine, int(x - sw), int(y), int(x + sw), int(y));
    item_to(writer, kPsLine, int(x), int(y - sh), int(x), int(y + sh));
    item_to(writer, kPsMarkInk);
}

void ps_plate_bar(int16_t plate, int32_t x, int32_t y, int32_t w, int32_t h, PsWriter writer)
{
    const int16_t p = plate >= 0 && plate <= 3 ? plate : 3;
    // Size is sent ahead because the patch items carry just a position and a value.
    item_to(writer, kPsPatchWidth, int(w));
    item_to(writer, kPsPatchHeight, int(h));
    item_to(writer, kPsPatchProc);
    item_to(writer, kPsLabelFont);
    constexpr double kWedge[6] = {0, 0, 0.95, 0.75, 0.5, 0.25};
    // The bar is 24 patches long, six to a plate, so the four wedges sit side by side: with x 100
    // and w 10 magenta starts at 160.
    const int32_t start = x + 6 * w * p;
    for (int i = 0; i < 6; ++i)
        item_to(writer, kPsPatch, int(start + i * w), int(y), kWedge[i]);
    item_to(writer, kPsBarBegin);
    item_to(writer, kPsBarInk);
    item_to(writer, kPsWedgeLabel, int(start + print_round(0.2 * w)), int(y - print_round(0.7 * h)));
    static const std::vector<double> kSolids[4] = {
        {0.5, 0.5, 0.45}, {0.5, 0.5, 0.55}, {0.5, 0.6, 0.65}, {0.5}};
    // Relies on the items for the four plates being numbered in a row: yellow is 48 + 2 = 50.
    item_to(writer, int16_t(kPsPlateCyan + p));
    // These patches start where the next plate's wedge begins, so cyan's three share the places of
    // magenta's first three. Black has a single one, just past the 24.
    const int32_t solids = start + 6 * w;
    for (size_t i = 0; i < kSolids[p].size(); ++i)
        item_to(writer, kPsSolidPatch, int(solids + int32_t(i) * w), int(y), kSolids[p][i]);
    const std::string name = ps_format(int16_t(kPsPlateNameCyan + p));
    item_to(writer, kPsCropTick, int(x), int(y - 2 * h));
    item_to(writer, kPsCropTick, int(x + 24 * w), int(y - 2 * h));
    // Every plate carries the labels of all four sections.
    for (int16_t i = 0; i < 4; ++i)
        item_to(writer, int16_t(kPsLabelFirst + i), int(x + 6 * w * i), int(y - print_round(2.7 * h)));
    item_to(writer, kPsLabelTop, int(x), int(y + print_round(0.3 * h)));
    OktDateTimeRec today{};
    OktGetTime(&today);
    uint32_t now = 0;
    OktDate2Secs(&today, &now);
    uint8_t date[256], time[256];
    OktDateString(now, kOktAbbrevDate, date);
    OktTimeString(now, false, time);
    // The name may hold parentheses or backslashes, which would end or upset a PostScript string:
    // "Map (1)" becomes "Map \(1\)". The date, time and plate name get the same treatment.
    const std::string document = ps_string_text(print_slug_name());
    const std::string day = ps_string_text(std::string(reinterpret_cast<const char*>(date + 1), date[0]));
    const std::string clock = ps_string_text(std::string(reinterpret_cast<const char*>(time + 1), time[0]));
    item_to(writer, kPsSlug, document.c_str(), day.c_str(), clock.c_str(), ps_string_text(name).c_str());
}
