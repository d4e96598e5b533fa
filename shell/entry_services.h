// shell/entry_services.h: what the frame window and the program's entry ask
// of parts of the program that are not built yet, by their final names.
//
// Each stands in for its subsystem until that exists and does nothing
// observable or answers "nothing there". The quit request does the part of
// the quit sequence whose pieces exist: no documents, colour sets, palettes
// or collaboration exist yet to be asked or saved, so it writes the settings
// resources and ends the loop. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_native.h"

struct TabletProximity;

// The quit request of the close box and the Quit command: refused (false)
// unless the main loop waits for an event; otherwise the settings resources
// are written (once) and the loop is told to end: true.
bool app_request_quit();
// Binds the Quit command's routine: the main loop runs it after its wait
// (it tracks the menu bar), so it quits unless a modal state holds the bar.
void bind_quit_command();

// A reply of the collaboration's host look-up: there is no collaboration, so
// nothing waits for one: 0.
intptr_t net_host_lookup_reply(OktNativeWindow* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// There are no brush variants to switch when the tablet's pointer changes.
void switch_variant_for_tablet_pointer(const TabletProximity& proximity);
