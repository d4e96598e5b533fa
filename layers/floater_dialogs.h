// layers/floater_dialogs.h: the modal dialogs that edit a floater's name,
// position and link (128 for image floaters and groups, with the web-link
// area and the masking mode; 542 for liquid-ink layers with their threshold
// and amount; 543 for water-colour layers), the document's Get Info (1002),
// and their script command floating_name_and_options.
//
// Every floater dialog ends in one change: the name, the position offset and
// the compositing method applied as one undo step (kind 16) and recorded as
// floating_name_and_options, which replays it. User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct FloaterRecord;
struct ScriptContext;
struct ScriptToken;
struct Session;
enum ScriptOp : int16_t;

constexpr int16_t kDialogFloaterAttributes = 128;
constexpr int16_t kDialogLiquidInkOptions = 542;
constexpr int16_t kDialogWaterColorAttributes = 543;
constexpr int16_t kDialogGetInfo = 1002;

constexpr int16_t kTokenFloatingNameAndOptions = 91;

// Web-link bits of a floater's flags word.
constexpr uint32_t kFloaterWebLink = 0x400;
constexpr uint32_t kFloaterLinkRectangle = 0x800;
constexpr uint32_t kFloaterLinkCircle = 0x1000;
constexpr uint32_t kFloaterLinkPolygon = 0x2000; // shape floaters only
// On a document: its link text is the image map's default area.
constexpr uint32_t kDocumentDefaultLink = 0x800;

// Link and note texts hold at most 255 characters, names 31.
constexpr int kFloaterLinkChars = 255;
constexpr int kFloaterNameChars = 31;

// The flags word after dialog 128's OK: with the web link on, the area bits
// are replaced by `area` (1 rectangle, 2 circle, 3 polygon) and 0x400 set;
// with it off only 0x400 is cleared, so the area is kept for next time.
uint32_t floater_web_link_flags(uint32_t flags, bool web_link, int16_t area);
// The link area a flags word preselects: 1 from 0x800, 2 from 0x1000, 3
// from 0x2000, else 1.
int16_t floater_link_area(uint32_t flags);

// Dialog 128 for the floater (the current floater from the named command);
// true when OK changed it. Null does nothing (false).
bool floater_attributes_dialog(FloaterRecord* floater);
// Dialog 542 for a liquid-ink layer; true on OK.
bool liquid_ink_options_dialog(FloaterRecord* floater);
// Dialog 543 for a water-colour layer; true on OK.
bool watercolor_layer_attributes_dialog(FloaterRecord* floater);
// Dialog 1002: the front document's note and link text and its default-link
// flag; nothing without a front document.
void get_info_dialog();

// Records floating_name_and_options: the counted name (cut to 31), the
// position offsets and the compositing method (0..5).
void record_floater_attributes(const uint8_t* name, int16_t top_offset, int16_t left_offset, int16_t method);

uint8_t script_floating_name_and_options(ScriptOp op, Session* session, ScriptToken* header,
                                         ScriptContext context, int16_t flag);
// Binds the dialogs' commands under their command-table routine names.
void bind_floater_dialog_commands();
