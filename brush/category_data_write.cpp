// brush/category_data_write.cpp: the writer of the category data file.
#include "brush/category_data.h"

#include "toolkit/qz_iostream.h"

#include <cstring>

namespace {

// What stands for a byte that must not appear as itself inside a
// double-quoted attribute; null for a byte written as it is. Tab and the line
// ends become references because the parser turns them into blanks when they
// appear literally in an attribute.
const char* reference_for(uint8_t byte)
{
    switch (byte) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\t':
        return "&#9;";
    case '\n':
        return "&#10;";
    case '\r':
        return "&#13;";
    default:
        return nullptr;
    }
}

class LineWriter {
  public:
    explicit LineWriter(TQZiostream& stream) : stream_(stream) {}

    void Text(const char* text) { Bytes(text, int32_t(std::strlen(text))); }
    void Bytes(const void* data, int32_t n)
    {
        if (n <= 0)
            return;
        stream_.Write(data, n);
        ok_ = ok_ && !stream_.Failed();
    }
    void EndLine()
    {
        endl(stream_);
        ok_ = ok_ && !stream_.Failed();
    }
    void Line(const char* text)
    {
        Text(text);
        EndLine();
    }
    bool Ok() const { return ok_; }

  private:
    TQZiostream& stream_;
    bool ok_ = true;
};

void write_attribute_value(LineWriter& out, const uint8_t* value)
{
    const int32_t length = value ? value[0] : 0;
    int32_t run_start = 1;
    for (int32_t i = 1; i <= length; ++i) {
        const char* reference = reference_for(value[i]);
        if (reference == nullptr)
            continue;
        out.Bytes(value + run_start, i - run_start);
        out.Text(reference);
        run_start = i + 1;
    }
    out.Bytes(value + run_start, length + 1 - run_start);
}

} // namespace

bool write_category_data(TQZiostream& stream, const uint8_t* value)
{
    LineWriter out(stream);
    out.Line("<?xml version=\"1.0\"?>");
    out.Line("<!-- Lumarti 8 Brush Category Data -->");
    out.Line("<lumarti-brush-category-data>");
    out.Line("\t<status-parameters");
    out.Text("\t\tcurrent-variant=\"");
    write_attribute_value(out, value);
    out.Line("\">");
    out.Line("\t</status-parameters>");
    out.Line("</lumarti-brush-category-data>");
    return out.Ok();
}
