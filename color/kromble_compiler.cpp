/*
 * Translates a formula's token list into three-address instructions in one pass, by operator
 * precedence. Each statement, parenthesis, argument and call has a frame with its own operand and
 * operator stacks; closing a frame emits its pending operators and hands its value to the frame
 * below. kromble_compile resets the shared compiler state, opens the first statement frame, feeds
 * the tokens in and closes the last frame. Errors are counted and recorded as they occur, and most
 * let the compilation go on, so one run can report several. The code handed out lies in that
 * shared state and is overwritten by the next compilation.
 */
#include "color/kromble_compiler.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_fonts.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "toolkit/system_services.h"
#include "toolkit/ui_fonts.h"

// Linked to itself, which is the empty list.
CircularList g_kromble_formula{&g_kromble_formula, &g_kromble_formula};
// While this is set, errors are drawn inside the editor's dialog; while it is null they are shown
// as alerts.
OktDialogRecord* g_kromble_editor_window = nullptr;

namespace kromble_compiler_impl {
namespace {

constexpr int16_t kNoMemoryMessage = 11; // string list 1
constexpr int16_t kFormulaLeftInset = 4;
constexpr int16_t kMessageBaselineInset = 2;

// A waiting operator is emitted once one of equal or lower precedence arrives. In a = b + c * d
// the values 0, 1, 2 rise, so all three wait and the flush (-1) emits multiply, add, assignment.
// In a - b - c the second minus meets an equal 1, which gives (a - b) - c.
constexpr int16_t kPrecedence[kKrombleOperatorCount] = {
    -1,   0,    1000, 1,    1,    2,    2,    1000, 1000, 1000, // 0 flush, 1 assignment, 3-6 arithmetic
    3,    1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, // 10 unused by tokens
    1000, 0,    0,    0,    0,    1000, 1000, 1000, 1000, 1000, // 21-24 compound assignments
};

// Codes 16..29 and 30..43 push these kinds (red, green, blue, top, the three
// inverted, hue, saturation, lightness, the four plates).
constexpr uint8_t kChannelKinds[14] = {1, 2, 3, 4, 7, 6, 5, 8, 9, 10, 11, 12, 13, 14};

// Ties a function token to its instruction. With gives_value false, as for swap, the call leaves
// no operand behind, so it can stand as a statement but not as a value inside parentheses.
struct CallShape {
    int16_t code;
    int16_t opcode;
    int16_t arguments;
    bool gives_value;
};

// The function tokens: the instruction each call emits and its arguments.
constexpr CallShape kCalls[] = {
    {kKrombleMin, kKrombleOpMin, 2, true},           {kKrombleMax, kKrombleOpMax, 2, true},
    {kKromblePow, kKrombleOpPow, 2, true},           {kKrombleLn, kKrombleOpLn, 1, true},
    {kKrombleExp, kKrombleOpExp, 1, true},           {kKrombleSin, kKrombleOpSin, 1, true},
    {kKrombleCos, kKrombleOpCos, 1, true},           {kKrombleMix, kKrombleOpMix, 3, true},
    {kKrombleSwap, kKrombleOpSwap, 2, false},        {kKrombleSqrt, kKrombleOpSqrt, 1, true},
    {kKrombleSineWave, kKrombleOpSineWave, 1, true}, {kKrombleCosineWave, kKrombleOpCosineWave, 1, true},
    {kKrombleStep, kKrombleOpStep, 2, true},         {kKrombleAtan2, kKrombleOpAtan2, 2, true},
    {kKrombleClamp, kKrombleOpClamp, 1, true},       {kKrombleAngleCall, kKrombleOpAngle, 2, true},
    {kKrombleRemap, kKrombleOpRemap, 2, true},       {kKrombleAbs, kKrombleOpAbs, 1, true},
    {kKrombleFrac, kKrombleOpFrac, 1, true},
};

// The whole state of a compilation. There is a single instance, so two compilations cannot
// overlap. Variables and temporaries draw their slot numbers from the same counter.
struct Compiler {
    KrombleInstruction code[kKrombleCodeCapacity];
    KrombleFrame frames[kKrombleFrameCapacity];
    int32_t cursor = 0; // instructions emitted
    int32_t depth = 0;  // frames on the stack
    int32_t slots = 0;  // next slot number
    // Any error makes kromble_compile return false, even when code was emitted.
    int32_t errors = 0;
    // A limit of the buffers was met: the compilation ends at the next token.
    bool stopped = false;
    bool compiling = false;
    int32_t token_index = -1;
    // Horizontal start of the current token on the formula line, where an error message is drawn;
    // 0 without an editor.
    int16_t token_x = 0;
    CircularList variables{&variables, &variables};
    std::vector<KrombleReport> reports;
};

Compiler& compiler()
{
    static Compiler* state = new Compiler; // kept until the program ends
    return *state;
}

// The innermost open frame, or null when none is open. The pointer refers to the fixed frame
// array, so it stays valid while operators are emitted, but its contents are replaced when that
// level is opened again.
KrombleFrame* current_frame()
{
    Compiler& c = compiler();
    return c.depth > 0 ? &c.frames[c.depth - 1] : nullptr;
}

// Reports a limit of the buffers once and ends the compilation.
void stop_at_limit(int16_t message)
{
    Compiler& c = compiler();
    // One token can run into the same limit several times before the token loop sees the flag;
    // only the first is reported.
    if (!c.stopped)
        kromble_report_error(message);
    c.stopped = true;
}

uint8_t next_slot()
{
    Compiler& c = compiler();
    if (c.slots >= kKrombleSlotCount) {
        stop_at_limit(kKrombleTooManySlots);
        // The caller still gets a valid number and can finish its token; the counted error already
        // makes the result unusable.
        return kKrombleSlotCount - 1;
    }
    return uint8_t(c.slots++);
}

// Gives a channel, constant or other source a row buffer to be loaded into. Variables and
// temporaries already have one. Each use takes a fresh slot, so red + red occupies two slots for
// its sources and a third for the result.
KrombleOperand slot_assigned(KrombleOperand operand)
{
    if (operand.kind != kKrombleSlot)
        operand.slot = next_slot();
    return operand;
}

KrombleOperand new_temporary()
{
    return KrombleOperand{kKrombleSlot, next_slot(), 0, 0};
}

// The next instruction to fill, or null (reported) when the buffer is full.
KrombleInstruction* emit(int16_t opcode, int16_t source_count)
{
    Compiler& c = compiler();
    if (c.cursor >= kKrombleCodeCapacity) {
        stop_at_limit(kKrombleTooManyInstructions);
        return nullptr;
    }
    KrombleInstruction* instruction = &c.code[c.cursor++];
    *instruction = KrombleInstruction{};
    instruction->opcode = opcode;
    instruction->source_count = source_count;
    return instruction;
}

void push_onto(KrombleFrame& frame, KrombleOperand operand)
{
    // The operand is dropped and compiling continues; the later shortage may cause further errors.
    if (frame.operand_count >= kKrombleFrameStack) {
        kromble_report_error(kKrombleTooManyOperands);
        return;
    }
    frame.operands[frame.operand_count++] = operand;
}

void push(KrombleOperand operand)
{
    if (KrombleFrame* frame = current_frame())
        push_onto(*frame, operand);
}

void emit_assignment(KrombleFrame& frame)
{
    if (frame.operand_count < 2) {
        kromble_report_error(kKrombleAssignmentNeedsTwo);
        return;
    }
    const KrombleOperand source = slot_assigned(frame.operands[frame.operand_count - 1]);
    if (KrombleInstruction* move = emit(kKrombleOpMove, 1)) {
        move->sources[0] = source;
        // The destination is not given a slot here: a channel target keeps its kind, and a
        // variable already carries its slot.
        move->destination = frame.operands[frame.operand_count - 2];
    }
    // Only the source is popped. The target stays as the value of the assignment, so an assignment
    // inside parentheses still yields one operand.
    --frame.operand_count;
}

void emit_arithmetic(KrombleFrame& frame, int16_t index)
{
    if (frame.operand_count < 2) {
        kromble_report_error(kKrombleArithmeticNeedsTwo);
        return;
    }
    // The right operand is on top of the stack, so the left one is the entry below it; subtraction
    // and division depend on this order. With no slots used yet, red + 0.5 loads red into slot 0
    // and 0.5 into slot 1, and the sum goes to slot 2.
    const KrombleOperand left = slot_assigned(frame.operands[frame.operand_count - 2]);
    const KrombleOperand right = slot_assigned(frame.operands[frame.operand_count - 1]);
    const KrombleOperand result = new_temporary();
    // The arithmetic indexes 3 to 6 are also the opcodes of add, subtract, multiply and divide, so
    // the index is passed on unchanged.
    if (KrombleInstruction* op = emit(index, 2)) {
        op->sources[0] = left;
        op->sources[1] = right;
        op->destination = result;
    }
    frame.operand_count -= 2;
    push_onto(frame, result);
}

void emit_compound(KrombleFrame& frame, int16_t index)
{
    if (frame.operand_count < 2) {
        kromble_report_error(kKrombleCompoundNeedsTwo);
        return;
    }
    // Two views of the same operand are needed: `left` has a slot to be read from, while `target`
    // keeps its original form for the store.
    const KrombleOperand target = frame.operands[frame.operand_count - 2];
    const KrombleOperand left = slot_assigned(target);
    const KrombleOperand right = slot_assigned(frame.operands[frame.operand_count - 1]);
    const KrombleOperand result = new_temporary();
    // Indexes 21 to 24 less 18 give opcodes 3 to 6. For red += 0.5 this emits an add into a
    // temporary, and the move below stores that temporary in red.
    if (KrombleInstruction* op = emit(int16_t(index - 18), 2)) {
        op->sources[0] = left;
        op->sources[1] = right;
        op->destination = result;
    }
    if (KrombleInstruction* move = emit(kKrombleOpMove, 1)) {
        move->sources[0] = result;
        move->destination = target;
    }
    --frame.operand_count; // the right operand, replaced by the result, then popped
}

void emit_operator(KrombleFrame& frame, int16_t index)
{
    if (index == kKrombleAssignIndex)
        emit_assignment(frame);
    else if (index >= kKrombleAddIndex && index <= kKrombleDivideIndex)
        emit_arithmetic(frame, index);
    else if (index >= kKrombleAddToIndex && index <= kKrombleDivideByIndex)
        emit_compound(frame, index);
}

// How many operands an opcode's call takes from its frame.
int16_t call_sources(int16_t opcode)
{
    // These numbers must agree with the argument counts in kCalls: close_call takes this many
    // operands but writes the table's count into the instruction. A new function with two or more
    // arguments needs an entry in both places.
    switch (opcode) {
    case kKrombleOpMix:
        return 3;
    case kKrombleOpSwap:
    case kKrombleOpMin:
    case kKrombleOpMax:
    case kKrombleOpPow:
    case kKrombleOpAtan2:
    case kKrombleOpAngle:
    case kKrombleOpStep:
    case kKrombleOpRemap:
        return 2;
    default:
        return 1;
    }
}

// A call's sources: the top `count` operands (fewer when the call has fewer,
// after error 10), lowest first.
void close_call(KrombleFrame& frame)
{
    Compiler& c = compiler();
    // Each argument has arrived as one operand, pushed when its parenthesis or argument frame
    // closed. A wrong count is reported, and with too many the topmost ones are used.
    if (frame.operand_count != frame.argument_count)
        kromble_report_error(kKrombleWrongArgumentCount);
    const int16_t wanted = call_sources(frame.opcode);
    const int16_t taken = std::min<int16_t>(wanted, frame.operand_count);
    KrombleOperand sources[3];
    for (int16_t i = 0; i < taken; ++i)
        sources[i] = slot_assigned(frame.operands[frame.operand_count - taken + i]);
    frame.operand_count = int16_t(frame.operand_count - taken);
    // The frame is copied before its level is given up, because the steps below still need its
    // opcode and counts.
    const KrombleFrame closed = frame;
    --c.depth;
    KrombleOperand result;
    if (closed.gives_value) {
        // The result is pushed even when the call is short of arguments, so the surrounding
        // expression does not report a missing operand as well.
        result = new_temporary();
        if (KrombleFrame* enclosing = current_frame())
            push_onto(*enclosing, result);
        else
            kromble_report_error(kKrombleValueWithoutFrame);
    }
    // A call short of arguments emits nothing: its missing sources do not exist.
    if (taken < wanted)
        return;
    if (KrombleInstruction* call = emit(closed.opcode, closed.argument_count)) {
        for (int16_t i = 0; i < taken; ++i)
            call->sources[i] = sources[i];
        if (closed.gives_value)
            call->destination = result;
    }
}

void close_plain(KrombleFrame& frame)
{
    Compiler& c = compiler();
    // The outermost statement may end with any number of operands, since nothing uses its value.
    // Inside a parenthesis or an argument exactly one must remain: an empty pair leaves 0 and is
    // reported.
    const bool nested = c.depth > 1;
    if (nested && frame.operand_count != 1)
        kromble_report_error(kKrombleNotOneValue);
    const KrombleFrame closed = frame;
    --c.depth;
    // The outermost frame has nothing below it, so its leftover operand is discarded here.
    if (KrombleFrame* enclosing = current_frame(); enclosing != nullptr && closed.operand_count > 0)
        push_onto(*enclosing, closed.operands[0]);
}

// The call a function token opens, or null for any other token.
const CallShape* find_call(int16_t code)
{
    for (const CallShape& call : kCalls)
        if (call.code == code)
            return &call;
    return nullptr;
}

// The kind of a row source that is neither a channel nor a colour. Of the codes that get past the
// other branches of compile_token, only 0 would yield kind 0, and kromble_compile stops at that
// code first.
uint8_t per_pixel_kind(int16_t code)
{
    switch (code) {
    case kKrombleXPosition:
        return kKrombleXRow;
    case kKrombleYPosition:
        return kKrombleYRow;
    case kKrombleNoisePerPixel:
        return kKrombleNoisePixel;
    case kKrombleFixedNoiseRow:
        return kKrombleNoiseFixedRow;
    case kKrombleNoisePerRow:
        return kKrombleNoiseRow;
    case kKrombleGrain:
        return kKrombleGrainKind;
    case kKrombleDistance:
        return kKrombleDistanceKind;
    case kKrombleAngle:
        return kKrombleAngleKind;
    default:
        return 0;
    }
}

// The variable of `name` among this compilation's, made with the next slot
// when new; null when it cannot be allocated.
KrombleVariable* find_variable(const char* name)
{
    Compiler& c = compiler();
    for (CircularList* node = c.variables.next; node != &c.variables; node = node->next) {
        auto* variable = reinterpret_cast<KrombleVariable*>(node);
        // Names are compared exactly, including case. The first mention fixes the slot, and later
        // mentions in the same compilation get the same one, which is how a value stored in one
        // statement reaches the next.
        if (std::strcmp(variable->name, name) == 0)
            return variable;
    }
    auto* variable = new (std::nothrow) KrombleVariable;
    if (variable == nullptr)
        return nullptr;
    std::strcpy(variable->name, name);
    variable->slot = next_slot();
    list_insert_after(c.variables.previous, &variable->link);
    return variable;
}

// The records are needed only to look names up; the operands already hold the slot numbers.
void free_variables()
{
    Compiler& c = compiler();
    while (c.variables.next != &c.variables) {
        CircularList* node = c.variables.next;
        list_unlink(node);
        delete reinterpret_cast<KrombleVariable*>(node);
    }
}

void close_parenthesis()
{
    Compiler& c = compiler();
    // The statement frame at the bottom has to stay open, because the tokens that follow push into
    // it.
    if (c.depth <= 1) {
        kromble_report_error(kKrombleUnmatchedClose);
        return;
    }
    // Closing the parenthesis or last argument passes its value to the frame below. If that is a
    // call, its argument list is now complete and it is closed too. For min(x, 2) the comma hands
    // over x, this close hands over 2, and the second close emits the instruction.
    kromble_close_frame();
    if (const KrombleFrame* frame = current_frame(); frame != nullptr && frame->kind == kKrombleCallFrame)
        kromble_close_frame();
}

// Acts on one token; false when the compilation must end at once.
bool compile_token(const KrombleToken& token)
{
    const int16_t code = token.code;
    if (code < 0 || code >= kKrombleCodeCount)
        return true;
    if (code == kKrombleStatementSeparator || code == kKrombleArgumentSeparator) {
        // A separator replaces the innermost frame with a fresh one, so the depth is unchanged. In
        // a call, the finished argument's value goes to the call frame first.
        kromble_close_frame();
        kromble_open_frame(code == kKrombleStatementSeparator ? kKrombleStatementFrame
                                                              : kKrombleArgumentFrame);
    } else if (code == kKrombleOpenParenthesis) {
        kromble_open_frame(kKrombleParenthesisFrame);
    } else if (code == kKrombleCloseParenthesis) {
        close_parenthesis();
    } else if (code == kKrombleVariableToken) {
        char name[34];
        const int length = std::min<int>(token.name[0], kKrombleNameMax);
        std::memcpy(name, token.name + 1, size_t(length));
        name[length] = 0;
        const KrombleVariable* variable = find_variable(name);
        if (variable == nullptr) {
            (void)alert_message(kNoMemoryMessage);
            return false;
        }
        kromble_push_variable(variable->slot);
    } else if (code == kKrombleNumberToken) {
        kromble_push_constant(token.value);
    } else if (code == kKrombleAssignment) {
        kromble_reduce(kKrombleAssignIndex);
    } else if (code >= kKrombleAddition && code <= kKrombleDivision) {
        kromble_reduce(int16_t(code - kKrombleAddition + kKrombleAddIndex));
    } else if (code >= kKrombleAddTo && code <= kKrombleDivideBy) {
        kromble_reduce(int16_t(code - kKrombleAddTo + kKrombleAddToIndex));
    } else if (code >= kKrombleImageAFirst && code <= kKrombleImageALast) {
        // The table is needed because tokens list inverted red first while the kinds list inverted
        // blue first: code 20 is entry 4, which gives kind 7.
        kromble_push_operand(kChannelKinds[code - kKrombleImageAFirst], kKrombleImageA);
    } else if (code >= kKrombleImageBFirst && code <= kKrombleImageBLast) {
        kromble_push_operand(kChannelKinds[code - kKrombleImageBFirst], kKrombleImageB);
    } else if (code >= kKrombleColorFirst && code <= kKrombleColorLast) {
        kromble_push_operand(uint8_t(code - 22), 0);
    } else if (const CallShape* call = find_call(code)) {
        kromble_open_call(call->opcode, call->arguments, call->gives_value);
    } else {
        kromble_push_operand(per_pixel_kind(code), 0);
    }
    // Limits are met deep inside the emitters, which return no status; the flag carries the news
    // up to the token loop.
    return !compiler().stopped;
}

// Editor mode: the dialog's port in the interface font, for measuring the
// tokens as the formula line lays them out.
class EditorPort {
  public:
    explicit EditorPort(OktDialogRecord* dialog) : dialog_(dialog)
    {
        if (dialog_ == nullptr)
            return;
        // The caller's port is saved before switching and put back by the destructor, whichever
        // way the compilation ends.
        OktGetPort(&saved_);
        OktSetPort(OktGetDialogPort(dialog_));
        use_ui_font();
        int16_t type = 0;
        OktHandle handle = nullptr;
        OktRect box{};
        OktGetDialogItem(dialog_, kKrombleFormulaItem, &type, &handle, &box);
        x_ = int16_t(box.left + kFormulaLeftInset);
    }
    ~EditorPort()
    {
        if (dialog_ == nullptr)
            return;
        // The font is reset while the dialog's port is still current; after the switch it would
        // change the caller's port instead.
        OktTextFont(0);
        OktTextSize(12);
        OktSetPort(saved_);
    }
    EditorPort(const EditorPort&) = delete;
    EditorPort& operator=(const EditorPort&) = delete;

    bool active() const { return dialog_ != nullptr; }
    int16_t x() const { return x_; }
    // The token starts at x(); the next one after its width.
    void advance(const KrombleToken& token)
    {
        use_ui_font(); // a message drawn before this token left font 0
        x_ = int16_t(x_ + kromble_token_width(token));
    }

  private:
    OktDialogRecord* dialog_;
    OktPort* saved_ = nullptr;
    int16_t x_ = 0;
};

} // namespace
} // namespace kromble_compiler_impl

namespace kc = kromble_compiler_impl;

int16_t kromble_precedence(int16_t operator_index)
{
    return operator_index >= 0 && operator_index < kKrombleOperatorCount ? kc::kPrecedence[operator_index]
                                                                         : 1000;
}

// Drops the instructions and any frames left open by a compilation that ended early. Slots, errors
// and reports are reset separately in kromble_compile.
void kromble_reset_code()
{
    kc::Compiler& c = kc::compiler();
    c.cursor = 0;
    c.depth = 0;
}

void kromble_open_frame(int16_t kind)
{
    kc::Compiler& c = kc::compiler();
    if (c.depth >= kKrombleFrameCapacity) {
        kc::stop_at_limit(kKrombleNestedTooDeeply);
        return;
    }
    KrombleFrame& frame = c.frames[c.depth++];
    // The level may still hold the operands and counts of a frame closed earlier.
    frame = KrombleFrame{};
    frame.kind = kind;
}

void kromble_open_call(int16_t opcode, int16_t argument_count, bool gives_value)
{
    kc::Compiler& c = kc::compiler();
    const int32_t before = c.depth;
    kromble_open_frame(kKrombleCallFrame);
    // At the nesting limit no frame was opened, and the writes below would alter the enclosing
    // frame.
    if (c.depth == before)
        return;
    KrombleFrame& frame = c.frames[c.depth - 1];
    frame.opcode = opcode;
    frame.argument_count = argument_count;
    frame.gives_value = gives_value;
}

void kromble_close_frame()
{
    KrombleFrame* frame = kc::current_frame();
    if (frame == nullptr)
        return;
    // Pending operators must be emitted before the operands are counted: 1 + 2 is two operands
    // until the add turns them into one.
    kromble_reduce(kKrombleFlush);
    if (frame->kind == kKrombleCallFrame)
        kc::close_call(*frame);
    else
        kc::close_plain(*frame);
}

void kromble_reduce(int16_t operator_index)
{
    KrombleFrame* frame = kc::current_frame();
    if (frame == nullptr)
        return;
    const int16_t precedence = kromble_precedence(operator_index);
    // After this loop the waiting operators rise strictly in precedence from bottom to top. Token
    // operators use only the levels 0, 1 and 2, so at most three wait in a frame.
    while (frame->operator_count > 0 &&
           kromble_precedence(frame->operators[frame->operator_count - 1]) >= precedence)
        kc::emit_operator(*frame, frame->operators[--frame->operator_count]);
    if (operator_index == kKrombleFlush)
        return;
    if (frame->operator_count >= kKrombleFrameStack) {
        kromble_report_error(kKrombleTooManyOperators);
        return;
    }
    frame->operators[frame->operator_count++] = operator_index;
}

void kromble_push_operand(uint8_t kind, int16_t flags)
{
    kc::push(KrombleOperand{kind, 0, flags, 0});
}

void kromble_push_constant(int16_t value)
{
    kc::push(KrombleOperand{kKrombleConstant, 0, 0, value});
}

void kromble_push_variable(int16_t slot)
{
    kc::push(KrombleOperand{kKrombleSlot, uint8_t(slot), 0, 0});
}

// A null or empty formula succeeds with no instructions. On failure the outputs are still set and
// may describe partial code, so the return value must be checked first.
bool kromble_compile(const CircularList* formula, KrombleInstruction** code, int32_t* count)
{
    kc::Compiler& c = kc::compiler();
    kromble_reset_code();
    c.slots = 0;
    c.errors = 0;
    c.stopped = false;
    c.reports.clear();
    c.compiling = true;
    kc::EditorPort port(g_kromble_editor_window);
    c.token_x = port.x();
    // Operands pushed without an open frame would be lost, so the first statement frame exists
    // before the first token.
    kromble_open_frame(kKrombleStatementFrame);
    bool whole = true;
    int32_t index = 0;
    if (formula != nullptr && formula->next != nullptr) {
        for (const CircularList* node = formula->next; node != formula; node = node->next, ++index) {
            const KrombleToken& token = *kromble_token_of(node);
            if (token.code == kKrombleEnd)
                break;
            c.token_index = index;
            // The start is recorded before advancing, so a message appears under the token that
            // caused it. With the box at 10 the first token starts at 14; if its text is 20 wide,
            // the next starts at 35.
            c.token_x = port.x();
            if (port.active())
                port.advance(token);
            if (!kc::compile_token(token)) {
                whole = false;
                break;
            }
        }
    }
    if (whole) {
        // Errors found by the final close belong to no single token and are recorded with index
        // -1, but token_x still points at the last token, so the message is drawn there.
        c.token_index = -1;
        kromble_close_frame();
    }
    c.compiling = false;
    c.token_index = -1;
    kc::free_variables();
    *code = c.code;
    *count = c.cursor;
    // Both tests are needed: running out of memory for a variable ends the loop without counting
    // an error, while a limit met in the final close counts one although `whole` stays true.
    return c.errors == 0 && whole;
}

void kromble_report_error(int16_t message)
{
    kc::Compiler& c = kc::compiler();
    ++c.errors;
    // The report is kept whichever way the message is shown, and stays readable through
    // kromble_reports until the next compilation clears it.
    c.reports.push_back(KrombleReport{message, c.compiling ? c.token_index : -1});
    if (g_kromble_editor_window != nullptr) {
        kromble_draw_formula_message(message, c.token_x);
        return;
    }
    uint8_t text[256];
    OktGetIndString(text, kKrombleMessageList, message);
    OktParamText(text, nullptr, nullptr, nullptr);
    (void)caution_alert(kMessageAlert);
}

int32_t kromble_error_count()
{
    return kc::compiler().errors;
}

std::span<const KrombleReport> kromble_reports()
{
    return kc::compiler().reports;
}

int16_t kromble_token_width(const KrombleToken& token)
{
    // One unit is added as the gap between neighbouring tokens.
    return int16_t(OktStringWidth(token.name) + 1);
}

void kromble_draw_formula_message(int16_t entry, int16_t x)
{
    if (g_kromble_editor_window == nullptr)
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(OktGetDialogPort(g_kromble_editor_window));
    int16_t type = 0;
    OktHandle handle = nullptr;
    OktRect box{};
    OktGetDialogItem(g_kromble_editor_window, kKrombleFormulaItem, &type, &handle, &box);
    uint8_t text[256];
    OktGetIndString(text, kKrombleMessageList, entry);
    use_ui_font();
    set_fore_color_rgb(0x000000);
    OktMoveTo(x, int16_t(box.bottom - kc::kMessageBaselineInset));
    OktDrawString(text);
    // Both the font and the port are put back, since this also runs in the middle of a compilation
    // that is measuring tokens.
    OktTextFont(0);
    OktTextSize(12);
    OktSetPort(saved);
}
