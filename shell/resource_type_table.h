// shell/resource_type_table.h: the four-character resource types whose data
// hold numbers wider than a byte.
//
// Resources and document chunks are stored big-endian and used in machine
// order. The framework's start record carries this table; the resource layer
// and the document chunk reader name a type by its index here and ask
// convert_resource_byte_order (shell/resource_byte_order.h) to turn its data
// round. Constant data, safe on any thread.
#pragma once
#include <cstdint>

#include "platform/okt_startup.h"

constexpr int kResourceTypeCount = kOktResourceTypeCount; // 84

// The 84 codes (first character in the most significant byte), in their
// fixed order, then a zero entry that ends the table. 'SESP' stands twice
// (43 and 51).
extern const uint32_t resource_type_table[kResourceTypeCount + 1];

// The index of the first entry holding `code`, or -1 when the table has none.
int resource_type_index(uint32_t code);
