// The category data file: the exact bytes the writer produces, values that
// read back as written, and damaged files that are refused with the message
// the user would see.
#include "brush/category_data.h"

#include "toolkit/mem_mgr.h"
#include "toolkit/qz_file.h"
#include "toolkit/qz_string.h"
#include "toolkit/qz_strstream.h"

#include "tests/support/temp_folder.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds a counted string, a length byte and then the characters. The text may have at most 255
// bytes, since a length of 256 would wrap to 0.
std::vector<uint8_t> counted(const std::string& text)
{
    std::vector<uint8_t> out(1, uint8_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// The reverse of counted(): the length byte decides how much is read, so no terminator is needed.
std::string category_text_of(const uint8_t* value)
{
    return std::string(reinterpret_cast<const char*>(value + 1), value[0]);
}

// The writer's bytes for `value`, through a memory stream.
std::string write_to_text(const std::string& value)
{
    // The size is read before Freeze() gives up the buffer, and the string is built from that size
    // instead of looking for a terminator. The frozen buffer is then the caller's to free, with
    // memmgr_free.
    TQZstrstream stream;
    EXPECT_TRUE(write_category_data(stream, counted(value).data()));
    const int32_t size = stream.Position();
    char* data = stream.Freeze();
    std::string out(data, size_t(size));
    memmgr_free(data);
    return out;
}

// Filled from two sides: read_bytes() sets ok and value, while collect() adds to problems and
// names during the read. Those two grow together, so equal indexes belong to the same report.
struct Outcome {
    bool ok = false;
    std::string value;
    std::vector<CategoryDataProblem> problems;
    std::vector<std::string> names;
};

class CategoryData : public testing::Test {
  protected:
    // Reads `bytes` stored as a file, with the problems collected.
    Outcome read_bytes(const std::string& bytes, const char* name = "CategoryData.xml")
    {
        // The file on disk keeps one fixed name. The name parameter goes to the reader alone, for
        // its messages, so a test can vary it without touching the file.
        const std::string path = folder_ / "CategoryData.xml";
        EXPECT_TRUE(write_file_bytes(path, bytes));
        QZRef<IQZFile> file;
        new_file_object(file.Address());
        EXPECT_EQ(file->SetFullPath(TQZDynamicString(path.c_str()), false), 0);
        EXPECT_EQ(file->SetOpenMode(1), 0);
        EXPECT_EQ(file->Open(), 0);
        Outcome out;
        uint8_t result[kCategoryValueMaxChars + 1];
        // Fills the result with a byte that no read put there. After a refused read the length
        // byte must still hold it, which shows that a caller's earlier value survives the failure.
        std::memset(result, 0xEE, sizeof result);
        out.ok = read_category_data(file.Get(), result, name, &collect, &out);
        if (out.ok)
            out.value = category_text_of(result);
        else
            EXPECT_EQ(result[0], 0xEE) << "the result is left as it was";
        return out;
    }
    // The reader hands back the context pointer it was given, here the Outcome. The name is copied
    // into a string, so it does not depend on the reader's buffer after the call.
    static void collect(void* context, const CategoryDataProblem& problem, const char* name)
    {
        auto& out = *static_cast<Outcome*>(context);
        out.problems.push_back(problem);
        out.names.emplace_back(name);
    }
    TempFolder folder_;
};

// Pins the layout byte by byte: CR LF line ends, tabs for indenting, and a start tag split so that
// the attribute has a line of its own.
TEST_F(CategoryData, TheWriterWritesTheSevenLines)
{
    EXPECT_EQ(write_to_text("gbgcgd"), "<?xml version=\"1.0\"?>\r\n"
                                       "<!-- Lumarti 8 Brush Category Data -->\r\n"
                                       "<lumarti-brush-category-data>\r\n"
                                       "\t<status-parameters\r\n"
                                       "\t\tcurrent-variant=\"gbgcgd\">\r\n"
                                       "\t</status-parameters>\r\n"
                                       "</lumarti-brush-category-data>\r\n");
}

TEST_F(CategoryData, MarkupInTheValueIsWrittenAsReferences)
{
    // The tab has to be written as a reference, because an XML parser turns a literal tab in an
    // attribute value into a space.
    const std::string text = write_to_text("a\"b&c<d>e\tf");
    EXPECT_NE(text.find("current-variant=\"a&quot;b&amp;c&lt;d&gt;e&#9;f\">\r\n"), std::string::npos) << text;
}

TEST_F(CategoryData, ValuesReadBackAsWrittenAndRewriteToTheSameBytes)
{
    // Covers the empty value, the longest one that fits (31 bytes), markup, and the tab, line feed
    // and carriage return that would not survive unescaped.
    for (const std::string& value : {std::string(""), std::string("gbgcgd"), std::string(31, 'p'),
                                     std::string("a\"b&c<d>e\tf\ng\rh"), std::string("x y")}) {
        const std::string bytes = write_to_text(value);
        const Outcome got = read_bytes(bytes);
        ASSERT_TRUE(got.ok) << value;
        EXPECT_EQ(got.value, value);
        EXPECT_TRUE(got.problems.empty());
        EXPECT_EQ(write_to_text(got.value), bytes) << "byte-exact round trip of " << value;
    }
}

TEST_F(CategoryData, ALongerValueIsCutToItsField)
{
    const std::string value =
        "abcdefghijklmnopabcdefghijklmnopabcdefghijklmn"; // 46, a 23-character name encoded
    // Too long a value is no error: the read succeeds and keeps the first 31 of the 46 characters.
    const Outcome got = read_bytes(write_to_text(value));
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.value, value.substr(0, kCategoryValueMaxChars));
}

TEST_F(CategoryData, TheCutNeverSplitsACharacter)
{
    // 30 letters and a two-byte character: the character does not fit whole.
    const Outcome got = read_bytes(write_to_text(std::string(30, 'a') + "\xC3\xA9z"));
    // 30 + 2 bytes is one more than the 31 that fit, so the character is dropped whole. The z
    // after it would fit in the free byte, but the value ends at the cut. With 29 letters, 29 + 2
    // = 31 fits exactly.
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.value, std::string(30, 'a'));
    const Outcome fits = read_bytes(write_to_text(std::string(29, 'a') + "\xC3\xA9z"));
    ASSERT_TRUE(fits.ok);
    EXPECT_EQ(fits.value, std::string(29, 'a') + "\xC3\xA9");
}

TEST_F(CategoryData, AFileLongerThanOnePieceIsReadWhole)
{
    std::string bytes = write_to_text("gbgcgd");
    // Padding before the root pushes the value past the first 1024 bytes.
    bytes.insert(bytes.find("<lumarti"), "<!--" + std::string(3000, 'x') + "-->\r\n");
    // The value is found only if parsing carries on from one piece of the file to the next.
    const Outcome got = read_bytes(bytes);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.value, "gbgcgd");
}

// The list and the item name the message the user would see. For a parser error the item is the
// Expat error code itself.
struct RefusedCase {
    const char* name;
    std::string bytes;
    int16_t list;
    int16_t item;
};

// Must stay above kRefused, which takes part of it: globals in one file are initialised in the
// order they are written.
const std::string kGood =
    "<?xml version=\"1.0\"?>\r\n<lumarti-brush-category-data>\r\n"
    "\t<status-parameters\r\n\t\tcurrent-variant=\"gbgcgd\">\r\n\t</status-parameters>\r\n"
    "</lumarti-brush-category-data>\r\n";

// The first six are XML the parser rejects; the others are well formed but lack the value where it
// is looked for. The cut at 90 falls inside the attribute name, after "current-varia", so the
// start tag is still open. The binary case gives its length, 11, because its first byte is a NUL
// that would end a plain string.
const RefusedCase kRefused[] = {
    {"empty", "", kXmlParserMessagesList, XML_ERROR_NO_ELEMENTS},
    {"declaration_only", "<?xml version=\"1.0\"?>\r\n", kXmlParserMessagesList, XML_ERROR_NO_ELEMENTS},
    {"cut_short", kGood.substr(0, 90), kXmlParserMessagesList, XML_ERROR_UNCLOSED_TOKEN},
    {"unterminated_value",
     "<lumarti-brush-category-data><status-parameters current-variant=\"abc></status-parameters>"
     "</lumarti-brush-category-data>",
     kXmlParserMessagesList, XML_ERROR_INVALID_TOKEN},
    {"mismatched_tag", "<lumarti-brush-category-data><status-parameters current-variant=\"a\"></x>",
     kXmlParserMessagesList, XML_ERROR_TAG_MISMATCH},
    {"binary", std::string("\x00\xFF\x13\x80garbage", 11), kXmlParserMessagesList, XML_ERROR_INVALID_TOKEN},
    {"other_attribute_first",
     "<lumarti-brush-category-data><status-parameters name=\"x\" current-variant=\"abc\"/>"
     "</lumarti-brush-category-data>",
     kCategoryDataMessagesList, kCategoryDataNotFoundItem},
    {"other_root", "<brush-category-data><status-parameters current-variant=\"abc\"/></brush-category-data>",
     kCategoryDataMessagesList, kCategoryDataNotFoundItem},
    {"status_without_attributes",
     "<lumarti-brush-category-data><status-parameters/></lumarti-brush-category-data>",
     kCategoryDataMessagesList, kCategoryDataNotFoundItem},
    {"status_nested_too_deep",
     "<lumarti-brush-category-data><group><status-parameters current-variant=\"abc\"/></group>"
     "</lumarti-brush-category-data>",
     kCategoryDataMessagesList, kCategoryDataNotFoundItem},
    {"status_outside_root",
     "<x><lumarti-brush-category-data/><status-parameters current-variant=\"abc\"/></x>",
     kCategoryDataMessagesList, kCategoryDataNotFoundItem},
};

class CategoryDataRefused : public CategoryData, public testing::WithParamInterface<RefusedCase> {};

// Exactly one report is expected, so a parser error must not be followed by a second message that
// the value was not found.
TEST_P(CategoryDataRefused, IsReportedOnceAndGivesNothing)
{
    const RefusedCase& c = GetParam();
    const Outcome got = read_bytes(c.bytes);
    EXPECT_FALSE(got.ok);
    ASSERT_EQ(got.problems.size(), 1u);
    EXPECT_EQ(got.problems[0].list, c.list);
    EXPECT_EQ(got.problems[0].item, c.item);
    EXPECT_EQ(got.names[0], "CategoryData.xml");
}

// The case names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, CategoryDataRefused, testing::ValuesIn(kRefused),
                         [](const auto& row) { return std::string(row.param.name); });

// The status element must be a direct child of the root, but it need not be the first one.
TEST_F(CategoryData, ASiblingBeforeTheStatusElementDoesNotHideIt)
{
    const Outcome got = read_bytes("<lumarti-brush-category-data><other/><status-parameters current-variant="
                                   "\"abc\"/></lumarti-brush-category-data>");
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.value, "abc");
}

TEST_F(CategoryData, ADamagedLongFileIsReportedOnceWhereItBroke)
{
    std::string bytes = "<lumarti-brush-category-data>\n\n<status-parameters current-variant=\"a\"></x>\n";
    bytes += std::string(5000, ' ');
    const Outcome got = read_bytes(bytes, "A name longer than thirty-two characters.xml");
    ASSERT_EQ(got.problems.size(), 1u);
    EXPECT_EQ(got.problems[0].item, XML_ERROR_TAG_MISMATCH);
    EXPECT_EQ(got.problems[0].line, 3);
    // The reported name is cut to its first 32 characters.
    EXPECT_EQ(got.names[0], "A name longer than thirty-two ch");
}

// The file object is made but never opened, and the second call has none at all. Both give a plain
// false, as there is no damaged content to report.
TEST_F(CategoryData, AClosedFileGivesFalseWithoutAMessage)
{
    QZRef<IQZFile> file;
    new_file_object(file.Address());
    uint8_t result[kCategoryValueMaxChars + 1] = {};
    Outcome out;
    EXPECT_FALSE(read_category_data(file.Get(), result, "x", &collect, &out));
    EXPECT_FALSE(read_category_data(nullptr, result, "x", &collect, &out));
    EXPECT_TRUE(out.problems.empty());
}

TEST(BrushFileLocationText, FillsNameLineAndColumnAndLeavesEverythingElse)
{
    // The first %s takes the name, the first %d the line and the second %d the column. Anything
    // beyond those is copied as it stands, except that %% becomes a single percent sign.
    EXPECT_EQ(brush_file_location_text("File \"%s\", line %d, column %d.", "CategoryData.xml", 3, 17),
              "File \"CategoryData.xml\", line 3, column 17.");
    EXPECT_EQ(brush_file_location_text("100%% %s", "a", 1, 2), "100% a");
    // A replaced resource cannot make the text read anything else.
    EXPECT_EQ(brush_file_location_text("%d %n %s %s %d %d %d %x", "f", 4, 5), "%d %n f %s 4 5 %d %x");
    // An empty name leaves nothing behind, and a percent sign at the very end is kept without
    // reading past the text.
    EXPECT_EQ(brush_file_location_text("%s%", "", 1, 2), "%");
}

} // namespace
