// platform/sane_calls.h: the SANE calls of the source manager, each with a
// bound on how long the manager waits for it.
//
// A device, or its backend, can stop answering: a reader that never ends, a
// cancel that waits for a reader that is stuck. The user-interface thread
// must not wait for it for ever, so every call that can block runs on a
// worker thread of its own while the caller waits at most the bound. When
// the bound passes, the caller gives up: the call is abandoned on its worker
// (which holds nothing of the caller's: its arguments are copied in and its
// results, bytes read included, land in the worker's own record), the
// device is forgotten without another call on it, and a new worker serves
// the calls after. SANE itself is then never ended in this process, since
// a thread may still be inside one of its backends.
//
// Tests stand a device of their own in for SANE through the table of calls.
// User-interface thread only (the workers are this unit's own).
#pragma once

#if LUMARTI_HAVE_SANE
#include <sane/sane.h>

#include <chrono>
#include <cstdint>
#include <string>

// The SANE functions the manager calls.
struct SaneCalls {
    SANE_Status (*init)(SANE_Int* version, SANE_Auth_Callback authorize);
    void (*exit)();
    SANE_Status (*get_devices)(const SANE_Device*** list, SANE_Bool local_only);
    SANE_Status (*open)(SANE_String_Const name, SANE_Handle* handle);
    void (*close)(SANE_Handle handle);
    const SANE_Option_Descriptor* (*get_option_descriptor)(SANE_Handle handle, SANE_Int option);
    SANE_Status (*control_option)(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value,
                                  SANE_Int* info);
    SANE_Status (*get_parameters)(SANE_Handle handle, SANE_Parameters* parameters);
    SANE_Status (*start)(SANE_Handle handle);
    SANE_Status (*read)(SANE_Handle handle, SANE_Byte* data, SANE_Int max_length, SANE_Int* length);
    void (*cancel)(SANE_Handle handle);
};

// The calls in use: SANE's own unless a test set others.
const SaneCalls& sane_calls();
// Test hook: makes the manager call `calls` (null: SANE's own again).
void sane_set_calls_for_testing(const SaneCalls* calls);

// How long the manager waits for a call: the device's own work (opening,
// starting a scan, which may warm a lamp up, reading) and stopping it
// (cancel, close, exit).
struct SaneBounds {
    std::chrono::milliseconds device{60000};
    std::chrono::milliseconds stop{10000};
};
const SaneBounds& sane_bounds();
// Test hook: other bounds (the default ones again for a default record).
void sane_set_bounds_for_testing(const SaneBounds& bounds);

// ---- The bounded calls: false when the bound passed and the call was
// abandoned; otherwise the call's answer is in the outputs.

bool sane_bounded_init(SANE_Status* status);
bool sane_bounded_get_devices(const SANE_Device*** list, SANE_Status* status);
bool sane_bounded_open(const std::string& name, SANE_Handle* handle, SANE_Status* status);
bool sane_bounded_close(SANE_Handle handle);
bool sane_bounded_exit();
// sane_start, then sane_get_parameters when it started.
bool sane_bounded_start(SANE_Handle handle, SANE_Parameters* parameters, SANE_Status* status);
// One sane_read of at most `max_length` bytes into `data`.
bool sane_bounded_read(SANE_Handle handle, SANE_Byte* data, SANE_Int max_length, SANE_Int* length,
                       SANE_Status* status);
bool sane_bounded_cancel(SANE_Handle handle);

#endif
