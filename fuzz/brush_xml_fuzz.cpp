// fuzz/brush_xml_fuzz.cpp: a brush definition file read into a variant
// record. Whatever the bytes, the counted strings stay within their fields,
// every problem has a message, and a definition that reads without a problem
// is written again as a file that reads without a problem.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "brush/variant_record.h"
#include "brush/variant_xml.h"
#include "fuzz/fuzz_support.h"
#include "toolkit/qz_iostream.h"

namespace {

class Collect final : public BrushFileReporter {
  public:
    void Report(const std::string&, const BrushFileProblem& problem) override
    {
        fuzz_check(problem.list == kBrushDefinitionMessagesList || problem.list == kXmlParserMessagesList,
                   "a problem names its string list");
        fuzz_check(problem.message > 0, "a problem has a message");
        ++count;
    }
    int count = 0;
};

class StringStream final : public TQZiostream {
  public:
    int32_t Tell() override { return int32_t(text.size()); }
    void Seek(int32_t, int32_t) override {}
    void Read(void*, int32_t) override {}
    void PutBack(char) override {}
    void Write(const void* buffer, int32_t n) override
    {
        text.append(static_cast<const char*>(buffer), size_t(n));
    }
    std::string text;
};

void check_fields(const BrushVariant& v)
{
    fuzz_check(v.variant_name[0] <= 63, "the name stays within its field");
    fuzz_check(v.pf_identifier[0] <= 31, "the floater's name stays within its field");
    fuzz_check(v.identifier[0] <= 31, "the plug-in's name stays within its field");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fresh record on the heap, so that a write past it is caught.
    const auto variant = std::make_unique<BrushVariant>();
    Collect problems;
    const bool ok = read_variant_xml_bytes(*variant, {data, size}, "input", problems);
    check_fields(*variant);
    fuzz_check(ok || problems.count > 0, "a failed read is explained");
    // A value refused on the way leaves its field as it was, which need not
    // be writable; only a definition read without a problem must come back.
    if (!ok || problems.count != 0)
        return 0;

    StringStream out;
    WriteXml(*variant, out);
    const auto again = std::make_unique<BrushVariant>();
    Collect second;
    const bool reread = read_variant_xml_bytes(
        *again, {reinterpret_cast<const uint8_t*>(out.text.data()), out.text.size()}, "again", second);
    fuzz_check(reread && second.count == 0, "what the writer writes reads back");
    return 0;
}
