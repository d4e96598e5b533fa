#include "platform/backend/x11_keys.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/keysymdef.h>

#include "platform/plat_codepage.h"

namespace {

struct KeyNumber {
    KeySym sym;
    uint8_t number;
};

// Classic keyboard positions. Both keys of a pair (shift, control, alt) share
// one number: the program tests the key map for 56 and 55, and either key of
// the pair must count.
constexpr KeyNumber kKeyNumbers[] = {
    {XK_a, 0},
    {XK_s, 1},
    {XK_d, 2},
    {XK_f, 3},
    {XK_h, 4},
    {XK_g, 5},
    {XK_z, 6},
    {XK_x, 7},
    {XK_c, 8},
    {XK_v, 9},
    {XK_b, 11},
    {XK_q, 12},
    {XK_w, 13},
    {XK_e, 14},
    {XK_r, 15},
    {XK_y, 16},
    {XK_t, 17},
    {XK_1, 18},
    {XK_2, 19},
    {XK_3, 20},
    {XK_4, 21},
    {XK_6, 22},
    {XK_5, 23},
    {XK_equal, 24},
    {XK_9, 25},
    {XK_7, 26},
    {XK_minus, 27},
    {XK_8, 28},
    {XK_0, 29},
    {XK_bracketright, 30},
    {XK_o, 31},
    {XK_u, 32},
    {XK_bracketleft, 33},
    {XK_i, 34},
    {XK_p, 35},
    {XK_Return, 36},
    {XK_l, 37},
    {XK_j, 38},
    {XK_apostrophe, 39},
    {XK_k, 40},
    {XK_semicolon, 41},
    {XK_backslash, 42},
    {XK_comma, 43},
    {XK_slash, 44},
    {XK_n, 45},
    {XK_m, 46},
    {XK_period, 47},
    {XK_Tab, 48},
    {XK_ISO_Left_Tab, 48},
    {XK_space, 49},
    {XK_grave, 50},
    {XK_BackSpace, 51},
    {XK_Escape, 53},
    {XK_Control_L, 55},
    {XK_Control_R, 55},
    {XK_Shift_L, 56},
    {XK_Shift_R, 56},
    {XK_Caps_Lock, 57},
    {XK_Alt_L, 58},
    {XK_Alt_R, 58},
    {XK_Meta_L, 58},
    {XK_Meta_R, 58},
    {XK_KP_Decimal, 65},
    {XK_KP_Delete, 65},
    {XK_KP_Multiply, 67},
    {XK_KP_Add, 69},
    {XK_Num_Lock, 71},
    {XK_Clear, 71},
    {XK_KP_Divide, 75},
    {XK_KP_Enter, 76},
    {XK_KP_Subtract, 78},
    {XK_KP_Equal, 81},
    {XK_KP_0, 82},
    {XK_KP_Insert, 82},
    {XK_KP_1, 83},
    {XK_KP_End, 83},
    {XK_KP_2, 84},
    {XK_KP_Down, 84},
    {XK_KP_3, 85},
    {XK_KP_Next, 85},
    {XK_KP_4, 86},
    {XK_KP_Left, 86},
    {XK_KP_5, 87},
    {XK_KP_Begin, 87},
    {XK_KP_6, 88},
    {XK_KP_Right, 88},
    {XK_KP_7, 89},
    {XK_KP_Home, 89},
    {XK_KP_8, 91},
    {XK_KP_Up, 91},
    {XK_KP_9, 92},
    {XK_KP_Prior, 92},
    {XK_F5, 96},
    {XK_F6, 97},
    {XK_F7, 98},
    {XK_F3, 99},
    {XK_F8, 100},
    {XK_F9, 101},
    {XK_F11, 103},
    {XK_F13, 105},
    {XK_F14, 107},
    {XK_F10, 109},
    {XK_F12, 111},
    {XK_F15, 113},
    {XK_Help, 114},
    {XK_Insert, 114},
    {XK_Home, 115},
    {XK_Prior, 116},
    {XK_Delete, 117},
    {XK_F4, 118},
    {XK_End, 119},
    {XK_F2, 120},
    {XK_Next, 121},
    {XK_F1, 122},
    {XK_Left, 123},
    {XK_Right, 124},
    {XK_Down, 125},
    {XK_Up, 126},
};

struct KeyCharacter {
    KeySym sym;
    uint8_t character;
};

// Keys that type a control code rather than a printable character.
constexpr KeyCharacter kControlCharacters[] = {
    {XK_Home, 1},        {XK_KP_Home, 1},       {XK_KP_Enter, 3},
    {XK_End, 4},         {XK_KP_End, 4},        {XK_Help, 5},
    {XK_Insert, 5},      {XK_KP_Insert, 5},     {XK_BackSpace, 8},
    {XK_Tab, 9},         {XK_ISO_Left_Tab, 9},  {XK_Prior, 11},
    {XK_KP_Prior, 11},   {XK_Next, 12},         {XK_KP_Next, 12},
    {XK_Return, 13},     {XK_Escape, 27},       {XK_Clear, 27},
    {XK_Left, 28},       {XK_KP_Left, 28},      {XK_Right, 29},
    {XK_KP_Right, 29},   {XK_Up, 30},           {XK_KP_Up, 30},
    {XK_Down, 31},       {XK_KP_Down, 31},      {XK_Delete, 127},
    {XK_KP_Delete, 127}, {XK_KP_Decimal, '.'},  {XK_KP_Separator, ','},
    {XK_KP_Add, '+'},    {XK_KP_Subtract, '-'}, {XK_KP_Multiply, '*'},
    {XK_KP_Divide, '/'}, {XK_KP_Equal, '='},
};

// The code point of a keysym that names a character; 0 for the others.
char32_t keysym_code_point(KeySym sym)
{
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF))
        return char32_t(sym); // the Latin-1 keysyms are their code points
    if ((sym & 0xFF000000) == 0x01000000)
        return char32_t(sym & 0x00FFFFFF);
    switch (sym) { // older keysyms of characters the system set has
    case XK_EuroSign:
        return 0x20AC;
    case XK_Scaron:
        return 0x0160;
    case XK_scaron:
        return 0x0161;
    case XK_Zcaron:
        return 0x017D;
    case XK_zcaron:
        return 0x017E;
    case XK_OE:
        return 0x0152;
    case XK_oe:
        return 0x0153;
    case XK_Ydiaeresis:
        return 0x0178;
    default:
        return 0;
    }
}

bool is_modifier_key(KeySym sym)
{
    return sym == XK_Shift_L || sym == XK_Shift_R || sym == XK_Control_L || sym == XK_Control_R ||
           sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R;
}

// The modifier bit a modifier key sets itself.
uint16_t own_modifier(KeySym sym)
{
    switch (sym) {
    case XK_Shift_L:
    case XK_Shift_R:
        return 0x0200;
    case XK_Control_L:
    case XK_Control_R:
        return 0x0100;
    default:
        return 0x0800;
    }
}

} // namespace

int OktX11KeyNumber(KeySym sym)
{
    if (sym >= XK_A && sym <= XK_Z)
        sym += XK_a - XK_A;
    for (const KeyNumber& k : kKeyNumbers)
        if (k.sym == sym)
            return k.number;
    return -1;
}

uint8_t OktX11KeyCharacter(KeySym sym)
{
    if (sym >= XK_KP_0 && sym <= XK_KP_9)
        return uint8_t('0' + (sym - XK_KP_0));
    if (sym >= XK_F1 && sym <= XK_F35)
        return 16;
    for (const KeyCharacter& k : kControlCharacters)
        if (k.sym == sym)
            return k.character;
    uint8_t byte = 0;
    const char32_t c = keysym_code_point(sym);
    if (c == 0 || !plat_unicode_to_cp1252(c, &byte))
        return 0;
    return byte;
}

uint16_t OktX11Modifiers(unsigned int state)
{
    uint16_t word = 0;
    if (state & ControlMask)
        word |= 0x0100;
    if (state & ShiftMask)
        word |= 0x0200;
    if (state & Mod1Mask)
        word |= 0x0800;
    return word;
}

bool OktX11TranslateKey(const XKeyEvent& event, OktRawInput* out)
{
    // The character is the one typed without Ctrl: Ctrl is the command key,
    // and command-S must read as 's', not as a control code.
    XKeyEvent plain = event;
    plain.state &= ~unsigned(ControlMask);
    KeySym typed = NoSymbol;
    char ignored[8];
    XLookupString(&plain, ignored, sizeof ignored, &typed, nullptr);

    // The position from the unshifted keysym; a layout whose unshifted key is
    // not on the classic keyboard (a French digit row) often has it shifted.
    XKeyEvent lookup = event;
    int number = OktX11KeyNumber(XLookupKeysym(&lookup, 0));
    if (number < 0)
        number = OktX11KeyNumber(XLookupKeysym(&lookup, 1));
    if (number < 0)
        number = OktX11KeyNumber(typed);
    const uint8_t character = is_modifier_key(typed) ? 0 : OktX11KeyCharacter(typed);
    if (number < 0 && character == 0)
        return false;

    // X reports the state before the event: a modifier key's own press or
    // release changes the word it travels with.
    uint16_t modifiers = OktX11Modifiers(event.state);
    const bool down = event.type == KeyPress;
    if (is_modifier_key(typed))
        modifiers =
            down ? uint16_t(modifiers | own_modifier(typed)) : uint16_t(modifiers & ~own_modifier(typed));

    *out = OktRawInput{};
    out->kind = OktRawInput::Kind::Key;
    out->where = OktPoint{int16_t(event.y), int16_t(event.x)};
    out->down = down;
    out->keycode = number < 0 ? kOktX11UnknownKey : uint8_t(number);
    out->character = character;
    out->modifiers = modifiers;
    return true;
}
