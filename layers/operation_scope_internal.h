// layers/operation_scope_internal.h: the operation scope for a given current
// channel kind, which compute_operation_area takes from the channel list.
#pragma once
#include <cstdint>

struct DocumentRecord;

// Channel kinds as the scope reads them.
constexpr int32_t kChannelComposite = 0;
constexpr int32_t kChannelFloaterMask = 1;
constexpr int32_t kChannelDocumentMask = 2;
constexpr int32_t kChannelFloaterOwnMask = 3;
constexpr int32_t kChannelLayerMask = 4;

bool compute_operation_area_for_channel(DocumentRecord* document, int32_t channel_kind, uint8_t* rect_only,
                                        uint8_t* on_floater, uint8_t* on_mask_channel, uint8_t* whole_layer,
                                        uint8_t keep_nested);
