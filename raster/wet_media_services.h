// raster/wet_media_services.h: the wet-media objects a picture record may own,
// until the wet-media code exists. Nothing can create them yet; the record only
// destroys what it owns.
#pragma once

struct ImpastoSettings {};
struct NozzleGrid {};
