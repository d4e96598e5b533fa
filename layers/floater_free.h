// layers/floater_free.h: freeing floater records by their type.
// User-interface thread only.
#pragma once

struct FloaterRecord;
struct TransformData;

// Frees a floater record by its type with its planes and its rendered
// layers (a shape's cached fill and stroke). The record must already be out
// of any list. Image-like records go through picture_release, so a record
// still held elsewhere loses one reference only.
void free_floater(FloaterRecord* floater);
// Frees a pending transform's data (no transform can be pending yet).
void free_transform_data(TransformData* data);
