/*
 * Builds custom palette commands and saves and restores them as text lines. Each class writes its
 * base's part first and then adds its own lines, and Read follows the same order, so a change to
 * one side must be made to the other. The type name line is the exception: Write puts it out, but
 * command_read consumes it before calling Read. The picture is owned by the command and may be
 * filled in later from the matching selector.
 */
#include "script/palette_commands.h"

#include "palettes/drop_down_list.h"
#include "platform/okt_memory.h"
#include "script/palette_command_text.h"
#include "toolkit/qz_iostream.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace Zemra::Lumarti::Commands {

namespace {

// Lines the records read: a name, label or binding name is read up to 255
// characters and its first 63 kept; a library or variant must fit in 62.
constexpr int kNameLineChars = 255;
constexpr int kLibraryLineChars = 62;
constexpr int kKeptChars = 63;
constexpr int kIconLineChars = 83;
constexpr const char kHasIcon[] = "Has Icon";

// The icon block: "No Icon" (or any other line) leaves the icon null; a
// "Has Icon" block must read whole.
bool read_icon_block(TQZiostream& in, PixelMapHandle* icon)
{
    // The position is kept because the picture reader is to start at the "Has Icon" line itself,
    // which is read here only to tell the two forms apart.
    const int32_t start = in.Tell();
    char line[kIconLineChars + 2];
    if (!read_text_line(in, line, kIconLineChars))
        return false;
    // Only the beginning of the line is compared, so text after "Has Icon" does not matter.
    if (std::strncmp(line, kHasIcon, std::strlen(kHasIcon)) != 0)
        return true;
    in.Seek(start, 0);
    *icon = pixmap_read_text(in);
    return *icon != nullptr;
}

} // namespace

bool CCommand::Write(TQZiostream& out) const
{
    return write_text_line(out, command_type_name(*this).c_str());
}

// Nothing to read at this level: the type line has been used up to choose the class.
bool CCommand::Read(TQZiostream& /*in*/)
{
    return true;
}

CCustomPalCommand::CCustomPalCommand(const uint8_t* name_text, const uint8_t* label_text)
{
    pstr_copy_to_str63(name, name_text);
    pstr_copy_to_str63(label, label_text);
}

CCustomPalCommand::~CCustomPalCommand()
{
    // The command owns its picture, whether read from a record or cloned from a selector.
    OktDisposeHandle(icon);
}

bool CCustomPalCommand::Write(TQZiostream& out) const
{
    if (!CCommand::Write(out))
        return false;
    pixmap_write_text(icon, out);
    // The longest text, "-32768*-32768*-32768", takes 20 characters and a terminator.
    char numbers[24];
    // The order is second, first, third; Read assigns the numbers back in the same order.
    std::snprintf(numbers, sizeof numbers, "%hd*%hd*%hd", second, first, third);
    return write_counted_line(out, name) && write_counted_line(out, label) && write_text_line(out, numbers);
}

bool CCustomPalCommand::Read(TQZiostream& in)
{
    if (!CCommand::Read(in))
        return false;
    // The old picture is released and the field cleared before reading, so a read that fails early
    // cannot leave a handle that the destructor would dispose of again.
    OktDisposeHandle(icon);
    icon = nullptr;
    char line[kNameLineChars + 2];
    int16_t numbers[3];
    // The lines are read strictly in the order Write produced them, and the first failure stops
    // the chain. Fields read up to then keep their new values, but the three numbers are assigned
    // only when all of them parsed.
    if (!read_icon_block(in, &icon) || !read_counted_line(in, name, kNameLineChars, kKeptChars) ||
        !read_counted_line(in, label, kNameLineChars, kKeptChars) ||
        !read_text_line(in, line, kNameLineChars) || !parse_star_numbers(line, numbers))
        return false;
    second = numbers[0];
    first = numbers[1];
    third = numbers[2];
    return true;
}

void CCustomPalCommand::Bind(palette_obj* /*object*/) {}

void CCustomPalCommand::Unbind(palette_obj* /*object*/) {}

// A stored picture is returned at once. Otherwise the selector's cells are searched for the
// command's name, and the result is kept for later calls. The handle remains the command's
// property.
PixelMapHandle CCustomPalCommand::GetIcon()
{
    if (icon != nullptr)
        return icon;
    const CDropDownListControl* selector = GetSelector();
    if (selector == nullptr)
        return nullptr;
    for (int16_t cell = 0; cell < selector->cell_count(); ++cell) {
        const uint8_t* cell_name = selector->GetCellName(cell);
        if (cell_name != nullptr && pstr_equal(cell_name, name)) {
            // A clone is kept because the destructor disposes of icon, which must not release the
            // selector's own picture.
            icon = pixmap_clone(selector->GetCellItem(cell));
            return icon;
        }
    }
    return nullptr;
}

// Commands without a list to choose from keep this default, and GetIcon then has no picture to
// fall back on.
CDropDownListControl* CCustomPalCommand::GetSelector()
{
    return nullptr;
}

CCustomPalLibCommand::CCustomPalLibCommand(const uint8_t* library_name, const uint8_t* name_text,
                                           const uint8_t* label_text)
    : CCustomPalCommand(name_text, label_text)
{
    pstr_copy_to_str63(library, library_name);
}

bool CCustomPalLibCommand::Write(TQZiostream& out) const
{
    return CCustomPalCommand::Write(out) && write_counted_line(out, library);
}

bool CCustomPalLibCommand::Read(TQZiostream& in)
{
    // The library line follows the base record. Limit and kept length are both 62, so a longer
    // name fails the read instead of being shortened.
    return CCustomPalCommand::Read(in) &&
           read_counted_line(in, library, kLibraryLineChars, kLibraryLineChars);
}

CCmdSetBrush::CCmdSetBrush(const uint8_t* library_name, const uint8_t* category, const uint8_t* label_text,
                           const uint8_t* variant_name)
    : CCustomPalLibCommand(library_name, category, label_text)
{
    // Null is refused, but an empty variant is accepted: Execute fills it in after the first
    // successful selection.
    if (variant_name == nullptr)
        throw std::runtime_error("Bad Var Name");
    pstr_copy_to_str63(variant, variant_name);
}

bool CCmdSetBrush::Write(TQZiostream& out) const
{
    return CCustomPalLibCommand::Write(out) && write_counted_line(out, variant);
}

bool CCmdSetBrush::Read(TQZiostream& in)
{
    // The variant is the last line of a brush record, after the library, with the same limit of 62
    // characters.
    return CCustomPalLibCommand::Read(in) &&
           read_counted_line(in, variant, kLibraryLineChars, kLibraryLineChars);
}

CCmdMenuCmd::CCmdMenuCmd(const uint8_t* name_text, const uint8_t* label_text, const uint8_t* binding)
    : CCustomPalCommand(name_text, label_text)
{
    pstr_copy_to_str63(binding_name, binding);
}

bool CCmdMenuCmd::Write(TQZiostream& out) const
{
    return CCustomPalCommand::Write(out) && write_counted_line(out, binding_name);
}

bool CCmdMenuCmd::Read(TQZiostream& in)
{
    // The binding name follows the common record directly, as this command has no library line; up
    // to 255 characters are read and 63 kept.
    return CCustomPalCommand::Read(in) && read_counted_line(in, binding_name, kNameLineChars, kKeptChars);
}

} // namespace Zemra::Lumarti::Commands
