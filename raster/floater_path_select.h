// raster/floater_path_select.h: selecting floaters by a recorded index path
// ("/2,1", "/1/0"), as the script command that selects floaters replays it.
// The path's reading and its walk are the toolkit's (floater_index_path.h).
// User-interface thread only.
#pragma once

struct FloaterRecord;

// Applies `path` below `container` (a document or a group): each named child
// is selected, the first becoming the front document's current floater when
// it has none; groups on the way are expanded. False for a malformed path or
// after the alert of the error (243, 244, 245), with the floaters selected
// so far left selected. `unused` is passed on by callers and never read.
bool select_floater_by_path(FloaterRecord* container, void* unused, const char* path);

// The replay: the canvas becomes current, every floater of the front document
// is deselected, and a non-empty path is applied to the document; then the
// channel list and the palettes follow. False without a front document.
bool select_floater_path_front(const char* path);
