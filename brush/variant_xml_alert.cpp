// brush/variant_xml_alert.cpp: brush definition problems shown in their stop alert.
#include "brush/variant_xml.h"

namespace {

// Used when the localized library lacks the location format.
constexpr char kFallbackLocation[] = "%s, line %ld, column %ld";

class AlertReporter final : public BrushFileReporter {
  public:
    void Report(const std::string& file_name, const BrushFileProblem& problem) override
    {
        show_brush_file_alert(brush_file_location(file_name, problem.line, problem.column),
                              brush_file_string(problem.list, problem.message));
    }
};

} // namespace

BrushFileReporter& brush_file_alerts()
{
    static AlertReporter reporter;
    return reporter;
}

std::string brush_file_location(const std::string& file_name, uint32_t line, uint32_t column)
{
    std::string format = brush_file_string(kBrushDefinitionMessagesList, kXmlMsgLocation);
    if (format.empty())
        format = kFallbackLocation;
    return brush_file_location_text(format, file_name, line, column);
}
