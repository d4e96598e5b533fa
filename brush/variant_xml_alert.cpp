// brush/variant_xml_alert.cpp: brush file problems shown in their stop alert.
#include "brush/variant_xml.h"

#include "platform/okt_dialogs.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// Used when the localized library lacks the location format.
constexpr char kFallbackLocation[] = "%s, line %ld, column %ld";

using Counted = std::array<uint8_t, 256>;

Counted counted_from(const std::string& text)
{
    Counted counted{};
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    counted[0] = static_cast<uint8_t>(n);
    std::copy_n(text.begin(), n, counted.begin() + 1);
    return counted;
}

std::string list_item(int16_t list, int16_t index)
{
    Counted counted{};
    OktGetIndString(counted.data(), list, index);
    return std::string(reinterpret_cast<const char*>(counted.data() + 1), counted[0]);
}

class AlertReporter final : public BrushFileReporter {
  public:
    void Report(const std::string& file_name, const BrushFileProblem& problem) override
    {
        const Counted location = counted_from(brush_file_location(file_name, problem.line, problem.column));
        const Counted message = counted_from(list_item(problem.list, problem.message));
        OktParamText(location.data(), message.data(), nullptr, nullptr);
        (void)stop_alert(kBrushFileAlert);
    }
};

} // namespace

BrushFileReporter& brush_file_alerts()
{
    static AlertReporter reporter;
    return reporter;
}

// Fills the format's conversions in order: %s takes the name, %d and %ld the
// line and then the column; %% is a percent sign and anything else is kept
// as it stands, so a damaged format cannot read past its arguments.
std::string brush_file_location(const std::string& file_name, uint32_t line, uint32_t column)
{
    std::string format = list_item(kBrushDefinitionMessagesList, kXmlMsgLocation);
    if (format.empty())
        format = kFallbackLocation;
    const uint32_t numbers[2] = {line, column};
    std::size_t next_number = 0;
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const std::string_view rest = std::string_view(format).substr(i);
        if (rest.starts_with("%s")) {
            out.append(file_name);
            i += 1;
        } else if ((rest.starts_with("%d") || rest.starts_with("%ld")) && next_number < 2) {
            out.append(std::to_string(numbers[next_number++]));
            i += rest[1] == 'l' ? 2 : 1;
        } else if (rest.starts_with("%%")) {
            out.push_back('%');
            i += 1;
        } else {
            out.push_back(format[i]);
        }
    }
    return out;
}
