// fileio/separations.cpp: loading and releasing the separations colour model.
#include "fileio/separations.h"

#include <algorithm>
#include <cstring>

#include "fileio/separations_internal.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/app_startup.h"

void* active_color_conversion_plugin = nullptr;

namespace {

OktHandle g_settings = nullptr; // the 'QWEP', locked
OktHandle g_model = nullptr;    // the private 'QWMX' copy, locked
bool g_ready = false;
SeparationTables g_tables;
SeparationCaches g_caches;

// The 'QWMX' name at offset 350 as a counted string (cut at the resource's
// end and at 255 bytes).
void model_name(OktHandle settings, uint8_t* name)
{
    const int32_t room = std::min(OktGetHandleSize(settings) - kQwepModelNameOffset, kQwepModelNameMax - 1);
    name[0] = 0;
    if (room <= 0)
        return;
    const uint8_t* text = reinterpret_cast<const uint8_t*>(*settings) + kQwepModelNameOffset;
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(text, 0, size_t(room)));
    name[0] = uint8_t(end ? end - text : room);
    std::memcpy(name + 1, text, name[0]);
}

void release_handles()
{
    if (g_settings) {
        OktHUnlock(g_settings);
        OktReleaseResource(g_settings);
        g_settings = nullptr;
    }
    if (g_model) {
        OktDisposeHandle(g_model);
        g_model = nullptr;
    }
}

bool load_from_current(const uint8_t* name)
{
    OktHandle settings = OktGet1NamedResource(kSeparationSettingsType, name);
    if (!settings) {
        alert_message(kAlertNoSeparationSettings);
        return false;
    }
    OktHLock(settings);
    g_settings = settings;
    uint8_t qwmx_name[kQwepModelNameMax];
    model_name(settings, qwmx_name);
    OktHandle model = OktGet1NamedResource(kPrinterModelType, qwmx_name);
    if (!model) {
        release_handles();
        alert_message(kAlertNoPrinterModel);
        return false;
    }
    OktDetachResource(model);
    OktHLock(model);
    g_model = model;
    // A damaged resource fails the load like a table that cannot be had: the
    // caller shows its own alert, and nothing stays held.
    if (!build_separation_tables(reinterpret_cast<const uint8_t*>(*settings), OktGetHandleSize(settings),
                                 reinterpret_cast<uint8_t*>(*model), OktGetHandleSize(model), &g_tables)) {
        release_handles();
        return false;
    }
    g_caches = SeparationCaches{};
    g_ready = true;
    return true;
}

} // namespace

SeparationCaches& separation_caches()
{
    return g_caches;
}

bool load_separation_tables(const uint8_t* name)
{
    return load_separation_tables_from(separations_res_file, name);
}

bool load_separation_tables_from(int16_t res_file, const uint8_t* name)
{
    release_separation_tables();
    // No tables file (it would not open at start): nothing to search, rather
    // than whatever file happens to be current.
    if (res_file <= 0) {
        alert_message(kAlertNoSeparationSettings);
        return false;
    }
    const int16_t saved = OktCurResFile();
    OktUseResFile(res_file);
    const bool loaded = load_from_current(name);
    OktUseResFile(saved);
    return loaded;
}

bool separation_tables_ready()
{
    return g_ready;
}

bool ensure_separation_tables(const uint8_t* name, bool* loaded_here)
{
    *loaded_here = false;
    if (g_ready)
        return true;
    *loaded_here = load_separation_tables(name);
    return *loaded_here;
}

void release_separation_tables_if(bool loaded_here)
{
    if (loaded_here)
        release_separation_tables();
}

void release_separation_tables()
{
    release_handles();
    free_separation_table_data();
}

void free_separation_table_data()
{
    g_ready = false;
    g_tables.grid = nullptr;
    g_caches = SeparationCaches{};
    free_plugin_plate_row();
}

const SeparationTables* separation_tables()
{
    return g_ready ? &g_tables : nullptr;
}
