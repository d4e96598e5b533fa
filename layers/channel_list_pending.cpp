// layers/channel_list_pending.cpp: TEMPORARY link stand-in for the mask
// records' row routine the channel list calls, until the masks code lands
// (then this file is deleted). It changes nothing.
#include "layers/mask_records.h"

void fill_mask_rect_full(MaskRecord*, const OktRect&) {}
