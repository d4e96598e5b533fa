// shapes/paths/path_resource.h: the flat form 'QWKT' of a list of paths, in
// path library files, the native document's paths chunk, library floaters
// and script payloads.
//
// The block is in memory order: 32-bit words in host order (the file form is
// the same words big-endian, turned by the resource byte-order rule of the
// type). Names are stored with their 4-byte groups reversed so that they
// survive that turn. Every offset and size read is checked against the
// block before a byte is used. User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/okt_types.h"

struct CircularList;
struct DocumentRecord;
struct IntRect;
struct PathRecord;

constexpr uint32_t kPathResourceType = 0x51574B54; // 'QWKT'
constexpr int kPathResourceMaxCrossings = 50;
constexpr int kPathResourceMaxDepth = 64; // nesting of child records a reader follows

// The taken paths (all when `mask` is 0, else those with a flag of it) as a
// new block, or null when memory runs out. With `skip_curve_points` curve
// paths store only their control points.
OktHandle write_path_list_resource(CircularList* list, uint16_t mask, bool skip_curve_points = false);
OktHandle write_path_resource(PathRecord* path, bool skip_curve_points);
// Appends every top-level path of the block to the list; false (the list
// emptied) when the block is damaged or memory runs out, with a beep when it
// is not 'QWKT'. `name` (a counted string or null) names short records.
bool read_path_library_item(CircularList* list, OktHandle resource, bool select = false,
                            const uint8_t* name = nullptr);
// The one path of a block holding exactly one, or null (with a beep).
PathRecord* read_single_path_resource(OktHandle resource);
// Bounds of every stored point (16.16); false when the block is damaged.
bool path_resource_bounds(OktHandle resource, IntRect* rect);
// x of the crossings of scan line y with the stored edges, at most 50.
int16_t path_resource_crossings(OktHandle resource, int32_t* xs, int32_t y);
// Every stored point p becomes (nx + (p.x - x0) * scale, ny + (p.y - y0) * scale).
void transform_path_resource(OktHandle resource, int32_t scale, int32_t x0, int32_t y0, int32_t nx,
                             int32_t ny);
// The native document's paths chunk at open (file form): the whole picture
// becomes the marquee bounds and the mask holds pixels; a 'QWKT' chunk's
// paths join the document's path list.
void read_document_paths(DocumentRecord* document, std::span<const uint8_t> chunk);

// The file form (big-endian words, as files and script payloads hold it).
// Reading appends the block's paths (false, the list emptied, when the block
// is damaged or memory runs out); writing takes the paths as
// write_path_list_resource does.
bool read_path_list_file_form(CircularList* list, std::span<const uint8_t> bytes, bool select);
bool write_path_list_file_form(CircularList* list, uint16_t mask, std::vector<uint8_t>* out);

// The same forms over bytes (the block's memory order), for the fuzz target
// and callers that hold a plain buffer.
bool read_path_list_bytes(CircularList* list, const uint8_t* bytes, size_t size, bool select,
                          const uint8_t* name);
