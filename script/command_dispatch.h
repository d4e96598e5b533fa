// script/command_dispatch.h: the one routine every interface command ends in.
//
// Menus, palette buttons, sliders, pop-ups, check boxes, custom-palette cards,
// function keys and the drop-down slider hand dispatch_named_command a command
// name, the control that sent it, the menu item it came from and the keyboard
// modifiers. The dispatcher turns the name into a CommandId, runs the
// operation of the command table for that id and refreshes the menus. It keeps
// no state between calls; features record their own script tokens.
//
// The routines of the table belong to other subsystems: each binds its own
// with bind_command_routine when it is built. A row whose routine is not bound
// behaves as a row without an operation (only the menus are refreshed) and is
// reported to the not-available hook, which the program installs at start-up
// to tell the user. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/command_names.h"

struct DocumentRecord;

// Menu id of the plug-in floater menu: its items carry plug-in names, so
// every pick in it runs "Invoke AI Plugin Floater".
constexpr int16_t kPluginFloaterMenuId = 149;
constexpr CommandId kInvokePluginFloaterCommand = 172;
// Bit of the modifier word that is the option key.
constexpr uint32_t kOptionKeyModifier = 0x0800;

// What the dispatcher reads of the control that sent a command: the pairs of
// query and value operations of a palette object. The base answers "no value
// of that kind" with the values -1.0, -1 and false.
class CommandSourceControl {
  public:
    CommandSourceControl() = default;
    CommandSourceControl(const CommandSourceControl&) = delete;
    CommandSourceControl& operator=(const CommandSourceControl&) = delete;
    virtual ~CommandSourceControl() = default;

    virtual bool HasFixedValue() { return false; }
    virtual OktFixed GetFixedValue() { return -0x10000; }
    virtual bool HasIndexValue() { return false; }
    virtual int16_t GetIndexValue() { return -1; }
    virtual bool HasOnOffValue() { return false; }
    virtual bool GetOnOffValue() { return false; }
    virtual bool HasTextValue() { return false; }
    // Copies the control's text (a counted string) into `text`.
    virtual void GetText(uint8_t* /*text*/) {}
    // "Use Command": executes the command object a custom-palette card
    // carries; false when the control carries none.
    virtual bool ExecuteCommandObject() { return false; }
};

// One request. `name` is a counted string (at most 255 characters); a null
// name is no request. `menu_key` holds the menu id in its high 16 bits and the
// item number (from 1) in its low 16 bits, 0 when not from a menu.
struct CommandRequest {
    const uint8_t* name = nullptr;
    CommandSourceControl* source = nullptr; // null for menus, function keys, command objects
    uint32_t menu_key = 0;
    uint32_t modifiers = 0;

    int16_t menu_id() const { return static_cast<int16_t>(menu_key >> 16); }
    int16_t menu_item() const { return static_cast<int16_t>(menu_key & 0xFFFF); }
};

void dispatch_named_command(const uint8_t* name, CommandSourceControl* source, uint32_t menu_key,
                            uint32_t modifiers);

// How the table describes the operation of an id.
enum class CommandFamily : uint8_t {
    kPlain,        // one routine with fixed arguments
    kLastEffect,   // the effect routine, then set_last_effect
    kValue,        // only with a 16.16 value: setter, then recorder or update
    kChoice,       // only with a choice: setter with the choice, then any update
    kOnOff,        // only with an on/off control: setter with its state
    kMenuItemOnly, // only when the item number is not 0
    kNoCase,       // no operation: the menus are refreshed
    kInline,       // a few lines of logic in the dispatcher itself
};

// One row of the command table, in id order. `arguments` is the argument list
// as written for the routine ("16, 16", "0", "" for none); `then` names the
// routines called after it, comma-separated ("" for none).
struct CommandTableRow {
    CommandId id;
    CommandFamily family;
    const char* routine; // the routine's final name; "" for a row without one
    const char* arguments;
    const char* then;
};

// The row of `id`, or null outside 0 to 695.
const CommandTableRow* command_table_row(int id);

// One call of a routine of the table. `value` is the argument the dispatcher
// worked out for it: the control's 16.16 value for value commands (and the
// view scale or rotation the zoom and rotation rows compute), the choice (after
// the row's "2 - choice" or "1 - choice") for choice commands, the state (0 or
// 1) for on/off commands; for inline rows the one argument that varies: the
// tool or plug-in number picked, the menu key replayed or picked, the alert
// number asked, the library of a mover, the value a Reset row restores; 0
// otherwise. Routines with fixed arguments know them (row.arguments gives them
// as written); the request carries the menu key, modifiers and control.
struct CommandCall {
    const CommandRequest& request;
    const CommandTableRow& row;
    const char* routine; // the final name the routine was called under
    OktFixed value;
    // The record an inline row hands the routine when the argument is not a
    // number: the document of "Set Clone Source", "Set Current Image" and
    // "Brush Lab". Null otherwise.
    DocumentRecord* document = nullptr;
};

// A routine of another subsystem, bound under its final name. Its result is
// read only where the command goes on by it (a dialog confirmed, a document
// closed, an alert answered with its first button); others return true.
using CommandRoutine = bool (*)(const CommandCall& call);

// Binds (or with null unbinds) the routine named `routine` (the name stays
// referenced: pass a literal). Every row that names it, as its routine or as
// one it calls after, then runs it.
void bind_command_routine(const char* routine, CommandRoutine fn);
CommandRoutine bound_command_routine(const char* routine);
// Back to the routines bound from the start (those of the script engine and
// the undo engine), every other binding undone (tests).
void reset_command_routines();

// Called when a dispatched command's operation reaches a routine nobody has
// bound, with the request, the id and the routine's name (valid during the
// call only): once per command, for the first such routine, so that the
// program tells the user once and goes on with what the command can still
// do. The follow-ups of an operation (the recorders and updates a row names
// after its routine, the note of the last effect, the recording of a close
// or a drop) are skipped unreported: what the user asked for has run. Null
// (the default) reports nowhere.
using CommandNotAvailableHook = void (*)(const CommandRequest& request, CommandId id, const char* routine);
void set_command_not_available_hook(CommandNotAvailableHook hook);
