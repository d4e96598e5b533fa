// fileio/doc_masks.h: a user mask's attributes as its 'MASK' chunk keeps them.
#pragma once

#include <cstdint>

#include "fileio/doc_chunks.h"

struct LayerMaskRecord;
struct MaskRecord;

// The chunk's fields from the mask: polarity (viewMasked), visible, opacity,
// colour and name.
UserMaskAttributes mask_chunk_attributes(const MaskRecord& mask);
// The chunk's fields into the mask.
void apply_mask_chunk_attributes(const UserMaskAttributes& attributes, MaskRecord* mask);

// A layer mask's settings word as its block keeps it: the fill value in bits
// 0 to 7, layer_mask_enabled in bit 8 and layer_mask_flag in bit 9.
uint16_t layer_mask_settings(const LayerMaskRecord& mask);
void apply_layer_mask_settings(uint16_t settings, LayerMaskRecord* mask);
