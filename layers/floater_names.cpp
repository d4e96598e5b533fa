// Default, unique names of new floaters.
#include "layers/floater_tree.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "shell/front_document.h"

namespace {

constexpr int16_t kNameStringList = 1;
constexpr std::string_view kNumberMark = "%d";
constexpr size_t kCountedMax = 255;
// The first byte of the name field holds the length, which leaves one character less than its
// size.
constexpr size_t kFloaterNameMax = sizeof(FloaterRecord::name) - 1;

// The view points into the caller's bytes and copies nothing, so it is good only as long as they
// are.
std::string_view counted_view(const uint8_t* text)
{
    return std::string_view(reinterpret_cast<const char*>(text + 1), text[0]);
}

// What a name search collects: the pattern's two ends and the highest number
// found between them so far.
struct NameSearch {
    std::string_view prefix;
    std::string_view suffix;
    // -1 means that no matching name has been met, or none with a number of zero or more.
    int64_t highest = -1;
};

// The value of the decimal digits in `digits` (an optional sign, then digits,
// read as far as they go), or false when there are none. Values beyond the
// 32-bit range are held at its ends.
bool read_number(std::string_view digits, int64_t* value)
{
    size_t at = 0;
    bool negative = false;
    if (at < digits.size() && (digits[at] == '-' || digits[at] == '+'))
        negative = digits[at++] == '-';
    const size_t first_digit = at;
    int64_t result = 0;
    // The cap is applied at each digit, so a long run of digits cannot overflow 64 bits. It lies
    // one above INT32_MAX so that -2147483648 can still be reached.
    for (; at < digits.size() && digits[at] >= '0' && digits[at] <= '9'; ++at)
        result = std::min<int64_t>(result * 10 + (digits[at] - '0'), int64_t(INT32_MAX) + 1);
    // A sign alone, or no text at all, is not a number.
    if (at == first_digit)
        return false;
    *value = negative ? std::max<int64_t>(-result, INT32_MIN) : std::min<int64_t>(result, INT32_MAX);
    return true;
}

void note_name(FloaterRecord* floater, void* context)
{
    auto* search = static_cast<NameSearch*>(context);
    const std::string_view name = counted_view(floater->name);
    // Keeps prefix and suffix from overlapping. For the pattern "A%dA" the name "A" starts and
    // ends correctly, yet the length of its middle would come out below zero.
    if (name.size() < search->prefix.size() + search->suffix.size())
        return;
    if (!name.starts_with(search->prefix) || !name.ends_with(search->suffix))
        return;
    int64_t value = 0;
    const std::string_view middle =
        name.substr(search->prefix.size(), name.size() - search->prefix.size() - search->suffix.size());
    // Reading stops at the first character that is not a digit, so for "Layer %d" the name "Layer
    // 7 copy" counts as 7.
    if (read_number(middle, &value))
        search->highest = std::max(search->highest, value);
}

// `pattern` with its first "%d" replaced by `number`, cut to `limit` characters.
void write_name(std::string_view prefix, int32_t number, std::string_view suffix, uint8_t* out, size_t limit)
{
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%d", number);
    size_t size = 0;
    for (std::string_view part : {prefix, std::string_view(digits, size_t(length)), suffix}) {
        // `size` never passes `limit`, so the subtraction cannot wrap. The parts are served in
        // order, and what no longer fits is cut from the end.
        const size_t take = std::min(part.size(), limit - size);
        std::memcpy(out + 1 + size, part.data(), take);
        size += take;
    }
    out[0] = uint8_t(size);
}

int16_t unique_name(DocumentRecord* document, const uint8_t* pattern, uint8_t* out, size_t limit)
{
    const std::string_view text = counted_view(pattern);
    const size_t mark = text.find(kNumberMark);
    // A pattern without the mark is refused and `out` is left untouched.
    if (mark == std::string_view::npos)
        return -1;
    // The two ends are views into `pattern`, read again while `out` is being written, so the two
    // buffers must not overlap.
    NameSearch search{text.substr(0, mark), text.substr(mark + kNumberMark.size())};
    if (document != nullptr)
        for_each_floater(document, note_name, &search);
    // One above the highest, gaps not filled: with "Layer 1" and "Layer 4" the next is "Layer 5".
    // Numbering starts at 1 when nothing matches, and goes back to 1 when the highest cannot be
    // raised within 32 bits.
    const int32_t number =
        search.highest < 0 || search.highest >= INT32_MAX ? 1 : int32_t(search.highest + 1);
    write_name(search.prefix, number, search.suffix, out, limit);
    return 0;
}

int16_t name_string_for(int16_t type)
{
    switch (type) {
    case kFloaterImage:
        return kStringImageFloaterName;
    case kFloaterWaterColor:
        return kStringWaterColorLayerName;
    case kFloaterLiquidInk:
        return kStringLiquidInkLayerName;
    default:
        return 0;
    }
}

} // namespace

int16_t make_unique_floater_name(DocumentRecord* document, const uint8_t* pattern, uint8_t* out)
{
    // `out` needs 256 bytes: the length byte and up to 255 characters.
    return unique_name(document, pattern, out, kCountedMax);
}

void name_new_floater(FloaterRecord* floater)
{
    const int16_t item = name_string_for(floater->type);
    // Types without a default name, and calls with no front document, leave the floater's name as
    // it is.
    if (g_front_document == nullptr || item == 0)
        return;
    uint8_t pattern[256];
    OktGetIndString(pattern, kNameStringList, item);
    (void)unique_name(g_front_document, pattern, floater->name, kFloaterNameMax);
}
