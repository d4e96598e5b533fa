// layers/mask_commands_internal.h: what the mask commands share.
#pragma once
#include <cstdint>

struct ChannelNode;
struct DocumentRecord;

namespace mask_commands {

// The view bytes, the channel list, the changed flag and the menus after a
// mask command.
void finish_mask_change(DocumentRecord* document);
// A new document mask with its node, as the undo step `label` (kind 33).
// Null when either cannot be made, or (alert 249, both removed) when the
// step cannot be opened.
ChannelNode* add_document_mask(DocumentRecord* document, int16_t label);

} // namespace mask_commands
