/*
 * Writes the palettes marked as modified into a newly created resource file, in the order they
 * were added, and clears each one's mark. The old file is deleted first, and the new one stays
 * open for the whole walk.
 */
#include "palettes/palette_compiler.h"
#include "palettes/palette_records.h"
#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "toolkit/counted_string.h"
#include "toolkit/recorded_paths.h"

namespace {

// "CompIntf.rsrc" in the program's folder, made afresh and open read-write;
// -1 when it cannot be.
int16_t open_fresh_compiled_interfaces()
{
    OktFileSpec spec;
    spec.volume = program_folder.volume;
    spec.parID = program_folder.dirID;
    cstr_to_pstr(kCompiledInterfacesFile, spec.name);
    (void)OktHDelete(spec.volume, spec.parID, spec.name);
    OktFSpCreateResFile(&spec, kOktCreatorProgram, 0, 0);
    if (OktResError() != kOktNoErr)
        return -1;
    return OktFSpOpenResFile(&spec, kOktResReadWrite);
}

} // namespace

void compile_interfaces()
{
    // With no palettes the function leaves before the old file is deleted.
    if (g_palette_list.list_empty())
        return;
    const int16_t file = open_fresh_compiled_interfaces();
    if (file == -1) {
        (void)alert_text("Error opening Compiled Interfaces for writing");
        return;
    }
    for_each_in_added_order<PaletteRecord>(g_palette_list, [file](PaletteRecord* palette) {
        if (palette->modified == 0)
            return;
        // Set before the write so that each palette numbers its pictures from its own block:
        // palette 3 starts at three times kPictureIdsPerPalette.
        set_palette_picture_counter(int16_t(kPictureIdsPerPalette * palette->palette_number));
        (void)write_palette_resource(palette, file, 0);
        palette->modified = 0;
    });
    OktCloseResFile(file);
}
