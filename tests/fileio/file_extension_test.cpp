// The extension a name is given for the file type it is written as.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "fileio/file_extension.h"

namespace file_extension_test {
namespace {

// Packs four characters with the first in the highest byte, so "TIFF" gives 0x54494646. The array
// reference takes exactly four characters and a terminator; a literal of another length does not
// compile.
constexpr uint32_t type_code(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
           uint32_t(uint8_t(code[2])) << 8 | uint8_t(code[3]);
}

// The capacity counts the length byte, so 32 leaves 31 characters. The last field is the expected
// return value, true only when an extension was added.
struct ExtensionCase {
    const char* name;
    uint32_t type;
    bool replace;
    int32_t capacity;
    const char* result;
    bool appended;
};

TEST(FileExtension, NamesGetTheirTypesExtension)
{
    // The match ignores case and needs the whole extension: ".tiff" and ".ti" do not pass for
    // ".TIF". Without the replace flag any of the existing extensions here is kept; with it, a
    // wrong one stays in the name and the right one is added after it, as in "picture.bmp.TIF".
    const ExtensionCase cases[] = {
        {"picture", type_code("TIFF"), false, 64, "picture.TIF", true},
        {"picture.tif", type_code("TIFF"), false, 64, "picture.tif", false},
        {"picture.tif", type_code("TIFF"), true, 64, "picture.tif", false},
        {"picture.TiF", type_code("TIFF"), true, 64, "picture.TiF", false},
        {"picture.bmp", type_code("TIFF"), false, 64, "picture.bmp", false},
        {"picture.bmp", type_code("TIFF"), true, 64, "picture.bmp.TIF", true},
        {"picture.tiff", type_code("TIFF"), true, 64, "picture.tiff.TIF", true},
        {"picture.ti", type_code("TIFF"), true, 64, "picture.ti.TIF", true},
        {"library.nzl", type_code("NOZL"), true, 64, "library.nzl", false},
        {"library.NzL", type_code("NOZL"), false, 64, "library.NzL", false},
        {"drawing.ai", type_code("ART5"), true, 64, "drawing.ai", false},
        {"drawing.aif", type_code("ART5"), true, 64, "drawing.aif.AI", true},
        {"drawing", type_code("ART5"), false, 64, "drawing.AI", true},
        {"picture", type_code("TPIC"), false, 64, "picture.TGA", true},
        {"a.b.tif", type_code("TIFF"), true, 64, "a.b.tif", false},
        // Unknown types leave the name alone.
        {"picture", type_code("ZZZZ"), true, 64, "picture", false},
        // One character short of the capacity (32 bytes: 31 characters): cut
        // to 27 so that ".TIF" fits; one that fits is not cut.
        {"abcdefghijklmnopqrstuvwxyz1234", type_code("TIFF"), false, 32, "abcdefghijklmnopqrstuvwxyz1.TIF",
         true},
        {"abcdefghijklmnopqrstuvwxyz1", type_code("TIFF"), false, 32, "abcdefghijklmnopqrstuvwxyz1.TIF",
         true},
        {"abcdefghijklmnopqrstuvwxyz", type_code("TIFF"), false, 32, "abcdefghijklmnopqrstuvwxyz.TIF", true},
        // No room for an extension: unchanged.
        {"abc", type_code("TIFF"), false, 4, "abc", false},
        {"", type_code("TIFF"), false, 5, ".TIF", true},
    };
    for (const ExtensionCase& c : cases) {
        uint8_t name[300] = {};
        name[0] = uint8_t(std::strlen(c.name));
        std::memcpy(name + 1, c.name, name[0]);
        // Fills the rest with a marker instead of zeros, so the name has no terminator to lean on
        // and a stray write shows up.
        std::memset(name + 1 + name[0], 0xEE, sizeof name - 1 - name[0]);
        EXPECT_EQ(set_file_extension_for_type(name, c.type, c.replace, c.capacity), c.appended) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), c.result) << c.name;
        // A result must fit the capacity, length byte included, unless the name was already longer
        // when it came in.
        EXPECT_LE(int32_t(name[0]) + 1, std::max(c.capacity, int32_t(std::strlen(c.name)) + 1)) << c.name;
        // Looks at the first byte beyond both the capacity and the name, index 32 for a capacity
        // of 32; the fallback of 299 keeps the index inside the array.
        EXPECT_EQ(name[c.capacity < 300 ? std::max<int32_t>(c.capacity, name[0] + 1) : 299], 0xEE)
            << "written past the capacity: " << c.name;
    }
}

} // namespace
} // namespace file_extension_test
