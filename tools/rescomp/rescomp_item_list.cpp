// 'DITL': a dialog's items.
#include "tools/rescomp/rescomp_numbers.h"
#include "tools/rescomp/rescomp_parser.h"

#include <string_view>

namespace {

// The form of the data after an item's type byte; item_data chooses what to parse and write by it.
enum class ItemData : uint8_t { None, Text, Control, Icon, Picture };

struct ItemKind {
    std::string_view word;
    uint8_t kind; // the item type byte; +128 when disabled
    ItemData data;
};

constexpr ItemKind kItemKinds[] = {
    {"user", 0, ItemData::None},  {"button", 4, ItemData::Text},     {"checkbox", 5, ItemData::Text},
    {"radio", 6, ItemData::Text}, {"control", 7, ItemData::Control}, {"text", 8, ItemData::Text},
    {"edit", 16, ItemData::Text}, {"icon", 32, ItemData::Icon},      {"picture", 64, ItemData::Picture},
};
constexpr uint8_t kDisabled = 128;

// The table entry for the token's word, or null when it is no word or not an item name. The token
// is not consumed.
const ItemKind* item_kind(const Token& t)
{
    if (t.kind == Tok::Word)
        for (const ItemKind& k : kItemKinds)
            if (k.word == t.word)
                return &k;
    return nullptr;
}

// The bytes after the type byte: a length byte, the data, then a pad byte
// when the data are of odd length, so that every item starts on an even
// offset.
Result item_data(Parser& p, ItemData what, Body& body)
{
    std::vector<uint8_t>& data = body.data;
    // A lone zero length byte already leaves the next item on an even offset.
    if (what == ItemData::None) {
        data.push_back(0);
        return std::nullopt;
    }
    if (what == ItemData::Text) {
        std::string text;
        if (auto f = p.text(Charset::Windows1252, text))
            return f;
        // Padding the whole vector works because the 2-byte count and the 14 bytes before each
        // item's data are even: "Yes" gets a pad byte, "OK" none.
        put_counted(data, text);
        pad_even(data);
        return std::nullopt;
    }
    const uint32_t type = what == ItemData::Control ? kControlType
                          : what == ItemData::Icon  ? kIconType
                                                    : kPictureType;
    int16_t id = 0;
    if (auto f = p.reference(type, id, body))
        return f;
    // The data are just the 2-byte id, so no padding is needed.
    data.push_back(2);
    put_u16(data, uint16_t(id));
    return std::nullopt;
}

} // namespace

Result compile_item_list(Parser& p, int line, int16_t, Body& body)
{
    size_t count = 0;
    body.data = {0, 0}; // the count less one, set at the end
    for (; !p.at_block_end(); ++count) {
        const ItemKind* kind = item_kind(p.peek());
        if (!kind)
            return p.fail("an item (button, checkbox, radio, control, text, edit, icon, picture, user) or "
                          "'}' was expected");
        // Taken only after the word is recognised, so that a failure is reported at the offending
        // token.
        p.take();
        OktRect r;
        if (auto f = p.rect(r))
            return f;
        body.data.insert(body.data.end(), 4, 0);
        put_rect(body.data, r);
        // Kept as an index because later appends may move the vector's storage. "disabled" comes
        // after the item's data in the source, so the flag is added afterwards: a disabled button
        // becomes 4 + 128 = 132.
        const size_t typeAt = body.data.size();
        body.data.push_back(kind->kind);
        if (auto f = item_data(p, kind->data, body))
            return f;
        if (p.accept("disabled"))
            body.data[typeAt] |= kDisabled;
    }
    // An empty list would store 0 - 1, which wraps to 0xFFFF.
    if (count == 0)
        return Failure{line, "a 'DITL' resource needs at least one item"};
    // The largest count stores 0x7FFF, the highest value a signed 16-bit word holds.
    if (count > 0x8000)
        return Failure{line, "too many items in one list"};
    // High byte first: 3 items store 0, 2.
    body.data[0] = uint8_t((count - 1) >> 8);
    body.data[1] = uint8_t(count - 1);
    return std::nullopt;
}
