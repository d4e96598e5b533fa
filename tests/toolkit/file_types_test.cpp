/*
 * Holds the global table of file types to a fixed binary layout and to a second, handwritten copy
 * of its rows, then tests the two routines around it. load_file_type_names fills the name fields
 * from string resources, which must be open first. file_type_for_name chooses a type from a file
 * name's extension, unless the caller's variable already holds a type from the table.
 */
#include "toolkit/file_types.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "tests/support/open_resource_files.h"
#include "tests/support/temp_folder.h"

namespace {

// The offsets leave 33 bytes for the name (16 to 48) and 3 for the zero bytes (49 to 51), which
// makes 52. The table has 50 entries: 49 types and an end row.
TEST(FileTypeTable, EntryLayoutIsFixed)
{
    EXPECT_EQ(sizeof(FileTypeEntry), 52u);
    EXPECT_EQ(offsetof(FileTypeEntry, type), 0u);
    EXPECT_EQ(offsetof(FileTypeEntry, extension), 4u);
    EXPECT_EQ(offsetof(FileTypeEntry, longExtension), 10u);
    EXPECT_EQ(offsetof(FileTypeEntry, name), 16u);
    EXPECT_EQ(offsetof(FileTypeEntry, zero), 49u);
    EXPECT_EQ(sizeof g_fileTypeTable, 50u * 52u);
}

// An expected row. An empty longExtension means the type has just the short one. nameId is not a
// field of the table entry; it follows from the row's position.
struct Golden {
    const char* type;
    const char* extension;
    const char* longExtension;
    int16_t nameId;
};
// The table as documented, row by row.
const Golden kGolden[kFileTypeCount] = {
    {"RIFF", "RIF", "RIFF", 4097}, {"TIFF", "TIF", "TIFF", 4099}, {"PICT", "PCT", "", 4101},
    {"PCX ", "PCX", "", 4103},     {"BMP ", "BMP", "", 4105},     {"TPIC", "TGA", "", 4107},
    {"GIFf", "GIF", "", 4109},     {"QWPB", "BRS", "", 4111},     {"QWPF", "FRS", "", 4113},
    {"QWPP", "PAP", "", 4115},     {"EPSF", "EPS", "EPSF", 4117}, {"QWSE", "SSK", "", 4119},
    {"LWFN", "PFB", "", 4121},     {"QWST", "SET", "", 4123},     {"QWBL", "BLK", "", 4125},
    {"TEXT", "TXT", "", 4127},     {"EPSI", "EPI", "", 4129},     {"8BAM", "8BA", "", 4131},
    {"8BEM", "8BE", "", 4133},     {"8BFM", "8BF", "", 4135},     {"8BPI", "8BP", "", 4137},
    {"8EFF", "EFF", "", 4139},     {"8BPS", "PSD", "", 4141},     {"PICD", "POR", "", 4143},
    {"PCST", "PCS", "", 4145},     {"QWFS", "FRM", "", 4147},     {"QWGZ", "GRD", "", 4149},
    {"QWWZ", "WEV", "", 4151},     {"QWLZ", "LIT", "", 4153},     {"QWIZ", "IFC", "", 4155},
    {"AVI ", "AVI", "", 4157},     {"JPEG", "JPG", "JPEG", 4159}, {"P4SD", "SSD", "", 4161},
    {"PYRA", "PYR", "", 4163},     {"ARTF", "ART", "", 4165},     {"PATL", "PTL", "", 4167},
    {"NOZL", "NZL", "", 4169},     {"rsrc", "RSR", "", 4171},     {"ART5", "AI", "", 4173},
    {"ARPI", "ARP", "", 4175},     {"PALF", "PAL", "", 4177},     {"HTML", "HTM", "HTML", 4179},
    {"MooV", "MOV", "", 4181},     {"prof", "ICC", "", 4183},     {"prf2", "ICP", "", 4185},
    {"prf3", "ICM", "", 4187},     {"prf4", "CC", "", 4189},      {"MSWT", "MSW", "", 4191},
    {"SCRT", "MXS", "", 4193},
};

// The exact bytes of a NUL-padded field.
void expect_field(const char* field, size_t size, const char* want, int row)
{
    // The buffer starts as zeros and the compare covers the whole field, so stray bytes after the
    // text fail too: "TIF" in a 6-byte field must be followed by three NULs.
    char padded[8] = {};
    std::strncpy(padded, want, sizeof padded - 1);
    EXPECT_EQ(std::memcmp(field, padded, size), 0) << "row " << row << " field " << want;
}

TEST(FileTypeTable, MatchesTheDocumentedListing)
{
    for (int i = 0; i < kFileTypeCount; ++i) {
        const Golden& g = kGolden[i];
        const FileTypeEntry& e = g_fileTypeTable[i];
        // The first character goes into the top byte, so "RIFF" gives 0x52494646 whatever the
        // machine's byte order. The uint8_t casts keep a negative char from spreading its sign
        // bits over the other bytes.
        EXPECT_EQ(e.type, (uint32_t(uint8_t(g.type[0])) << 24) | (uint32_t(uint8_t(g.type[1])) << 16) |
                              (uint32_t(uint8_t(g.type[2])) << 8) | uint32_t(uint8_t(g.type[3])))
            << "row " << i;
        expect_field(e.extension, 6, g.extension, i);
        expect_field(e.longExtension, 6, g.longExtension, i);
        // Name ids go up by 2 per row: row 1 has 4097 + 2 = 4099 and row 48, the last, 4097 + 96 =
        // 4193. Inserting a row in the middle would therefore shift the name of every later type.
        EXPECT_EQ(kFileTypeNameFirstId + 2 * i, g.nameId) << "row " << i;
        for (uint8_t b : e.zero)
            EXPECT_EQ(b, 0) << "row " << i;
    }
    const FileTypeEntry& end = g_fileTypeTable[kFileTypeCount];
    EXPECT_EQ(end.type, 0u);
    expect_field(end.extension, 6, "???", kFileTypeCount);
    EXPECT_EQ(OktFourCC("RIFF"), 0x52494646u);
    EXPECT_EQ(g_fileTypeTable[0].type, 0x52494646u);
}

TEST(FileTypeTable, DisplayNamesComeFromTheirStrings)
{
    // The directory is set before the resources are opened, and the final 1 replaces a value
    // already in the environment.
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 1);
    ASSERT_EQ(OktOpenStandardResources(), kOktNoErr);
    EXPECT_EQ(load_file_type_names(), kFileTypeCount);
    for (int i = 0; i < kFileTypeCount; ++i) {
        const OktHandle h = OktGetString(int16_t(4097 + 2 * i));
        ASSERT_NE(h, nullptr) << i;
        // The string starts with a length byte and the text follows without relying on a NUL. The
        // expected text is cut at 32 characters, since byte 32 of the name field is kept for the
        // terminator.
        const auto* text = reinterpret_cast<const uint8_t*>(*h);
        const std::string want(reinterpret_cast<const char*>(text + 1), std::min<size_t>(text[0], 32));
        EXPECT_EQ(std::string(g_fileTypeTable[i].name), want) << i;
        EXPECT_EQ(g_fileTypeTable[i].name[32], '\0') << i;
    }
    EXPECT_STREQ(g_fileTypeTable[1].name, "TIFF Image");
    close_open_resource_files();
}

TEST(FileTypeForName, DocumentedCases)
{
    // start is what the variable holds before the call and want what it holds after, as
    // file_type_for_name reads and writes the same variable.
    struct Case {
        const char* name;
        uint32_t start, want;
    };
    const Case cases[] = {
        {"picture.jpg", OktFourCC("TIFF"), OktFourCC("TIFF")}, // a table type is kept whatever the name
        {"picture.tif", 0, OktFourCC("TIFF")},
        {"photo.jpeg", 0, OktFourCC("JPEG")}, // long extension
        {"page.Htm", 0, OktFourCC("HTML")},
        {"a.b", 0, 0}, // one-letter extension B matches nothing
        {"readme", 0, 0},
        {"image.abcdef", 0, 0},                                 // six characters is no extension
        {"image.tiffxx", OktFourCC("XXXX"), OktFourCC("XXXX")}, // nothing matches: unchanged
        {"x.ai", OktFourCC("XXXX"), OktFourCC("ART5")},         // a non-table type is replaced
        {"profile.cc", 0, OktFourCC("prf4")},
    };
    for (const Case& c : cases) {
        uint32_t type = c.start;
        file_type_for_name(Counted(c.name), &type);
        EXPECT_EQ(type, c.want) << c.name;
    }
}

} // namespace
