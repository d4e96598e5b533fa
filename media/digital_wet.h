// media/digital_wet.h: the wet-paint cells of an image layer or of the canvas,
// and the passes that run over them.
//
// The digital-wet paint methods (35 to 37) paint ordinary pixels and keep,
// per pixel, a cell word: the colour the pixel had when it first became wet
// (bits 0 to 23, red << 16 | green << 8 | blue), the wet bit (bit 25) and
// the amount of paint the stroke laid (the top byte AND 0xFD, so bit 1 of an
// amount is always 0). A cell outside the owner reads as 0.
//
// While a stroke is shown and on command the object runs two passes over its
// owner's colour plane: the fringe pass (`Spread`), which pulls thinly painted
// edges back towards the colour that lay there before, and the diffusion pass
// (`Diffuse`), which lets wet paint bleed two pixels away, wetting the pixels
// that receive it. "Dry Canvas" and the script command `dry` forget all wet
// paint; "Diffuse Digital Water Color" and `diffuse` run one diffusion.
//
// The owner keeps its object in its wet-paint slot (FloaterRecord::wet_paint)
// and frees it with itself. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

// ---- Cell words

constexpr uint32_t kWetCellColorBits = 0x00FFFFFFu;
constexpr uint32_t kWetCellWetBit = 0x02000000u;
constexpr uint32_t kWetCellAmountBits = 0xFD000000u; // the amount, read as top byte AND 0xFD
constexpr uint8_t kWetAmountMask = 0xFD;

// ---- Amount curve

constexpr int32_t kWetCurveEntries = 256; // used entries, by amount
constexpr int32_t kWetCurveStorage = 512; // entries allocated on first use
constexpr int32_t kWetCurveUnset = -1;    // curve setting before the first build
constexpr uint16_t kWetCurveUnit = 256;   // the weight that keeps a pixel where it is

// ---- Script tokens, messages, cursor

constexpr int16_t kDryToken = 65;           // "dry"
constexpr int16_t kDiffuseToken = 153;      // "diffuse"
constexpr uint16_t kWetTokenFlags = 2;      // needs a picture
constexpr int16_t kWetNoMemoryMessage = 11; // message of string list 1
constexpr int16_t kWetWatchCursor = 4;
constexpr int16_t kWetDiffuseUndoLabel = 1; // "Change", string list 17

// Rows of the diffusion pass: five of each set, each the window's width plus
// four pixels of headroom.
constexpr int32_t kWetWindowRows = 5;
constexpr int32_t kWetWindowHeadroom = 4;
// The largest number of diffusion passes one call runs: 2 x passes is the
// margin added on every side of a 16-bit rectangle, so it must stay far
// inside 16 bits.
constexpr int32_t kWetMaxPasses = 8191;

class DigitalWet {
  public:
    // Binds the owner (an image layer, or a document for its canvas); with an
    // owner the cells are made at once (Resize), all dry.
    explicit DigitalWet(FloaterRecord* owner = nullptr);
    virtual ~DigitalWet();
    DigitalWet(const DigitalWet&) = delete;
    DigitalWet& operator=(const DigitalWet&) = delete;

    // ---- Cells

    // Takes the owner's size and makes one zero cell per pixel (on failure
    // there are no cells and every cell reads as outside), then dries.
    void Resize();
    // y x width + x, or -1 outside; first resizes when the owner's size
    // changed since the cells were made.
    ptrdiff_t CellIndex(int32_t x, int32_t y);
    bool IsWet(int32_t x, int32_t y);
    // Sets the wet bit and widens the wet bounds to hold (x, y).
    void MarkWet(int32_t x, int32_t y);
    void ClearWet(int32_t x, int32_t y);
    uint8_t GetAmount(int32_t x, int32_t y);
    // The amount AND 0xFD into the top byte; the wet bit stays as it was.
    void SetAmount(int32_t x, int32_t y, uint8_t amount);
    void ClearAmount(int32_t x, int32_t y);
    // The low 24 bits of `color` into the cell.
    void SetColor(int32_t x, int32_t y, uint32_t color);
    uint32_t GetCell(int32_t x, int32_t y);
    // Every cell keeps only its colour and wet bit; the bounds are reset
    // with the pending flag cleared.
    void ClearAmounts();

    // ---- Bounds and flags

    // Empty bounds (min x = width, min y = height, max x = max y = 0); the
    // pending flag becomes `pending_value`.
    void ResetBounds(uint8_t pending_value);
    // The bounds, maxima inclusive: top = min y, left = min x, bottom = max
    // y, right = max x.
    void GetBounds(OktRect* out) const;
    // Every cell 0, bounds reset, pending cleared, dry flag set; records
    // "dry" into every recording session.
    void Dry();
    bool IsDry() const { return dry != 0; }

    // ---- Passes

    // Builds the amount curve for a 16.16 exponent (the wet-fringe setting):
    // entry 4(k-1) .. 4(k-1)+3 = trunc(256 x (k / 17)^p), k = 1 .. 64. False
    // when the curve cannot be allocated.
    bool SetAmountCurve(int32_t setting);
    // The fringe pass over `rect` (maxima inclusive, clipped to the owner).
    void Spread(FloaterRecord* owner, const OktRect& rect, int32_t setting);
    // `passes` diffusion passes over `*rect` grown by 2 x passes and clipped
    // to the owner; `*rect` comes back as that area. Without `limited` the
    // area is one undo step of its own.
    void Diffuse(FloaterRecord* owner, DocumentRecord* document, OktRect* rect, int32_t passes, bool limited);
    // One diffusion over the whole owner, shown: digital_wet_run with
    // diffusion only.
    void DiffuseInto(FloaterRecord* owner, DocumentRecord* document);
    // The alternative pass that mixes pixels instead of moving density; no
    // command runs it. Same area rule as Diffuse, no undo step.
    void PassB(FloaterRecord* owner, DocumentRecord* document, OktRect* rect, int32_t passes);

    // The curve built last (kWetCurveEntries entries), or null before.
    const uint16_t* amount_curve() const { return curve_.get(); }

    // ---- Fields

    uint8_t pending = 0; // set by the tile driver whenever a digital-wet method paints the owner
    FloaterRecord* owner = nullptr;
    int16_t height = 0, width = 0;                      // the owner's size the cells were made for
    size_t count = 0;                                   // height x width; 0 when the cells could not be had
    int16_t min_x = 0, min_y = 0, max_x = 0, max_y = 0; // wet bounds, maxima inclusive
    int32_t curve_setting = kWetCurveUnset;             // 16.16
    uint8_t dry = 0;

    // Framework blocks (platform/okt_memory.h), so that the memory budget
    // governs them as it does the planes.
    struct BlockDeleter {
        void operator()(void* block) const;
    };

  private:
    void clear_all_cells();
    std::unique_ptr<uint16_t[], BlockDeleter> curve_;
    std::unique_ptr<uint32_t[], BlockDeleter> cells_;
};

// ---- The owner's object

// The wet-paint object in the picture's slot, or null.
DigitalWet* layer_digital_wet(FloaterRecord* picture);
// Gives the picture a wet-paint object when it has none and sets its pending
// flag; false when no object can be made.
bool ensure_digital_wet(FloaterRecord* picture);

// ---- Running the passes

// With `spread` the fringe pass at the current variant's wet-fringe, with
// `diffuse` its post-diffuse passes of Diffuse, over the whole owner or,
// with `limited`, the object's wet bounds; then the amounts are cleared and
// the grown area is redrawn. Nothing without an owner or a document.
void digital_wet_run(FloaterRecord* owner, DocumentRecord* document, bool spread, bool diffuse, bool limited);
// Records "diffuse" (token 153) into every recording session.
void record_diffuse_token();

// ---- Rows of the owner's colour plane

// Every fully transparent pixel (top byte 0xFF) becomes opaque white.
void whiten_transparent_pixels(uint32_t* row, int32_t count);
// `count` pixels of row `row` from `first_column`: the row is clamped into
// 0 .. height-1, entries left of column 0 repeat column 0 and those right of
// the last column repeat the last pixel. False when the owner has no pixels
// or a tile cannot be read.
bool canvas_get_row_clamped(FloaterRecord* owner, int32_t row, int32_t first_column, int32_t count,
                            uint32_t* out);
// Writes the part of the run that lies inside the owner; nothing for a row
// outside. False when a tile cannot be written.
bool canvas_put_row_clipped(FloaterRecord* owner, int32_t row, int32_t first_column, int32_t count,
                            const uint32_t* data);

// ---- Commands

// The target of the wet-paint commands: the current layer (with
// `any_type`, of any type; else only an image layer), else the document.
FloaterRecord* digital_wet_target(DocumentRecord* document, bool any_type);
// The enable rule of the wet-paint commands: the current image layer, else
// the canvas, has a wet-paint object that is not dry.
bool painting_target_wet_layer_not_dry(const DocumentRecord* document);
// The target has a wet-paint object (the dispatcher's test before the
// commands run).
bool has_digital_wet_layer(FloaterRecord* target);
// Dries the wet-paint object of the current layer, else the canvas, of a
// document being cleared or rebuilt (Delete, a full view rebuild).
void dry_wet_layer(DocumentRecord* document);
// Binds the routines of "Dry Canvas" and "Diffuse Digital Water Color".
void bind_digital_wet_commands();

// The script handlers of "dry" and "diffuse".
uint8_t script_dry(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t);
uint8_t script_diffuse(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context, int16_t);
