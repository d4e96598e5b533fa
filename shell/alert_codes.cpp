#include "shell/alerts.h"

#include "platform/okt_resources.h"
#include "shell/alerts_internal.h"

#include <string>
#include <vector>

namespace {

constexpr size_t kCodeAlertTextMax = 255;

std::string alert_list_string(int16_t list, int16_t index)
{
    uint8_t text[256] = {};
    OktGetIndString(text, list, index);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The format with each `conversion` ("%c" or "%s") taking the next argument
// and "%%" giving "%". The formats live in a resource the user may replace, so
// they never reach printf: any other "%" sequence, and a conversion beyond the
// arguments, is copied as it stands.
std::string fill_format(const std::string& format, char conversion, const std::vector<std::string>& args)
{
    std::string out;
    size_t next_arg = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char following = i + 1 < format.size() ? format[i + 1] : '\0';
        if (format[i] == '%' && following == '%') {
            out += '%';
            ++i;
        } else if (format[i] == '%' && following == conversion && next_arg < args.size()) {
            out += args[next_arg++];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// The four characters of a result code, high byte first.
std::vector<std::string> code_characters(uint32_t code)
{
    std::vector<std::string> out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.emplace_back(1, char(uint8_t(code >> shift)));
    return out;
}

std::string not_implemented_text(const char* function_name)
{
    return fill_format(alert_list_string(kPluginTextsList, kNotImplementedText), 's',
                       {function_name ? std::string(function_name) : std::string()});
}

} // namespace

int16_t alert_with_code(int16_t format_index, uint32_t code, const char* extra)
{
    std::string text =
        fill_format(alert_list_string(kResultCodeFormatsList, format_index), 'c', code_characters(code));
    if (extra != nullptr)
        text += extra;
    return show_alert_text(AlertKind::kNote, kMessageAlert, AlertPlacement::kPlaced, kResultCodeFormatsList,
                           format_index, text.substr(0, kCodeAlertTextMax));
}

uint32_t report_unimplemented(int16_t format_index, uint32_t code, const char* function_name)
{
    (void)alert_with_code(format_index, code, not_implemented_text(function_name).c_str());
    return kResultNotImplemented;
}

uint32_t report_unimplemented_callback()
{
    return report_unimplemented(kCallbackCodeFormat, kResultNotImplemented, "CALLBACK");
}

uint32_t result_not_implemented()
{
    return kResultNotImplemented;
}
