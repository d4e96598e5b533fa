// 'P3PA' palettes: the header, the palette's radio groups and objects, and
// its states with theirs, written in the stored order whatever the order of
// the source.
#include "tools/rescomp/rescomp_numbers.h"
#include "tools/rescomp/rescomp_palette_classes.h"
#include "tools/rescomp/rescomp_parser.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <set>

namespace {

// Places written directly instead of through a named field. The name field of 60 bytes includes
// its length byte, so the characters take at most 59 bytes, from offset 67 to 125.
constexpr size_t kPaletteNumberOffset = 8, kHeaderNameOffset = 66, kHeaderNameField = 60,
                 kStateNumberOffset = 8;
constexpr int16_t kMenuBarType = 26;

// The groups and objects of the palette itself or of one state.
struct Level {
    // Kept apart because the source may mix groups and objects, while the output puts a level's
    // groups before its objects.
    std::vector<uint8_t> groups, objects;
    int64_t group_count = 0, object_count = 0;
};

// A menu bar whose title spacing is left to the palette's width, known only
// once the whole block is read.
struct SpacingFixup {
    size_t level; // 0 the palette, k the k-th state
    // Counted from the start of that level's `objects`, which may still grow and move.
    size_t offset;
};

// Bytes a patch overwrites in the finished resource.
struct Patch {
    // Kept for the failure message, as the patch can be checked only once the full size is known.
    int line;
    int64_t offset;
    std::vector<uint8_t> bytes;
};

// Compiles one palette: run() reads the block into levels and state records, and assemble() joins
// them. Counts, object ids, fixups and patches build up along the way, so an instance serves for a
// single palette.
class PaletteCompiler {
  public:
    PaletteCompiler(Parser& p, Body& body) : p_(p), body_(body), levels_(1) {}

    Result run(int line, int16_t id)
    {
        if (body_.name.size() > kHeaderNameField - 1)
            return Failure{line, "a palette name holds at most 59 characters, not " +
                                     std::to_string(body_.name.size())};
        std::vector<uint8_t> header;
        // Building the record sizes the header and stores its initial values, so it must come
        // before the number and name are written into it.
        LayoutRecord record(kPaletteHeaderLayout, header, 0);
        put_word(header, kPaletteNumberOffset, id);
        header[kHeaderNameOffset] = uint8_t(body_.name.size());
        std::memcpy(&header[kHeaderNameOffset + 1], body_.name.data(), body_.name.size());
        // A placeholder for the palette itself, so that `states_[k]` and `levels_[k]` belong to
        // the same state.
        states_.emplace_back();
        while (!p_.at_block_end()) {
            if (auto f = item(record, levels_[0], 0, 0))
                return f;
        }
        // Must follow the loop, when the numbers of groups, objects and states are final.
        if (auto f = set_counts(record, levels_[0], line, true))
            return f;
        return assemble(header, record);
    }

  private:
    // Overwrites two existing bytes with the low 16 bits of `v`, high byte first.
    static void put_word(std::vector<uint8_t>& bytes, size_t at, int64_t v)
    {
        bytes[at] = uint8_t(uint64_t(v) >> 8);
        bytes[at + 1] = uint8_t(v);
    }

    // One thing inside the palette (levelIndex 0) or a state: a group, an
    // object, a state (palette only), a patch (palette only) or a field of
    // `record`.
    Result item(LayoutRecord& record, Level& level, size_t levelIndex, int16_t stateNumber)
    {
        if (p_.accept("group"))
            return group(level);
        if (p_.accept("object"))
            return object(level, levelIndex, stateNumber);
        // Only the palette accepts states and patches, so states cannot nest; inside one, these
        // words are looked up as field names and fail if there is no such field.
        if (levelIndex == 0 && p_.accept("state"))
            return state();
        if (levelIndex == 0 && p_.accept("patch"))
            return patch();
        bool matched = false;
        if (auto f = record.field(p_, body_, matched))
            return f;
        if (!matched)
            return p_.peek().kind == Tok::Word ? p_.fail("unknown field '" + p_.peek().word + "' in a " +
                                                         std::string(levelIndex == 0 ? "palette" : "state"))
                                               : p_.fail("a field, group, object, state or '}' was expected");
        return std::nullopt;
    }

    Result group(Level& level)
    {
        if (auto f = p_.expect(Tok::Open, "'{' after group"))
            return f;
        // The record starts at the current end of `groups`, so each group follows the one before
        // it.
        LayoutRecord record(kGroupRecordLayout, level.groups, level.groups.size());
        while (!p_.at_block_end()) {
            bool matched = false;
            if (auto f = record.field(p_, body_, matched))
                return f;
            if (!matched)
                return p_.fail("a group field or '}' was expected");
        }
        ++level.group_count;
        return p_.expect(Tok::Close, "'}'");
    }

    Result object(Level& level, size_t levelIndex, int16_t stateNumber)
    {
        const int line = p_.peek().line;
        const PaletteClass* cls = p_.peek().kind == Tok::Word ? palette_class(p_.peek().word) : nullptr;
        if (cls == nullptr)
            return p_.fail("an object class such as check_box_object was expected");
        p_.take();
        if (auto f = p_.expect(Tok::Open, "'{' after the object class"))
            return f;
        const size_t base = level.objects.size();
        LayoutRecord head(kObjectHeaderLayout, level.objects, base);
        // The payload follows the header directly. Creating it grows the vector that `head` also
        // uses, which `head` survives because it holds an offset and not an address.
        LayoutRecord payload(cls->payload, level.objects, base + kObjectHeaderLayout.size);
        // Set before the fields are read, as the header's own values; `state` is 0 for objects
        // outside a state.
        head.set_number("type_code", cls->type);
        head.set_number("state", stateNumber);
        while (!p_.at_block_end()) {
            bool matched = false;
            if (auto f = head.field(p_, body_, matched))
                return f;
            // The header is tried first, so its field wins if a payload has one of the same name.
            if (!matched)
                if (auto f = payload.field(p_, body_, matched))
                    return f;
            if (!matched)
                return p_.peek().kind == Tok::Word
                           ? p_.fail("unknown field '" + p_.peek().word + "' in a " + cls->name)
                           : p_.fail("a field or '}' was expected");
        }
        if (!head.seen("id"))
            return Failure{line, std::string("a ") + cls->name + " needs an id"};
        // The set covers the palette and its states together, so an id used in one state cannot be
        // used in another.
        if (!ids_.insert(head.number("id")).second)
            return Failure{line, "object id " + std::to_string(head.number("id")) +
                                     " is used twice in one palette"};
        // Left until the block is read, because `bounds` may come anywhere in it.
        if (!head.seen("draw_rect"))
            head.copy("bounds", "draw_rect");
        // Tests whether the field was written, not its value, so an explicit 0 is kept. The width
        // may still follow this object, so only the place is noted here.
        if (cls->type == kMenuBarType && !payload.seen("title_spacing"))
            fixups_.push_back(SpacingFixup{levelIndex, payload.offset_of("title_spacing")});
        ++level.object_count;
        return p_.expect(Tok::Close, "'}'");
    }

    Result state()
    {
        const int line = p_.peek().line;
        int16_t number = 0;
        if (auto f = p_.int16(number))
            return f;
        if (auto f = p_.expect(Tok::Open, "'{' after the state's number"))
            return f;
        // Both deques grow together to keep their indices equal; the first state gets index 1.
        levels_.emplace_back();
        states_.emplace_back();
        const size_t k = levels_.size() - 1;
        LayoutRecord record(kStateRecordLayout, states_[k], 0);
        // Written after the record has stored its initial values, which would otherwise overwrite
        // it.
        put_word(states_[k], kStateNumberOffset, number);
        while (!p_.at_block_end()) {
            if (auto f = item(record, levels_[k], k, number))
                return f;
        }
        if (auto f = set_counts(record, levels_[k], line, false))
            return f;
        ++state_count_;
        return p_.expect(Tok::Close, "'}'");
    }

    Result patch()
    {
        Patch patch{p_.peek().line, 0, {}};
        // A broad limit only; assemble() checks the offset against the real size.
        if (auto f = p_.number(0, 0xFFFFFF, patch.offset))
            return f;
        if (!p_.accept("hex"))
            return p_.fail("a patch's bytes are written as hex { ... }");
        if (auto f = hex_block(p_, patch.bytes))
            return f;
        patches_.push_back(std::move(patch));
        return std::nullopt;
    }

    // The counts the record does not write itself are those of its level.
    Result set_counts(LayoutRecord& record, const Level& level, int line, bool palette)
    {
        const std::pair<const char*, int64_t> counts[] = {
            {"group_count", level.group_count},
            {"object_count", level.object_count},
            {"state_count", state_count_},
        };
        for (const auto& [name, count] : counts) {
            // The total of states belongs to the palette header, so a state's record is not asked
            // for that field.
            if (!palette && std::strcmp(name, "state_count") == 0)
                continue;
            // Applies to the real count even when the source writes its own. A written count is
            // then kept as it is, whether or not it agrees.
            if (count > INT16_MAX)
                return Failure{line, std::string("too many for ") + name + ": " + std::to_string(count)};
            if (!record.seen(name))
                record.set_number(name, count);
        }
        return std::nullopt;
    }

    Result assemble(std::vector<uint8_t>& header, const LayoutRecord& record)
    {
        // Done before joining, since the offsets are relative to each level's objects, and before
        // the header is moved away, since `record` reads the width from it.
        for (const SpacingFixup& fix : fixups_)
            put_word(levels_[fix.level].objects, fix.offset, record.number("width"));
        std::vector<uint8_t>& out = body_.data;
        out = std::move(header);
        // The order is the header, the palette's groups and objects, then for each state its
        // record, groups and objects.
        for (size_t k = 0; k < levels_.size(); ++k) {
            if (k > 0)
                out.insert(out.end(), states_[k].begin(), states_[k].end());
            out.insert(out.end(), levels_[k].groups.begin(), levels_[k].groups.end());
            out.insert(out.end(), levels_[k].objects.begin(), levels_[k].objects.end());
        }
        // Patches come last and in source order, so they can replace any byte, counts included,
        // and the later of two overlapping ones wins.
        for (const Patch& patch : patches_) {
            // In a palette of 200 bytes, a patch at 198 may hold two bytes; a third would run past
            // the end.
            if (size_t(patch.offset) + patch.bytes.size() > out.size())
                return Failure{patch.line,
                               "a patch runs past the palette's " + std::to_string(out.size()) + " bytes"};
            // An empty patch is allowed, at the very end too: it writes nothing.
            std::copy(patch.bytes.begin(), patch.bytes.end(), out.begin() + std::ptrdiff_t(patch.offset));
        }
        return std::nullopt;
    }

    Parser& p_;
    Body& body_;
    // Deques, so that the level being read stays where it is while a state is
    // added.
    std::deque<Level> levels_;                // 0 the palette, then each state's
    std::deque<std::vector<uint8_t>> states_; // each state's record, aligned with levels_ (0 unused)
    // Grows only when a state has been read without failure, up to its closing brace.
    int64_t state_count_ = 0;
    std::set<int64_t> ids_;
    std::vector<SpacingFixup> fixups_;
    std::vector<Patch> patches_;
};

} // namespace

Result compile_palette(Parser& p, int line, int16_t id, Body& body)
{
    return PaletteCompiler(p, body).run(line, id);
}
