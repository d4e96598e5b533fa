// layers/floater_arrangement.h: the commands that change the shape of the
// floater tree: grouping the selected floaters, dissolving groups, moving the
// current floater in the stacking order, trimming and expanding it, rebuilding
// its mask from its paths, and their script commands.
//
// Every command works on the front document, opens its own undo step and
// refreshes the layers list. User-interface thread only.
#pragma once
#include <cstdint>

#include "script/script_registry.h"

struct DocumentRecord;
struct FloaterRecord;

// Script tokens (bare, length 8) and the undo labels the commands open.
constexpr int16_t kTokenFloatingGroupItems = 93;  // aux 1 group, 0 ungroup
constexpr int16_t kTokenFloatingFrontBack = 94;   // aux 1 to front, 0 to back
constexpr int16_t kTokenFloatingForwardBack = 95; // aux 1 forward one, 0 backward one
constexpr int16_t kTokenFloatingRestoreFrisket = 101;
constexpr int16_t kTokenTrim = 134;

// String list 1 item naming a new group ("%d" where the number goes).
constexpr int16_t kStringGroupName = 248;
// Alerts: out of memory while ungrouping; the trim's undo step cannot be
// opened; no usable path to restore a mask from.
constexpr int16_t kAlertUngroupNoMemory = 11;
constexpr int16_t kAlertTrimNoUndo = 249;
constexpr int16_t kAlertNoFrisketPath = 359;

// ---- grouping

// The Group command: group_selected_floaters, then token 93 with aux 1.
void group_floaters();
// Puts the front document's selected floaters into a new collapsed group that
// stands where the frontmost of them stood, keeping their order, and makes it
// current. False (nothing changed) without a selected floater or a group.
bool group_selected_floaters();
// The Ungroup command: ungroup_selected_floaters, then token 93 with aux 0.
void ungroup_floaters();
// Dissolves every selected group of the front document (not recorded).
void ungroup_selected_floaters();
// Puts a group's children where the group stood, in their order, the last
// placed (frontmost) current; the group leaves the tree and belongs to the
// undo step. False, the tree unchanged, for a non-group or when the undo
// entries cannot be had (alert 11).
bool ungroup_one(DocumentRecord* document, FloaterRecord* group);

// ---- stacking order of the current floater

void move_floater_to_front();
void move_floater_to_back();
void move_floater_forward_one();
void move_floater_back_one();
// The workers: each opens its undo step before it unlinks the floater.
void floater_to_front(FloaterRecord* floater);
void floater_to_back(FloaterRecord* floater);
// Past the nearest floater in front that overlaps it, else to the front.
void floater_forward_one(FloaterRecord* floater);
// Before the nearest floater behind that overlaps it, else to the back.
void floater_back_one(FloaterRecord* floater);

// ---- trim, expand and the mask from paths

// Trims the current floater (not a shape) to its non-transparent pixels.
void trim_floater();
// Makes the current floater's planes cover the whole canvas.
void expand_floater();
// Rebuilds the floater's mask from its selected paths (alert 359 without one).
void restore_floater_frisket(FloaterRecord* floater);

// ---- recording

void record_group_token(int16_t aux);
void record_front_back_token(int16_t aux);
void record_forward_backward_token(int16_t aux);
void record_restore_frisket_token();
void record_trim_token();

// Binds the commands above under their command-table routine names.
void bind_floater_arrangement_commands();

// ---- script handlers

uint8_t script_cmd_floating_group_items(ScriptOp op, Session* session, ScriptToken* header,
                                        ScriptContext context, int16_t flag);
uint8_t script_cmd_floating_bring_to_front(ScriptOp op, Session* session, ScriptToken* header,
                                           ScriptContext context, int16_t flag);
uint8_t script_cmd_floating_forward_one(ScriptOp op, Session* session, ScriptToken* header,
                                        ScriptContext context, int16_t flag);
uint8_t script_cmd_floating_restore_frisket(ScriptOp op, Session* session, ScriptToken* header,
                                            ScriptContext context, int16_t flag);
uint8_t script_cmd_trim(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                        int16_t flag);
