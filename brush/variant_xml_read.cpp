// brush/variant_xml_read.cpp: reading a brush definition file into a variant
// record through the expat parser, chunk by chunk.
#include "brush/variant_xml.h"

#include "brush/variant_record.h"
#include "brush/variant_xml_internal.h"

#include "toolkit/qz_file.h"

#include <expat.h>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <limits>

namespace {

constexpr char kRootElement[] = "lumarti-brush-definition";
// Handed to expat as the document's encoding, which overrides a declaration in the file.
// WriteXml's own declaration names none, and without this expat would take bytes from 0x80 up as
// UTF-8.
constexpr char kEncoding[] = "ISO-8859-1";
constexpr uint32_t kChunkBytes = 1024;

// Nesting states of the element handlers.
constexpr int kOutside = 0;
constexpr int kInRoot = 1;
constexpr int kInGroup = 2;

// Where the bytes of the file come from, in order.
class ChunkSource {
  public:
    // Fills `buffer` with the next `n` bytes; false when they cannot be had.
    virtual bool Read(void* buffer, uint32_t n) = 0;

  protected:
    ~ChunkSource() = default;
};

class FileSource final : public ChunkSource {
  public:
    explicit FileSource(IQZFile* file) : file_(file) {}
    bool Read(void* buffer, uint32_t n) override
    {
        uint32_t count = 0;
        // A short read counts as a failure even when the call itself returns 0, because
        // parse_chunks counts n bytes as consumed.
        return file_->Read(buffer, n, &count) == 0 && count == n;
    }

  private:
    IQZFile* file_;
};

class MemorySource final : public ChunkSource {
  public:
    explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool Read(void* buffer, uint32_t n) override
    {
        // at_ never passes the end, so the subtraction cannot wrap. A request for more than is
        // left copies nothing and leaves at_ where it was.
        if (n > bytes_.size() - at_)
            return false;
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }

  private:
    std::span<const uint8_t> bytes_;
    std::size_t at_ = 0;
};

// The parser hands attribute texts over as UTF-8; the record keeps them in
// ISO-8859-1. False when a character lies outside that set (`out` then
// holds the bytes as they came).
bool latin1_from_utf8(const char* text, std::string& out)
{
    out.clear();
    bool latin1 = true;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        const auto next = static_cast<unsigned char>(p[1]);
        if (c < 0x80) {
            out.push_back(char(c));
        } else if ((c == 0xC2 || c == 0xC3) && (next & 0xC0) == 0x80) {
            // Lead bytes 0xC2 and 0xC3 cover U+0080 to U+00FF, the upper half of ISO-8859-1. 0xC3
            // 0xA9 gives 3 << 6 | 0x29 = 0xE9. The second byte is used up here, hence the extra
            // step of p.
            out.push_back(static_cast<char>((c & 0x1F) << 6 | (next & 0x3F)));
            ++p;
        } else {
            latin1 = false;
            break;
        }
    }
    if (!latin1)
        out.assign(text);
    return latin1;
}

// The working state of one read.
struct ParseContext final : XmlMessageSink {
    XML_Parser parser = nullptr;
    BrushVariant* variant = nullptr;
    const std::string* file_name = nullptr;
    BrushFileReporter* reporter = nullptr;
    int nesting = kOutside;
    int group = -1;
    int attribute = kXmlNoId;
    bool group_seen = false;
    // One bit for each attribute id met so far, whatever its group, so that fill_missing can tell
    // which ones the file left out.
    std::bitset<kXmlAttributeIds> seen;
    std::string value;    // the current attribute's text in ISO-8859-1
    std::size_t next = 0; // the attribute a written file has next, by its place in the table

    void Report(int16_t list, int16_t message)
    {
        BrushFileProblem problem;
        problem.list = list;
        problem.message = message;
        // While on_start runs, expat gives the position of the start tag, so messages about
        // different attributes of one group carry the same line and column.
        problem.line = static_cast<uint32_t>(XML_GetCurrentLineNumber(parser));
        problem.column = static_cast<uint32_t>(XML_GetCurrentColumnNumber(parser));
        reporter->Report(*file_name, problem);
        // A message also withdraws the group now being read: unless a later group starts,
        // read_definition finds group_seen false, adds kXmlMsgNoGroup and fails.
        group_seen = false;
    }
    void Message(int16_t message) override { Report(kBrushDefinitionMessagesList, message); }
};

int group_index(const XML_Char* name)
{
    for (int g = 0; g < kXmlGroupCount; ++g) {
        if (std::strcmp(name, kXmlGroupNames[g]) == 0)
            return g;
    }
    return -1;
}

// The attribute `name` of the current group. Files keep the writer's order,
// so the one after the last found is tried first.
const XmlAttribute* find_attribute(ParseContext& ctx, const XML_Char* name)
{
    const std::span<const XmlAttribute> all = xml_attributes();
    const XmlAttribute* a = nullptr;
    if (ctx.next < all.size() && all[ctx.next].group == ctx.group &&
        std::strcmp(all[ctx.next].name, name) == 0)
        a = &all[ctx.next];
    else
        a = xml_group_attribute(ctx.group, name);
    if (a != nullptr) {
        ctx.next = std::size_t(a - all.data()) + 1;
        // Entries the writer leaves out are skipped, so next points at the following written entry
        // of the table. A wrong guess only costs the lookup by name.
        while (ctx.next < all.size() && !all[ctx.next].written)
            ++ctx.next;
    }
    return a;
}

void read_group(ParseContext& ctx, const XML_Char** pairs)
{
    for (; pairs[0] != nullptr; pairs += 2) {
        const XmlAttribute* a = find_attribute(ctx, pairs[0]);
        if (a == nullptr) {
            ctx.Message(xml_unknown_attribute_message(ctx.group));
            continue;
        }
        // A stop entry ends the group here. The attributes behind it are neither stored nor marked
        // seen, so fill_missing treats them as missing.
        if (a->kind == XmlKind::kStop)
            return;
        ctx.attribute = a->id;
        const bool latin1 = latin1_from_utf8(pairs[1], ctx.value);
        const int16_t message = store_xml_value(*a, ctx.value, latin1, ctx, *ctx.variant);
        if (message != 0)
            ctx.Message(message);
        // Marked even when the value was refused: the field then keeps what the record held
        // before, and fill_missing does not replace it with the default.
        ctx.seen.set(std::size_t(a->id));
    }
}

void XMLCALL on_start(void* user, const XML_Char* name, const XML_Char** pairs)
{
    auto& ctx = *static_cast<ParseContext*>(user);
    if (ctx.nesting == kOutside) {
        if (std::strcmp(name, kRootElement) == 0)
            ctx.nesting = kInRoot;
        return;
    }
    if (ctx.nesting != kInRoot)
        return;
    const int group = group_index(name);
    if (group < 0)
        return;
    ctx.nesting = kInGroup;
    // Set before read_group, because a message reported there clears it. Set afterwards, it would
    // hide that message from read_definition.
    ctx.group_seen = true;
    ctx.group = group;
    read_group(ctx, pairs);
}

void XMLCALL on_end(void* user, const XML_Char*)
{
    --static_cast<ParseContext*>(user)->nesting;
}

// Gives the missing attributes their defaults; false (reported) at the first
// one without a default.
bool fill_missing(ParseContext& ctx)
{
    // Ids are checked over all groups at once, so a group missing from the file passes if each of
    // its attributes has a default.
    for (int id = 0; id < kXmlAttributeIds; ++id) {
        if (ctx.seen.test(std::size_t(id)))
            continue;
        const XmlAttribute& a = xml_attribute_by_id(id);
        if (!a.has_default) {
            ctx.Message(kXmlMsgMissingAttribute);
            return false;
        }
        store_xml_default(a, *ctx.variant);
    }
    return true;
}

// Feeds the chunks to the parser; false (reported) when the file cannot be
// read whole or the parser rejects it.
bool parse_chunks(ParseContext& ctx, ChunkSource& source, int32_t length)
{
    BrushVariant& v = *ctx.variant;
    for (;;) {
        // A length of 2500 gives chunks of 1024, 1024 and 452. A length of 0 goes through once
        // with n = 0 and final set, and expat then rejects the document for having no element.
        const uint32_t n = std::min<uint32_t>(kChunkBytes, uint32_t(length - v.reader_consumed));
        void* buffer = XML_GetBuffer(ctx.parser, int(kChunkBytes));
        if (buffer == nullptr) {
            ctx.Report(kXmlParserMessagesList, int16_t(XML_GetErrorCode(ctx.parser)));
            return false;
        }
        if (n > 0 && !source.Read(buffer, n)) {
            ctx.Message(kXmlMsgUnreadable);
            return false;
        }
        v.reader_consumed += int32_t(n);
        v.reader_chunk_length = int32_t(n);
        const bool final = v.reader_consumed == length;
        if (XML_ParseBuffer(ctx.parser, int(n), final) == XML_STATUS_ERROR) {
            ctx.Report(kXmlParserMessagesList, int16_t(XML_GetErrorCode(ctx.parser)));
            return false;
        }
        if (final)
            return true;
    }
}

bool read_definition(BrushVariant& variant, ChunkSource& source, uint64_t length,
                     const std::string& file_name, BrushFileReporter& reporter)
{
    if (length > uint64_t(std::numeric_limits<int32_t>::max())) {
        reporter.Report(file_name, BrushFileProblem{kBrushDefinitionMessagesList, kXmlMsgUnreadable, 0, 0});
        return false;
    }
    ParseContext ctx;
    ctx.parser = XML_ParserCreate(kEncoding);
    if (ctx.parser == nullptr)
        return false;
    ctx.variant = &variant;
    ctx.file_name = &file_name;
    ctx.reporter = &reporter;
    variant.reader_start = 0;
    variant.reader_stream_length = int32_t(length);
    variant.reader_consumed = 0;
    variant.reader_chunk_length = 0;
    XML_SetElementHandler(ctx.parser, on_start, on_end);
    // The handlers cast this pointer back to ParseContext, so it has to be set before the first
    // chunk is parsed.
    XML_SetUserData(ctx.parser, &ctx);

    bool ok = parse_chunks(ctx, source, int32_t(length));
    if (ok && !ctx.group_seen) {
        ctx.Message(kXmlMsgNoGroup);
        ok = false;
    }
    ok = ok && fill_missing(ctx);
    // Freed only now, since Report asks the parser for the position, also for the messages from
    // fill_missing.
    XML_ParserFree(ctx.parser);
    return ok;
}

} // namespace

bool read_variant_xml(BrushVariant& variant, IQZFile* file, const std::string& file_name)
{
    return read_variant_xml(variant, file, file_name, brush_file_alerts());
}

// Values go straight into the variant as they are parsed. When this returns false the record may
// hold a mix of new and old fields, so a caller that needs the old state must keep a copy.
bool read_variant_xml(BrushVariant& variant, IQZFile* file, const std::string& file_name,
                      BrushFileReporter& reporter)
{
    uint64_t size = 0;
    uint64_t position = 0;
    // Reading starts at the file's current position. The last test keeps size - position from
    // wrapping round.
    if (file == nullptr || file->GetSize(size) != 0 || file->GetPosition(position) != 0 || position > size) {
        reporter.Report(file_name, BrushFileProblem{kBrushDefinitionMessagesList, kXmlMsgUnreadable, 0, 0});
        return false;
    }
    FileSource source(file);
    return read_definition(variant, source, size - position, file_name, reporter);
}

bool read_variant_xml_bytes(BrushVariant& variant, std::span<const uint8_t> bytes,
                            const std::string& file_name, BrushFileReporter& reporter)
{
    MemorySource source(bytes);
    return read_definition(variant, source, bytes.size(), file_name, reporter);
}
