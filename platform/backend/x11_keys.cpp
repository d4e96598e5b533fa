#include "platform/backend/x11_keys.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/keysymdef.h>

#include "platform/okt_input.h"
#include "platform/plat_codepage.h"

namespace {

struct KeyNumber {
    KeySym sym;
    uint8_t number;
};

// Classic keyboard positions of the keys' keysyms.
constexpr KeyNumber kKeyNumbers[] = {
    {XK_a, kOktKeyA},
    {XK_s, kOktKeyS},
    {XK_d, kOktKeyD},
    {XK_f, kOktKeyF},
    {XK_h, kOktKeyH},
    {XK_g, kOktKeyG},
    {XK_z, kOktKeyZ},
    {XK_x, kOktKeyX},
    {XK_c, kOktKeyC},
    {XK_v, kOktKeyV},
    {XK_b, kOktKeyB},
    {XK_q, kOktKeyQ},
    {XK_w, kOktKeyW},
    {XK_e, kOktKeyE},
    {XK_r, kOktKeyR},
    {XK_y, kOktKeyY},
    {XK_t, kOktKeyT},
    {XK_1, kOktKey1},
    {XK_2, kOktKey2},
    {XK_3, kOktKey3},
    {XK_4, kOktKey4},
    {XK_6, kOktKey6},
    {XK_5, kOktKey5},
    {XK_equal, kOktKeyEqual},
    {XK_9, kOktKey9},
    {XK_7, kOktKey7},
    {XK_minus, kOktKeyMinus},
    {XK_8, kOktKey8},
    {XK_0, kOktKey0},
    {XK_bracketright, kOktKeyRightBracket},
    {XK_o, kOktKeyO},
    {XK_u, kOktKeyU},
    {XK_bracketleft, kOktKeyLeftBracket},
    {XK_i, kOktKeyI},
    {XK_p, kOktKeyP},
    {XK_Return, kOktKeyReturn},
    {XK_l, kOktKeyL},
    {XK_j, kOktKeyJ},
    {XK_apostrophe, kOktKeyQuote},
    {XK_k, kOktKeyK},
    {XK_semicolon, kOktKeySemicolon},
    {XK_backslash, kOktKeyBackslash},
    {XK_comma, kOktKeyComma},
    {XK_slash, kOktKeySlash},
    {XK_n, kOktKeyN},
    {XK_m, kOktKeyM},
    {XK_period, kOktKeyPeriod},
    {XK_Tab, kOktKeyTab},
    {XK_ISO_Left_Tab, kOktKeyTab},
    {XK_space, kOktKeySpace},
    {XK_grave, kOktKeyGrave},
    {XK_less, kOktKeyISOSection}, // the ISO key beside the left shift
    {XK_BackSpace, kOktKeyBackspace},
    {XK_Escape, kOktKeyEscape},
    {XK_Control_L, kOktKeyCommand},
    {XK_Control_R, kOktKeyRightCommand},
    {XK_Shift_L, kOktKeyShift},
    {XK_Shift_R, kOktKeyRightShift},
    {XK_Caps_Lock, kOktKeyCapsLock},
    {XK_Alt_L, kOktKeyOption},
    {XK_Meta_L, kOktKeyOption},
    {XK_Alt_R, kOktKeyRightOption},
    {XK_Meta_R, kOktKeyRightOption},
    {XK_KP_Decimal, kOktKeyPadDecimal},
    {XK_KP_Delete, kOktKeyPadDecimal},
    {XK_KP_Multiply, kOktKeyPadMultiply},
    {XK_KP_Add, kOktKeyPadPlus},
    {XK_Num_Lock, kOktKeyNumLock},
    {XK_KP_Divide, kOktKeyPadDivide},
    {XK_KP_Enter, kOktKeyPadEnter},
    {XK_KP_Subtract, kOktKeyPadMinus},
    {XK_KP_0, kOktKeyPad0},
    {XK_KP_Insert, kOktKeyPad0},
    {XK_KP_1, kOktKeyPad1},
    {XK_KP_End, kOktKeyPad1},
    {XK_KP_2, kOktKeyPad2},
    {XK_KP_Down, kOktKeyPad2},
    {XK_KP_3, kOktKeyPad3},
    {XK_KP_Next, kOktKeyPad3},
    {XK_KP_4, kOktKeyPad4},
    {XK_KP_Left, kOktKeyPad4},
    {XK_KP_5, kOktKeyPad5},
    {XK_KP_Begin, kOktKeyPad5},
    {XK_KP_6, kOktKeyPad6},
    {XK_KP_Right, kOktKeyPad6},
    {XK_KP_7, kOktKeyPad7},
    {XK_KP_Home, kOktKeyPad7},
    {XK_KP_8, kOktKeyPad8},
    {XK_KP_Up, kOktKeyPad8},
    {XK_KP_9, kOktKeyPad9},
    {XK_KP_Prior, kOktKeyPad9},
    {XK_F1, kOktKeyF1},
    {XK_F2, kOktKeyF2},
    {XK_F3, kOktKeyF3},
    {XK_F4, kOktKeyF4},
    {XK_F5, kOktKeyF5},
    {XK_F6, kOktKeyF6},
    {XK_F7, kOktKeyF7},
    {XK_F8, kOktKeyF8},
    {XK_F9, kOktKeyF9},
    {XK_F10, kOktKeyF10},
    {XK_F11, kOktKeyF11},
    {XK_F12, kOktKeyF12},
    {XK_Help, kOktKeyInsert},
    {XK_Insert, kOktKeyInsert},
    {XK_Home, kOktKeyHome},
    {XK_Prior, kOktKeyPageUp},
    {XK_Delete, kOktKeyDelete},
    {XK_End, kOktKeyEnd},
    {XK_Next, kOktKeyPageDown},
    {XK_Left, kOktKeyArrowLeft},
    {XK_Right, kOktKeyArrowRight},
    {XK_Down, kOktKeyArrowDown},
    {XK_Up, kOktKeyArrowUp},
};

struct KeyCharacter {
    KeySym sym;
    uint8_t character;
};

// The keypad's operators, which type the same character on every layout.
constexpr KeyCharacter kKeypadCharacters[] = {
    {XK_KP_Decimal, '.'},  {XK_KP_Separator, ','}, {XK_KP_Add, '+'},   {XK_KP_Subtract, '-'},
    {XK_KP_Multiply, '*'}, {XK_KP_Divide, '/'},    {XK_KP_Equal, '='},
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
        return kOktCharFunctionKey;
    for (const KeyCharacter& k : kKeypadCharacters)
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
    // Keys that type no text have the framework's control codes; the others
    // type what the layout gives them.
    uint8_t character = number < 0 ? 0 : OktKeyCharacter(uint8_t(number));
    if (character == 0 && !is_modifier_key(typed))
        character = OktX11KeyCharacter(typed);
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
