// shapes/paths/path_resource_internal.h: the 'QWKT' codec over bytes, in the
// memory order of a resource block or the big-endian order of files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct CircularList;
struct PathRecord;

enum class PathByteOrder : uint8_t { Memory, BigEndian };

// The top-level paths a writer takes (curve paths flattened first).
std::vector<PathRecord*> taken_paths(CircularList* list, uint16_t mask);
// The resource of `paths` (already taken); false when it would not fit in 32 bits.
bool write_path_records(const std::vector<PathRecord*>& paths, bool skip, PathByteOrder order,
                        std::vector<uint8_t>* out);
// Appends the block's top-level paths to the list; false, the list emptied,
// when a record is damaged or memory runs out.
bool read_path_records(CircularList* list, const uint8_t* bytes, size_t size, PathByteOrder order,
                       bool select, const uint8_t* name);
