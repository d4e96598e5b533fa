// The nozzle library's arithmetic: scaled sizes, the check-out scale, the
// nozzle body's head, the library name's recorded form and the check-out note.
#include "materials/nozzle_library.h"

#include <algorithm>
#include <cstring>

#include "materials/library_body.h"
#include "media/nozzle.h"
#include "platform/okt_resources.h"
#include "toolkit/be_io.h"

namespace {

// round(scale x value) for a 16.16 scale, in 64 bits.
int64_t nozzle_fixed_round(int32_t scale, int32_t value)
{
    // The 64-bit product can't overflow for two 32-bit factors. Adding 0x8000, half of one 16.16
    // unit, before the shift rounds to the nearest whole: scale 0x8000 (one half) times 5 gives
    // 163840, plus 32768 is 196608, and the shift gives 3.
    return (int64_t(scale) * value + 0x8000) >> 16;
}

// `index` counts words, not bytes, so word 5 of the head starts at byte 20.
void nozzle_put_word(uint8_t* out, int index, int32_t value)
{
    store_be32(out + 4 * index, uint32_t(value));
}

int32_t nozzle_get_word(const uint8_t* in, int index)
{
    return int32_t(load_be32(in + 4 * index));
}

bool nozzle_side_ok(int32_t side)
{
    return side >= 1 && side <= kNozzleLibraryMaxSide;
}

// Replaces `name` by list 3 entry `to` when it equals entry `from` exactly.
void nozzle_swap_alias(const uint8_t* name, uint8_t* out, int16_t from, int16_t to)
{
    // The entry is read and compared before `out` is written, and the plain copy is a memmove, so
    // `out` may be the same buffer as `name`. It needs room for the list entry, which can be
    // longer than `name`.
    uint8_t alias[256] = {};
    OktGetIndString(alias, 3, from);
    if (alias[0] == name[0] && std::memcmp(alias + 1, name + 1, name[0]) == 0)
        OktGetIndString(out, 3, to);
    else
        std::memmove(out, name, size_t(name[0]) + 1);
}

} // namespace

// Writes eleven big-endian words that decode_nozzle_body_head reads back by the same indexes. The
// picture has height before width, but the item has width before height; change both functions
// together.
void encode_nozzle_body_head(const NozzleBodyHead& head, uint8_t out[kNozzleBodyHeadBytes])
{
    std::memset(out, 0, kNozzleBodyHeadBytes);
    nozzle_put_word(out, 0, head.height);
    nozzle_put_word(out, 1, head.width);
    nozzle_put_word(out, 2, head.item_width);
    nozzle_put_word(out, 3, head.item_height);
    nozzle_put_word(out, 4, head.ranks);
    for (int rank = 0; rank < 3; ++rank)
        nozzle_put_word(out, 5 + rank, head.rank_items[rank]);
    nozzle_put_word(out, 8, head.columns);
    nozzle_put_word(out, 9, head.rows);
    nozzle_put_word(out, 10, head.use_brush_grid);
}

bool decode_nozzle_body_head(const uint8_t* body, size_t size, NozzleBodyHead* head)
{
    if (body == nullptr || size < size_t(kNozzleBodyHeadBytes) || size > size_t(kLibraryBodySizeLimit))
        return false;
    // Fields go into a local first, so `*head` keeps its old value when a later test fails.
    NozzleBodyHead read;
    read.height = nozzle_get_word(body, 0);
    read.width = nozzle_get_word(body, 1);
    read.item_width = nozzle_get_word(body, 2);
    read.item_height = nozzle_get_word(body, 3);
    read.ranks = nozzle_get_word(body, 4);
    for (int rank = 0; rank < 3; ++rank)
        read.rank_items[rank] = nozzle_get_word(body, 5 + rank);
    read.columns = nozzle_get_word(body, 8);
    read.rows = nozzle_get_word(body, 9);
    read.use_brush_grid = nozzle_get_word(body, 10);
    // The sides are bounded before they are multiplied below, which also keeps negative values out
    // of the unsigned product.
    if (!nozzle_side_ok(read.height) || !nozzle_side_ok(read.width))
        return false;
    // The cells follow the head at four bytes a pixel, with no slack: a picture 60 high and 100
    // wide needs exactly 24000 bytes after the head.
    if (uint64_t(size) != uint64_t(kNozzleBodyHeadBytes) + uint64_t(read.height) * uint64_t(read.width) * 4u)
        return false;
    // This limits `ranks` to 1 to 3, which the loop below relies on when it indexes `rank_items`.
    if (!nozzle_description_acceptable(read.ranks, read.item_height, read.item_width, read.height,
                                       read.width))
        return false;
    // The hose reads cells by these counts: they must lie in the picture,
    // and the items of the ranks in use must have cells.
    if (read.columns < 1 || read.rows < 1 || int64_t(read.columns) * read.item_width > read.width ||
        int64_t(read.rows) * read.item_height > read.height)
        return false;
    int64_t items = 1;
    for (int rank = 0; rank < read.ranks; ++rank) {
        if (read.rank_items[rank] < 1 || read.rank_items[rank] > kNozzleMaxRankCount)
            return false;
        items *= read.rank_items[rank];
    }
    // With two ranks of 3 and 4 items the product is 12, so a grid of 5 columns and 2 rows is
    // refused. Counts beyond `ranks` are not looked at.
    if (items > int64_t(read.columns) * read.rows)
        return false;
    *head = read;
    return true;
}

bool nozzle_description_acceptable(int32_t ranks, int32_t item_height, int32_t item_width, int32_t height,
                                   int32_t width)
{
    if (ranks < 1 || ranks > 3 || item_height < 1 || item_width < 1)
        return false;
    // Whole division: an item 60 wide in a picture 50 wide gives 0 columns and is refused.
    return width / item_width >= 1 && height / item_height >= 1;
}

// Scales one cell and multiplies by the grid, so the cells stay equal in size. A picture 200 wide
// with items 60 wide has 3 columns; at half scale a cell is 30 and the new width 90, the 20 spare
// pixels being dropped.
bool nozzle_scaled_size(int32_t height, int32_t width, int32_t item_height, int32_t item_width, int32_t scale,
                        NozzleScaledSize* out)
{
    if (item_height < 1 || item_width < 1 || height < item_height || width < item_width)
        return false;
    NozzleScaledSize size;
    size.columns = width / item_width;
    size.rows = height / item_height;
    // A very small scale would round a cell to 0, so each side is held to at least 1.
    const int64_t cell_height = std::max<int64_t>(1, nozzle_fixed_round(scale, item_height));
    const int64_t cell_width = std::max<int64_t>(1, nozzle_fixed_round(scale, item_width));
    size.height = int32_t(std::min<int64_t>(kNozzleLibraryMaxSide, size.rows * cell_height));
    size.width = int32_t(std::min<int64_t>(kNozzleLibraryMaxSide, size.columns * cell_width));
    // Taken from the final sides, since the limit above may have made the cells smaller than the
    // scale asked for.
    size.item_height = size.height / size.rows;
    size.item_width = size.width / size.columns;
    *out = size;
    return true;
}

// 33 percent gives 21626.88, and the added half makes it 21627. A percent outside the limits
// leaves `*scale` untouched.
bool check_out_scale_from_percent(int32_t percent, int32_t* scale)
{
    if (percent < kCheckOutPercentMin || percent > kCheckOutPercentMax)
        return false;
    *scale = int32_t(double(percent) * 0.01 * 65536.0 + 0.5);
    return true;
}

// Rounds to the nearest percent, so 21627 comes back as 33: 2162700 plus 32768, shifted, is 33.
int32_t check_out_percent_from_scale(int32_t scale)
{
    return int32_t((int64_t(scale) * 100 + 0x8000) >> 16);
}

void nozzle_name_for_recording(const uint8_t* name, uint8_t* out)
{
    nozzle_swap_alias(name, out, kNozzleDefaultNameString, kNozzleRecordedNameString);
}

// The reverse of nozzle_name_for_recording: the same swap with the two list entries exchanged.
// Other names pass through unchanged.
void nozzle_name_for_playback(const uint8_t* name, uint8_t* out)
{
    nozzle_swap_alias(name, out, kNozzleRecordedNameString, kNozzleDefaultNameString);
}

std::string nozzle_check_out_note(int32_t ranks, const int32_t rank_items[3], int32_t item_height,
                                  int32_t item_width)
{
    NozzleDescription description;
    // The library state starts with 0 ranks; the clamp turns that into 1, so the description has
    // at least one rank.
    description.ranks = int16_t(std::clamp<int32_t>(ranks, 1, 3));
    for (int rank = 0; rank < 3; ++rank)
        description.counts[rank] = int16_t(rank_items[rank]);
    description.cell_height = int16_t(item_height);
    description.cell_width = int16_t(item_width);
    return format_nozzle_description(description);
}
