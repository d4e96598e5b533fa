// platform/plat_shell.h: services of the desktop and the host system: opening
// a document with the desktop's opener, the user's name, memory figures, the
// program's version text and the bell.
//
// Texts are in the system set (Windows-1252); the layer converts to and from
// UTF-8 at the system boundary. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

// Opens a document or a URL (a text starting with a scheme such as "http:")
// with the desktop's opener (xdg-open), started with an argument vector and
// not waited for. 0 when the opener started; ENOENT when the document does
// not exist; otherwise the error that kept the opener from starting.
int plat_shell_open(const char* document);
// Test hook: the program started as the opener (null: xdg-open again).
void plat_shell_set_opener(const char* program);

// The name of the user running the program, NUL-terminated, in `out` of
// `capacity` bytes. False, with `out` unchanged, when no name is known or it
// does not fit. Characters the system set lacks become "?".
bool plat_user_name(char* out, size_t capacity);

struct PlatMemoryStatus {
    uint64_t totalPhysical = 0; // bytes
    uint64_t available = 0;     // bytes of physical memory not in use
};
PlatMemoryStatus plat_memory_status();

// The program's product version, "major.minor.fix.build".
const char* plat_program_version_text();

// Rings the bell. There is no audio device behind the layer: the headless
// backend counts the rings for the tests.
void plat_beep(uint32_t frequencyHz, uint32_t durationMs);
uint32_t plat_beep_count();
