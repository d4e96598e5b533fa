// What each custom-palette command does when its button is clicked.
#include "script/palette_commands.h"

#include "brush/brush_library.h"
#include "brush/brush_looks.h"
#include "brush/brush_selectors.h"
#include "brush/variant_selection.h"
#include "materials/gradation_library.h"
#include "materials/material_library_services.h"
#include "materials/nozzle_library.h"
#include "materials/paper_library.h"
#include "materials/pattern_library.h"
#include "materials/weave_library.h"
#include "palettes/drop_down_list.h"
#include "platform/okt_types.h"
#include "script/command_binding.h"
#include "script/library_file_search.h"
#include "script/playback_commands.h"
#include "script/script_library.h"
#include "script/script_library_scripts.h"
#include "script/state_binding.h"
#include "shell/program_folder.h"
#include "shell/toolbox.h"

#include <array>

namespace Zemra::Lumarti::Commands {

namespace {

// Passed to set_tool once a brush command has selected its variant.
constexpr int16_t kBrushTool = 1;
// Bind and Unbind of the script command must use the same state id, or an object would stay
// attached to a state it was meant to leave.
constexpr int kScriptPlayingState = 293;
// Both types are accepted when a script library is searched for; the type actually found later
// decides how the library is opened.
constexpr std::array<uint32_t, 2> kScriptLibraryTypes = {kScriptLibraryResourceType,
                                                         kScriptLibrarySessionType};

// The file type the folder search looks for, one per material kind; a value outside the four kinds
// gives 0.
uint32_t material_file_type(MaterialKind kind)
{
    switch (kind) {
    case MaterialKind::kPaper:
        return OktFourCC("QWPP");
    case MaterialKind::kPattern:
        return OktFourCC("PATL");
    case MaterialKind::kWeave:
        return OktFourCC("QWWZ");
    case MaterialKind::kNozzle:
        return OktFourCC("NOZL");
    }
    return 0;
}

// Opens the library of that name found in the program's folder tree (else
// the file of that name in the program's folder itself) unless it is open.
bool ensure_material_library(MaterialKind kind, const uint8_t* library)
{
    // Only names are compared, so an open library of the same name counts as the wanted one
    // wherever its file lies.
    if (pstr_equal(material_library_name(kind), library))
        return true;
    // The search takes a list of types, so the single type is wrapped in an array. Its result is
    // not tested here: a library that cannot be found shows up as a failure to build the path or
    // to open the file.
    const std::array<uint32_t, 1> types = {material_file_type(kind)};
    int16_t volume = 0;
    int32_t folder = 0;
    find_library_file(library, types, &volume, &folder, nullptr);
    char path[1024];
    if (!build_folder_path(library, volume, folder, path, sizeof path))
        return false;
    return open_material_library(kind, path);
}

// Shared by the pattern, weave and nozzle commands. The library has to be settled first, because
// both the current item name and the selection below refer to whichever library is open.
bool select_material(MaterialKind kind, const uint8_t* library, const uint8_t* name)
{
    if (!ensure_material_library(kind, library))
        return false;
    // An item that is already current counts as success and is not selected a second time.
    if (pstr_equal(material_current_item_name(kind), name))
        return true;
    return select_material_item(kind, material_library_name(kind), name);
}

} // namespace

// Opens the paper library of that name found in the program's folder tree
// unless it is open, then chooses the paper through the selector.
bool CCmdSetPaper::Execute()
{
    // The search, the opening and the reload are skipped when the open library already has the
    // stored name.
    if (!pstr_equal(paper_library_name(), library)) {
        // Name, volume and folder of the open library are saved before the new one is opened,
        // because reload_current_paper is told which library was in use before, and afterwards
        // these getters describe the new one.
        CountedString previous{};
        pstr_copy(previous, paper_library_name());
        const int16_t previous_volume = paper_library_volume();
        const int32_t previous_folder = paper_library_folder();
        const std::array<uint32_t, 1> types = {kPaperLibraryFileType};
        int16_t volume = 0;
        int32_t folder = 0;
        find_library_file(library, types, &volume, &folder, nullptr);
        if (!open_paper_library_file(library, volume, folder))
            return false;
        // Reached only when the new library opened; on failure the function has already returned
        // without reloading a paper.
        reload_current_paper(previous, previous_volume, previous_folder);
    }
    // This test comes after the reload, so it sees the paper that is current in the library now
    // open.
    if (pstr_equal(current_paper_name(), name))
        return true;
    CPaperSelector* selector = paper_selector();
    if (selector == nullptr || !selector->SelectCellByName(name))
        return false;
    // Runs only after the name was found in the selector; without a selector or a matching cell
    // the command fails before this step.
    selector->SyncSelection();
    return true;
}

bool CCmdSetPattern::Execute()
{
    return select_material(MaterialKind::kPattern, library, name);
}

bool CCmdSetWeave::Execute()
{
    return select_material(MaterialKind::kWeave, library, name);
}

bool CCmdSetGrad::Execute()
{
    // The named library, found in the program's folder tree, unless it is open.
    uint8_t current[64];
    // The state's library name is brought into canonical form first, since the command stores its
    // library in that form and a direct comparison could miss a match.
    gradation_library_canonical_name(gradation_library_state().name, current);
    if (!pstr_equal(current, library)) {
        // The stored name is not itself the file name, so it is converted before the search and
        // the opening.
        uint8_t file_name[64];
        gradation_library_file_name(library, file_name);
        const std::array<uint32_t, 1> types = {kGradationLibraryFileType};
        int16_t volume = 0;
        int32_t folder = 0;
        find_library_file(file_name, types, &volume, &folder, nullptr);
        if (!open_gradation_library_file(file_name, volume, folder))
            return false;
        // The thumbnails and the selector are renewed only after a change of library, and before
        // the lookup below, which searches the selector's cells by name.
        build_gradation_thumbnails();
        refresh_gradation_selector();
    }
    CGradSelector* selector = gradation_selector();
    if (selector == nullptr || !selector->SelectCellByName(name))
        return false;
    selector->SyncSelection();
    return true;
}

bool CCmdSetNozzle::Execute()
{
    return select_material(MaterialKind::kNozzle, library, name);
}

bool CCmdSetBrushLook::Execute()
{
    // The look is selected only once its library is ready; the result of the command depends on
    // that library step alone.
    if (!ensure_look_library(library))
        return false;
    select_look_by_name(name);
    return true;
}

CDropDownListControl* CCmdSetPaper::GetSelector()
{
    return paper_selector();
}

CDropDownListControl* CCmdSetPattern::GetSelector()
{
    return pattern_selector();
}

CDropDownListControl* CCmdSetWeave::GetSelector()
{
    return weave_selector();
}

CDropDownListControl* CCmdSetGrad::GetSelector()
{
    return gradation_selector();
}

CDropDownListControl* CCmdSetNozzle::GetSelector()
{
    return get_nozzle_selector();
}

CDropDownListControl* CCmdSetBrushLook::GetSelector()
{
    return look_selector();
}

CDropDownListControl* CCmdSetBrush::GetSelector()
{
    return brush_selector();
}

bool CCmdSetBrush::Execute()
{
    // The stored variant may be empty here, as in a card saved without one. A failed selection
    // returns before the tool changes, so the user's current tool stays as it was.
    if (!select_variant_by_name(library, name, variant, true))
        return false;
    set_tool(kBrushTool);
    // A card saved without a variant remembers the one it first selected.
    if (variant[0] == 0) {
        // Read after the selection succeeded, so current_variant_name is the variant just chosen.
        // The label takes the same text, and the next click passes the remembered name to
        // select_variant_by_name.
        pstr_copy_to_str63(variant, current_variant_name);
        pstr_copy_to_str63(label, variant);
    }
    return true;
}

bool CCmdDoScript::Execute()
{
    if (!pstr_equal(library, get_script_library_name())) {
        int16_t volume = 0;
        int32_t folder = 0;
        // Starts as the resource type, so the library is opened as a session only when the search
        // reports the session type.
        uint32_t type = kScriptLibraryResourceType;
        find_library_file(library, kScriptLibraryTypes, &volume, &folder, &type);
        if (!open_script_library(library, volume, folder, type == kScriptLibrarySessionType))
            return false;
        // Needed only after another library was opened; the lookup by name below then works on
        // that library.
        refresh_script_selector();
    }
    // Script ids start at 0, so only a negative id means that the library has no script of this
    // name.
    const int16_t id = find_script_by_name(name);
    if (id < 0)
        return false;
    play_library_script(id);
    return true;
}

// Ties the object to the script playing state, 293; Unbind makes the same call with false to undo
// it.
void CCmdDoScript::Bind(palette_obj* object)
{
    bind_state_object(true, kScriptPlayingState, object);
}

void CCmdDoScript::Unbind(palette_obj* object)
{
    bind_state_object(false, kScriptPlayingState, object);
}

CDropDownListControl* CCmdDoScript::GetSelector()
{
    return get_script_selector();
}

// Sends the command by its name and reports true whatever the dispatch did. Binding uses
// binding_name instead, which is stored separately and may differ from name.
bool CCmdMenuCmd::Execute()
{
    dispatch_named_command(name, nullptr, 0, 0);
    return true;
}

void CCmdMenuCmd::Bind(palette_obj* object)
{
    if (object == nullptr)
        return;
    // The object is bound twice under one name, to the command and to the state. Unbind repeats
    // both calls with binding_name, so that name must not change while an object is bound; Read
    // overwrites it.
    command_binding_by_name(kBindCommand, nullptr, 0, object, binding_name, nullptr);
    bind_state_object_by_name(true, binding_name, object);
}

void CCmdMenuCmd::Unbind(palette_obj* object)
{
    if (object == nullptr)
        return;
    command_binding_by_name(kUnbindCommand, nullptr, 0, object, binding_name, nullptr);
    bind_state_object_by_name(false, binding_name, object);
}

} // namespace Zemra::Lumarti::Commands
