// layers/floater_attributes_internal.h: what the attribute commands, the
// layer-attribute state and their script commands share.
#pragma once
#include <cstdint>

#include "script/script_token.h"

struct DocumentRecord;
struct FloaterRecord;
struct Session;

// The states the layer attributes and the attribute commands publish.
constexpr int kStateAutoSelectLayer = 3;
constexpr int kStateFloaterDepth = 175;
constexpr int kStateFloaterMethod = 176;
constexpr int kStateFloaterFeather = 178;
constexpr int kStateItemMasking = 183;
constexpr int kStateFloaterOpacity = 185;
constexpr int kStateFloaterMarquee = 187;
constexpr int kStatePathFeather = 262;
constexpr int kStatePickUpUnderlying = 279;
constexpr int kStatePreserveTransparency = 284;
constexpr int kStateShapeFill = 306;
constexpr int kStateShapeStrokeWidth = 308;
constexpr int kStateFloaterLocked = 393;

// Full opacity as the opacity state holds it (16.16) and as a floater keeps it.
constexpr int32_t kFullOpacityState = 0x10000;
constexpr int32_t kFullFloaterOpacity = 0xFFFF;
// A shape keeps the compositing method of its fill in bits 20..25 of its flags.
constexpr uint32_t kShapeFillMethodShift = 20;
constexpr uint32_t kShapeMethodBits = 0x3F;

// The opacity state of a floater's 16-bit opacity (0xFFFF full).
constexpr int32_t opacity_state_of(uint16_t opacity)
{
    return opacity == kFullFloaterOpacity ? kFullOpacityState : int32_t(opacity);
}

// After a change of the floater's attributes: the plug-in floaters above it
// are told, its area is drawn again and the document is marked changed.
void floater_attribute_changed(DocumentRecord* document, FloaterRecord* floater);
// The opacity (16.16) into the floater without an undo step: a shape's fill
// opacity, another image-like floater's opacity; 0x10000 and above store
// 0xFFFF. Groups and text are left alone.
void store_floater_opacity(FloaterRecord* floater, int32_t value);
// A token {id, aux, 10} with one 16-bit value, or {id, 0, 12} with one 16.16
// value, into `session`, or into every recording when it is null.
bool put_word_token(Session* session, int16_t id, uint16_t aux, int16_t value);
bool put_fixed_token(Session* session, int16_t id, int32_t value);
inline void record_word_token(int16_t id, uint16_t aux, int16_t value)
{
    (void)put_word_token(nullptr, id, aux, value);
}
inline void record_fixed_token(int16_t id, int32_t value)
{
    (void)put_fixed_token(nullptr, id, value);
}

// The payload of a token just read whose length must be 8 + `n`: one item
// of `kind` into `out`, `position` the payload's place in the session. A
// token of another length is skipped and refused.
bool read_token_items(Session* session, const ScriptToken& header, void* out, int32_t n, ScriptItemKind kind,
                      int32_t* position);
inline bool read_token_word(Session* session, const ScriptToken& header, int16_t* out, int32_t* position)
{
    return read_token_items(session, header, out, sizeof *out, kItemWords16, position);
}
inline bool read_token_fixed(Session* session, const ScriptToken& header, int32_t* out, int32_t* position)
{
    return read_token_items(session, header, out, sizeof *out, kItemInt32, position);
}
