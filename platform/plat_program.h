// platform/plat_program.h: where the program's runtime files are.
#pragma once
#include <string>

// The folder the program's resource files, plug-ins and default materials
// live in: $LUMARTI_RESOURCE_DIR when set and not empty, else the folder of
// the running executable (/proc/self/exe). No trailing "/"; empty when
// neither can be found.
std::string plat_program_folder();
