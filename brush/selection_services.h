// brush/selection_services.h: what choosing a variant asks of subsystems
// not built yet, by their final names.
//
// - Collaboration: no session can run.
// User-interface thread only.
#pragma once
#include <cstdint>

// True while a collaboration session runs: never yet.
bool collaboration_active();
