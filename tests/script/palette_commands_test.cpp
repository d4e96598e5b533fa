// The command objects of custom-palette buttons: their text records, byte
// for byte, the registry that reads them back, and the records it refuses.
#include "script/palette_commands.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_memory.h"
#include "toolkit/counted_string.h"
#include "toolkit/mem_mgr.h"
#include "toolkit/qz_strstream.h"

namespace palette_commands_test {

using namespace Zemra::Lumarti::Commands;

// Converts to the counted bytes by itself, so it can be passed straight to a constructor. As a
// temporary it lives only until the end of that full expression, and a pointer kept beyond it
// would dangle.
struct Counted {
    explicit Counted(const std::string& text) { cstr_to_pstr(text.c_str(), bytes); }
    operator const uint8_t*() const { return bytes; }
    CountedString bytes{};
};

std::string text_of(const uint8_t* counted)
{
    // Byte 0 is the length and the text starts at byte 1, with no reliance on a closing zero.
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

std::string written(const CCommand& command)
{
    TQZstrstream out;
    EXPECT_TRUE(command.Write(out));
    // The length is read before Freeze hands over the buffer. The result is built from pointer and
    // length, so the text need not end in a zero.
    const int32_t length = out.Position();
    char* text = out.Freeze();
    std::string result(text, static_cast<size_t>(length));
    // After Freeze the buffer belongs to this function and goes back through the memory manager
    // that supplied it, not through delete or free.
    memmgr_free(text);
    return result;
}

std::unique_ptr<CCommand> read_back(const std::string& text)
{
    TQZstrstream in(text.c_str());
    // command_read returns an object the caller owns, or null when it refuses the record; the
    // unique_ptr takes either.
    return std::unique_ptr<CCommand>(command_read(in));
}

struct RecordCase {
    const char* what;
    // A plain function pointer: lambdas without captures and instances of library_command both
    // convert to it.
    std::unique_ptr<CCustomPalCommand> (*make)();
    const char* record;
};

template <typename Lib> std::unique_ptr<CCustomPalCommand> library_command()
{
    // The arguments are library, name, label, but the record puts name and label first and the
    // library last, after the position line.
    auto command = std::make_unique<Lib>(Counted("Papers.pap"), Counted("Basic Paper"), Counted("Basic"));
    // Three different numbers, so a swap shows. They are written second, first, third: "3*1*2".
    command->first = 1;
    command->second = 3;
    command->third = 2;
    return command;
}

const RecordCase kRecords[] = {
    {"brush",
     []() -> std::unique_ptr<CCustomPalCommand> {
         // The brush record is one line longer than the others: after the library "Brushes" comes
         // the variant. The numbers are left alone, hence "-1*-1*0".
         return std::make_unique<CCmdSetBrush>(Counted("Brushes"), Counted("Pencils"), Counted("2B Pencil"),
                                               Counted("2B Pencil"));
     },
     "class Zemra::Lumarti::Commands::CCmdSetBrush\nNo Icon\nPencils\n2B Pencil\n-1*-1*0\nBrushes\n2B "
     "Pencil\n"},
    {"paper", library_command<CCmdSetPaper>,
     "class Zemra::Lumarti::Commands::CCmdSetPaper\nNo Icon\nBasic Paper\nBasic\n3*1*2\nPapers.pap\n"},
    {"pattern", library_command<CCmdSetPattern>,
     "class Zemra::Lumarti::Commands::CCmdSetPattern\nNo Icon\nBasic Paper\nBasic\n3*1*2\nPapers.pap\n"},
    {"gradation", library_command<CCmdSetGrad>,
     "class Zemra::Lumarti::Commands::CCmdSetGrad\nNo Icon\nBasic Paper\nBasic\n3*1*2\nPapers.pap\n"},
    {"weave", library_command<CCmdSetWeave>,
     "class Zemra::Lumarti::Commands::CCmdSetWeave\nNo Icon\nBasic Paper\nBasic\n3*1*2\nPapers.pap\n"},
    {"nozzle", library_command<CCmdSetNozzle>,
     "class Zemra::Lumarti::Commands::CCmdSetNozzle\nNo Icon\nBasic Paper\nBasic\n3*1*2\nPapers.pap\n"},
    {"brush look", library_command<CCmdSetBrushLook>,
     "class Zemra::Lumarti::Commands::CCmdSetBrushLook\nNo Icon\nBasic Paper\nBasic\n3*1*2\nPapers.pap\n"},
    {"script", library_command<CCmdDoScript>,
     "class Zemra::Lumarti::Commands::CCmdDoScript\nNo Icon\nBasic Paper\nBasic\n3*1*2\nPapers.pap\n"},
    {"menu command",
     []() -> std::unique_ptr<CCustomPalCommand> {
         return std::make_unique<CCmdMenuCmd>(Counted("Undo"), Counted("Undo"), Counted("Undo"));
     },
     "class Zemra::Lumarti::Commands::CCmdMenuCmd\nNo Icon\nUndo\nUndo\n-1*-1*0\nUndo\n"},
};

TEST(PaletteCommandRecords, EveryClassWritesItsRecordAndReadsItBackExactly)
{
    for (const RecordCase& c : kRecords) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<CCustomPalCommand> made = c.make();
        // Writing and reading are each checked against the fixed text, not only against each
        // other, so an error made the same way in both directions cannot cancel out.
        EXPECT_EQ(written(*made), c.record);
        const std::unique_ptr<CCommand> again = read_back(c.record);
        ASSERT_NE(again, nullptr);
        // typeid gives the class of the actual object only for an expression of polymorphic type,
        // so it is applied to references and not to the pointers.
        const CCommand& again_command = *again;
        const CCustomPalCommand& made_command = *made;
        EXPECT_EQ(typeid(again_command), typeid(made_command));
        EXPECT_EQ(written(*again), c.record);
    }
}

TEST(PaletteCommandRecords, PositionLineGivesColumnRowAndSpan)
{
    const std::unique_ptr<CCommand> read =
        read_back("class Zemra::Lumarti::Commands::CCmdMenuCmd\nNo Icon\nSave\nSave\n3*1*2\nSave\n");
    // Casting null gives null, so the one check below covers a refused record as well as one of
    // the wrong class.
    const auto* command = dynamic_cast<const CCustomPalCommand*>(read.get());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->second, 3); // column
    EXPECT_EQ(command->first, 1);  // row
    EXPECT_EQ(command->third, 2);  // span
}

TEST(PaletteCommandRecords, IconBlockRoundTripsPixelForPixel)
{
    auto command = std::make_unique<CCmdSetPaper>(Counted("P"), Counted("Grain"), Counted("Grain"));
    // Eleven pixels, one more than the ten that fit on a line of the record, so the line break
    // inside the pixel data is covered.
    command->icon = pixmap_new(1, 11);
    ASSERT_NE(command->icon, nullptr);
    // The pixels follow directly after the header in the handle's block.
    auto* pixels = reinterpret_cast<uint32_t*>(*command->icon + sizeof(PixelMapHeader));
    for (uint32_t i = 0; i < 11; ++i)
        pixels[i] = 0xff000000u + i * 0x10;
    // After "Has Icon" come the byte size, the four bounds and the pixels in hexadecimal. Eleven
    // 32-bit pixels take 44 of the 52 bytes.
    const std::string expected = "class Zemra::Lumarti::Commands::CCmdSetPaper\nHas Icon\n52\n0\n1\n0\n11\n"
                                 "ff000000 ff000010 ff000020 ff000030 ff000040 ff000050 ff000060 ff000070 "
                                 "ff000080 ff000090\nff0000a0\nGrain\nGrain\n-1*-1*0\nP\n";
    EXPECT_EQ(written(*command), expected);
    const std::unique_ptr<CCommand> again = read_back(expected);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(written(*again), expected);
}

TEST(PaletteCommandRecords, LongNamesAreCutAndLongLibrariesRefused)
{
    // A name of 200 characters is cut to 63, the most a 64-byte counted field holds, and the
    // record is still accepted. The binding name follows the same rule.
    const std::string long_name(200, 'n');
    const std::unique_ptr<CCommand> cut = read_back("class Zemra::Lumarti::Commands::CCmdMenuCmd\nNo Icon\n" +
                                                    long_name + "\nL\n0*0*1\n" + long_name + "\n");
    const auto* menu = dynamic_cast<const CCmdMenuCmd*>(cut.get());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(text_of(menu->name), std::string(63, 'n'));
    EXPECT_EQ(text_of(menu->binding_name), std::string(63, 'n'));

    const std::string paper = "class Zemra::Lumarti::Commands::CCmdSetPaper\nNo Icon\nN\nL\n0*0*1\n";
    // The library line is not cut: 62 characters are read, 63 refuse the whole record. An empty
    // line counts as a library with no name and is accepted.
    EXPECT_NE(read_back(paper + std::string(62, 'l') + "\n"), nullptr);
    EXPECT_NE(read_back(paper + "\n"), nullptr) << "an empty library line that ends the data";
    EXPECT_EQ(read_back(paper + std::string(63, 'l') + "\n"), nullptr);
}

TEST(PaletteCommandRecords, RecordsThatDoNotReadGiveNone)
{
    // Valid up to the label line, so in the cases built on it the fault lies in what is appended.
    const std::string menu = "class Zemra::Lumarti::Commands::CCmdMenuCmd\nNo Icon\nSave\nSave\n";
    // 40000 is above 32767, the largest signed 16-bit number. The icon line of 7 + 80 = 87
    // characters passes the limit of 83. The last icon has bounds for two pixels, but its 12 bytes
    // hold only one beside the 8 that the 52-byte icon above has in addition to its pixels.
    const struct {
        const char* what;
        std::string record;
    } cases[] = {
        {"two numbers", menu + "3*4\nSave\n"},
        {"a number beyond 16 bits", menu + "3*40000*1\nSave\n"},
        {"no numbers", menu + "left\nSave\n"},
        {"the binding line missing", menu + "0*0*1\n"},
        {"the abstract class", "class Zemra::Lumarti::Commands::CCustomPalCommand\nNo Icon\nA\nA\n0*0*1\n"},
        {"an unknown class", "class Zemra::Lumarti::Commands::CCmdNothing\nNo Icon\nA\nA\n0*0*1\n"},
        {"an empty line", "\nclass Zemra::Lumarti::Commands::CCmdMenuCmd\n"},
        {"nothing", ""},
        {"an icon line beyond 83 characters", "class Zemra::Lumarti::Commands::CCmdMenuCmd\nNo Icon" +
                                                  std::string(80, ' ') + "\nA\nA\n0*0*1\nA\n"},
        {"an icon whose size does not match its bounds",
         "class Zemra::Lumarti::Commands::CCmdSetPaper\nHas Icon\n12\n0\n1\n0\n2\n1 2\nN\nL\n0*0*1\nP\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read_back(c.record), nullptr);
    }
}

TEST(PaletteCommandRecords, DefaultNumbersAndTheBrushVariantRule)
{
    const CCmdMenuCmd command(Counted("A"), Counted("B"), Counted("C"));
    EXPECT_EQ(command.first, -1);
    EXPECT_EQ(command.second, -1);
    EXPECT_EQ(command.third, 0);
    try {
        // The fourth argument is the variant, and null makes the constructor throw. ADD_FAILURE is
        // reached only if it does not; an exception of another type would not be caught here and
        // fails the test as well.
        CCmdSetBrush brush(Counted("L"), Counted("C"), Counted("V"), nullptr);
        ADD_FAILURE() << "a brush command without a variant was made";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Bad Var Name");
    }
}

TEST(PaletteCommandRegistry, HoldsTheNineClassesUnderTheirTypeNames)
{
    // In alphabetical order, which is how the registry is walked, so "CCmdSetBrush" comes before
    // "CCmdSetBrushLook". The abstract CCustomPalCommand has no entry.
    const std::vector<std::string> names = {
        "class Zemra::Lumarti::Commands::CCmdDoScript", "class Zemra::Lumarti::Commands::CCmdMenuCmd",
        "class Zemra::Lumarti::Commands::CCmdSetBrush", "class Zemra::Lumarti::Commands::CCmdSetBrushLook",
        "class Zemra::Lumarti::Commands::CCmdSetGrad",  "class Zemra::Lumarti::Commands::CCmdSetNozzle",
        "class Zemra::Lumarti::Commands::CCmdSetPaper", "class Zemra::Lumarti::Commands::CCmdSetPattern",
        "class Zemra::Lumarti::Commands::CCmdSetWeave",
    };
    std::vector<std::string> registered;
    for (const auto& [name, factory] : command_registry()) {
        // The factory hands over a new object, which the unique_ptr deletes after each round.
        std::unique_ptr<CCommand> made(factory());
        // Records begin with the type name and are read back through the registry, so a key that
        // differs from its object's type name would make that class unreadable.
        EXPECT_EQ(command_type_name(*made), name);
        registered.push_back(name);
    }
    EXPECT_EQ(registered, names);
}

} // namespace palette_commands_test
