/*
 * Keeps the handlers of script commands in two arrays indexed directly by id and in a list of
 * keywords kept in order of registration. These tables and the pool of keyword names sit in one
 * static object, which registration fills and the lookups read. An id's slot is written only if it
 * is free, so registering everything anew requires clearing first. Lookups by id return null when
 * out of range, while those by keyword index check nothing and rely on the caller staying below
 * the count.
 */
#include "script/script_registry.h"

#include "script/script_registry_internal.h"

#include "shell/alerts.h"

#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int16_t kRegistryAlertOutOfMemory = 11;
constexpr int16_t kRegistryAlertKeywordTableFull = 458;
constexpr int16_t kRegistryAlertKeywordDuplicate = 459;
constexpr int16_t kRegistryAlertBadTokenId = 460;
constexpr int16_t kRegistryAlertTokenTaken = 461;
constexpr int16_t kRegistryAlertBadExtendedId = 462;
constexpr int16_t kRegistryAlertExtendedTaken = 463;

struct ScriptRegistries {
    std::array<ScriptTokenEntry, kScriptTokenIdCount> tokens{};
    std::array<ScriptExtendedEntry, kScriptExtendedIdCount> extended{};
    std::array<ScriptKeywordEntry, kScriptKeywordCapacity> keywords{};
    int keyword_count = 0;
    // Names are addressed by offset: the pool moves when it grows.
    std::vector<char> pool;
};

ScriptRegistries& script_registries()
{
    // Built on first use, so it is ready even for a call made while other static objects are being
    // initialised.
    static ScriptRegistries tables;
    return tables;
}

bool registry_token_id_ok(int16_t id)
{
    return id >= 0 && id < kScriptTokenIdCount;
}

bool registry_has_keyword(const char* name)
{
    const ScriptRegistries& r = script_registries();
    // A linear search with exact, case-sensitive comparison; names differing only in case count as
    // different keywords.
    for (int i = 0; i < r.keyword_count; ++i)
        if (std::strcmp(script_keyword_name(i), name) == 0)
            return true;
    return false;
}

void registry_add_keyword(const char* name, ScriptHandler handler, int16_t flag)
{
    ScriptRegistries& r = script_registries();
    if (r.keyword_count >= kScriptKeywordCapacity) {
        (void)alert_message(kRegistryAlertKeywordTableFull);
        return;
    }
    // The keyword array has a fixed size, so this reference stays valid even when keyword_pool_add
    // makes the pool move.
    ScriptKeywordEntry& entry = r.keywords[std::size_t(r.keyword_count++)];
    entry.handler = handler;
    entry.name_offset = keyword_pool_add(name);
    entry.flag = flag;
}

} // namespace

const ScriptTokenEntry* script_token_entry(int id)
{
    if (id < 0 || id >= kScriptTokenIdCount)
        return nullptr;
    return &script_registries().tokens[std::size_t(id)];
}

const ScriptExtendedEntry* script_extended_entry(int id)
{
    if (id < 0 || id >= kScriptExtendedIdCount)
        return nullptr;
    return &script_registries().extended[std::size_t(id)];
}

int script_keyword_count()
{
    return script_registries().keyword_count;
}

const ScriptKeywordEntry& script_keyword(int index)
{
    // The index is not checked: it must be from 0 to script_keyword_count() - 1.
    return script_registries().keywords[std::size_t(index)];
}

const char* script_keyword_name(int index)
{
    const ScriptRegistries& r = script_registries();
    const int32_t offset = r.keywords[std::size_t(index)].name_offset;
    // An entry whose name could not be stored points at offset 0; with an
    // empty pool it has no name at all.
    return r.pool.empty() ? "" : r.pool.data() + offset;
}

ScriptTokenStatus check_extended_token(const ScriptToken& header)
{
    const bool is32 = header.id == kScriptParam32Token;
    if (!is32 && header.id != kScriptParam16Token)
        return ScriptTokenStatus::Ok;
    // The id is the low byte of aux: 0x0142 gives 0x42, or 66. A byte can exceed the table's last
    // id, hence the null test that follows.
    const ScriptExtendedEntry* entry = script_extended_entry(header.aux & 0xFF);
    if (entry == nullptr || entry->handler == nullptr || (entry->flags & kExtendedReserved) != 0)
        return ScriptTokenStatus::BadExtended;
    // Both sides are booleans, so a 32-bit parameter under the 16-bit token fails just as the
    // reverse does.
    if (((entry->flags & kExtendedIs32Bit) != 0) != is32)
        return ScriptTokenStatus::BadExtended;
    if (header.length != (is32 ? kScriptParam32Length : kScriptParam16Length))
        return ScriptTokenStatus::BadExtended;
    return ScriptTokenStatus::Ok;
}

void register_script_keyword(const char* name, ScriptHandler handler)
{
    registry_add_keyword(name, handler, 0);
}

void register_script_keyword_unique(const char* name, ScriptHandler handler, int16_t flag)
{
    if (registry_has_keyword(name)) {
        (void)alert_message(kRegistryAlertKeywordDuplicate);
        return;
    }
    // Only the low byte counts: 0x0002 is stored as 1, but 0x0100 as 0.
    registry_add_keyword(name, handler, (flag & 0xFF) != 0 ? 1 : 0);
}

void register_script_token(int16_t id, ScriptHandler handler, uint16_t flags)
{
    if (!registry_token_id_ok(id)) {
        (void)alert_message(kRegistryAlertBadTokenId);
        return;
    }
    ScriptTokenEntry& entry = script_registries().tokens[std::size_t(id)];
    if (entry.handler != nullptr || (entry.registration_flags & kTokenReserved) != 0) {
        (void)alert_message(kRegistryAlertTokenTaken);
        return;
    }
    entry.handler = handler;
    // The run-time flags are left alone, so bits set before the id was registered remain.
    entry.registration_flags = flags;
}

void set_script_token_flags(int16_t id, uint16_t bits)
{
    if (!registry_token_id_ok(id)) {
        (void)alert_message(kRegistryAlertBadTokenId);
        return;
    }
    // Bits add up over calls: 0x0001 and then 0x0008 leave 0x0009. Only script_registries_clear
    // takes them away.
    script_registries().tokens[std::size_t(id)].runtime_flags |= bits;
}

void register_script_extended(int16_t id, ScriptHandler handler, int32_t is_32bit)
{
    if (id < 0 || id >= kScriptExtendedIdCount) {
        (void)alert_message(kRegistryAlertBadExtendedId);
        return;
    }
    ScriptExtendedEntry& entry = script_registries().extended[std::size_t(id)];
    // The flags must be tested too, because a reserved id has no handler and only its flags show
    // that it is taken.
    if (entry.handler != nullptr || entry.flags != 0) {
        (void)alert_message(kRegistryAlertExtendedTaken);
        return;
    }
    entry.handler = handler;
    entry.flags = 0;
    if (handler == nullptr)
        entry.flags |= kExtendedReserved;
    if ((is_32bit & 0xFF) != 0)
        entry.flags |= kExtendedIs32Bit;
}

int32_t keyword_pool_add(const char* name)
{
    std::vector<char>& pool = script_registries().pool;
    // The old size is where the new name will start. In an empty pool "pen" gets offset 0 and
    // fills 4 bytes with its NUL, so the next name gets offset 4.
    const std::size_t offset = pool.size();
    try {
        pool.insert(pool.end(), name, name + std::strlen(name) + 1);
    } catch (const std::bad_alloc&) {
        (void)alert_message(kRegistryAlertOutOfMemory);
        return 0;
    }
    return int32_t(offset);
}

void script_registries_clear()
{
    // Names obtained earlier from script_keyword_name must not be used after this, since the pool
    // they point into is emptied.
    ScriptRegistries& r = script_registries();
    r.tokens.fill({});
    r.extended.fill({});
    r.keywords.fill({});
    r.keyword_count = 0;
    r.pool.clear();
}
