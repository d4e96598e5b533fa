// Start-up steps 17 to 26: the default libraries. Every library is tried and
// each failure shows its alert before start-up ends (step 25); the pre-built
// brush file and the script library end it at once.
#include <algorithm>
#include <cstring>

#include "brush/brush_library.h"
#include "brush/prebuilt_brush_file.h"
#include "materials/nozzle_library.h"
#include "materials/paper_library.h"
#include "materials/pattern_library.h"
#include "materials/portfolio_library.h"
#include "platform/okt_resources.h"
#include "script/recording_auto.h"
#include "script/script_library.h"
#include "shell/alerts.h"
#include "shell/app_init_steps.h"
#include "shell/app_startup.h"
#include "shell/general_prefs.h"
#include "shell/startup_services.h"
#include "toolkit/recorded_paths.h"

namespace {

constexpr int16_t kDefaultBrushLibrary = 1;
constexpr int16_t kDefaultPaperLibrary = 4;
constexpr int16_t kDefaultPathLibrary = 6;
constexpr int16_t kSeparationsFile = 12;
constexpr int16_t kDefaultPortfolio = 27;
constexpr int16_t kPatternLibrary = 40;
constexpr int16_t kNozzleLibrary = 42;

// Item `index` of string list 3 as a C string.
void library_default_name(char* out, size_t size, int16_t index)
{
    uint8_t counted[256];
    OktGetIndString(counted, 3, index);
    const size_t n = std::min<size_t>(counted[0], size - 1);
    std::memcpy(out, counted + 1, n);
    out[n] = 0;
}

void counted_name(uint8_t* out, const char* text)
{
    const size_t n = std::min<size_t>(std::strlen(text), 255);
    out[0] = uint8_t(n);
    std::memcpy(out + 1, text, n);
}

using Opener = bool (*)(const char* name);

bool open_brush_library_named(const char* name)
{
    uint8_t counted[256];
    counted_name(counted, name);
    return open_brush_library(counted);
}

// Opens the library the preferences name; when that fails and the name is
// not the default, the default. False when no library was opened.
bool open_with_default(Opener open, const char* preferred, int16_t default_index)
{
    if (open(preferred))
        return true;
    char fallback[256];
    library_default_name(fallback, sizeof fallback, default_index);
    return std::strcmp(preferred, fallback) != 0 && open(fallback);
}

// Opens the library string list 3 names; alert 251 naming it on failure.
bool open_named_library(bool (*open)(const uint8_t* name), int16_t index)
{
    uint8_t name[256];
    OktGetIndString(name, 3, index);
    if (open(name))
        return true;
    alert_cannot_open(name);
    return false;
}

// The pattern library of that name in the program folder.
bool open_startup_pattern_library(const uint8_t* name)
{
    return open_pattern_library_file(name, program_folder.volume, program_folder.dirID);
}

bool open_nozzle_library_named(const uint8_t* name)
{
    if (!open_nozzle_library_file(name, program_folder.volume, program_folder.dirID))
        return false;
    refresh_nozzle_selector();
    return true;
}

bool open_portfolio_library_named(const char* name)
{
    uint8_t counted[256];
    counted_name(counted, name);
    if (!open_portfolio_library_file(counted, program_folder.volume, program_folder.dirID))
        return false;
    refresh_portfolio_list();
    return true;
}

bool open_portfolio()
{
    const GeneralPrefs& prefs = general_prefs();
    if (open_portfolio_library_named(prefs.portfolio_library))
        return true;
    uint8_t name[256];
    counted_name(name, prefs.portfolio_library);
    set_alert_param(1, name);
    (void)alert_message(kAlertPortfolioNotOpened);
    char fallback[256];
    library_default_name(fallback, sizeof fallback, kDefaultPortfolio);
    if (open_portfolio_library_named(fallback))
        return true;
    counted_name(name, fallback);
    alert_cannot_open(name);
    return false;
}

} // namespace

bool app_init_libraries()
{
    const GeneralPrefs& prefs = general_prefs();
    bool failing = false;
    // 17, 18.
    failing |= !open_with_default(open_brush_library_named, prefs.brush_library, kDefaultBrushLibrary);
    if (!open_prebuilt_brush_file())
        return false;
    // 19, 20 (the path library's result is not checked).
    failing |= !open_with_default(open_paper_library_at_startup, prefs.paper_library, kDefaultPaperLibrary);
    (void)open_with_default(open_path_library, prefs.path_library, kDefaultPathLibrary);
    // 21.
    uint8_t separations[256];
    OktGetIndString(separations, 3, kSeparationsFile);
    separations_res_file = separations[0] ? OktHOpenResFile(program_folder.volume, program_folder.dirID,
                                                            separations, kOktResReadOnly)
                                          : int16_t(-1);
    OktUseResFile(app_res_file);
    if (separations_res_file == -1) {
        alert_cannot_open(separations);
        failing = true;
    }
    // 22, 23.
    failing |= !open_portfolio();
    failing |= !open_named_library(open_startup_pattern_library, kPatternLibrary);
    failing |= !open_named_library(open_nozzle_library_named, kNozzleLibrary);
    // 24: the script library shows its own alert 251.
    if (!open_startup_script_library())
        return false;
    // 25, 26.
    if (failing)
        return false;
    purge_old_auto_recordings();
    return true;
}
