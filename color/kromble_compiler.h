// color/kromble_compiler.h: the compiler of Kromble colour formulas.
//
// kromble_compile turns the token list of a formula into instructions over
// slot rows (color/kromble_code.h), with operator precedence and nested
// frames for parentheses, calls and statements. Errors are reported through
// kromble_report_error: while the editor window is open they are drawn
// under their token in the formula line, otherwise shown in caution alert 6.
// The code buffer (64 instructions) and the frame array (32 frames) are made
// on first use and kept; each compilation overwrites them, so compiled code
// stays valid until the next compilation. A formula that would pass one of
// those limits, or the 256 slot numbers, or that closes a parenthesis never
// opened, is reported at its token and fails; nothing is written outside the
// buffers. User-interface thread only.
#pragma once
#include <cstdint>
#include <span>

#include "color/kromble_code.h"

struct OktDialogRecord;

// The current formula: the editor fills it, the application compiles it.
extern CircularList g_kromble_formula;
// The open editor dialog, or null: while it is set, compilation runs in
// editor mode and draws its messages under the formula line.
extern OktDialogRecord* g_kromble_editor_window;
// The formula line of the editor dialog.
constexpr int16_t kKrombleFormulaItem = 7;

// String list 12 of the localized library: messages, list titles and hints.
constexpr int16_t kKrombleMessageList = 12;
// Compile and run messages (entries of string list 12).
constexpr int16_t kKrombleTooManyOperands = 4;
constexpr int16_t kKrombleAssignmentNeedsTwo = 5;
constexpr int16_t kKrombleArithmeticNeedsTwo = 6;
constexpr int16_t kKrombleCompoundNeedsTwo = 7;
constexpr int16_t kKrombleTooManyOperators = 9;
constexpr int16_t kKrombleWrongArgumentCount = 10;
constexpr int16_t kKrombleValueWithoutFrame = 11;
constexpr int16_t kKrombleNotOneValue = 12;
constexpr int16_t kKrombleNoImageB = 13;
constexpr int16_t kKrombleReadBeforeWrite = 14;
// Our own limits: the formula needs more than 64 instructions, nests more than
// 32 deep, needs more than 256 slots, or closes a parenthesis never opened.
constexpr int16_t kKrombleTooManyInstructions = 33;
constexpr int16_t kKrombleNestedTooDeeply = 34;
constexpr int16_t kKrombleTooManySlots = 35;
constexpr int16_t kKrombleUnmatchedClose = 36;

// Operator indexes (what kromble_reduce takes): 0 flushes; the assignment;
// the four arithmetic operators; the four compound assignments.
constexpr int16_t kKrombleFlush = 0;
constexpr int16_t kKrombleAssignIndex = 1;
constexpr int16_t kKrombleAddIndex = 3, kKrombleSubtractIndex = 4;
constexpr int16_t kKrombleMultiplyIndex = 5, kKrombleDivideIndex = 6;
constexpr int16_t kKrombleAddToIndex = 21, kKrombleSubtractFromIndex = 22;
constexpr int16_t kKrombleMultiplyByIndex = 23, kKrombleDivideByIndex = 24;
constexpr int kKrombleOperatorCount = 30;
// The precedence of an operator index: 1000 outside 0..29.
int16_t kromble_precedence(int16_t operator_index);

// Compiles `formula` (null is empty) into the code buffer: *code is its
// start and *count the instruction count. True when no error was reported.
// Tokens after the first end token are ignored; codes outside 0..90 are
// skipped.
[[nodiscard]] bool kromble_compile(const CircularList* formula, KrombleInstruction** code, int32_t* count);

// The steps of a compilation, on the compiler's one set of buffers.
// Makes the buffers if needed, moves the code cursor to the start and empties
// the frame stack.
void kromble_reset_code();
// Pushes an empty frame of `kind`.
void kromble_open_frame(int16_t kind);
// Pushes a call frame that emits `opcode` from `argument_count` arguments.
void kromble_open_call(int16_t opcode, int16_t argument_count, bool gives_value);
// Flushes and closes the innermost frame, emitting a call's instruction and
// handing the frame's value to the enclosing frame.
void kromble_close_frame();
// Emits the operators of the current frame whose precedence is at least that
// of `operator_index`, then pushes it (index 0 only flushes).
void kromble_reduce(int16_t operator_index);
// Push an operand onto the current frame (error 4 beyond 10).
void kromble_push_operand(uint8_t kind, int16_t flags);
void kromble_push_constant(int16_t value);
void kromble_push_variable(int16_t slot);

// Reports entry `message` of string list 12 for the token being compiled (or,
// at run time, at the formula line's start) and counts it.
void kromble_report_error(int16_t message);
// Errors reported since the last compilation began.
int32_t kromble_error_count();

// What was reported since the last compilation began: the message and the
// index of the token being compiled (-1 after the last token or at run time).
struct KrombleReport {
    int16_t message = 0;
    int32_t token_index = -1;
};
std::span<const KrombleReport> kromble_reports();

// ---- The formula line's geometry, shared with the editor's drawing and hints.

// The width a token takes in the formula line: its name's width + 1 in the
// current port's font (the interface font, use_ui_font, while editing).
int16_t kromble_token_width(const KrombleToken& token);
// Draws entry `entry` of string list 12 in black along the bottom of the
// editor's formula line from `x` (baseline 2 pixels above the item's bottom),
// then sets the port back to font 0, size 12. Nothing without the editor.
void kromble_draw_formula_message(int16_t entry, int16_t x);
