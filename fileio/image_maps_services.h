// fileio/image_maps_services.h: the image maps written beside an exported
// picture, by their final names.
//
// Image maps are not built yet: each writer tells the user that image maps
// are not available and writes nothing. The picture itself was saved, so
// each answers 0 (no failure of the save).
// User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;

int16_t write_ncsa_image_map(DocumentRecord* document);
int16_t write_cern_image_map(DocumentRecord* document);
int16_t write_html_image_map(DocumentRecord* document);
