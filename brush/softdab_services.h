// brush/softdab_services.h: what the soft circular dabs ask of the
// tonal-effects code, which is not built yet, by its final name.
//
// - FloatBlur::Run, the colour smoothing, is not available: it leaves the
//   plane unchanged and says so (a radius below 2 is no work, and succeeds).
// User-interface thread only.
#pragma once
struct FloatPlane;

// The blur of the tonal effects over a plane of packed pixels held in a
// float plane record. Not available: false, the plane unchanged, unless the
// radius is below 2, which leaves a plane unchanged by definition (true).
struct FloatBlur {
    static bool Run(FloatPlane& plane, float radius);
};
