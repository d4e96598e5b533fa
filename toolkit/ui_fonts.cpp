/*
 * Reads font names and sizes from string lists and applies them to the current port. The four
 * cached values are filled on first use: use_ui_font loads its own pair, while the small-font
 * functions go through load_small_font_once. The two load functions do not consult the cache; they
 * read the lists on each call and write through the caller's references, which here are the cached
 * values.
 */
#include "toolkit/ui_fonts.h"

#include <cstring>

#include "platform/okt_fonts.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "toolkit/mb_chars.h"

namespace {

constexpr int16_t kInterfaceList = 16031;
constexpr int16_t kFallbackList = 31;
constexpr int16_t kDefaultSize = 9;
constexpr int16_t kDefaultFont = 3;
constexpr int16_t kDefaultSmallFont = 4;

struct NamedFont {
    const char* name;
    int16_t number;
};

constexpr NamedFont kClassicFonts[] = {
    {"applFont", 1}, {"systemFont", 0}, {"geneva", 3},  {"monaco", 4},
    {"times", 20},   {"helvetica", 21}, {"symbol", 23},
};

// The cached settings: -1 until loaded.
int16_t g_uiFontNumber = -1;
int16_t g_uiFontSize = -1;
int16_t g_uiSmallFontNumber = -1;
int16_t g_uiSmallFontSize = -1;

// The number of a classic font name (exact case), or `otherwise`.
int16_t classic_font_number(const uint8_t* name, int16_t otherwise)
{
    char text[256];
    OktPascalToC(name, text);
    for (const NamedFont& f : kClassicFonts) {
        if (std::strcmp(f.name, text) == 0)
            return f.number;
    }
    return otherwise;
}

// Reads the name item from list 16031, or from list 31 when that item is
// empty; answers the list it used, which also holds the size.
int16_t read_font_name(int16_t item, uint8_t* name)
{
    OktGetIndString(name, kInterfaceList, item);
    if (name[0] != 0)
        return kInterfaceList;
    // Overwrites the empty name. The result may be empty too; the callers then take their default
    // font but still read the size from this list.
    OktGetIndString(name, kFallbackList, item);
    return kFallbackList;
}

int16_t read_font_size(int16_t list, int16_t item)
{
    uint8_t text[256];
    OktGetIndString(text, list, item);
    if (text[0] == 0)
        return kDefaultSize;
    int32_t size = 0;
    OktStringToNum(text, &size);
    return int16_t(size);
}

void load_small_font_once()
{
    // A -1 in either value reloads both, so number and size come from the same read.
    if (g_uiSmallFontNumber == -1 || g_uiSmallFontSize == -1)
        load_ui_small_font_setting(g_uiSmallFontNumber, g_uiSmallFontSize);
}

} // namespace

void load_ui_font_setting(int16_t& fontNumber, int16_t& size)
{
    const bool japanese = is_japanese_system();
    uint8_t name[256];
    const int16_t list = read_font_name(japanese ? 4 : 1, name);
    fontNumber = name[0] != 0 ? classic_font_number(name, kDefaultFont) : kDefaultFont;
    // The size follows the name's list: when the name came from 31, a size in 16031 is ignored.
    size = read_font_size(list, japanese ? 5 : 2);
}

void load_ui_small_font_setting(int16_t& fontNumber, int16_t& size)
{
    uint8_t name[256];
    const int16_t list = read_font_name(10, name);
    int16_t number = kDefaultSmallFont;
    if (name[0] != 0) {
        OktGetFNum(name, &number);
        // Zero sends the name on to the classic table, where "monaco" gives 4 and "systemFont"
        // gives 0 again, this time as a real answer.
        if (number == 0)
            number = classic_font_number(name, kDefaultSmallFont);
    }
    fontNumber = number;
    size = read_font_size(list, 11);
}

void use_ui_font()
{
    if (g_uiFontNumber == -1 || g_uiFontSize == -1)
        load_ui_font_setting(g_uiFontNumber, g_uiFontSize);
    OktTextFont(g_uiFontNumber);
    OktTextSize(g_uiFontSize);
}

void use_ui_small_font()
{
    OktTextFont(ui_small_font_number());
    OktTextSize(ui_small_font_size());
}

int16_t ui_small_font_number()
{
    load_small_font_once();
    return g_uiSmallFontNumber;
}

int16_t ui_small_font_size()
{
    load_small_font_once();
    return g_uiSmallFontSize;
}
