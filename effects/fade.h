// effects/fade.h: Fade, the result of the latest undo step moved back toward
// the picture before it by a percentage. It has no scope and no step of its
// own: it mixes the live tiles the step saved with their saved copies in
// place, so that Undo afterwards still takes back the faded step whole and
// Fade may be repeated on it. Dialog 26 previews it; token 36 ("fade N")
// plays it back. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct ScriptContext;
struct ScriptToken;
struct Session;
struct UndoRecord;
enum ScriptOp : int16_t;

constexpr int16_t kFadeToken = 36;
constexpr uint16_t kFadeTokenFlags = 0x42; // a picture; skipped without an undo step
constexpr int32_t kFadeTokenLength = 10;
constexpr int16_t kDialogFade = 26;
constexpr int16_t kFadeItemSlider = 4;
constexpr int16_t kFadeProgressTitle = 99; // string of list 1
constexpr int16_t kFadeSliderLabel = 64;   // string of list 2
constexpr int16_t kFadeParamLabel = 104;

// The percentage (50 at start), 0..100, kept for the rest of the run.
extern int16_t fade_percent;

// The latest step of `document` when Fade can work on it: a pixel step that
// is not a mask step, whose layer has kept the size the step saved. Null
// otherwise (no document, no step, another kind of step).
UndoRecord* fade_step(DocumentRecord* document);
// The union of the tiles the step saved, in canvas coordinates, within the
// picture; false when it saved none.
bool fade_changed_area(const UndoRecord& step, OktRect* area);
// The mix weight of a fraction (percent x 0.01): trunc(fraction x 65535 +
// 0.5), held to 0..65535.
uint32_t fade_weight(double fraction);
// `count` pixels of `live` moved toward `saved` by `weight` (0..65535): a
// layer's four bytes, or the canvas's colour with its selection byte kept.
void fade_mix_row(uint32_t* live, const uint32_t* saved, int32_t count, uint32_t weight, bool layer);
// Mixes every tile of the front document's latest step toward its saved copy
// by `fraction` (0 leaves the step's result, 1 gives back the picture
// before it), redraws and marks the picture changed. False, with nothing
// changed, when fade_step refuses the step.
bool fade_apply(double fraction);
// The command routine of "Fade": dialog 26 over the step's area, then
// fade_apply and the token.
void fade();
// Dialog 26; true for OK with *percent stored.
bool fade_dialog(DocumentRecord* document, FloaterRecord* layer, const OktRect& area, int16_t* percent);
// The preview pane's rows of the step mixed by `fraction`.
void fade_preview_rows(const UndoRecord& step, double fraction);
// Records token 36 with fade_percent.
void fade_record();
// The script handler of "fade".
uint8_t fade_command(ScriptOp operation, Session* session, ScriptToken* header, ScriptContext context,
                     int16_t keyword_flag);
// Binds the routine "fade".
void bind_fade_commands();
