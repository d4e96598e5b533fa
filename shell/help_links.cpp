// shell/help_links.cpp: the Help menu's topics and web pages.
#include "shell/help_links.h"

#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "platform/plat_program.h"
#include "toolkit/qz_string.h"
#include "toolkit/system_services.h"

#include <cstring>
#include <string>

namespace {

constexpr char kFileUrlPrefix[] = "file:///";

// Entry `index` of `list` as a C text in the system set; empty when missing.
std::string list_text(int16_t list, int16_t index)
{
    uint8_t text[256] = {0};
    OktGetIndString(text, list, index);
    OktMacToWinText(text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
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
    char escaped[kHelpUrlCapacity];
    if (url == nullptr || url[0] == 0 || !url_escape_blanks(url, escaped, sizeof escaped))
        return kQZCannotOpen;
    TQZDynamicString text;
    text.AssignCString(escaped);
    return open_document_by_name(text);
}

QZResult open_help_topic(int16_t list, int16_t index)
{
    const std::string name = list_text(list, index);
    if (name.empty())
        return kQZCannotOpen;
    if (index == kHelpWebTopic)
        return open_url(name.c_str());
    const std::string path = plat_program_folder() + "/" + name;
    char url[kHelpUrlCapacity];
    if (!help_file_url(path.c_str(), url, sizeof url))
        return kQZCannotOpen;
    return open_url(url);
}

QZResult open_help_url_113()
{
    return open_url(list_text(kHelpUrlList, kHelpUrl113).c_str());
}

QZResult open_help_url_155()
{
    return open_url(list_text(kHelpUrlList, kHelpUrl155).c_str());
}

bool handle_help_frame_command(uint16_t command)
{
    switch (command) {
    case kFrameCommandHelpTopic1:
        (void)open_help_topic(kHelpTopicsList, 1);
        return true;
    case kFrameCommandHelpTopic3:
        (void)open_help_topic(kHelpTopicsList, 3);
        return true;
    case kFrameCommandHelpTopic5:
        (void)open_help_topic(kHelpTopicsList, kHelpWebTopic);
        return true;
    case kFrameCommandHelpUrl113:
        (void)open_help_url_113();
        return true;
    case kFrameCommandHelpUrl155:
        (void)open_help_url_155();
        return true;
    default:
        return false;
    }
}

uint16_t help_menu_frame_command(int16_t item)
{
    constexpr uint16_t kCommands[] = {kFrameCommandHelpTopic1, kFrameCommandHelpTopic3,
                                      kFrameCommandHelpTopic5, kFrameCommandHelpUrl113,
                                      kFrameCommandHelpUrl155};
    if (item < 1 || item > int16_t(std::size(kCommands)))
        return 0;
    return kCommands[item - 1];
}
