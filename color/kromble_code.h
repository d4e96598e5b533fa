// color/kromble_code.h: the records of Kromble colour formulas, shared by
// the compiler, the row engine, the editor and the application.
//
// A formula is a list of tokens; the compiler turns it into three-address
// instructions over row buffers (slots) of 4.12 fixed-point values (4096 is
// 1.0, the range -32768..32767). A formula is stored as a 'QWCM' resource:
// a signed 16-bit token count, then that many 46-byte token records, all
// big-endian. Stored formulas come from the preferences file and are
// untrusted: the reader checks the count against the bytes it was given.
// User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "toolkit/circular_list.h"

// ---- Tokens

// Token codes: the compiler acts on 0..90 and ignores every other code.
constexpr int16_t kKrombleEnd = 0;
constexpr int16_t kKrombleStatementSeparator = 1;
constexpr int16_t kKrombleArgumentSeparator = 2;
constexpr int16_t kKrombleOpenParenthesis = 3;
constexpr int16_t kKrombleCloseParenthesis = 4;
constexpr int16_t kKrombleVariableToken = 5;
constexpr int16_t kKrombleNumberToken = 6;
constexpr int16_t kKrombleAssignment = 7;
constexpr int16_t kKrombleAddition = 8;
constexpr int16_t kKrombleSubtraction = 9;
constexpr int16_t kKrombleMultiplication = 10;
constexpr int16_t kKrombleDivision = 11;
constexpr int16_t kKrombleAddTo = 12;
constexpr int16_t kKrombleSubtractFrom = 13;
constexpr int16_t kKrombleMultiplyBy = 14;
constexpr int16_t kKrombleDivideBy = 15;
// Fourteen channels of image A (red, green, blue, top byte, inverted red,
// inverted green, inverted blue, hue, saturation, lightness, cyan, magenta,
// yellow, black), then the same fourteen of image B.
constexpr int16_t kKrombleImageAFirst = 16;
constexpr int16_t kKrombleImageALast = 29;
constexpr int16_t kKrombleImageBFirst = 30;
constexpr int16_t kKrombleImageBLast = 43;
// Ten components of the primary colour (red, green, blue, top byte, the
// three inverted, hue, saturation, lightness), then of the secondary colour:
// they push operand kind code - 22.
constexpr int16_t kKrombleColorFirst = 44;
constexpr int16_t kKrombleColorLast = 63;
constexpr int16_t kKrombleXPosition = 64;
constexpr int16_t kKrombleYPosition = 65;
constexpr int16_t kKrombleMin = 66;
constexpr int16_t kKrombleMax = 67;
constexpr int16_t kKromblePow = 68;
constexpr int16_t kKrombleLn = 69;
constexpr int16_t kKrombleExp = 70;
constexpr int16_t kKrombleSin = 71;
constexpr int16_t kKrombleCos = 72;
constexpr int16_t kKrombleMix = 73;
constexpr int16_t kKrombleSwap = 74;
constexpr int16_t kKrombleSqrt = 75;
constexpr int16_t kKrombleSineWave = 76;
constexpr int16_t kKrombleCosineWave = 77;
constexpr int16_t kKrombleStep = 78;
constexpr int16_t kKrombleAtan2 = 79;
constexpr int16_t kKrombleNoisePerPixel = 80;
constexpr int16_t kKrombleClamp = 81;
constexpr int16_t kKrombleAngleCall = 82;
constexpr int16_t kKrombleRemap = 83;
constexpr int16_t kKrombleFixedNoiseRow = 84;
constexpr int16_t kKrombleNoisePerRow = 85;
constexpr int16_t kKrombleAbs = 86;
constexpr int16_t kKrombleGrain = 87;
constexpr int16_t kKrombleDistance = 88;
constexpr int16_t kKrombleAngle = 89;
constexpr int16_t kKrombleFrac = 90;
// Codes 0..90: the size of every table indexed by a token code.
constexpr int kKrombleCodeCount = 91;

// A counted name: length byte and up to 31 characters.
constexpr int kKrombleNameMax = 31;

// One formula token. The memory form starts with its list links; the stored
// form is 46 bytes (kKrombleTokenWireSize): next link (4), previous link (4),
// selected flag (1), palette list (1), code (2), value (2), name (32). The
// links mean nothing in storage: 0 is written and readers ignore them.
struct KrombleToken {
    CircularList link;
    uint8_t selected = 0;  // editor selection
    uint8_t list = 0;      // palette list 0..4 the token came from
    int16_t code = 0;      // token code (above)
    int16_t value = 0;     // the 4.12 number of a number token, else 0
    uint8_t name[32] = {}; // counted; for a variable also its identity
};

constexpr std::size_t kKrombleTokenWireSize = 46;

template <class Io> constexpr void transfer_kromble_token(Io& io, KrombleToken& t)
{
    io.pad(8); // the two links
    io.u8(t.selected);
    io.u8(t.list);
    io.i16(t.code);
    io.i16(t.value);
    io.bytes(t.name);
}

// A new token, unlinked, or null when memory runs out. `name` is counted (null
// is empty); a length above 31 is cut to 31.
KrombleToken* kromble_new_token(int16_t code, int16_t value, const uint8_t* name, uint8_t list);
// A new unlinked copy of `token` (selected flag cleared when `deselect`), or null.
KrombleToken* kromble_copy_token(const KrombleToken& token, bool deselect);
// Appends `token` (unlinked) at the end of `list`; a head with null links is
// made an empty list first.
void kromble_append_token(CircularList* list, KrombleToken* token);
// Unlinks and frees every token of `list`, leaving it empty.
void kromble_free_tokens(CircularList* list);
// The token of a list node (the link is the token's first member).
inline KrombleToken* kromble_token_of(CircularList* node)
{
    return reinterpret_cast<KrombleToken*>(node);
}
inline const KrombleToken* kromble_token_of(const CircularList* node)
{
    return reinterpret_cast<const KrombleToken*>(node);
}

// ---- The 'QWCM' stored form

constexpr uint32_t kKrombleFormulaResType = 0x5157434D; // 'QWCM'

// The stored form of `formula`: the count, then each token, big-endian
// (2 + 46 x count bytes). A formula of more than 32767 tokens keeps its
// first 32767.
std::vector<uint8_t> kromble_write_formula(const CircularList* formula);
// Appends a copy of each stored token to `out` (unlinked links rebuilt,
// names cut to 31 characters). False, appending nothing, when the count is
// negative or 2 + 46 x count exceeds the bytes given; also when a token
// cannot be allocated (the tokens copied before it are freed again).
[[nodiscard]] bool kromble_read_formula(std::span<const uint8_t> bytes, CircularList* out);

// ---- Operands

// Operand kinds.
constexpr uint8_t kKrombleRed = 1, kKrombleGreen = 2, kKrombleBlue = 3, kKrombleTop = 4;
constexpr uint8_t kKrombleInvertedBlue = 5, kKrombleInvertedGreen = 6, kKrombleInvertedRed = 7;
constexpr uint8_t kKrombleHue = 8, kKrombleSaturation = 9, kKrombleLightness = 10;
constexpr uint8_t kKrombleCyan = 11, kKrombleMagenta = 12, kKrombleYellow = 13, kKrombleBlack = 14;
constexpr uint8_t kKrombleConstant = 15;
constexpr uint8_t kKrombleSlot = 16;
constexpr uint8_t kKrombleXRow = 17, kKrombleYRow = 18;
constexpr uint8_t kKrombleNoisePixel = 19, kKrombleNoiseFixedRow = 20, kKrombleNoiseRow = 21;
// Primary colour red, green, blue, top byte, inverted red, green, blue, hue,
// saturation, lightness; then the same ten of the secondary colour.
constexpr uint8_t kKromblePrimaryFirst = 22, kKromblePrimaryLast = 31;
constexpr uint8_t kKrombleSecondaryFirst = 32, kKrombleSecondaryLast = 41;
constexpr uint8_t kKrombleGrainKind = 42, kKrombleDistanceKind = 43, kKrombleAngleKind = 44;

// Operand flags: which picture a channel operand refers to.
constexpr int16_t kKrombleImageA = int16_t(0x8000);
constexpr int16_t kKrombleImageB = 0x4000;

struct KrombleOperand {
    uint8_t kind = 0;
    uint8_t slot = 0;  // row-buffer slot; kind 16 and every slot-assigned source
    int16_t flags = 0; // kKrombleImageA, kKrombleImageB or 0
    int16_t value = 0; // the 4.12 number of kind 15, else 0
    friend constexpr bool operator==(const KrombleOperand&, const KrombleOperand&) = default;
};

// ---- Instructions

constexpr int16_t kKrombleOpNone = 0;
constexpr int16_t kKrombleOpMove = 1;
constexpr int16_t kKrombleOpSwap = 2;
constexpr int16_t kKrombleOpAdd = 3;
constexpr int16_t kKrombleOpSubtract = 4;
constexpr int16_t kKrombleOpMultiply = 5;
constexpr int16_t kKrombleOpDivide = 6;
constexpr int16_t kKrombleOpMix = 7;
constexpr int16_t kKrombleOpMin = 8;
constexpr int16_t kKrombleOpMax = 9;
constexpr int16_t kKrombleOpSqrt = 11;
constexpr int16_t kKrombleOpPow = 12;
constexpr int16_t kKrombleOpLn = 13;
constexpr int16_t kKrombleOpExp = 14;
constexpr int16_t kKrombleOpSin = 15;
constexpr int16_t kKrombleOpCos = 16;
constexpr int16_t kKrombleOpAtan2 = 17;
constexpr int16_t kKrombleOpSineWave = 18;
constexpr int16_t kKrombleOpCosineWave = 19;
constexpr int16_t kKrombleOpAngle = 20;
constexpr int16_t kKrombleOpStep = 25;
constexpr int16_t kKrombleOpClamp = 26;
constexpr int16_t kKrombleOpRemap = 27;
constexpr int16_t kKrombleOpAbs = 28;
constexpr int16_t kKrombleOpFrac = 29;
constexpr int kKrombleOpcodeCount = 33;

// Opcode attributes (the first byte of each 2-byte entry of the table).
// Computes: the operation fills the row of the destination's slot and marks
// that slot written. Stores: the result row then goes through the destination.
constexpr uint8_t kKrombleComputes = 1;
constexpr uint8_t kKrombleStores = 2;
// 0 for an opcode outside 0..32.
uint8_t kromble_opcode_attribute(int16_t opcode);

struct KrombleInstruction {
    int16_t opcode = kKrombleOpNone;
    int16_t source_count = 0;
    KrombleOperand destination;
    KrombleOperand sources[3];
};

// ---- Compilation records and limits

constexpr int kKrombleCodeCapacity = 64;  // instructions in the code buffer
constexpr int kKrombleFrameCapacity = 32; // nesting levels
constexpr int kKrombleSlotCount = 256;    // slot numbers have 8 bits
constexpr int kKrombleFrameStack = 10;    // operands, and operators, per frame

// Frame kinds.
constexpr int16_t kKrombleCallFrame = 1;
constexpr int16_t kKrombleParenthesisFrame = 8;
constexpr int16_t kKrombleStatementFrame = 47;
constexpr int16_t kKrombleArgumentFrame = 48;

struct KrombleFrame {
    int16_t operand_count = 0;
    int16_t operator_count = 0;
    int16_t kind = kKrombleStatementFrame;
    bool gives_value = false;                   // call frames
    int16_t argument_count = 0;                 // call frames: arguments expected
    int16_t opcode = 0;                         // call frames: the instruction to emit
    int16_t operators[kKrombleFrameStack] = {}; // precedence indexes
    KrombleOperand operands[kKrombleFrameStack];
};

// One distinct variable name of one compilation.
struct KrombleVariable {
    CircularList link;
    int16_t slot = 0;
    char name[34] = {}; // up to 33 characters and a zero
};
