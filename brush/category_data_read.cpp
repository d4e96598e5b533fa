// brush/category_data_read.cpp: the reader of the category data file.
#include "brush/category_data.h"

#include "toolkit/qz_file.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The parser is fed the file in pieces of this size, as the brush definition
// reader feeds it.
constexpr uint32_t kChunkBytes = 1024;

constexpr char kRootElement[] = "lumarti-brush-category-data";
constexpr char kStatusElement[] = "status-parameters";
constexpr char kCurrentVariantAttribute[] = "current-variant";

struct ParseContext {
    // Depth of the element being opened: the root sits at 0, its children at 1.
    int32_t depth = 0;
    bool in_root = false; // inside the expected root element
    bool found = false;
    uint8_t value[kCategoryValueMaxChars + 1] = {}; // counted string
};

// Only a status element directly inside the expected root counts, and only
// when `current-variant` is its first attribute; later attributes are not
// looked at. A later status element replaces what an earlier one gave.
void XMLCALL start_element(void* user, const XML_Char* name, const XML_Char** attributes)
{
    auto& context = *static_cast<ParseContext*>(user);
    if (context.depth == 0 && std::strcmp(name, kRootElement) == 0)
        context.in_root = true;
    else if (context.depth == 1 && context.in_root && std::strcmp(name, kStatusElement) == 0 &&
             attributes[0] != nullptr && std::strcmp(attributes[0], kCurrentVariantAttribute) == 0) {
        const char* value = attributes[1];
        const size_t full = std::strlen(value);
        size_t length = std::min(full, size_t(kCategoryValueMaxChars));
        // A cut never splits a character: the bytes of one that does not fit
        // whole are left out with it, so the value still writes back as text
        // the parser accepts.
        while (length < full && length > 0 && (uint8_t(value[length]) & 0xC0) == 0x80)
            --length;
        context.value[0] = uint8_t(length);
        std::memcpy(context.value + 1, value, length);
        context.found = true;
    }
    ++context.depth;
}

void XMLCALL end_element(void* user, const XML_Char*)
{
    auto& context = *static_cast<ParseContext*>(user);
    --context.depth;
    if (context.depth == 0)
        context.in_root = false;
}

int32_t clamp_position(XML_Size position)
{
    return int32_t(std::min<XML_Size>(position, XML_Size(std::numeric_limits<int32_t>::max())));
}

class Parser {
  public:
    Parser() : parser_(XML_ParserCreate(nullptr)) {}
    ~Parser()
    {
        if (parser_ != nullptr)
            XML_ParserFree(parser_);
    }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    XML_Parser Get() const { return parser_; }

  private:
    XML_Parser parser_;
};

struct Reporter {
    CategoryDataReporter report;
    void* context;
    const char* file_name;

    void Problem(XML_Parser parser, int16_t list, int16_t item) const
    {
        if (report == nullptr)
            return;
        const CategoryDataProblem problem{list, item, clamp_position(XML_GetCurrentLineNumber(parser)),
                                          clamp_position(XML_GetCurrentColumnNumber(parser))};
        report(context, problem, file_name);
    }
};

enum class FeedResult : uint8_t { kParsed, kRejected, kUnreadable };

// Feeds the whole file to the parser. A read that brings fewer bytes than the
// file's length promised ends the data there: nothing past what the file
// really holds reaches the parser. The first rejected piece ends the feeding,
// since the parser refuses everything after it anyway.
FeedResult feed_file(IQZFile* file, XML_Parser parser)
{
    uint64_t length = 0;
    if (file->GetSize(length) != 0 || file->Seek(0, 0) != 0)
        return FeedResult::kUnreadable;
    uint64_t consumed = 0;
    bool final = false;
    while (!final) {
        const auto wanted = uint32_t(std::min<uint64_t>(kChunkBytes, length - consumed));
        void* buffer = XML_GetBuffer(parser, int(kChunkBytes));
        if (buffer == nullptr)
            return FeedResult::kUnreadable;
        uint32_t count = 0;
        if (wanted > 0)
            (void)file->Read(buffer, wanted, &count);
        count = std::min(count, wanted);
        consumed += count;
        final = consumed == length || count < wanted;
        if (XML_ParseBuffer(parser, int(count), final ? XML_TRUE : XML_FALSE) == XML_STATUS_ERROR)
            return FeedResult::kRejected;
    }
    return FeedResult::kParsed;
}

} // namespace

bool read_category_data(IQZFile* file, uint8_t* result, const char* file_name, CategoryDataReporter report,
                        void* context)
{
    if (file == nullptr || result == nullptr || !file->IsOpen())
        return false;
    Parser parser;
    if (parser.Get() == nullptr)
        return false;
    ParseContext parse;
    XML_SetUserData(parser.Get(), &parse);
    XML_SetElementHandler(parser.Get(), start_element, end_element);

    std::string name = file_name ? file_name : "";
    name.resize(std::min(name.size(), size_t(kCategoryFileNameMaxChars)));
    const Reporter reporter{report, context, name.c_str()};

    switch (feed_file(file, parser.Get())) {
    case FeedResult::kUnreadable:
        return false;
    case FeedResult::kRejected:
        reporter.Problem(parser.Get(), kXmlParserMessagesList, int16_t(XML_GetErrorCode(parser.Get())));
        return false;
    case FeedResult::kParsed:
        break;
    }
    if (!parse.found) {
        reporter.Problem(parser.Get(), kCategoryDataMessagesList, kCategoryDataNotFoundItem);
        return false;
    }
    std::memcpy(result, parse.value, size_t(parse.value[0]) + 1);
    return true;
}

bool read_category_data(IQZFile* file, uint8_t* result, const char* file_name)
{
    return read_category_data(
        file, result, file_name,
        [](void*, const CategoryDataProblem& problem, const char* name) {
            report_category_data_problem(problem, name);
        },
        nullptr);
}
