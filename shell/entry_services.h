// shell/entry_services.h: what the frame window and the program's entry ask
// of parts of the program that are not built yet, by their final names.
//
// Each stands in for its subsystem until that exists and does nothing
// observable or answers "nothing there". User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_native.h"
// The quit request and the Quit command's binding live with the quit
// sequence; the frame window and the entry reach them through here.
#include "shell/quit_sequence.h"

// A reply of the collaboration's host look-up: there is no collaboration, so
// nothing waits for one: 0.
intptr_t net_host_lookup_reply(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
