// 'PICT' from a BMP file beside the source, and the files sources name.
#include "tools/rescomp/rescomp_bmp_pict.h"
#include "tools/rescomp/rescomp_files.h"
#include "tools/rescomp/rescomp_parser.h"

namespace {

// A file name as written (UTF-8); raw bytes as they are.
std::string utf8_name(const std::u32string& text)
{
    std::string out;
    for (const char32_t c : text) {
        if (c >= kRawByte)
            out += char(c - kRawByte);
        else if (c < 0x80)
            out += char(c);
        else if (c < 0x800)
            out += {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            out += {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
        else
            out += {char(0xF0 | c >> 18), char(0x80 | (c >> 12 & 0x3F)), char(0x80 | (c >> 6 & 0x3F)),
                    char(0x80 | (c & 0x3F))};
    }
    return out;
}

} // namespace

Result named_file(Parser& p, std::string& name, std::string& bytes)
{
    if (p.peek().kind != Tok::Text)
        return p.fail("a quoted file name was expected");
    name = utf8_name(p.peek().text);
    if (name.empty())
        return p.fail("a quoted file name was expected");
    if (name.find('\0') != std::string::npos)
        return p.fail("a file name holds no NUL byte"); // the system would end the name there
    std::string reason;
    if (!read_whole_file(p.folder() + "/" + name, bytes, reason))
        return p.fail(name + ": cannot be read: " + reason);
    return std::nullopt;
}

// `bmp "name"`: the picture of the BMP file at name, from the source's folder.
Result compile_picture(Parser& p, int line, int16_t, Body& body)
{
    if (p.peek().kind == Tok::Close)
        return Failure{line, "a 'PICT' resource needs a bmp file"};
    if (!p.accept("bmp"))
        return p.fail("a 'PICT' resource holds one bmp file");
    std::string name, bytes, reason;
    if (auto f = named_file(p, name, bytes))
        return f;
    std::vector<uint8_t> pict;
    if (!pict_from_bmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), pict, reason))
        return p.fail(name + ": " + reason);
    p.take();
    if (!p.at_block_end())
        return p.fail("a 'PICT' resource holds one bmp file");
    body.data = std::move(pict);
    return std::nullopt;
}
