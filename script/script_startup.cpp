// Start-up registration of every script command.
#include "script/script_registry.h"
#include "script/script_registry_internal.h"

#include "brush/build_state.h"
#include "color/color_tokens.h"
#include "fileio/document_script_commands.h"
#include "materials/gradation_commands.h"
#include "materials/paper_commands.h"
#include "raster/undo/undo_engine.h"
#include "script/header_tokens.h"
#include "script/recording.h"
#include "script/session.h"
#include "shell/change_file_command.h"
#include "shell/file_script_commands.h"

namespace {

// Token ids no handler may take: retired commands, kept so that old scripts
// holding them are recognised and never run as something else.
constexpr int16_t kReservedTokens[] = {82,  83,  84,  85,  137, 138, 151, 152, 155, 180, 181, 182,
                                       186, 190, 211, 212, 215, 216, 231, 232, 234, 235, 239, 240,
                                       241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252,
                                       262, 264, 280, 281, 64,  300, 131, 147, 283};
constexpr int16_t kReservedExtended[] = {5, 6, 40};

// The command handlers, in the order of script_vocabulary(): the order
// decides which entry comes first for a keyword registered twice. A
// subsystem adds its handlers here at the place of their rows; ids whose
// handler is not built stay unregistered, and playback stops at them.
constexpr ScriptHandler kStartupHandlers[] = {
    script_color,
    script_cmd_clone_open,
    script_cmd_clone,
    script_cmd_new,
    script_cmd_new_3,
    script_cmd_save,
    script_cmd_save_as,
    script_cmd_open,
    script_cmd_close,
    script_change_file,
    script_grain_position,
    script_start_time,
    script_end_time,
    script_artist_name,
    script_reference_rectangle,
    script_playback_session,
    script_start_random,
    script_version_mark,
    script_instruction,
    script_view_rotation,
    script_gradation_options,
    script_express_in_image,
    script_undo,
    script_redo,
    script_scale_slider,
    script_paper_brightness_slider,
    script_paper_contrast_slider,
    script_build,
    script_grain_inverted,
    script_cmd_save_as_eps,
    script_cmd_revert,
    script_printable_colors_only,
    script_version_number,
    script_set_paper_color,
    script_directional_grain,
};

} // namespace

bool script_init_handlers()
{
    // The tables are fixed arrays with the program's lifetime: there is no
    // allocation here that could fail.
    script_registries_clear();
    session_list_reset();
    set_recording_suppressed(0);
    register_script_token(kScriptParam32Token, nullptr, kTokenReserved | kTokenFlagHeaderLike);
    register_script_token(kScriptParam16Token, nullptr, kTokenReserved | kTokenFlagHeaderLike);
    for (int16_t id : kReservedTokens)
        register_script_token(id, nullptr, kTokenReserved);
    for (int16_t id : kReservedExtended)
        register_script_extended(id, nullptr, 0);
    for (ScriptHandler handler : kStartupHandlers)
        (void)handler(kScriptOpRegister, nullptr, nullptr, ScriptContext{}, 0);
    return true;
}
