// brush/category_data_report.cpp: the alert that tells the user where a
// category data file went wrong.
#include "brush/category_data.h"

#include "platform/okt_dialogs.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using Counted = std::array<uint8_t, 256>;

Counted counted_from(const std::string& text)
{
    Counted out{};
    const size_t length = std::min(text.size(), size_t(255));
    out[0] = uint8_t(length);
    std::memcpy(out.data() + 1, text.data(), length);
    return out;
}

std::string list_item(int16_t list, int16_t item)
{
    Counted text{};
    OktGetIndString(text.data(), list, item);
    return std::string(reinterpret_cast<const char*>(text.data() + 1), text[0]);
}

} // namespace

std::string brush_file_location_text(const std::string& format, const char* file_name, int32_t line,
                                     int32_t column)
{
    const std::string numbers[2] = {std::to_string(line), std::to_string(column)};
    bool name_used = false;
    int numbers_used = 0;
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        const char following = i + 1 < format.size() ? format[i + 1] : '\0';
        if (format[i] != '%') {
            out += format[i];
        } else if (following == '%') {
            out += '%';
            ++i;
        } else if (following == 's' && !name_used) {
            out += file_name ? file_name : "";
            name_used = true;
            ++i;
        } else if (following == 'd' && name_used && numbers_used < 2) {
            out += numbers[numbers_used++];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

void report_category_data_problem(const CategoryDataProblem& problem, const char* file_name)
{
    const Counted location =
        counted_from(brush_file_location_text(list_item(kCategoryDataMessagesList, kCategoryDataLocationItem),
                                              file_name, problem.line, problem.column));
    const Counted message = counted_from(list_item(problem.list, problem.item));
    OktParamText(location.data(), message.data(), nullptr, nullptr);
    (void)stop_alert(kBrushFileProblemAlert);
}
