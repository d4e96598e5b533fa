// The registry that recreates a command from the type name its record starts with.
#include "script/palette_commands.h"

#include "script/palette_command_text.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace Zemra::Lumarti::Commands {

namespace {

// Longest type name line accepted; the buffer that receives it has two bytes more, as
// read_text_line requires.
constexpr int kTypeNameChars = 255;

// One instance per concrete class gives the table plain function pointers of a single type. The
// caller owns the new object.
template <typename Command> CCommand* make_command()
{
    return new Command();
}

// The nine concrete classes, entered in this order when the program starts.
const bool kCommandsRegistered = [] {
    // These texts must equal what command_type_name builds for each class, prefix "class "
    // included, since written records are looked up by them. Renaming a class or namespace breaks
    // that match.
    const std::pair<const char*, CommandFactory> entries[] = {
        {"class Zemra::Lumarti::Commands::CCmdSetBrush", make_command<CCmdSetBrush>},
        {"class Zemra::Lumarti::Commands::CCmdSetPaper", make_command<CCmdSetPaper>},
        {"class Zemra::Lumarti::Commands::CCmdSetPattern", make_command<CCmdSetPattern>},
        {"class Zemra::Lumarti::Commands::CCmdSetGrad", make_command<CCmdSetGrad>},
        {"class Zemra::Lumarti::Commands::CCmdSetWeave", make_command<CCmdSetWeave>},
        {"class Zemra::Lumarti::Commands::CCmdSetNozzle", make_command<CCmdSetNozzle>},
        {"class Zemra::Lumarti::Commands::CCmdSetBrushLook", make_command<CCmdSetBrushLook>},
        {"class Zemra::Lumarti::Commands::CCmdDoScript", make_command<CCmdDoScript>},
        {"class Zemra::Lumarti::Commands::CCmdMenuCmd", make_command<CCmdMenuCmd>},
    };
    for (const auto& [type_name, factory] : entries)
        command_registry_add(type_name, factory);
    return true;
}();

} // namespace

CommandRegistry& command_registry()
{
    // A local static is built on first use, so the registration above can run during program start
    // whatever the order of initialization.
    static CommandRegistry registry;
    return registry;
}

void command_registry_add(const std::string& type_name, CommandFactory factory)
{
    // Adding a type name again replaces its factory.
    command_registry()[type_name] = factory;
}

std::string command_type_name(const CCommand& command)
{
    int status = 0;
    // typeid on the reference gives the concrete class, so a call from the base class's Write
    // still names the derived one.
    const char* mangled = typeid(command).name();
    // The demangler allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    std::free);
    return std::string("class ") + (status == 0 && readable ? readable.get() : mangled);
}

CCommand* command_read(TQZiostream& in)
{
    char line[kTypeNameChars + 2];
    if (!read_text_line(in, line, kTypeNameChars))
        return nullptr;
    // find is used rather than the index operator, which would insert an empty entry for each
    // unknown name.
    const auto entry = command_registry().find(line);
    if (entry == command_registry().end() || entry->second == nullptr)
        return nullptr;
    // The type line is already consumed, so Read starts at the line after it. A failed Read
    // deletes the partly filled command here; on success the caller takes ownership.
    std::unique_ptr<CCommand> command(entry->second());
    if (!command->Read(in))
        return nullptr;
    return command.release();
}

} // namespace Zemra::Lumarti::Commands
