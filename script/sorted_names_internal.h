// script/sorted_names_internal.h: the exact-match name index shared by the
// state-variable and command name registries.
//
// Both registries keep their rows in id order (the order they are written in)
// and answer a name through a copy sorted by name, built at compile time, so a
// lookup is a binary search over a fixed array: no allocation, no state, and
// about ten comparisons of short texts for the 700 names of the larger table.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

struct NameRow {
    int16_t id = -1;
    std::string_view name;
};

// The characters a registry name may hold besides ASCII letters and digits.
constexpr bool name_punctuation_ok(char c, std::string_view allowed)
{
    return allowed.find(c) != std::string_view::npos;
}

template <std::size_t N> class SortedNames {
  public:
    constexpr explicit SortedNames(const std::array<NameRow, N>& rows_in_id_order)
        : by_name_(rows_in_id_order)
    {
        std::sort(by_name_.begin(), by_name_.end(),
                  [](const NameRow& a, const NameRow& b) { return a.name < b.name; });
    }

    // The id whose name equals the whole text, byte for byte, or -1. A null
    // text matches nothing. Reads the text up to its terminating zero only.
    int16_t find(const char* text) const
    {
        if (text == nullptr)
            return -1;
        const std::string_view wanted(text);
        const auto it = std::lower_bound(by_name_.begin(), by_name_.end(), wanted,
                                         [](const NameRow& row, std::string_view w) { return row.name < w; });
        return it != by_name_.end() && it->name == wanted ? it->id : -1;
    }

    // True when no two rows share a name: checked at compile time by the
    // registries, since a duplicate would make one of its ids unreachable.
    constexpr bool names_unique() const
    {
        return std::adjacent_find(by_name_.begin(), by_name_.end(), [](const NameRow& a, const NameRow& b) {
                   return a.name == b.name;
               }) == by_name_.end();
    }

  private:
    std::array<NameRow, N> by_name_;
};

// The rows of `id` in a table kept in id order (empty for an id without a
// name or outside the table).
template <std::size_t N> std::span<const NameRow> rows_of_id(const std::array<NameRow, N>& rows, int id)
{
    if (id < INT16_MIN || id > INT16_MAX)
        return {};
    const auto [first, last] =
        std::equal_range(rows.begin(), rows.end(), NameRow{static_cast<int16_t>(id), {}},
                         [](const NameRow& a, const NameRow& b) { return a.id < b.id; });
    return {first, last};
}

// Compile-time checks of a table's form: ids ascending and inside [0, id_count),
// every name of min_length to max_length characters of letters, digits and
// `punctuation`, starting with an upper-case letter or one of `first_digits`.
template <std::size_t N>
constexpr bool rows_well_formed(const std::array<NameRow, N>& rows, int id_count, std::size_t min_length,
                                std::size_t max_length, std::string_view punctuation,
                                std::string_view first_digits)
{
    int previous = -1;
    for (const NameRow& row : rows) {
        if (row.id < previous || row.id >= id_count)
            return false;
        previous = row.id;
        if (row.name.size() < min_length || row.name.size() > max_length)
            return false;
        const char first = row.name.front();
        if (!((first >= 'A' && first <= 'Z') || name_punctuation_ok(first, first_digits)))
            return false;
        for (char c : row.name) {
            const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
            if (!alnum && !name_punctuation_ok(c, punctuation))
                return false;
        }
    }
    return true;
}
