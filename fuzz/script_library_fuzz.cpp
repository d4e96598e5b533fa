// fuzz/script_library_fuzz.cpp: a resource file opened as the script
// library and read as the program reads one: the scripts dialog's list, each
// script's size and first tokens, the script a key starts, the icons; then
// one script deleted by name. What the readers find is held to what the
// shared codec reads of the same bytes: the list is the named 'RECS'
// chunks numbered from 0 up, a size the chain of chunks up to the first
// missing id, an artist or a start time bytes the script holds; an icon is
// taken only whole and writes back as it was read. A deletion takes out
// exactly that script's chunks and icon but what the file protects, and the
// file it leaves reads back with everything else.
//
// Input: the library file's bytes.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/res_model_checks.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "script/playback_library.h"
#include "script/script_icons.h"
#include "script/script_library.h"
#include "script/script_library_info.h"
#include "script/script_library_scripts.h"
#include "script/script_manager_dialog_list.h"
#include "script/session.h"
#include "script/session_file.h"
#include "toolkit/user_abort.h"

namespace {

using Bytes = std::vector<uint8_t>;

bool same_name(const uint8_t* a, const uint8_t* b)
{
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// The script's chunks as the readers follow them: the first 'RECS' of the
// id, then the 'RECC' of each following id up to the first missing one.
std::vector<const OktResItem*> script_chain(const OktResFileModel& model, int16_t id)
{
    std::vector<const OktResItem*> chain;
    const OktResItem* first = fuzz_first_with_id(model, kScriptFirstChunkType, id);
    if (first == nullptr)
        return chain;
    chain.push_back(first);
    for (int32_t next = int32_t(id) + 1; next <= INT16_MAX; ++next) {
        const OktResItem* more = fuzz_first_with_id(model, kScriptMoreChunkType, int16_t(next));
        if (more == nullptr)
            break;
        chain.push_back(more);
    }
    return chain;
}

Bytes chain_bytes(const std::vector<const OktResItem*>& chain)
{
    Bytes bytes;
    for (const OktResItem* chunk : chain)
        bytes.insert(bytes.end(), chunk->data.begin(), chunk->data.end());
    return bytes;
}

bool holds(const Bytes& haystack, const uint8_t* needle, size_t n)
{
    return std::search(haystack.begin(), haystack.end(), needle, needle + n) != haystack.end();
}

// The script a name gives: the first chunk of that name numbered from 0 up.
const OktResItem* first_script_named(const OktResFileModel& model, const uint8_t* name)
{
    for (const OktResItem* item : fuzz_items_of(model, kScriptFirstChunkType))
        if (is_library_chunk_id(item->id) && item->named && item->name.size() == name[0] &&
            std::memcmp(item->name.data(), name + 1, name[0]) == 0)
            return item;
    return nullptr;
}

// The rows the scripts dialog must list: every named first chunk numbered
// from 0 up, sorted by name, equal names in index order.
std::vector<LibraryScript> expected_rows(const OktResFileModel& model)
{
    std::vector<LibraryScript> rows;
    for (const OktResItem* item : fuzz_items_of(model, kScriptFirstChunkType)) {
        if (item->name.empty() || !is_library_chunk_id(item->id))
            continue;
        LibraryScript row;
        fuzz_counted_name(*item, row.name);
        row.id = item->id;
        rows.push_back(row);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const LibraryScript& a, const LibraryScript& b) {
        return counted_name_less(a.name, b.name);
    });
    return rows;
}

void check_list(const OktResFileModel& model, const std::vector<LibraryScript>& rows)
{
    const std::vector<LibraryScript> expected = expected_rows(model);
    fuzz_check(rows.size() == expected.size(), "the list holds every named script");
    for (size_t i = 0; i < rows.size(); ++i)
        fuzz_check(rows[i].id == expected[i].id && same_name(rows[i].name, expected[i].name) &&
                       same_name(rows[i].shown, rows[i].name) && !rows[i].being_written,
                   "the list shows each script under its own name, sorted");
}

void check_script(const OktResFileModel& model, const LibraryScript& row)
{
    const int16_t id = find_script_by_name(row.name);
    fuzz_check(id == first_script_named(model, row.name)->id, "a name finds the first script of that name");
    const std::vector<const OktResItem*> chain = script_chain(model, id);
    int64_t size = 0;
    for (const OktResItem* chunk : chain)
        size += int64_t(chunk->data.size());
    fuzz_check(script_size(id) == size, "a script's size is its chain of chunks");

    ScriptHeaderInfo info;
    fuzz_check(read_script_header_info(id, &info), "a listed script opens");
    const Bytes bytes = chain_bytes(chain);
    if (info.has_artist)
        fuzz_check(holds(bytes, info.artist, size_t(info.artist[0]) + 1),
                   "the artist is a name the script holds");
    if (info.has_start_time) {
        uint8_t stored[14];
        for (size_t i = 0; i < info.start_time.size(); ++i) {
            stored[2 * i] = uint8_t(uint16_t(info.start_time[i]) >> 8);
            stored[2 * i + 1] = uint8_t(info.start_time[i]);
        }
        fuzz_check(holds(bytes, stored, sizeof stored), "the start time is a record the script holds");
        uint8_t text[256];
        script_start_time_text(info.start_time, text);
    }
}

uint8_t upper(uint8_t c)
{
    return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c;
}

// What a key must start: the first script in index order whose name ends
// in a backslash and the key.
int16_t expected_key_script(const OktResFileModel& model, uint8_t key)
{
    for (const OktResItem* item : fuzz_items_of(model, kScriptFirstChunkType)) {
        const std::string& n = item->name;
        if (is_library_chunk_id(item->id) && n.size() > 1 && n[n.size() - 2] == '\\' &&
            upper(uint8_t(n.back())) == upper(key))
            return item->id;
    }
    return -1;
}

void check_keys(const OktResFileModel& model, const std::vector<LibraryScript>& rows)
{
    std::vector<uint8_t> keys = {'A', '1'};
    for (const LibraryScript& row : rows)
        if (row.name[0] > 0 && keys.size() < 8)
            keys.push_back(row.name[row.name[0]]);
    for (uint8_t key : keys)
        fuzz_check(find_script_by_key(key) == expected_key_script(model, key),
                   "a key starts the first script named for it");
}

// An icon is taken only whole: 32-bit pixels write back as they were read,
// 16-bit ones narrow back to what was stored.
void check_icon(const Bytes& bytes)
{
    SessionIcon icon;
    icon.bounds = {1, 2, 3, 4};
    icon.pixels.fill(0x5A5A5A5A);
    const SessionIcon untouched = icon;
    const int32_t size = int32_t(bytes.size());
    // The rectangle (0, 0, 64, 64) as stored.
    constexpr uint8_t kBounds[8] = {0, 0, 0, 0, 0, 64, 0, 64};
    const bool fits = size >= 8 + 2 * kScriptIconSide * kScriptIconSide &&
                      std::memcmp(bytes.data(), kBounds, sizeof kBounds) == 0;
    if (!decode_script_icon(bytes.data(), size, &icon)) {
        fuzz_check(!fits, "a whole icon is taken");
        fuzz_check(icon.bounds == untouched.bounds && icon.pixels == untouched.pixels,
                   "a refused icon is left alone");
        return;
    }
    fuzz_check(fits, "only a whole icon is taken");
    if (size >= kScriptIconBytes) {
        Bytes again(kScriptIconBytes);
        encode_script_icon(icon, again.data());
        fuzz_check(std::equal(again.begin(), again.end(), bytes.begin()),
                   "a 32-bit icon writes back as it was");
        return;
    }
    for (size_t i = 0; i < icon.pixels.size(); ++i) {
        const uint32_t p = icon.pixels[i];
        const auto narrow = [p](int shift) { return (((p >> shift) & 0xFF) * 4 + 3) / 33; };
        const uint32_t stored = uint32_t(bytes[8 + 2 * i] << 8 | bytes[9 + 2 * i]) & 0x7FFF;
        fuzz_check(p >> 24 == 0 && (narrow(16) << 10 | narrow(8) << 5 | narrow(0)) == stored,
                   "a 16-bit icon widens each channel of what was stored");
    }
}

bool same_resource(const OktResItem& a, const OktResItem& b)
{
    return a.type == b.type && a.id == b.id && a.named == b.named && a.name == b.name && a.data == b.data;
}

bool resource_less(const OktResItem& a, const OktResItem& b)
{
    return std::tie(a.type, a.id, a.named, a.name, a.data) < std::tie(b.type, b.id, b.named, b.name, b.data);
}

bool is_protected(const OktResItem& item)
{
    return (item.attributes & kOktResProtected) != 0;
}

// Deleting the first listed script takes out its chunks and its icon and
// nothing else, but for what the file protects: a protected first chunk
// keeps the whole script and the file as it was. The file it writes reads
// back.
void check_deletion(const OktResFileModel& model, const LibraryScript& row, const FuzzFile& file,
                    const Bytes& input)
{
    const int16_t id = find_script_by_name(row.name);
    const bool kept = is_protected(*fuzz_first_with_id(model, kScriptFirstChunkType, id));
    std::vector<const OktResItem*> gone;
    if (!kept) {
        gone = script_chain(model, id);
        if (const OktResItem* icon = fuzz_first_with_id(model, kScriptIconType, id))
            gone.push_back(icon);
        std::erase_if(gone, [](const OktResItem* item) { return is_protected(*item); });
    }
    fuzz_check(delete_script_by_name(row.name) == !kept,
               "a listed script is deleted unless its file protects it");
    const bool written = !kept && OktResError() == kOktNoErr;
    close_script_library();
    std::ifstream in(file.Path(), std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    if (kept)
        fuzz_check(bytes == input, "a script that is kept leaves its file as it was");
    if (!written)
        return; // nothing was deleted, or the map could not be written
    OktResFileModel after;
    fuzz_check(OktParseResFile(bytes.data(), bytes.size(), after) == OktResFileStatus::Ok,
               "the library reads back after a deletion");
    std::vector<OktResItem> expected;
    for (const OktResItem& item : model.items)
        if (std::find(gone.begin(), gone.end(), &item) == gone.end())
            expected.push_back(item);
    std::sort(expected.begin(), expected.end(), resource_less);
    std::sort(after.items.begin(), after.items.end(), resource_less);
    fuzz_check(
        std::equal(expected.begin(), expected.end(), after.items.begin(), after.items.end(), same_resource),
        "a deletion keeps every other resource");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    set_alerts_silent(true);
    const FuzzResourceInput input(data, size);
    const OktResFileModel& model = input.model;
    const OktFileSpec& spec = input.spec;
    const bool opened = open_script_library(spec.name, spec.volume, spec.parID, false);
    fuzz_check(opened == input.parsed, "the library opens exactly when its file reads");
    if (!opened)
        return 0;
    const std::vector<LibraryScript> rows = collect_library_scripts();
    check_list(model, rows);
    for (const LibraryScript& row : rows)
        check_script(model, row);
    check_keys(model, rows);
    for (const OktResItem* icon : fuzz_items_of(model, kScriptIconType))
        check_icon(icon->data);
    if (rows.empty())
        close_script_library();
    else
        check_deletion(model, rows.front(), input.file, Bytes(data, data + size));
    fuzz_check(get_script_library_file() < 0 && OktCurResFile() == 0,
               "closing the library leaves no file open");
    return 0;
}
