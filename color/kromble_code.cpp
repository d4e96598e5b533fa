/*
 * Builds, copies, links and frees formula tokens, and converts a token list to and from its stored
 * bytes. Tokens are heap objects owned by the circular list they hang in, so kromble_free_tokens
 * is the counterpart of kromble_new_token and kromble_copy_token. Writing and reading both go
 * through transfer_kromble_token, which keeps the two directions in one field order. Reading
 * builds a private list first and hands it over once it is complete.
 */
#include "color/kromble_code.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "toolkit/be_io.h"

namespace {

// Attribute of each opcode: computing opcodes fill their destination's slot
// and store through it; move only stores; swap stores through its sources.
constexpr uint8_t kKrombleOpcodeAttributes[kKrombleOpcodeCount] = {
    0, 2, 0, 3, 3, 3, 3, 3, 3, 3, // 0 none, move, swap, add ... max
    0, 3, 3, 3, 3, 3, 3, 3, 3, 3, // 10 none, sqrt ... cosine wave
    3, 0, 0, 0, 0, 3, 3, 3, 3, 3, // 20 angle, 21-24 none, step ... frac
    0, 0, 0,
};

// Runs the real transfer over a counting io at compile time, so a field added to the transfer
// without changing the 46 breaks the build.
constexpr std::size_t kromble_token_wire_size()
{
    WireSize io;
    KrombleToken token;
    transfer_kromble_token(io, token);
    return io.bytes_counted;
}
static_assert(kromble_token_wire_size() == kKrombleTokenWireSize, "the stored token is 46 bytes");

void kromble_cut_name(uint8_t name[32])
{
    // A stored length byte can be as high as 255 while only 31 characters follow it; uncut, a
    // later read of the name would run past the array.
    name[0] = std::min<uint8_t>(name[0], kKrombleNameMax);
}

} // namespace

uint8_t kromble_opcode_attribute(int16_t opcode)
{
    return opcode >= 0 && opcode < kKrombleOpcodeCount ? kKrombleOpcodeAttributes[opcode] : 0;
}

KrombleToken* kromble_new_token(int16_t code, int16_t value, const uint8_t* name, uint8_t list)
{
    auto* token = new (std::nothrow) KrombleToken;
    if (token == nullptr)
        return nullptr;
    token->code = code;
    token->value = value;
    token->list = list;
    if (name != nullptr) {
        const uint8_t length = std::min<uint8_t>(name[0], kKrombleNameMax);
        token->name[0] = length;
        std::memcpy(token->name + 1, name + 1, length);
    }
    return token;
}

KrombleToken* kromble_copy_token(const KrombleToken& token, bool deselect)
{
    auto* copy = new (std::nothrow) KrombleToken(token);
    if (copy == nullptr)
        return nullptr;
    // The copy constructor also copied the links, which still point into the original's list.
    copy->link = CircularList{};
    if (deselect)
        copy->selected = 0;
    return copy;
}

void kromble_append_token(CircularList* list, KrombleToken* token)
{
    if (list->next == nullptr)
        list_init(list);
    // In a circular list the head's previous node is the last one, or the head itself when empty.
    list_insert_after(list->previous, &token->link);
}

void kromble_free_tokens(CircularList* list)
{
    if (list->next == nullptr) {
        list_init(list);
        return;
    }
    while (list->next != list) {
        CircularList* node = list->next;
        list_unlink(node);
        delete kromble_token_of(node);
    }
}

std::vector<uint8_t> kromble_write_formula(const CircularList* formula)
{
    // The count is stored as a signed 16-bit number.
    const int32_t count = std::min<int32_t>(list_count(formula), 32767);
    std::vector<uint8_t> out;
    out.reserve(2 + kKrombleTokenWireSize * size_t(count));
    BeWriter writer(out);
    writer.i16(int16_t(count));
    const CircularList* node = formula->next;
    for (int32_t i = 0; i < count; ++i, node = node->next) {
        KrombleToken token = *kromble_token_of(node);
        transfer_kromble_token(writer, token);
    }
    return out;
}

bool kromble_read_formula(std::span<const uint8_t> bytes, CircularList* out)
{
    BeReader reader(bytes);
    const int16_t count = reader.i16();
    // A count of 3 needs 138 bytes after the count itself; surplus bytes are ignored.
    if (!reader.ok() || count < 0 || size_t(count) * kKrombleTokenWireSize > reader.remaining())
        return false;
    // Gathering on a local head keeps `out` unchanged if an allocation fails halfway.
    CircularList read;
    list_init(&read);
    for (int16_t i = 0; i < count; ++i) {
        auto* token = new (std::nothrow) KrombleToken;
        if (token == nullptr) {
            kromble_free_tokens(&read);
            return false;
        }
        transfer_kromble_token(reader, *token);
        kromble_cut_name(token->name);
        kromble_append_token(&read, token);
    }
    if (out->next == nullptr)
        list_init(out);
    // Each node is relinked behind the current tail, which keeps the stored order and leaves the
    // local head empty.
    while (read.next != &read) {
        CircularList* node = read.next;
        list_unlink(node);
        list_insert_after(out->previous, node);
    }
    return true;
}
