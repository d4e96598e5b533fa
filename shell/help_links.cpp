// shell/help_links.cpp: the Help menu's topics and web pages.
#include "shell/help_links.h"

#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "platform/plat_program.h"
#include "shell/alerts.h"
#include "toolkit/counted_string.h"
#include "toolkit/qz_string.h"
#include "toolkit/system_services.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Turns an entry of a string list into an address and hands it to the desktop's opener. The text
// passes from list_text through help_address, which keeps an address with a scheme and builds a
// file address from a page name, and then through open_url, which escapes the blanks. The
// open_help functions return the result silently, while the menu commands go through
// open_help_text_or_say, which raises an alert on failure. No state is kept between calls.
constexpr char kFileUrlPrefix[] = "file:///";
// "The desktop could not open “^1”…", with the address.
constexpr int16_t kHelpOpenFailedMessage = 764;

// Entry `index` of `list` as a C text in the system set; empty when missing.
std::string list_text(int16_t list, int16_t index)
{
    // A length byte and up to 255 characters; zeroed first, so the length reads 0 unless the
    // lookup fills it.
    uint8_t text[256] = {0};
    OktGetIndString(text, list, index);
    OktMacToWinText(text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Whether the text is an address with a scheme ("https://…") rather than
// the name of a page of the program folder.
bool has_scheme(const std::string& text)
{
    const size_t colon = text.find("://");
    if (colon == std::string::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; ++i)
        if (!std::isalpha(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// Opens `text` as help_address makes it; says so when the desktop's opener
// cannot open it, naming the address.
void open_help_text_or_say(const std::string& text)
{
    char url[kHelpUrlCapacity];
    const bool made = help_address(text.c_str(), url, sizeof url);
    if (made && open_url(url) == 0)
        return;
    uint8_t shown[256];
    // When no address could be made, url is empty, so the alert names the raw text instead.
    cstr_to_pstr(made ? url : text.c_str(), shown);
    set_alert_param(1, shown);
    (void)note_alert_message(kHelpOpenFailedMessage);
}

} // namespace

bool url_escape_blanks(const char* url, char* out, size_t capacity)
{
    if (capacity == 0)
        return false;
    size_t length = 0;
    for (const char* c = url; *c != 0; ++c) {
        const bool blank = *c == ' ';
        const size_t grows = blank ? 3 : 1;
        // The extra 1 keeps room for the terminator at every step. With "a b" and capacity 5, the
        // blank just fits (1 + 3 + 1), but "b" needs 4 + 1 + 1 = 6 and the call fails.
        if (length + grows + 1 > capacity) {
            out[0] = 0;
            return false;
        }
        if (blank) {
            std::memcpy(out + length, "%20", 3);
        } else {
            out[length] = *c;
        }
        length += grows;
    }
    out[length] = 0;
    return true;
}

bool help_file_url(const char* path, char* out, size_t capacity)
{
    // A POSIX path starts with the slash the prefix ends with already.
    while (*path == '/' || *path == '\\')
        ++path;
    // sizeof counts the terminator, so 1 is taken off: 8 characters.
    const size_t prefix = sizeof kFileUrlPrefix - 1;
    const size_t length = std::strlen(path);
    if (prefix + length + 1 > capacity) {
        if (capacity > 0)
            out[0] = 0;
        return false;
    }
    std::memcpy(out, kFileUrlPrefix, prefix);
    for (size_t i = 0; i < length; ++i)
        out[prefix + i] = path[i] == '\\' ? '/' : path[i];
    out[prefix + length] = 0;
    return true;
}

QZResult open_url(const char* url)
{
    // Escaping happens here so that web and file addresses both get it. It can lengthen an address
    // that fitted before: 1023 characters with one blank become 1025, which is refused.
    char escaped[kHelpUrlCapacity];
    if (url == nullptr || url[0] == 0 || !url_escape_blanks(url, escaped, sizeof escaped))
        return kQZCannotOpen;
    TQZDynamicString text;
    text.AssignCString(escaped);
    return open_document_by_name(text);
}

bool help_address(const char* text, char* out, size_t capacity)
{
    // Cleared before anything is read, so an early false leaves out empty; text must therefore not
    // overlap out.
    if (capacity > 0)
        out[0] = 0;
    if (text == nullptr || text[0] == 0)
        return false;
    if (has_scheme(text)) {
        const size_t length = std::strlen(text);
        if (length + 1 > capacity)
            return false;
        std::memcpy(out, text, length + 1);
        return true;
    }
    const std::string path = plat_program_folder() + "/" + text;
    return help_file_url(path.c_str(), out, capacity);
}

namespace {

QZResult open_help_text(const std::string& text)
{
    char url[kHelpUrlCapacity];
    if (!help_address(text.c_str(), url, sizeof url))
        return kQZCannotOpen;
    return open_url(url);
}

} // namespace

QZResult open_help_topic(int16_t list, int16_t index)
{
    return open_help_text(list_text(list, index));
}

QZResult open_help_url_113()
{
    return open_help_text(list_text(kHelpUrlList, kHelpUrl113));
}

QZResult open_help_url_155()
{
    return open_help_text(list_text(kHelpUrlList, kHelpUrl155));
}

// The result tells only whether the command was recognised; a page that fails to open still gives
// true.
bool handle_help_frame_command(uint16_t command)
{
    switch (command) {
    case kFrameCommandHelpTopic1:
        open_help_text_or_say(list_text(kHelpTopicsList, 1));
        return true;
    case kFrameCommandHelpTopic3:
        open_help_text_or_say(list_text(kHelpTopicsList, 3));
        return true;
    case kFrameCommandHelpTopic5:
        open_help_text_or_say(list_text(kHelpTopicsList, kHelpWebTopic));
        return true;
    case kFrameCommandHelpUrl113:
        open_help_text_or_say(list_text(kHelpUrlList, kHelpUrl113));
        return true;
    case kFrameCommandHelpUrl155:
        open_help_text_or_say(list_text(kHelpUrlList, kHelpUrl155));
        return true;
    default:
        return false;
    }
}

uint16_t help_menu_frame_command(int16_t item)
{
    // Must stay in the menu's item order, since items index it from 1: item 4 gives kCommands[3],
    // 154. Items 0 and 6 give 0, which handle_help_frame_command rejects.
    constexpr uint16_t kCommands[] = {kFrameCommandHelpTopic1, kFrameCommandHelpTopic3,
                                      kFrameCommandHelpTopic5, kFrameCommandHelpUrl113,
                                      kFrameCommandHelpUrl155};
    if (item < 1 || item > int16_t(std::size(kCommands)))
        return 0;
    return kCommands[item - 1];
}
