// raster/wet_media_services.h: the wet-media objects a picture record may own,
// until the wet-media code exists. Nothing can create these objects yet; the
// record only destroys what it owns. User-interface thread only.
#pragma once
#include <cstdint>

struct FloaterRecord;

struct NozzleGrid {};
