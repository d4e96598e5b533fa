/*
 * Turns raw input records into the framework's messages and keeps the pointer, button, key and
 * focus state that the OktInput functions report. OktTranslateInput dispatches on the record's
 * kind; its helpers update the one shared InputState before they send, so a message's modifier
 * word and queries made while it is handled show the new state. Pointer and buttons are atomics
 * and the step log has its own mutex; the key map, key modifiers and focus flag have no guard and
 * must stay on one thread.
 */
#include "platform/okt_input.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "platform/okt_backend.h"
#include "platform/okt_events.h"
#include "platform/okt_native.h"
#include "platform/okt_screen.h"
#include "platform/okt_startup.h"
#include "platform/okt_time.h"

namespace {

// Button bits of the state: the framework's one button is the left or the right one.
constexpr uint8_t kLeftBit = 1;
constexpr uint8_t kRightBit = 4;
constexpr uint16_t kKeyBits = kOktCmdKey | kOktShiftKey | kOktOptionKey;

// The last kOktPointerStepsKept pointer steps, step n in slot n % kept.
struct PointerLog {
    // Guards the three fields below, so a reader cannot copy a step while it is being overwritten.
    std::mutex lock;
    std::array<OktPointerStep, kOktPointerStepsKept> steps{};
    // Number of the newest step; 0 means none yet, as numbering starts at 1.
    uint64_t last = 0;
    // Numbers go on across a reset, so that a reader's place stays valid;
    // the steps before it are forgotten.
    uint64_t first = 1;
};

struct InputState {
    // Read by the tablet poller's thread too.
    std::atomic<uint32_t> pointer{0}; // OktPointToWord
    std::atomic<uint8_t> buttons{0};
    PointerLog log;
    std::array<uint8_t, 16> keyMap{};
    uint16_t keyModifiers = 0; // as the last raw key reported them
    bool appActive = true;
};

InputState& input_state()
{
    static InputState s;
    return s;
}

bool key_down(const InputState& s, uint8_t code)
{
    // Byte code / 8, bit code % 8 from the low end: code 0x38 is bit 0 of byte 7. The code must be
    // below 128, as the map has 16 bytes.
    return (s.keyMap[code >> 3] >> (code & 7)) & 1;
}

// Modifier bits of the modifier keys held, as the key map has them.
uint16_t modifier_keys(const InputState& s)
{
    uint16_t bits = 0;
    if (key_down(s, kOktKeyCommand) || key_down(s, kOktKeyRightCommand))
        bits |= kOktCmdKey;
    if (key_down(s, kOktKeyShift) || key_down(s, kOktKeyRightShift))
        bits |= kOktShiftKey;
    if (key_down(s, kOktKeyOption) || key_down(s, kOktKeyRightOption))
        bits |= kOktOptionKey;
    return bits;
}

// The modifier word with the key bits `extra` reported by one input.
uint16_t modifiers_with(uint16_t extra)
{
    const InputState& s = input_state();
    const uint8_t buttons = s.buttons.load(std::memory_order_relaxed);
    // A modifier counts when any of three sources reports it: the last raw key, the key map or
    // this input. The mask keeps extra from setting anything but key bits.
    uint16_t word = uint16_t(s.keyModifiers | modifier_keys(s) | (extra & kKeyBits));
    // A held right button reads as the control key.
    if (buttons & kRightBit)
        word |= kOktControlKey;
    if (buttons == 0)
        word |= kOktButtonUp;
    return word;
}

void set_pointer(OktPoint where)
{
    input_state().pointer.store(OktPointToWord(where), std::memory_order_relaxed);
}

// Keeps the pointer and the button state as they are now as the next step.
void log_pointer_step()
{
    InputState& s = input_state();
    const std::lock_guard<std::mutex> hold(s.log.lock);
    const uint64_t number = ++s.log.last;
    // Step n overwrites step n - kOktPointerStepsKept, so the log needs no trimming.
    s.log.steps[number % kOktPointerStepsKept] =
        OktPointerStep{number, OktPointFromWord(s.pointer.load(std::memory_order_relaxed)),
                       s.buttons.load(std::memory_order_relaxed) != 0, OktTickCount()};
}

void move_pointer(OktPoint where)
{
    set_pointer(where);
    log_pointer_step();
}

intptr_t point_param(OktPoint where)
{
    return intptr_t(OktPointToWord(where));
}

uintptr_t with_modifiers(uint32_t low, uint16_t modifiers)
{
    // The modifiers sit above the low 16 bits: button 1 with modifiers 0x0200 packs to 0x02000001.
    return uintptr_t(low & 0xFFFF) | (uintptr_t(modifiers) << 16);
}

void translate_button(const OktRawInput& in)
{
    const uint8_t bit = in.button == 1 ? kLeftBit : in.button == 3 ? kRightBit : 0;
    InputState& s = input_state();
    const uint8_t was = s.buttons.load(std::memory_order_relaxed);
    // The middle button has no part in the framework; a repeated press or a
    // release of a button that is up changes nothing but the position.
    if (bit == 0 || ((was & bit) != 0) == in.down) {
        move_pointer(in.where);
        return;
    }
    // Not move_pointer: the step is logged only after the button store, so that one step carries
    // both the new position and the new button state.
    set_pointer(in.where);
    // The control bit marks the right button's press and release alike.
    const uint16_t control = bit == kRightBit ? kOktControlKey : 0;
    s.buttons.store(in.down ? uint8_t(was | bit) : uint8_t(was & ~bit), std::memory_order_relaxed);
    log_pointer_step();
    // Runs after the store, so releasing the last button sets kOktButtonUp. On a release the right
    // bit is already gone from the state, which is why control is added separately.
    const uint16_t modifiers = uint16_t(modifiers_with(in.modifiers) | control);
    OktSendNativeMessage(nullptr, in.down ? kOktMsgButtonDown : kOktMsgButtonUp,
                         with_modifiers(in.button, modifiers), point_param(in.where));
}

void translate_key(const OktRawInput& in)
{
    InputState& s = input_state();
    // The mask keeps the code inside the 128-bit key map.
    const uint8_t code = in.keycode & 0x7F;
    // Read before the map changes; a press of a key that was already down is what marks a repeat.
    const bool was_down = key_down(s, code);
    if (in.down)
        s.keyMap[code >> 3] = uint8_t(s.keyMap[code >> 3] | (1u << (code & 7)));
    else
        s.keyMap[code >> 3] = uint8_t(s.keyMap[code >> 3] & ~(1u << (code & 7)));
    s.keyModifiers = in.modifiers & kKeyBits;
    intptr_t lparam = modifiers_with(0);
    if (in.down && was_down)
        lparam |= kOktKeyRepeat; // held down: an auto key
    // Key code in bits 8-15, character in the low byte: code 0x24 with character 0x0D gives
    // 0x240D.
    OktSendNativeMessage(nullptr, in.down ? kOktMsgKeyDown : kOktMsgKeyUp,
                         (uintptr_t(code) << 8) | in.character, lparam);
}

void translate_activate(bool active)
{
    InputState& s = input_state();
    // Only a change is passed on; the same state reported twice sends nothing.
    if (s.appActive == active)
        return;
    s.appActive = active;
    OktSendNativeMessage(nullptr, kOktMsgActivateApp, active ? 1 : 0, 0);
    OktSendNativeMessage(nullptr, kOktMsgActivate, active ? 1 : 0, 0);
}

} // namespace

uint8_t OktKeyCharacter(uint8_t keycode)
{
    switch (keycode) {
    case kOktKeyHome:
        return kOktCharHome;
    case kOktKeyPadEnter:
        return kOktCharEnter;
    case kOktKeyEnd:
        return kOktCharEnd;
    case kOktKeyInsert:
        return kOktCharHelp;
    case kOktKeyBackspace:
        return kOktCharBackspace;
    case kOktKeyTab:
        return kOktCharTab;
    case kOktKeyPageUp:
        return kOktCharPageUp;
    case kOktKeyPageDown:
        return kOktCharPageDown;
    case kOktKeyReturn:
        return kOktCharReturn;
    case kOktKeyEscape:
        return kOktCharEscape;
    case kOktKeyArrowLeft:
        return kOktCharLeft;
    case kOktKeyArrowRight:
        return kOktCharRight;
    case kOktKeyArrowUp:
        return kOktCharUp;
    case kOktKeyArrowDown:
        return kOktCharDown;
    case kOktKeyDelete:
        return kOktCharDelete;
    case kOktKeyF1:
    case kOktKeyF2:
    case kOktKeyF3:
    case kOktKeyF4:
    case kOktKeyF5:
    case kOktKeyF6:
    case kOktKeyF7:
    case kOktKeyF8:
    case kOktKeyF9:
    case kOktKeyF10:
    case kOktKeyF11:
    case kOktKeyF12:
        // The twelve function keys share one character, so a caller has to tell them apart by key
        // code.
        return kOktCharFunctionKey;
    default:
        return 0;
    }
}

void OktTranslateInput(const OktRawInput& in)
{
    using Kind = OktRawInput::Kind;
    switch (in.kind) {
    case Kind::PointerMove:
        move_pointer(in.where);
        OktSendNativeMessage(nullptr, kOktMsgMouseMove, with_modifiers(0, modifiers_with(in.modifiers)),
                             point_param(in.where));
        break;
    case Kind::Button:
        translate_button(in);
        break;
    case Kind::Key:
        translate_key(in);
        break;
    case Kind::Wheel:
        move_pointer(in.where);
        // A negative turn is carried as its 16-bit pattern: -1 becomes 0xFFFF in the low word.
        OktSendNativeMessage(nullptr, kOktMsgMouseWheel,
                             with_modifiers(uint16_t(in.wheel), modifiers_with(in.modifiers)),
                             point_param(in.where));
        break;
    case Kind::Drop:
        move_pointer(in.where);
        OktSendNativeMessage(nullptr, kOktMsgDropFiles, uintptr_t(OktNewDrop(in.paths)),
                             point_param(in.where));
        break;
    case Kind::CloseRequest:
        OktSendNativeMessage(nullptr, kOktMsgClose, 0, 0);
        break;
    case Kind::Resize: {
        // The reset comes before the size is read, so the message carries the size as it is
        // afterwards.
        OktScreenReset();
        const OktPoint size = OktScreenSize();
        // Width in the low word, height in the high one: 800 x 600 packs to 0x02580320.
        OktSendNativeMessage(nullptr, kOktMsgSize, 0,
                             intptr_t(uint32_t(uint16_t(size.h)) | (uint32_t(size.v) << 16)));
        break;
    }
    case Kind::Activate:
        translate_activate(in.down);
        break;
    case Kind::ClipboardChanged:
        OktSendNativeMessage(nullptr, kOktMsgClipboardChanged, 0, 0);
        break;
    case Kind::Lost:
        OktEndAfterLostDisplay();
    }
}

OktPoint OktInputPointer()
{
    return OktPointFromWord(input_state().pointer.load(std::memory_order_relaxed));
}

bool OktInputButton()
{
    return input_state().buttons.load(std::memory_order_relaxed) != 0;
}

bool OktInputPointerStepAfter(uint64_t after, OktPointerStep& out)
{
    PointerLog& log = input_state().log;
    const std::lock_guard<std::mutex> hold(log.lock);
    // Oldest step the log still holds: with 10 logged and room for 4 it would be 7.
    const uint64_t kept_from = log.last > kOktPointerStepsKept ? log.last - kOktPointerStepsKept + 1 : 1;
    // A reader that fell behind jumps to the oldest step kept, and one from before a reset jumps
    // past the forgotten steps; the gap shows in the step's number.
    const uint64_t next = std::max({after + 1, kept_from, log.first});
    if (next > log.last)
        return false;
    out = log.steps[next % kOktPointerStepsKept];
    return true;
}

uint64_t OktInputLastPointerStep()
{
    PointerLog& log = input_state().log;
    const std::lock_guard<std::mutex> hold(log.lock);
    return log.last;
}

uint16_t OktInputModifiers()
{
    return modifiers_with(0);
}

void OktInputKeyMap(uint8_t map[16])
{
    const std::array<uint8_t, 16>& keys = input_state().keyMap;
    std::copy(keys.begin(), keys.end(), map);
}

bool OktInputAppActive()
{
    return input_state().appActive;
}

void OktResetInput()
{
    InputState& s = input_state();
    s.pointer.store(0, std::memory_order_relaxed);
    s.buttons.store(0, std::memory_order_relaxed);
    {
        const std::lock_guard<std::mutex> hold(s.log.lock);
        // Puts first beyond last, so OktInputPointerStepAfter answers false until a new step is
        // logged, wherever the reader stood.
        s.log.first = s.log.last + 1;
    }
    s.keyMap = {};
    s.keyModifiers = 0;
    s.appActive = true;
}
