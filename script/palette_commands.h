// script/palette_commands.h: the command objects that custom-palette buttons
// carry, and the registry that recreates them from their saved type names.
//
// Each button of a custom palette owns one command: it runs when the button
// is clicked ("Use Command") and is saved with the palette as a few lines of
// text, the first naming its class. Commands select an art material or a
// brush variant by name, play a script of a script library, or run a menu
// command by name. User-interface thread only.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "raster/pixmap.h"
#include "script/command_dispatch.h"
#include "toolkit/counted_string.h"

class CDropDownListControl;
class TQZiostream;
class palette_obj;

namespace Zemra::Lumarti::Commands {

class CCommand {
  public:
    CCommand() = default;
    CCommand(const CCommand&) = delete;
    CCommand& operator=(const CCommand&) = delete;
    virtual ~CCommand() = default;

    virtual bool Execute() = 0;
    // The type-name line ("class " and the qualified class name).
    virtual bool Write(TQZiostream& out) const;
    // Reads nothing; true.
    virtual bool Read(TQZiostream& in);
};

// The three numbers the custom palette keeps: its row, column and span.
class CCustomPalCommand : public CCommand, public CommandSourceControl {
  public:
    CCustomPalCommand() = default;
    CCustomPalCommand(const uint8_t* name, const uint8_t* label);
    // Frees the icon.
    ~CCustomPalCommand() override;

    // The icon block, name, label and numbers lines after the type name.
    bool Write(TQZiostream& out) const override;
    bool Read(TQZiostream& in) override;
    // Called when the button carrying the command is made or removed; a
    // null object is ignored.
    virtual void Bind(palette_obj* object);
    virtual void Unbind(palette_obj* object);
    // The stored icon, else a copy of the icon of the selector cell named
    // like the command; null when there is none. The command keeps it.
    virtual PixelMapHandle GetIcon();
    // The drop-down selector listing the command's kind of item, or null.
    virtual CDropDownListControl* GetSelector();

    // "Use Command" sent by the button carrying this command.
    bool ExecuteCommandObject() override { return Execute(); }

    int16_t first = -1;  // the row of its cell
    int16_t second = -1; // the column
    int16_t third = 0;   // the span in cells
    PixelMapHandle icon = nullptr;
    CountedString63 name{};
    CountedString63 label{};
};

// A command naming an item of a library file.
class CCustomPalLibCommand : public CCustomPalCommand {
  public:
    CCustomPalLibCommand() = default;
    CCustomPalLibCommand(const uint8_t* library_name, const uint8_t* name, const uint8_t* label);

    // + the library line.
    bool Write(TQZiostream& out) const override;
    bool Read(TQZiostream& in) override;

    CountedString63 library{};
};

class CCmdSetBrush : public CCustomPalLibCommand {
  public:
    CCmdSetBrush() = default;
    // Throws std::runtime_error("Bad Var Name") without a variant.
    CCmdSetBrush(const uint8_t* library_name, const uint8_t* category, const uint8_t* label,
                 const uint8_t* variant_name);

    bool Execute() override;
    // + the variant line.
    bool Write(TQZiostream& out) const override;
    bool Read(TQZiostream& in) override;
    CDropDownListControl* GetSelector() override;

    CountedString63 variant{};
};

// The art materials: each selects its item, opening its library first when
// another is open.
class CCmdSetPaper : public CCustomPalLibCommand {
  public:
    using CCustomPalLibCommand::CCustomPalLibCommand;
    bool Execute() override;
    CDropDownListControl* GetSelector() override;
};

class CCmdSetPattern : public CCustomPalLibCommand {
  public:
    using CCustomPalLibCommand::CCustomPalLibCommand;
    bool Execute() override;
    CDropDownListControl* GetSelector() override;
};

class CCmdSetWeave : public CCustomPalLibCommand {
  public:
    using CCustomPalLibCommand::CCustomPalLibCommand;
    bool Execute() override;
    CDropDownListControl* GetSelector() override;
};

class CCmdSetGrad : public CCustomPalLibCommand {
  public:
    using CCustomPalLibCommand::CCustomPalLibCommand;
    bool Execute() override;
    CDropDownListControl* GetSelector() override;
};

class CCmdSetNozzle : public CCustomPalLibCommand {
  public:
    using CCustomPalLibCommand::CCustomPalLibCommand;
    bool Execute() override;
    CDropDownListControl* GetSelector() override;
};

class CCmdSetBrushLook : public CCustomPalLibCommand {
  public:
    using CCustomPalLibCommand::CCustomPalLibCommand;
    bool Execute() override;
    CDropDownListControl* GetSelector() override;
};

// Plays the script of its name from its script library.
class CCmdDoScript : public CCustomPalLibCommand {
  public:
    using CCustomPalLibCommand::CCustomPalLibCommand;
    bool Execute() override;
    // Binds the button to "Script Playing".
    void Bind(palette_obj* object) override;
    void Unbind(palette_obj* object) override;
    CDropDownListControl* GetSelector() override;
};

// Runs the command named by its name through the dispatcher.
class CCmdMenuCmd : public CCustomPalCommand {
  public:
    CCmdMenuCmd() = default;
    CCmdMenuCmd(const uint8_t* name, const uint8_t* label, const uint8_t* binding);

    bool Execute() override;
    // + the binding-name line.
    bool Write(TQZiostream& out) const override;
    bool Read(TQZiostream& in) override;
    // Binds the button to the enable state and the state of the binding name.
    void Bind(palette_obj* object) override;
    void Unbind(palette_obj* object) override;

    CountedString63 binding_name{};
};

using CommandFactory = CCommand* (*)();
using CommandRegistry = std::map<std::string, CommandFactory>;

// The single registry of type names, made on first use; the nine concrete
// classes are entered at start-up.
CommandRegistry& command_registry();
// Enters or replaces the factory of a type name.
void command_registry_add(const std::string& type_name, CommandFactory factory);
// A new command read from its record, or null: a failed stream, an unknown
// type name or a record that does not read.
CCommand* command_read(TQZiostream& in);
// The type-name line of a command: "class " and its qualified name.
std::string command_type_name(const CCommand& command);

} // namespace Zemra::Lumarti::Commands
