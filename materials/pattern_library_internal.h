// materials/pattern_library_internal.h: what the pattern library's units
// share beyond the public header.
#pragma once
#include <cstdint>

#include "materials/library_lookup.h"

struct DocumentRecord;
struct ScriptPlayer;

// Reloads the current pattern at the pattern scale, keeping its kind and
// shift fraction; `moving` also sets the scale's state.
void reload_pattern_at_scale(bool moving);
// Steps 1 to 4 of the playback lookup for the pattern library; true when
// the item is to be selected.
bool pattern_lookup_for_playback(const uint8_t* library, const uint8_t* item, const ScriptPlayer* player,
                                 LibraryLookupResult* result);
// Releases the current pattern and closes the library (at exit, and between tests).
void close_pattern_library_for_exit();
// Resamples the colour plane of `from` into the whole of `to`; false when it cannot.
bool resample_pattern_into(DocumentRecord* from, DocumentRecord* to);
// Resolution, units and paper colour of a new picture from the new-picture settings.
void apply_new_picture_defaults(DocumentRecord* picture);
