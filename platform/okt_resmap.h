// platform/okt_resmap.h: the references of one open resource file, in map
// order, with constant-time look-ups.
//
// Map order is the order a file is written in: the types in the order they
// were first seen, each type's references together in their order. The
// look-ups by type and index, by type and id and by type and name take
// constant time, so that walking a type or fetching every resource by id is
// one pass over the map, not one pass per call. The id and name indexes are
// built on first use and kept through additions and removals (a removal
// costs a pass over its type); a change of id or name drops them until the
// next look-up (`rekeyed`).
//
// `Ref` is the caller's record of a reference: it has a member `entry` whose
// OktResInfo part (type, id, name) is what the map looks at. Records are
// held by unique_ptr, so their addresses stay fixed while they are in the
// map. Both resource managers use it. One thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/okt_resfile.h"

template <class Ref> class OktResMap {
  public:
    struct TypeList {
        uint32_t type = 0;
        std::vector<std::unique_ptr<Ref>> refs; // never empty
    };

    const std::vector<TypeList>& types() const { return types_; }
    size_t size() const { return size_; }

    const TypeList* find_type(uint32_t type) const
    {
        const auto it = type_index_.find(type);
        return it == type_index_.end() ? nullptr : &types_[it->second];
    }
    size_t count(uint32_t type) const
    {
        const TypeList* list = find_type(type);
        return list ? list->refs.size() : 0;
    }
    // The index-th (0-based) reference of the type, or null.
    Ref* at(uint32_t type, size_t index) const
    {
        const TypeList* list = find_type(type);
        return list && index < list->refs.size() ? list->refs[index].get() : nullptr;
    }
    // The first reference in map order with the type and id, or null.
    Ref* find(uint32_t type, int16_t id) const
    {
        if (!indexed_)
            build_indexes();
        const auto it = by_id_.find(id_key(type, id));
        return it == by_id_.end() ? nullptr : it->second;
    }
    // The first reference in map order with the type and a name of exactly
    // these bytes, or null.
    Ref* find_named(uint32_t type, std::string_view name) const
    {
        if (!indexed_)
            build_indexes();
        const auto it = by_name_.find(name_key(type, name));
        return it == by_name_.end() ? nullptr : it->second;
    }

    // Appends at the end of its type's references; a new type goes last.
    Ref& add(std::unique_ptr<Ref> ref)
    {
        const uint32_t type = ref->entry.type;
        auto [it, added] = type_index_.try_emplace(type, types_.size());
        if (added)
            types_.push_back(TypeList{type, {}});
        Ref& r = *types_[it->second].refs.emplace_back(std::move(ref));
        ++size_;
        if (indexed_)
            index(r);
        return r;
    }
    // Takes the reference out (a type left empty goes with it) and hands it
    // back; null when the map does not hold it.
    std::unique_ptr<Ref> remove(const Ref* ref)
    {
        const auto it = ref ? type_index_.find(ref->entry.type) : type_index_.end();
        if (it == type_index_.end())
            return nullptr;
        const size_t typeIndex = it->second;
        auto& refs = types_[typeIndex].refs;
        for (auto r = refs.begin(); r != refs.end(); ++r) {
            if (r->get() != ref)
                continue;
            std::unique_ptr<Ref> out = std::move(*r);
            refs.erase(r);
            --size_;
            if (indexed_)
                unindex(*out, refs);
            if (refs.empty())
                drop_type(typeIndex);
            return out;
        }
        return nullptr;
    }
    // To be called after a reference's id or name changed.
    void rekeyed()
    {
        indexed_ = false;
        by_id_.clear();
        by_name_.clear();
    }

    // Calls f(Ref&) for every reference in map order.
    template <class F> void for_each(F&& f) const
    {
        for (const TypeList& list : types_)
            for (const auto& r : list.refs)
                f(*r);
    }

  private:
    static uint64_t id_key(uint32_t type, int16_t id) { return (uint64_t(type) << 16) | uint16_t(id); }
    static std::string name_key(uint32_t type, std::string_view name)
    {
        std::string key(reinterpret_cast<const char*>(&type), sizeof type);
        key.append(name);
        return key;
    }

    void index(Ref& r) const
    {
        const OktResInfo& info = r.entry;
        by_id_.try_emplace(id_key(info.type, info.id), &r); // the earlier reference wins
        if (info.named)
            by_name_.try_emplace(name_key(info.type, info.name), &r);
    }
    // Takes a removed reference out of the indexes; the next one of its type
    // with the same id or name, if any, is found in its place.
    void unindex(const Ref& gone, const std::vector<std::unique_ptr<Ref>>& rest) const
    {
        const OktResInfo& g = gone.entry;
        const auto id = by_id_.find(id_key(g.type, g.id));
        if (id != by_id_.end() && id->second == &gone) {
            by_id_.erase(id);
            for (const auto& r : rest)
                if (r->entry.id == g.id) {
                    by_id_.emplace(id_key(g.type, g.id), r.get());
                    break;
                }
        }
        const auto name = g.named ? by_name_.find(name_key(g.type, g.name)) : by_name_.end();
        if (name != by_name_.end() && name->second == &gone) {
            by_name_.erase(name);
            for (const auto& r : rest)
                if (r->entry.named && r->entry.name == g.name) {
                    by_name_.emplace(name_key(g.type, g.name), r.get());
                    break;
                }
        }
    }
    void build_indexes() const
    {
        by_id_.reserve(size_);
        for_each([this](Ref& r) { index(r); });
        indexed_ = true;
    }
    void drop_type(size_t typeIndex)
    {
        types_.erase(types_.begin() + std::ptrdiff_t(typeIndex));
        type_index_.clear();
        for (size_t i = 0; i < types_.size(); ++i)
            type_index_.emplace(types_[i].type, i);
    }

    std::vector<TypeList> types_;
    std::unordered_map<uint32_t, size_t> type_index_; // type -> position in types_
    size_t size_ = 0;
    mutable bool indexed_ = false;
    mutable std::unordered_map<uint64_t, Ref*> by_id_;
    mutable std::unordered_map<std::string, Ref*> by_name_;
};
