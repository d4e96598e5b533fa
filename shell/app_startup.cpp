#include "shell/app_startup.h"
#include "shell/alerts.h"

#include <cpuid.h>

#include "brush/brush_looks.h"
#include "brush/variant_selection.h"
#include "color/color_tables.h"
#include "materials/paper_library.h"
#include "palettes/thumb_list.h"
#include "platform/okt_cursors.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_startup.h"
#include "platform/okt_stdfile.h"
#include "raster/vector_switch.h"
#include "shell/drop_down_selectors.h"
#include "shell/monitors.h"
#include "shell/program_folder.h"
#include "shell/progress.h"
#include "shell/startup_services.h"
#include "shell/window_object.h"
#include "toolkit/polled_tablet.h"
#include "toolkit/recorded_paths.h"
#include "toolkit/resource_file.h"

uint8_t starting_up = 0;
uint8_t mmx_detected = 0, sse2_detected = 0;
uint8_t mmx_available = 0;
uint8_t sse2_available = 0;
uint8_t large_memory = 0;
OktRect huge_rect{-16000, -16000, 16000, 16000};
int16_t interface_res_file = 0;
int16_t prefs_file_refnum = -1;
int16_t separations_res_file = -1;
OktCursor arrow_cursor;
OwnedWindowObject* popup_window_object = nullptr;
TQZTablet* tablet = nullptr;
uint8_t tablet_present = 0;

namespace {

constexpr unsigned kCpuidMmxBit = 1u << 23;
constexpr unsigned kCpuidSse2Bit = 1u << 26;
constexpr int32_t kTabletRate = 250;
constexpr int32_t kTabletRingEntries = 10000;

void detect_processor_features()
{
    mmx_detected = sse2_detected = 0;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) { // false when the processor has no leaf 1
        mmx_detected = (edx & kCpuidMmxBit) ? 1 : 0;
        sse2_detected = (edx & kCpuidSse2Bit) ? 1 : 0;
    }
}

} // namespace

bool create_global_allocation()
{
    fpu_control_word = read_fpu_control_word();
    detect_processor_features();

    int32_t grow = 0;
    const int64_t available = int64_t(OktMaxMem(&grow)) + grow;
    large_memory = available > kLargeMemoryBytes ? 1 : 0;
    OktInitCursor();
    restore_fpu_control_word();

    record_monitors(system_monitors());

    interface_res_file = OktCurResFile();

    if (!alloc_color_tables()) {
        show_message_box("Error creating global allocation tables.");
        return false;
    }

    reset_resource_file_chain();
    if (const OktCursor* arrow = OktGetCursor(kOktArrowCursor))
        arrow_cursor = *arrow;
    OktSetParameter(1, 5, -1);

    if (!locate_program_folders())
        return false;
    (void)OktHSetVol(nullptr, program_folder.volume, program_folder.dirID);
    // The program folder is the default folder for the program's own files;
    // the user's files are not there. The file dialogs start in the home
    // folder until one of them is used or a remembered folder takes over.
    int16_t home_volume = 0;
    int32_t home_id = 0;
    if (home_folder(&home_volume, &home_id))
        OktSetFileDialogFolder(home_volume, home_id);

    window_object_list_init();
    huge_rect = OktRect{-16000, -16000, 16000, 16000};
    return true;
}

bool init_tablet()
{
    tablet = new_tablet(kTabletRate, kTabletRingEntries);
    if (!tablet)
        return false;
    tablet_present = tablet->open;
    restore_fpu_control_word();
    return true;
}

void delete_tablet()
{
    delete tablet;
    tablet = nullptr;
    tablet_present = 0;
    restore_fpu_control_word();
}

bool app_run()
{
    // Progress reports stay silent while the splash dialog is up.
    starting_up = app_starting = 1;
    bool ran = create_global_allocation() && app_init();
    if (ran) {
        starting_up = app_starting = 0;
        main_event_loop();
    }
    delete_drop_down_selectors();
    delete_look_selector();
    delete_paper_selector();
    get_thumb_list_settings().SaveSizes();
    clear_variant_icon_cache();
    // Until the quit sequence exists to do it, the tablet's timer is stopped
    // here, before the process ends around a running timer thread.
    if (tablet)
        delete_tablet();
    return ran;
}

AppParameters& app_parameters()
{
    static AppParameters parameters;
    return parameters;
}
