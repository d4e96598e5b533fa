// color/kromble_editor_model.cpp: what the Kromble editor knows without its
// dialog: the palette tables, the help index, the formula line's geometry,
// drops and deletions, the hint check's table and the load list's order.
#include "color/kromble_editor_internal.h"

#include <array>

#include "color/kromble_compiler.h"
#include "color/kromble_editor.h"
#include "platform/okt_resources.h"

namespace {

using E = KromblePaletteEntry;

// List 0: channels of image A and B and the components of the two colours
// (the inverted channels are not offered).
constexpr E kChannels[] = {
    {16, 0, 1},  {17, 0, 2},  {18, 0, 3},  {19, 0, 4},  {23, 0, 5},  {24, 0, 6},  {25, 0, 7},  {26, 0, 8},
    {27, 0, 9},  {28, 0, 10}, {29, 0, 11}, {30, 0, 12}, {31, 0, 13}, {32, 0, 14}, {33, 0, 15}, {37, 0, 16},
    {38, 0, 17}, {39, 0, 18}, {40, 0, 19}, {41, 0, 20}, {42, 0, 21}, {43, 0, 22}, {44, 0, 23}, {45, 0, 24},
    {46, 0, 25}, {47, 0, 26}, {51, 0, 27}, {52, 0, 28}, {53, 0, 29}, {54, 0, 30}, {55, 0, 31}, {56, 0, 32},
    {57, 0, 33}, {61, 0, 34}, {62, 0, 35}, {63, 0, 36},
};
// List 1: the nine operators, then the separators and parentheses.
constexpr E kOperators[] = {
    {7, 0, 38},  {8, 0, 39},  {9, 0, 40}, {10, 0, 41}, {11, 0, 42}, {12, 0, 43}, {13, 0, 44},
    {14, 0, 45}, {15, 0, 46}, {1, 0, 47}, {2, 0, 48},  {3, 0, 49},  {4, 0, 50},
};
// List 2: per-pixel values and functions.
constexpr E kFunctions[] = {
    {64, 0, 51}, {65, 0, 52}, {80, 0, 53}, {84, 0, 54}, {85, 0, 55}, {66, 0, 56},  {67, 0, 57},
    {68, 0, 58}, {69, 0, 59}, {70, 0, 60}, {71, 0, 61}, {72, 0, 62}, {73, 0, 63},  {74, 0, 64},
    {75, 0, 65}, {76, 0, 66}, {77, 0, 67}, {78, 0, 68}, {79, 0, 69}, {81, 0, 70},  {82, 0, 71},
    {83, 0, 72}, {86, 0, 73}, {87, 0, 89}, {88, 0, 90}, {89, 0, 91}, {90, 0, 104},
};
// List 3: numbers in 4.12 (0, 1, 2, 3, 4, 1/2, 1/3, 2/3, 1/4, 3/4, 0.1 ... 0.9
// without 0.5).
constexpr E kNumbers[] = {
    {6, 0, 74},    {6, 4096, 75}, {6, 8192, 92}, {6, 12288, 93}, {6, 16384, 94}, {6, 2048, 76},
    {6, 1365, 77}, {6, 2731, 78}, {6, 1024, 79}, {6, 3072, 80},  {6, 410, 81},   {6, 819, 82},
    {6, 1229, 83}, {6, 1638, 84}, {6, 2458, 85}, {6, 2867, 86},  {6, 3277, 87},  {6, 3686, 88},
};
// List 4: the nine variables, known by their names.
constexpr E kVariables[] = {
    {5, 0, 95},  {5, 0, 96},  {5, 0, 97},  {5, 0, 98},  {5, 0, 99},
    {5, 0, 100}, {5, 0, 101}, {5, 0, 102}, {5, 0, 103},
};

// The position here is the list number that callers pass to kromble_palette_entries and that
// kromble_build_palette stores in each token, so the order must not change. The spans view
// constant tables and stay valid for the whole run.
constexpr std::array<std::span<const E>, kKrombleListCount> kPalettes{kChannels, kOperators, kFunctions,
                                                                      kNumbers, kVariables};

// Help entry of each token code (codes 0..90).
constexpr std::array<uint8_t, kKrombleHelpIndexSize> kHelpIndex = [] {
    // Starts at 0 throughout, so a code that no palette offers has no help. Number and variable
    // tokens are skipped because many entries share one code there, and the last one's name would
    // win. Elsewhere the name entry doubles as the help entry: code 16 gives 1, code 87 gives 89.
    // A new palette code must stay below kKrombleHelpIndexSize.
    std::array<uint8_t, kKrombleHelpIndexSize> t{};
    for (const std::span<const E> list : kPalettes)
        for (const E& e : list)
            if (e.code != kKrombleNumberToken && e.code != kKrombleVariableToken)
                t[size_t(e.code)] = uint8_t(e.name_entry);
    return t;
}();

} // namespace

int32_t kromble_help_index(int32_t code)
{
    if (code < 0 || code >= kKrombleHelpIndexSize)
        return 0;
    return kHelpIndex[size_t(code)];
}

std::span<const KromblePaletteEntry> kromble_palette_entries(int32_t list)
{
    if (list < 0 || list >= kKrombleListCount)
        return {};
    return kPalettes[size_t(list)];
}

void kromble_build_palette(int32_t list, CircularList* out)
{
    // Links the head afresh without freeing anything, which is why the caller must pass a list
    // that holds no tokens.
    list_init(out);
    for (const E& e : kromble_palette_entries(list)) {
        uint8_t name[256] = {};
        OktGetIndString(name, kKrombleTokenNameList, e.name_entry);
        if (KrombleToken* token = kromble_new_token(e.code, e.value, name, uint8_t(list)))
            kromble_append_token(out, token);
    }
}

int32_t kromble_visible_rows(int32_t height)
{
    // One pixel of the height is not available to rows: 61 pixels show 5 rows of 12, but 60 show
    // only 4.
    return height > 0 ? (height - 1) / kKrombleRowHeight : 0;
}

int32_t kromble_fit_first_row(int32_t first, int32_t visible, int32_t count)
{
    // With 10 rows of which 5 show, a first row of 7 becomes 5. With 3 rows and 5 showing, 2
    // becomes -2, which the return raises to 0.
    if (first > 0 && first + visible > count)
        first = count - visible;
    return first < 0 ? 0 : first;
}

KrombleToken* kromble_token_at(CircularList* list, int32_t index)
{
    if (list_is_empty(list) || index < 0)
        return nullptr;
    // Counts index down to 0 along the ring; coming back to the head means the index lies past the
    // last token.
    for (CircularList* node = list->next; node != list; node = node->next)
        if (index-- == 0)
            return kromble_token_of(node);
    return nullptr;
}

const KrombleToken* kromble_token_at(const CircularList* list, int32_t index)
{
    // Casting const away is harmless here because the other overload only reads the list, and the
    // result is handed out as const again.
    return kromble_token_at(const_cast<CircularList*>(list), index);
}

int32_t kromble_index_of(const CircularList* list, const KrombleToken* token)
{
    if (list_is_empty(list))
        return -1;
    int32_t index = 0;
    // Compares addresses, not contents, so a copy with the same code and value is not found.
    for (const CircularList* node = list->next; node != list; node = node->next, ++index)
        if (kromble_token_of(node) == token)
            return index;
    return -1;
}

std::vector<int16_t> kromble_token_starts(std::span<const int16_t> widths, int16_t left)
{
    std::vector<int16_t> starts;
    starts.reserve(widths.size());
    // Tokens adjoin without spacing: left 10 and widths 20 and 30 give starts 14 and 34.
    int32_t x = left + 4;
    for (const int16_t w : widths) {
        starts.push_back(int16_t(x));
        x += w;
    }
    return starts;
}

int32_t kromble_drop_gap(std::span<const int16_t> starts, std::span<const int16_t> widths, int16_t h)
{
    for (size_t i = 0; i < starts.size() && i < widths.size(); ++i)
        if (starts[i] + widths[i] / 2 + 1 > h)
            return int32_t(i);
    return int32_t(starts.size());
}

int32_t kromble_token_under(std::span<const int16_t> starts, std::span<const int16_t> widths, int16_t h)
{
    for (size_t i = 0; i < starts.size() && i < widths.size(); ++i)
        if (h >= starts[i] && h < starts[i] + widths[i])
            return int32_t(i);
    return -1;
}

void kromble_deselect_all(CircularList* list)
{
    if (list_is_empty(list))
        return;
    for (CircularList* node = list->next; node != list; node = node->next)
        kromble_token_of(node)->selected = 0;
}

namespace {

// The node a token inserted at `gap` goes after.
CircularList* node_before_gap(CircularList* formula, int32_t gap)
{
    // Inserting after the head puts a token first. A gap past the end falls back to the last node,
    // which in an empty list is the head itself, so the head must already be linked.
    if (gap <= 0)
        return formula;
    KrombleToken* before = kromble_token_at(formula, gap - 1);
    return before != nullptr ? &before->link : formula->previous;
}

} // namespace

bool kromble_insert_copy(CircularList* formula, const KrombleToken& token, int32_t gap)
{
    if (formula->next == nullptr)
        list_init(formula);
    // Copied before anything else is touched, so that running out of memory leaves both the
    // formula and its selection as they were. The source may itself be a token of this formula.
    KrombleToken* copy = kromble_copy_token(token, true);
    if (copy == nullptr)
        return false;
    kromble_deselect_all(formula);
    copy->selected = 1;
    list_insert_after(node_before_gap(formula, gap), &copy->link);
    return true;
}

bool kromble_drop_formula_token(CircularList* formula, int32_t index, int32_t gap, bool copy)
{
    KrombleToken* token = kromble_token_at(formula, index);
    if (token == nullptr)
        return false;
    if (copy)
        return kromble_insert_copy(formula, *token, gap);
    // These two gaps are the token's own left and right edges. For index + 1 the node before the
    // gap would be the token itself, and it can't be linked after itself.
    if (gap == index || gap == index + 1)
        return false;
    // Looked up while the token is still in place, because gap counts positions with it included.
    // Moving index 0 to gap 3 in A B C D finds C and gives B C A D; unlinking first would find D
    // instead.
    CircularList* after = node_before_gap(formula, gap);
    list_unlink(&token->link);
    list_insert_after(after, &token->link);
    return true;
}

bool kromble_delete_selected(CircularList* formula)
{
    if (list_is_empty(formula))
        return false;
    CircularList removed;
    list_init(&removed);
    for (CircularList* node = formula->next; node != formula;) {
        // Read before the node may be unlinked and relinked into the removed list, after which its
        // next no longer leads through the formula.
        CircularList* next = node->next;
        if (kromble_token_of(node)->selected != 0) {
            list_unlink(node);
            list_insert_after(removed.previous, node);
        }
        node = next;
    }
    // Must be taken before the removed tokens are freed, since it reads that list.
    const bool any = !list_is_empty(&removed);
    kromble_free_tokens(&removed);
    return any;
}

namespace {

// The hint for a separator or open parenthesis after `previous`, 0 for none.
int16_t hint_after(int16_t previous)
{
    switch (previous) {
    case kKrombleCloseParenthesis:
        return 21;
    case kKrombleAssignment:
        return 25;
    case kKrombleAddition:
        return 22;
    case kKrombleMultiplication:
        return 23;
    case kKrombleDivision:
        return 24;
    case kKrombleAddTo:
        return 26;
    case kKrombleSubtractFrom:
        return 27;
    case kKrombleMultiplyBy:
        return 28;
    case kKrombleDivideBy:
        return 29;
    default:
        return 0;
    }
}

} // namespace

KrombleHint kromble_formula_hint(std::span<const int16_t> codes, std::span<const int16_t> widths,
                                 int16_t left)
{
    // x is the left edge of the current token, laid out as in kromble_token_starts, and after is
    // its right edge.
    int32_t x = left + 4;
    for (size_t i = 0; i < codes.size() && i < widths.size(); ++i) {
        const int16_t code = codes[i];
        const int16_t after = int16_t(x + widths[i]);
        // The end token closes the scan, so tokens behind it earn no hint.
        if (code == kKrombleEnd)
            return {};
        const bool separator = code == kKrombleArgumentSeparator;
        if (separator || code == kKrombleOpenParenthesis) {
            // With nothing before it, the token earns a hint of its own: a parenthesis is marked
            // at its left edge, a separator at its right.
            if (i == 0)
                return separator ? KrombleHint{32, after} : KrombleHint{30, int16_t(x)};
            // Only the token directly before matters. With left 10, a multiplication 20 wide and
            // then a separator 12 wide give entry 23 at x = 46. When the token before earns no
            // hint, the scan goes on.
            if (const int16_t entry = hint_after(codes[i - 1]))
                return {entry, after};
        }
        x = after;
    }
    return {};
}

bool kromble_name_less(const uint8_t* a, const uint8_t* b)
{
    const int n = a[0] < b[0] ? a[0] : b[0];
    for (int i = 1; i <= n; ++i)
        if (a[i] != b[i])
            return int8_t(a[i]) < int8_t(b[i]);
    // Reached when the shorter name matches throughout, so the lengths decide. Equal names give
    // false, as a sort's ordering requires.
    return a[0] < b[0];
}

int32_t kromble_help_previous(int32_t entry)
{
    // Entry 0, the blank help, also steps to 1.
    return entry <= 1 ? 1 : entry - 1;
}

int32_t kromble_help_next(int32_t entry)
{
    return entry >= kKrombleHelpLastEntry ? kKrombleHelpLastEntry : entry + 1;
}
