// platform/okt_input.h: the one translator of raw input.
//
// Every backend hands its raw input (okt_backend.h) to this translator, so
// the same input gives the same state and the same events on every backend.
// It keeps the pointer position, the button state, the 128-bit key map and
// the modifier word, and turns each input into a native message to the frame
// (okt_native.h): keys, buttons, pointer moves, the wheel, drops, the close
// request, resizes and activation. The message's bridge (OktOnKeyMessage,
// OktOnMouseMessage ...) queues the framework event, so a message filter
// that swallows a message also keeps its event out of the queue.
//
// The wheel makes no framework event: the program never asks the queue for
// one. It reaches the frame as a native message (kOktMsgMouseWheel, signed
// turns, positive away from the user) that the frame's procedure may use;
// without a procedure nothing happens with it.
//
// Key codes are the framework's classic key numbers (below); a key's
// character is in the system set (Windows-1252), with the control codes of
// OktKeyCharacter for keys that type no text.
//
// Modifier word: the command (Ctrl), shift and option (Alt) bits of the keys
// held, the control bit while the right button is down (a context click),
// and the button-up bit while no button is down. The middle button takes no
// part: the framework has one button, the left or the right one.
//
// The pointer and the button state may be read from any thread (the tablet
// poller samples them on its timer); everything else is for the
// user-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct OktRawInput;

// The framework's key numbers (classic layout; the letters are the keys'
// positions on a US keyboard). The Ctrl key is the command key and the Alt
// key the option key.
enum : uint8_t {
    kOktKeyA = 0x00,
    kOktKeyS = 0x01,
    kOktKeyD = 0x02,
    kOktKeyF = 0x03,
    kOktKeyH = 0x04,
    kOktKeyG = 0x05,
    kOktKeyZ = 0x06,
    kOktKeyX = 0x07,
    kOktKeyC = 0x08,
    kOktKeyV = 0x09,
    kOktKeyISOSection = 0x0A, // the extra key beside the left shift on ISO keyboards
    kOktKeyB = 0x0B,
    kOktKeyQ = 0x0C,
    kOktKeyW = 0x0D,
    kOktKeyE = 0x0E,
    kOktKeyR = 0x0F,
    kOktKeyY = 0x10,
    kOktKeyT = 0x11,
    kOktKey1 = 0x12,
    kOktKey2 = 0x13,
    kOktKey3 = 0x14,
    kOktKey4 = 0x15,
    kOktKey6 = 0x16,
    kOktKey5 = 0x17,
    kOktKeyEqual = 0x18,
    kOktKey9 = 0x19,
    kOktKey7 = 0x1A,
    kOktKeyMinus = 0x1B,
    kOktKey8 = 0x1C,
    kOktKey0 = 0x1D,
    kOktKeyRightBracket = 0x1E,
    kOktKeyO = 0x1F,
    kOktKeyU = 0x20,
    kOktKeyLeftBracket = 0x21,
    kOktKeyI = 0x22,
    kOktKeyP = 0x23,
    kOktKeyReturn = 0x24,
    kOktKeyL = 0x25,
    kOktKeyJ = 0x26,
    kOktKeyQuote = 0x27,
    kOktKeyK = 0x28,
    kOktKeySemicolon = 0x29,
    kOktKeyBackslash = 0x2A,
    kOktKeyComma = 0x2B,
    kOktKeySlash = 0x2C,
    kOktKeyN = 0x2D,
    kOktKeyM = 0x2E,
    kOktKeyPeriod = 0x2F,
    kOktKeyTab = 0x30,
    kOktKeySpace = 0x31,
    kOktKeyGrave = 0x32,
    kOktKeyBackspace = 0x33,
    kOktKeyEscape = 0x35,
    kOktKeyRightCommand = 0x36,
    kOktKeyCommand = 0x37, // Ctrl
    kOktKeyShift = 0x38,
    kOktKeyCapsLock = 0x39,
    kOktKeyOption = 0x3A, // Alt
    kOktKeyRightShift = 0x3C,
    kOktKeyRightOption = 0x3D,
    kOktKeyPadDecimal = 0x41,
    kOktKeyPadMultiply = 0x43,
    kOktKeyPadPlus = 0x45,
    kOktKeyNumLock = 0x47,
    kOktKeyPadDivide = 0x4B,
    kOktKeyPadEnter = 0x4C,
    kOktKeyPadMinus = 0x4E,
    kOktKeyPad0 = 0x52,
    kOktKeyPad1 = 0x53,
    kOktKeyPad2 = 0x54,
    kOktKeyPad3 = 0x55,
    kOktKeyPad4 = 0x56,
    kOktKeyPad5 = 0x57,
    kOktKeyPad6 = 0x58,
    kOktKeyPad7 = 0x59,
    kOktKeyPad8 = 0x5B,
    kOktKeyPad9 = 0x5C,
    kOktKeyF5 = 0x60,
    kOktKeyF6 = 0x61,
    kOktKeyF7 = 0x62,
    kOktKeyF3 = 0x63,
    kOktKeyF8 = 0x64,
    kOktKeyF9 = 0x65,
    kOktKeyF11 = 0x67,
    kOktKeyF10 = 0x6D,
    kOktKeyF12 = 0x6F,
    kOktKeyInsert = 0x72,
    kOktKeyHome = 0x73,
    kOktKeyPageUp = 0x74,
    kOktKeyDelete = 0x75, // forward delete
    kOktKeyF4 = 0x76,
    kOktKeyEnd = 0x77,
    kOktKeyF2 = 0x78,
    kOktKeyPageDown = 0x79,
    kOktKeyF1 = 0x7A,
    kOktKeyArrowLeft = 0x7B,
    kOktKeyArrowRight = 0x7C,
    kOktKeyArrowDown = 0x7D,
    kOktKeyArrowUp = 0x7E,
};

// Character codes of keys that type no text.
enum : uint8_t {
    kOktCharHome = 1,
    kOktCharEnter = 3,
    kOktCharEnd = 4,
    kOktCharHelp = 5,
    kOktCharBackspace = 8,
    kOktCharTab = 9,
    kOktCharPageUp = 11,
    kOktCharPageDown = 12,
    kOktCharReturn = 13,
    kOktCharFunctionKey = 16,
    kOktCharEscape = 27,
    kOktCharLeft = 28,
    kOktCharRight = 29,
    kOktCharUp = 30,
    kOktCharDown = 31,
    kOktCharDelete = 127, // forward delete
};

// The character a key types when it types no text of its own (function,
// editing and arrow keys, Return, Enter, Tab, Escape, backspace); 0 for the
// keys whose character depends on the keyboard layout and for modifier keys.
uint8_t OktKeyCharacter(uint8_t keycode);

// Translates one raw input: updates the state, then sends its native message
// to the frame (okt_native.h). A Resize re-makes the screen framebuffer,
// which redraws it (OktSetScreenRedrawProc), before the frame hears of it; a Lost input ends the program
// through the layer's shutdown (OktEndAfterLostDisplay).
void OktTranslateInput(const OktRawInput& input);

// The pointer in global coordinates and whether the button is down. Any thread.
OktPoint OktInputPointer();
bool OktInputButton();

// One pointer input as the translator took it: where the pointer was,
// whether a button was down after it, and when (OktTickCount, as the event
// it made is stamped). The translator takes queued input in
// bursts, so the pointer above may already stand at the end of a burst
// whose steps are still kept here, in the order they came.
struct OktPointerStep {
    uint64_t number = 0; // 1 for the first input, one more for each next
    OktPoint where{};
    bool down = false;
    uint32_t ticks = 0;
};
constexpr uint32_t kOktPointerStepsKept = 1024;
// The oldest kept step numbered above `after` (so a reader that fell more
// than kOktPointerStepsKept steps behind goes on at the oldest one kept):
// false when there is none. Any thread.
bool OktInputPointerStepAfter(uint64_t after, OktPointerStep& out);
// The number of the last step; 0 before any. Any thread.
uint64_t OktInputLastPointerStep();
// The modifier word now: keys held, the control bit while the right button
// is down, the button-up bit while no button is down.
uint16_t OktInputModifiers();
// The key map: bit k % 8 of byte k / 8 is set while key k is down.
void OktInputKeyMap(uint8_t map[16]);
// Whether the application is the active one (activation input; true at start).
bool OktInputAppActive();

// Back to the start state: pointer at (0, 0), no button or key down, no
// pointer step kept (the next one is numbered on from the last), active.
void OktResetInput();
