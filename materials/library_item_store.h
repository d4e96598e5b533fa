// materials/library_item_store.h: what the portfolio and nozzle libraries
// share when they store a played-back body or make one: the library name's
// confinement and the body's pixel rows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct FloaterRecord;

// True when the counted `name` is a plain file name inside the folder
// (volume, folder): no folder part, no "..", no device, no link leading out.
// A name from a token or a body is checked before anything is opened or
// created by it.
bool library_name_confined(const uint8_t* name, int16_t volume, int32_t folder);

// A transparent layer of height x width whose rows are the body's pixels
// from byte `rows_at` (big-endian 32-bit words, row by row); null when the
// body is not exactly rows_at + height x width x 4 bytes or memory runs out.
FloaterRecord* layer_from_body_rows(const uint8_t* body, size_t size, size_t rows_at, int32_t height,
                                    int32_t width);
// Appends the record's colour rows (height x width, big-endian words) to
// `body`; false when memory runs out.
bool append_body_rows(FloaterRecord* record, int32_t height, int32_t width, std::vector<uint8_t>& body);
