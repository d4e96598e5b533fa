// tests/support/current_channel.h: a document's current channel of a given
// kind for tests that only ask what the current channel is: a node outside
// any list whose mask (kinds 2 to 4) is shown.
#pragma once
#include <cstdint>

#include "layers/channel_list.h"
#include "layers/mask_records.h"
#include "raster/picture.h"

struct ShownCurrentChannel {
    LayerMaskRecord mask; // serves every mask kind: only its user-mask fields are read for 2 and 3
    ChannelNode node;

    // Makes the node of `kind` current in `document`; -1 leaves no current channel.
    void make_current(DocumentRecord& document, int16_t kind)
    {
        mask.mask_visible = 1;
        node.kind = uint32_t(kind);
        node.owner = &document;
        node.mask = kind >= int16_t(kChannelKindDocumentMask) ? &mask : nullptr;
        document.current_channel = kind >= 0 ? &node : nullptr;
    }
};
