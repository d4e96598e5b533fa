// materials/weave_commands.h: changing the current weave from the weave
// palette, the menus and scripts: the scale and thickness sliders, the fibre
// switch, the colours traded with the open colour set, and the weaving-draft
// token that records an edited weave.
//
// Every change sets the weave's modified flag, refreshes the controls bound
// to the weave states, redraws the weave and fill previews and records its
// token. Without a current weave the commands change nothing.
// User-interface thread only.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "color/color_controls.h" // kStateFillPreview
#include "materials/weave_record.h"
#include "script/script_registry.h"

struct DialogSlider;
struct Session;

constexpr int16_t kTokenWeavingDraft = 123;
constexpr int16_t kExtendedWeaveHScale = 67;
constexpr int16_t kExtendedWeaveVScale = 68;
constexpr int16_t kExtendedWeaveHThickness = 69;
constexpr int16_t kExtendedWeaveVThickness = 70;
constexpr int16_t kExtendedWeaveFiberType = 71;
constexpr int16_t kExtendedPutColor = 72;
constexpr int16_t kExtendedGetColor = 73;

// The weave states of the named-state table.
constexpr int16_t kStateWeaveColumns = 338;
constexpr int16_t kStateWeaveFiberType = 340;
constexpr int16_t kStateWeaveHScale = 341;
constexpr int16_t kStateWeaveHThickness = 342;
constexpr int16_t kStateWeaveName = 343;
constexpr int16_t kStateWeavePreview = 344;
constexpr int16_t kStateWeaveRows = 345;
constexpr int16_t kStateWeaveVScale = 346;
constexpr int16_t kStateWeaveVThickness = 347;

// The weave's tie-up as one array of 32 x 32 bytes.
constexpr std::size_t kWeaveTieupBytes = 1024;

// The palette state of the weave, kept for the whole run and refreshed from
// the weave whenever one becomes current.
struct WeaveSliders {
    int32_t h_scale = 0x30000;    // 16.16 column pitch
    int32_t h_thickness = 0xAAAB; // 16.16 fraction: warp width / column pitch
    int32_t v_scale = 0x30000;    // 16.16 row pitch
    int32_t v_thickness = 0xAAAB; // 16.16 fraction: weft height / row pitch
};
WeaveSliders& weave_sliders();

// The slider values as the palette hands them over: kept and echoed to their
// states 341, 342, 346 and 347. A scale below 1 or a thickness outside 0..1
// is clamped, so that a thread is never wider than its pitch.
void set_weave_h_scale(int32_t value);
void set_weave_h_thickness(int32_t value);
void set_weave_v_scale(int32_t value);
void set_weave_v_thickness(int32_t value);
// On release of a slider: the thread width and gap from the kept scale and
// thickness, the previews and the row and column read-outs refreshed, and
// the slider's extended token recorded (67 to 70).
void set_weave_h_scale_from_slider();
void set_weave_h_thickness_from_slider();
void set_weave_v_scale_from_slider();
void set_weave_v_thickness_from_slider();

// The palette sliders' callbacks: the bind callback points the control at
// its global; while the slider is dragged the track callback applies the
// value to the weave and refreshes the previews later (no recording).
DialogSlider* bind_weave_h_scale_slider(DialogSlider* slider);
DialogSlider* bind_weave_h_thickness_slider(DialogSlider* slider);
DialogSlider* bind_weave_v_scale_slider(DialogSlider* slider);
DialogSlider* bind_weave_v_thickness_slider(DialogSlider* slider);
void weave_h_scale_slider_track(DialogSlider* slider);
void weave_h_thickness_slider_track(DialogSlider* slider);
void weave_v_scale_slider_track(DialogSlider* slider);
void weave_v_thickness_slider_track(DialogSlider* slider);

// After a change of the current weave: sets its modified flag, redraws the
// weave preview (344), sends the row and column read-outs (345, 338) and
// redraws the fill preview (128); `draw_now` false only invalidates.
void weave_changed(bool draw_now);

// Thread size and gap for a 16.16 scale and thickness: pitch = the rounded
// scale (at least 1), width = round(thickness x scale), at least 1 and at
// most the pitch; gap = pitch - width.
struct WeaveThread {
    int16_t width = 0;
    int16_t gap = 0;
};
WeaveThread weave_thread_from_slider(int32_t scale, int32_t thickness);

// When a weave becomes current: the slider values from its pitches and
// thread sizes, sent to states 341, 346, 342 and 347.
void sync_weave_sliders();

// The fibre check box (v: 1 shaded, 0 flat). Nothing happens when the weave
// already has that type or there is no current weave.
void toggle_weaving_fiber_type(int16_t v);

// A new colour set with one colour per distinct colour symbol of the warp
// and weft colour texts, named by the symbol; records extended token 73.
// False when there is no current weave or the user keeps the open set.
bool get_weave_color_set();
// The open colour set's colours into the weave's colour table, each at the
// symbol its name begins with; records extended token 72. False without a
// colour set or a current weave.
bool put_color_set_in_weave();

// The weave's texts and tie-up as token 123, into every recording session.
void record_weaving_draft();

// The payload of a weaving-draft token: warp, weft, warp colour and weft
// colour texts, then the whole tie-up.
struct WeavingDraft {
    std::array<std::string, 4> texts;
    std::array<uint8_t, kWeaveTieupBytes> tieup{};
};
// The token's payload, big-endian: each text as a 16-bit length n and n
// bytes (the text, its 0, and one more 0 when that count is odd), then the
// tie-up. The whole token is 8 + this size = 8 + 8 + 1,024 + the four n.
// Texts over 1,023 characters are cut to the weave's slot.
std::vector<uint8_t> encode_weaving_draft(const WeavingDraft& draft);
// Reads a payload made by encode_weaving_draft (or recorded elsewhere):
// false when a length runs past the bytes left, a text lacks its 0, the
// tie-up is short or bytes follow it. `draft` is written only on success.
bool decode_weaving_draft(const uint8_t* payload, std::size_t size, WeavingDraft& draft);
// The largest payload a weaving draft can have: four full slots and the tie-up.
constexpr std::size_t kWeavingDraftMaxPayload = 4 * (2 + kWeaveTextSlot) + kWeaveTieupBytes;
// The current weave's texts and tie-up as a draft.
WeavingDraft weaving_draft_of(const WeaveRecord& weave);
// Replaces the weave's texts and tie-up with the draft's and recompiles it.
void apply_weaving_draft(WeaveRecord& weave, const WeavingDraft& draft);

// The script handlers: weaving_draft (token 123) and the slider, fibre and
// colour parameters (extended 67 to 73).
uint8_t script_weaving_draft(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                             int16_t keyword_flag);
uint8_t script_h_scale_slider(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t keyword_flag);
uint8_t script_v_scale_slider(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t keyword_flag);
uint8_t script_h_thick_slider(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t keyword_flag);
uint8_t script_v_thick_slider(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                              int16_t keyword_flag);
uint8_t script_fiber_type(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                          int16_t keyword_flag);
uint8_t script_get_color(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                         int16_t keyword_flag);
uint8_t script_put_color(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                         int16_t keyword_flag);

// Binds the weave commands' routines under their dispatcher names.
void bind_weave_commands();
