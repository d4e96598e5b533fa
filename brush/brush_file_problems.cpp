// brush/brush_file_problems.cpp: brush file problems shown in their stop alert.
#include "brush/brush_file_problems.h"

#include "platform/okt_dialogs.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

using Counted = std::array<uint8_t, 256>;

// The length must fit byte 0 and the text the 255 bytes after it, so 300 characters keep their
// first 255.
Counted counted_from(const std::string& text)
{
    Counted counted{};
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    counted[0] = static_cast<uint8_t>(n);
    std::copy_n(text.begin(), n, counted.begin() + 1);
    return counted;
}

} // namespace

std::string brush_file_string(int16_t list, int16_t item)
{
    Counted counted{};
    OktGetIndString(counted.data(), list, item);
    return std::string(reinterpret_cast<const char*>(counted.data() + 1), counted[0]);
}

std::string brush_file_location_text(const std::string& format, const std::string& file_name, uint32_t line,
                                     uint32_t column)
{
    const uint32_t numbers[2] = {line, column};
    bool name_used = false;
    std::size_t next_number = 0;
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const std::string_view rest = std::string_view(format).substr(i);
        if (rest.starts_with("%%")) {
            out.push_back('%');
            i += 1;
        } else if (rest.starts_with("%s") && !name_used) {
            out.append(file_name);
            name_used = true;
            i += 1;
        } else if ((rest.starts_with("%d") || rest.starts_with("%ld")) && name_used && next_number < 2) {
            out.append(std::to_string(numbers[next_number++]));
            // The loop adds one more step, so "%ld" passes three characters and "%d" two.
            i += rest[1] == 'l' ? 2 : 1;
        } else {
            out.push_back(format[i]);
        }
    }
    return out;
}

void show_brush_file_alert(const std::string& location, const std::string& message)
{
    const Counted location_text = counted_from(location);
    const Counted message_text = counted_from(message);
    // The texts are set before the alert, which fills ^0 and ^1 from them.
    OktParamText(location_text.data(), message_text.data(), nullptr, nullptr);
    (void)stop_alert(kBrushFileAlert);
}
