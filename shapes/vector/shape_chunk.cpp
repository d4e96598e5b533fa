// shapes/vector/shape_chunk.cpp: shape entries and shape list blobs, written
// and read in memory.
#include "shapes/vector/shape_chunk.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

#include "layers/shape_floater.h"
#include "platform/okt_memory.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "toolkit/circular_list.h"

namespace {

// Turns a tree of shapes into one block of big-endian bytes and back. A list is a 16-bit count
// followed by its entries, and each entry's body is followed by the list of its children in the
// same form, so sizing, writing and reading recurse in the same order. The size is computed first
// and the block allocated from it, so shape_list_data_size and write_shape_list_data have to agree
// byte for byte. Reading runs through BlobReader, which checks each step against the bytes left
// and limits the nesting.
constexpr size_t kCountBytes = 2;
constexpr size_t kLinkSizeBytes = 2;

// The link text's stored size s (length byte included; 0 for none).
size_t link_text_size(const ShapeRecord* shape)
{
    const uint8_t* link = shape->link_text;
    // An empty text counts as none. A text of 5 characters has size 6 with its length byte.
    return link != nullptr && link[0] > 0 ? size_t(link[0]) + 1 : 0;
}

size_t padded(size_t size)
{
    // Rounds up to an even size: 5 becomes 6, while 6 and 0 stay.
    return (size + 1) & ~size_t(1);
}

size_t point_bytes(int16_t point_count)
{
    // The outline is stored with one point more than point_count, so a count of 4 takes 5 points,
    // and a count of 0 or below takes one.
    return (size_t(point_count < 0 ? 0 : point_count) + 1) * sizeof(ShapePoint);
}

// After the last shape this gives the list's head, which is no shape. The loops below stop by
// their count and do not look into it.
const ShapeRecord* next_shape(const ShapeRecord* shape)
{
    return static_cast<const ShapeRecord*>(static_cast<const FloaterRecord*>(shape->next));
}

// The children of a shape, counted along their list.
int16_t child_count(const ShapeRecord* shape)
{
    // The count is stored in 16 signed bits. Children beyond 32767 are left out by sizing and
    // writing alike, since both ask here.
    return int16_t(std::min<size_t>(list_count(&shape->floaters), size_t(INT16_MAX)));
}

const ShapeRecord* first_child(const ShapeRecord* shape)
{
    return static_cast<const ShapeRecord*>(static_cast<const FloaterRecord*>(shape->floaters.next));
}

// `bytes` (a multiple of 4) of 32-bit words from `in` to `out`, each word's
// bytes reversed: big-endian to the machine's order and back. Sixteen bytes
// a step where the processor can shuffle them.
void copy_swapped_words(uint8_t* out, const uint8_t* in, size_t bytes)
{
    static_assert(std::endian::native == std::endian::little,
                  "the words are swapped on a little-endian machine");
    size_t at = 0;
#if defined(__SSSE3__)
    // Each group of four indexes picks a word's bytes from last to first.
    const __m128i reverse = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    // The loads and stores need no alignment. Up to 12 bytes are left for the loop below: 40 bytes
    // make two steps here and two single words there.
    for (; at + 16 <= bytes; at += 16) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_shuffle_epi8(words, reverse));
    }
#endif
    for (; at < bytes; at += sizeof(uint32_t)) {
        uint32_t word;
        // memcpy is used because a word in the blob may lie at an address that is not a multiple
        // of 4.
        std::memcpy(&word, in + at, sizeof word);
        word = __builtin_bswap32(word);
        std::memcpy(out + at, &word, sizeof word);
    }
}

// A cursor over bytes it does not own. It moves through take() alone, so no part of an entry is
// read before its length has been checked; list() and entry() call each other for nested shapes.
class BlobReader {
  public:
    BlobReader(const uint8_t* bytes, size_t remaining) : at_(bytes), remaining_(remaining) {}

    const uint8_t* at() const { return at_; }
    size_t remaining() const { return remaining_; }
    // The next n bytes, or null when fewer remain.
    const uint8_t* take(size_t n)
    {
        // Comparing sizes instead of adding to the pointer keeps a huge n from overflowing. A
        // refused request leaves the cursor where it was.
        if (n > remaining_)
            return nullptr;
        const uint8_t* here = at_;
        at_ += n;
        remaining_ -= n;
        return here;
    }

    // A list of entries appended to `list`; false when damaged or short of memory.
    bool list(CircularList* list, ShapeListCallback callback, int level)
    {
        const uint8_t* count_bytes = take(kCountBytes);
        if (count_bytes == nullptr)
            return false;
        // A stored count of 0x8000 or more turns negative and reads as an empty list.
        const int16_t count = int16_t(load_be16(count_bytes));
        // The top list is level 0. The limit keeps a damaged blob from recursing without end; an
        // empty list is accepted one level deeper, since the deepest shapes store one too.
        if (count > 0 && level > kShapeChildDepthLimit)
            return false;
        for (int16_t i = 0; i < count; ++i) {
            ShapeRecord* shape = alloc_shape_record();
            if (shape == nullptr)
                return false;
            // The unfinished shape is not linked yet, so it is freed here. Entries completed
            // before it stay in `list`.
            if (!entry(shape, level)) {
                free_shape_floater(shape);
                return false;
            }
            // Inserting after the head's previous node appends, which keeps the stored order.
            list_insert_after(list->previous, shape);
            if (callback != nullptr)
                callback(shape);
        }
        return true;
    }

  private:
    bool entry(ShapeRecord* shape, int level)
    {
        const uint8_t* header = take(size_t(kShapeHeaderSize));
        int16_t header_size = 0;
        if (header == nullptr || !read_shape_header(shape, header, &header_size, nullptr))
            return false;
        // The header has to be read first, because it supplies the point_count that gives the
        // length of the outline.
        const uint8_t* points = take(point_bytes(shape->point_count));
        if (points == nullptr || !read_shape_points(shape, points))
            return false;
        const uint8_t* link_size = take(kLinkSizeBytes);
        if (link_size == nullptr)
            return false;
        if (const size_t size = load_be16(link_size); size != 0) {
            // The stored size is the unpadded one: for 5, six bytes are taken and 5 passed on.
            const uint8_t* link = take(padded(size));
            if (link == nullptr || !read_shape_link_text(shape, link, size))
                return false;
        }
        // The children get no callback, so it runs for the shapes of the top list alone, each with
        // its children already in place.
        return list(&shape->floaters, nullptr, level + 1);
    }

    const uint8_t* at_;
    size_t remaining_;
};

} // namespace

size_t shape_entry_body_size(const ShapeRecord* shape)
{
    return size_t(kShapeHeaderSize) + point_bytes(shape->point_count) + kLinkSizeBytes +
           padded(link_text_size(shape));
}

// `out` needs room for shape_entry_body_size bytes; the result points just past them.
uint8_t* write_shape_entry_body(uint8_t* out, const ShapeRecord* shape)
{
    int16_t header_size = 0;
    write_shape_chunk(out, shape, &header_size);
    out += header_size;
    const size_t bytes = point_bytes(shape->point_count);
    const size_t held = shape->points != nullptr ? size_t(OktGetHandleSize(shape->points)) : 0;
    // Whole points alone are copied. A handle with 3 points under a point_count of 4 gives 3
    // copied points and 2 of zeros.
    const size_t copied = std::min(bytes, held - held % sizeof(ShapePoint));
    auto* mutable_shape = const_cast<ShapeRecord*>(shape);
    // The points lie in a handle whose block may move, so it is locked while copied from; the
    // answer tells unlock_shape what to restore.
    const bool locked = lock_shape(mutable_shape);
    if (copied > 0)
        copy_swapped_words(out, reinterpret_cast<const uint8_t*>(*shape->points), copied);
    unlock_shape(mutable_shape, locked);
    // Points the handle lacks (a shape without an outline) are written as zeros.
    std::memset(out + copied, 0, bytes - copied);
    out += bytes;
    const size_t link = link_text_size(shape);
    store_be16(out, uint16_t(link));
    out += kLinkSizeBytes;
    if (link > 0)
        std::memcpy(out, shape->link_text, link);
    // The padding byte is written too, so that no leftover memory gets into the blob.
    if (link % 2 != 0)
        out[link] = 0;
    return out + padded(link);
}

// `bytes` has to hold point_count + 1 points. The handle is stored without looking at an earlier
// one, so the shape should have none yet.
bool read_shape_points(ShapeRecord* shape, const uint8_t* bytes)
{
    const size_t count = point_bytes(shape->point_count) / sizeof(ShapePoint);
    shape->points = OktNewHandle(int32_t(count * sizeof(ShapePoint)));
    if (shape->points == nullptr) {
        // Without a handle the count goes to 0, so the shape does not claim points it lacks.
        shape->point_count = 0;
        return false;
    }
    copy_swapped_words(reinterpret_cast<uint8_t*>(*shape->points), bytes, count * sizeof(ShapePoint));
    return true;
}

bool read_shape_link_text(ShapeRecord* shape, const uint8_t* bytes, size_t size)
{
    // `size` has to be at least 1, or size - 1 would wrap. The smallest of three limits wins: a
    // length byte of 200 in a size of 11 gives at most 10 characters.
    const size_t length = std::min({size_t(bytes[0]), size - 1, size_t(kFloaterTextBytes - 1)});
    if (length == 0)
        return true;
    shape->link_text = reinterpret_cast<uint8_t*>(OktNewPtrClear(kFloaterTextBytes));
    if (shape->link_text == nullptr)
        return false;
    shape->link_text[0] = uint8_t(length);
    std::memcpy(shape->link_text + 1, bytes + 1, length);
    return true;
}

// A shape without children still adds 2 bytes for its empty list. `first` needs `count` shapes
// from it onward.
size_t shape_list_data_size(const ShapeRecord* first, int16_t count)
{
    size_t size = kCountBytes;
    const ShapeRecord* shape = first;
    for (int16_t i = 0; i < count; ++i, shape = next_shape(shape))
        size += shape_entry_body_size(shape) + shape_list_data_size(first_child(shape), child_count(shape));
    return size;
}

uint8_t* write_shape_list_data(uint8_t* destination, const ShapeRecord* first, int16_t count)
{
    store_be16(destination, uint16_t(count));
    destination += kCountBytes;
    const ShapeRecord* shape = first;
    for (int16_t i = 0; i < count; ++i, shape = next_shape(shape)) {
        destination = write_shape_entry_body(destination, shape);
        destination = write_shape_list_data(destination, first_child(shape), child_count(shape));
    }
    return destination;
}

OktHandle make_shape_list_data(const ShapeRecord* first, int16_t count)
{
    const size_t size = shape_list_data_size(first, count);
    // Handle sizes are 32-bit signed, so a larger total gives null here, as a failed allocation
    // does below. No message is shown; the caller owns the blob.
    if (size > size_t(INT32_MAX))
        return nullptr;
    (void)tile_cache_make_room(int32_t(size));
    OktHandle blob = OktNewHandle(int32_t(size));
    if (blob != nullptr)
        (void)write_shape_list_data(reinterpret_cast<uint8_t*>(*blob), first, count);
    return blob;
}

// On success the result points just past the list and *remaining holds what is left, so the caller
// can read on from there. On failure *remaining is unchanged.
const uint8_t* read_shape_list_data(const uint8_t* bytes, size_t* remaining, CircularList* list,
                                    ShapeListCallback callback)
{
    BlobReader reader(bytes, *remaining);
    if (!reader.list(list, callback, 0))
        return nullptr;
    *remaining = reader.remaining();
    return reader.at();
}

// A null blob gets the same message as a damaged one. Bytes left over after the list are no error,
// and the blob stays the caller's.
bool insert_path_data(OktHandle blob, CircularList* list, ShapeListCallback callback)
{
    size_t remaining = blob != nullptr ? size_t(OktGetHandleSize(blob)) : 0;
    const uint8_t* bytes = blob != nullptr ? reinterpret_cast<const uint8_t*>(*blob) : nullptr;
    if (bytes == nullptr || read_shape_list_data(bytes, &remaining, list, callback) == nullptr) {
        alert_message(kAlertShapeListDamaged);
        return false;
    }
    return true;
}
