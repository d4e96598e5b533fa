// fileio/quantizer_table.cpp: the median cut that builds a colour table from
// the histogram.
#include <algorithm>

#include "fileio/color_quantizer.h"
#include "fileio/color_quantizer_internal.h"
#include "platform/okt_memory.h"
#include "shell/alerts.h"

namespace {

// Population of every slab of the box across `axis`, from its low index.
void slab_populations(const QuantizerHistogram& h, const ColorBox& box, int axis, uint64_t* slabs)
{
    // slabs is indexed from the box's low edge and needs high - low + 1 elements.
    const int32_t low = box.low[axis];
    for (int32_t i = low; i <= box.high[axis]; ++i)
        slabs[i - low] = 0;
    for_each_box_cell(h, box, [&](int32_t r, int32_t g, int32_t b, uint16_t count) {
        const int32_t at[3] = {r, g, b};
        slabs[at[axis] - low] += count;
    });
}

void shrink_and_score(const QuantizerHistogram& h, ColorBox& box)
{
    // Each axis is narrowed within the ranges already narrowed before it. Scoring comes last
    // because it reads the final ranges, and it needs box.population set by the caller.
    for (int axis = 0; axis < 3; ++axis)
        quantizer_shrink_box(h, box, axis);
    quantizer_box_score(h, box);
}

// Only leaves compete; a box with children is just walked through. With equal scores the leaf
// visited later wins, because of the >=.
void pick_in(ColorBox* box, ColorBox*& best)
{
    if (box->children[0] != nullptr) {
        pick_in(box->children[0], best);
        pick_in(box->children[1], best);
        return;
    }
    if (box->splittable && (best == nullptr || box->score >= best->score))
        best = box;
}

struct LeafRgb {
    int32_t channel[3] = {0, 0, 0};
};

// The colour of a leaf: black and white for the corner boxes, a dominant
// cell's centre, or else the population-weighted mean.
LeafRgb leaf_colour(const QuantizerHistogram& h, const ColorBox& box)
{
    // Black is tested first, so a box that touches both corners comes out black.
    const int32_t top = h.levels() - 1;
    if (box.low[0] == 0 && box.low[1] == 0 && box.low[2] == 0)
        return {};
    if (box.high[0] == top && box.high[1] == top && box.high[2] == top)
        return {{255, 255, 255}};
    const uint64_t population = box.population;
    bool dominant = false;
    LeafRgb colour;
    uint64_t sums[3] = {0, 0, 0};
    for_each_box_cell(h, box, [&](int32_t r, int32_t g, int32_t b, uint16_t count) {
        // Dominant means more than 40 percent: of 100 pixels, 41 are enough and 40 are not. If two
        // cells qualify, the first visited is used.
        if (!dominant && uint64_t(count) * 10 > population * 4) {
            dominant = true;
            // The half bit is clear in every multiple of step, so the OR adds it: with 32 levels,
            // index 3 gives 24 | 4 = 28.
            const int32_t step = 256 / h.levels(), half = 128 / h.levels();
            colour = {{r * step | half, g * step | half, b * step | half}};
        }
        sums[0] += uint64_t(count) * uint64_t(r);
        sums[1] += uint64_t(count) * uint64_t(g);
        sums[2] += uint64_t(count) * uint64_t(b);
    });
    if (dominant || population == 0)
        return colour;
    // The mean index is scaled so that the top index maps to 255: with 32 levels, 100 pixels
    // summing to 1550 give 255 x 1550 / 3100 = 127.
    for (int c = 0; c < 3; ++c)
        colour.channel[c] = int32_t(std::min<uint64_t>(255, 255 * sums[c] / (population * uint64_t(top))));
    return colour;
}

// Writes the table entries in the order the leaves come.
struct EntryWriter {
    OktColorTable* table;
    int32_t next;
    int32_t last;
    bool upward = true;

    void write(const LeafRgb& colour)
    {
        OktRGBColor& rgb = table->ctTable[next].rgb;
        rgb.red = uint16_t(colour.channel[0] << 8);
        rgb.green = uint16_t(colour.channel[1] << 8);
        rgb.blue = uint16_t(colour.channel[2] << 8);
        if (!upward) {
            --next;
        } else if (++next == 128) {
            next = last;
            upward = false;
        }
    }
};

// Visits the lower child before the upper one, which fixes the order of the table entries.
void assign_in(const QuantizerHistogram& h, const ColorBox* box, EntryWriter& out)
{
    if (box->children[0] != nullptr) {
        assign_in(h, box->children[0], out);
        assign_in(h, box->children[1], out);
        return;
    }
    out.write(leaf_colour(h, *box));
}

// ctSize is the entry count less one, hence the + 1.
bool table_fits(OktColorTableHandle table, int16_t first, int16_t count)
{
    return table != nullptr && *table != nullptr && count >= 1 && first >= 0 &&
           int32_t(first) + count <= int32_t((*table)->ctSize) + 1;
}

// Disposes of the whole pool at once. The boxes' child pointers lead into it, so no box may be
// used after build_color_table returns.
struct PoolDeleter {
    ColorBox* nodes;
    ~PoolDeleter() { OktDisposePtr(nodes); }
};

} // namespace

ColorBox* quantizer_pick_box(ColorBox* root)
{
    ColorBox* best = nullptr;
    pick_in(root, best);
    return best;
}

// Cuts a leaf near its median along the axis that scoring chose and hangs the two halves under it.
// On false the box is unchanged and still a leaf.
bool quantizer_split_box(const QuantizerHistogram& h, ColorBox& box, ColorBoxPool& pool)
{
    if (box.axis == kAxisNone || !box.splittable)
        return false;
    if (pool.capacity - pool.used < 2) {
        alert_message(kAlertQuantizerMemory);
        return false;
    }
    const int axis = box.axis;
    // Box indices are bytes, so 256 slabs cover any range.
    uint64_t slabs[256];
    slab_populations(h, box, axis, slabs);
    const int32_t base = box.low[axis];
    int32_t low = box.low[axis], high = box.high[axis];
    while (low < high && slabs[low - base] == 0)
        ++low;
    while (high > low && slabs[high - base] == 0)
        --high;

    // Finds the first slab where the running count passes half. Slabs of 10, 50 and 40 stop at the
    // second with 60, giving halves of 60 and 40.
    uint64_t running = 0;
    int32_t k = low;
    for (; k <= high; ++k) {
        running += slabs[k - base];
        if (running > box.population / 2)
            break;
    }
    k = std::min(k, high);
    // The upper half must keep at least one slab, so the cut moves back one when it took
    // everything. Slabs of 10 and 90 stop at the last with 100, and stepping back leaves 10 and
    // 90.
    if ((running == box.population && k > low) || k == high) {
        running -= slabs[k - base];
        --k;
    }

    ColorBox* lower = pool.take();
    ColorBox* upper = pool.take();
    *lower = ColorBox{};
    *upper = ColorBox{};
    for (int c = 0; c < 3; ++c) {
        lower->low[c] = upper->low[c] = box.low[c];
        lower->high[c] = upper->high[c] = box.high[c];
    }
    lower->low[axis] = uint8_t(low);
    lower->high[axis] = uint8_t(k);
    upper->low[axis] = uint8_t(k + 1);
    upper->high[axis] = uint8_t(high);
    // running holds exactly the pixels up to k, so the two populations add up to the parent's.
    lower->population = running;
    upper->population = box.population - running;
    // Set before scoring, which clears it again for a half that cannot be divided.
    lower->splittable = upper->splittable = 1;
    shrink_and_score(h, *lower);
    shrink_and_score(h, *upper);
    // Having children turns the box into an inner node that pick_in no longer offers.
    box.children[0] = lower;
    box.children[1] = upper;
    box.splittable = 0;
    return true;
}

void quantizer_assign_colours(const QuantizerHistogram& h, const ColorBox* root, OktColorTable* table,
                              int16_t first, int16_t count)
{
    EntryWriter out{table, first, int32_t(first) + count - 1};
    assign_in(h, root, out);
}

bool build_color_table(OktColorTableHandle table, int16_t first, int16_t count, int16_t bits)
{
    const QuantizerHistogram& h = quantizer_histogram();
    if (h.cells == nullptr || h.bits != bits || !table_fits(table, first, count))
        return false;
    ColorBoxPool pool;
    // The root plus two boxes for each of at most count - 1 splits makes 2 x count - 1, so 256
    // colours use up to 511 of 517 nodes.
    pool.capacity = 2 * int32_t(count) + 5;
    pool.nodes = reinterpret_cast<ColorBox*>(OktNewPtr(pool.capacity * int32_t(sizeof(ColorBox))));
    if (pool.nodes == nullptr)
        return false;
    const PoolDeleter release{pool.nodes};

    ColorBox* root = pool.take();
    *root = ColorBox{};
    root->high[0] = root->high[1] = root->high[2] = uint8_t(h.levels() - 1);
    root->splittable = 1;
    root->population = h.total;
    shrink_and_score(h, *root);
    // Each split adds one leaf, so there are never more than count. Stopping early is no failure:
    // the leaves so far are written and the remaining entries keep their old colours.
    for (int32_t i = 1; i < count; ++i) {
        ColorBox* box = quantizer_pick_box(root);
        if (box == nullptr || !quantizer_split_box(h, *box, pool))
            break;
    }
    // The table handle is dereferenced only here, after the pool has been allocated.
    quantizer_assign_colours(h, root, *table, first, count);
    return true;
}
