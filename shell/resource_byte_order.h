// shell/resource_byte_order.h: byte-order conversion of typed resource data.
//
// For each type of resource_type_table this knows which bytes of the data form
// 16-bit, 32-bit, rectangle, point and extended-precision fields, and reverses
// them in place. A type whose layout depends on a count or size stored in the
// data reads it in machine order, whichever way the data are going, so that a
// block converted to machine order and back is byte for byte the block it was.
//
// Resource data come from files: every count and size read from them is
// bounded by the block's length. A block too short for its layout is refused
// and left exactly as it was; nothing is ever read or written outside it.
// No state; safe on any thread.
#pragma once
#include <cstdint>

// Directions of a conversion.
constexpr int32_t kToFileOrder = 0;    // the data are in machine order, about to be written
constexpr int32_t kToMachineOrder = 1; // the data have just been read, in file order

// Converts `length` bytes at `data`, of the type at `type_index` of
// resource_type_table (taken modulo 65536), in the given direction.
// 1 when converted, and also for an index past the table or a type whose data
// need no conversion (the data unchanged); 0 when the block is refused: a
// negative length, or a layout (or a count in the data) that does not fit
// `length`. A refused block is unchanged. `data` may be null only with
// length 0.
int32_t convert_resource_byte_order(int32_t direction, int32_t type_index, int32_t length, void* data);

// The converter in the form the framework calls it through the start record
// (OktResourceConvertCallback): forwards its arguments and result unchanged.
int32_t resource_convert_callback(int32_t direction, int32_t type_index, int32_t length, void* data);
