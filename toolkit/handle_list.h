// toolkit/handle_list.h: circular lists of relocatable framework blocks,
// linked by handle so that the framework may move the blocks.
//
// The block each handle reaches begins with the next handle, then the
// previous handle; the head is itself a handle whose block begins with the
// two links. Nothing here allocates (except new_value_table_handle) or
// checks membership.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// The links at the start of every listed block.
struct HandleListLinks {
    OktHandle next;
    OktHandle previous;
};

void handle_list_init(OktHandle head);
// Links `handle` after `position`; nothing happens when either is null.
void handle_list_insert_after(OktHandle position, OktHandle handle);
// Joins the handle's neighbours and answers its predecessor; null does nothing and answers null.
OktHandle handle_list_unlink(OktHandle handle);
// True for a null head or an empty list.
bool handle_list_is_empty(OktHandle head);
// Blocks after the head, not counting it.
int32_t handle_list_count(OktHandle head);

// A new handle whose block starts with four 16-bit fields {0, 0, count,
// width}, followed by `count` rows of max(width, 4) bytes, row i beginning
// with values[i] (native order) and cleared after it. Null when no handle
// can be had or the block would pass the framework's 32-bit size.
OktHandle new_value_table_handle(const uint32_t* values, uint16_t count, uint16_t width);
