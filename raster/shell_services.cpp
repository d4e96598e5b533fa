#include "raster/shell_services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

GeneralPrefs make_default_prefs()
{
    GeneralPrefs prefs{};
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = (tmp && *tmp) ? tmp : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    if (folder.size() > 255)  // a counted string holds 255 characters
        folder = "/tmp/";
    prefs.swap_folder[0] = uint8_t(folder.size());
    std::memcpy(prefs.swap_folder + 1, folder.data(), folder.size());
    return prefs;
}

std::string g_alertParams[3];
std::vector<AlertLogEntry> g_alertLog;

} // namespace

DocumentRecord* g_front_document = nullptr;
uint8_t large_memory = 0;

GeneralPrefs& general_prefs()
{
    static GeneralPrefs prefs = make_default_prefs();
    return prefs;
}

void set_alert_param(int16_t n, const uint8_t* counted)
{
    if (n < 1 || n > 3)
        return;
    g_alertParams[n - 1] = counted ? std::string(reinterpret_cast<const char*>(counted + 1), counted[0])
                                   : std::string();
}

int16_t alert_message(int16_t index)
{
    AlertLogEntry entry;
    entry.index = index;
    for (int i = 0; i < 3; ++i)
        entry.params[i] = g_alertParams[i];
    g_alertLog.push_back(entry);
    std::fprintf(stderr, "alert message %d\n", int(index));
    return 0;
}

const std::vector<AlertLogEntry>& alert_log()
{
    return g_alertLog;
}

void clear_alert_log()
{
    g_alertLog.clear();
}

DocumentRecord* front_document()
{
    return g_front_document;
}
