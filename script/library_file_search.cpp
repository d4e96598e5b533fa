/*
 * Looks up a file by exact name by walking the folder tree that starts at the program's folder.
 * The walk hands its matches to a callback, which records the first hit in a state struct on the
 * caller's stack; the results are copied out once the walk is over.
 */
#include "script/library_file_search.h"

#include "platform/okt_files.h"
#include "shell/program_folder.h"
#include "toolkit/counted_string.h"
#include "toolkit/folder_helpers.h"

namespace {

// The framework option bit set while the search walks the folders.
constexpr uint32_t kSearchOptionBit = 0x10000;

struct SearchState {
    const uint8_t* name = nullptr;
    bool found = false;
    int16_t volume = 0;
    int32_t folder = 0;
    uint32_t file_type = 0;
};

void note_match(const uint8_t* file_name, int16_t volume, int32_t folder, const OktCatInfo* entry, void* user)
{
    auto* state = static_cast<SearchState*>(user);
    // Returning early does not end the walk, so later files of the same name arrive here and must
    // not overwrite the first.
    if (state->found || !pstr_equal(file_name, state->name))
        return;
    state->found = true;
    state->volume = volume;
    state->folder = folder;
    state->file_type = entry->fileType;
}

} // namespace

bool find_library_file(const uint8_t* name, std::span<const uint32_t> types, int16_t* volume, int32_t* folder,
                       uint32_t* file_type)
{
    if (!get_program_folder(volume, folder, nullptr))
        return false;
    SearchState state;
    state.name = name;
    OktSetOptionBits(kSearchOptionBit, kSearchOptionBit, 0, 0);
    scan_folder_tree(*volume, *folder, static_cast<int16_t>(types.size()), types.data(), note_match, &state);
    // Cleared before the result is tested, so that a failed search does not leave the bit set.
    OktSetOptionBits(kSearchOptionBit, 0, 0, 0);
    if (!state.found)
        return false;
    *volume = state.volume;
    *folder = state.folder;
    if (file_type != nullptr)
        *file_type = state.file_type;
    return true;
}
