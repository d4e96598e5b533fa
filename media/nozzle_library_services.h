// media/nozzle_library_services.h: what the image-hose nozzles ask of the
// nozzle library, which is not built yet, by its final names.
//
// The library has no current nozzle: current_nozzle answers null, so no
// picture is equipped with a NozzleGrid by it and every hose nozzle is one
// loaded from a file or made from a group. User-interface thread only.
#pragma once

struct FloaterRecord;

// The nozzle library's current nozzle picture, or null (always, for now).
FloaterRecord* current_nozzle();
