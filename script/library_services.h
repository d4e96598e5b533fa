// script/library_services.h: the services of later subsystems that the
// script library calls, until those subsystems exist.
//
// Each stand-in does nothing observable or answers "none": the script list
// palette shows no script, and the library chooser tells the user it is not
// available. Volumes are flushed by the
// shell's flush_volume (shell/dialog_files.h). User-interface thread only.
#pragma once
#include <cstdint>

struct OktFileSpec;

// The kind of the library chooser that offers script libraries.
constexpr int16_t kLibraryChooserScripts = 4;

// Lets the user choose a library file of `kind`; true, with the file and
// its type, when one was chosen. Not available yet: the user is told, and
// the answer is false.
bool choose_library_file(int16_t kind, OktFileSpec* file, uint32_t* file_type);
