/*
 * Reads and writes files through parameter-block calls, and splits one loaded text into lines. A
 * TextFile comes from open_text_file, carries its position and length requests in pb, and ends
 * with a successful Close. Separately, load or text_lines_set fills one block shared by the whole
 * program; text_lines_next walks g_cursor through it up to g_textEnd, and text_lines_free drops
 * it. A load measures the file and makes sure of the memory, if need be by asking the tile cache
 * to release some, before it replaces the old text.
 */
#include "toolkit/text_file.h"

#include <cstring>
#include <new>

#include "platform/okt_memory.h"
#include "toolkit/file_dialogs.h"
#include "toolkit/tile_memory.h"

namespace {

constexpr uint32_t kTextType = 0x54455854;     // 'TEXT'
constexpr uint32_t kColorSetType = 0x50435354; // 'PCST'
constexpr int32_t kLoadHeadroom = 256000;
constexpr int32_t kCacheSpareNeeded = 64000;
constexpr int32_t kCacheReleaseExtra = 128000;

// The loaded text: [g_text, g_textEnd), read from g_cursor on.
char* g_text = nullptr;
char* g_textEnd = nullptr;
char* g_cursor = nullptr;

// The tile cache's spare bytes, and giving them back: nothing without a running cache.
int32_t tile_cache_spare_bytes()
{
    const TileMemoryHooks* cache = tile_memory_hooks();
    return cache ? cache->spare_bytes() : 0;
}

void tile_cache_release(int32_t bytes)
{
    if (const TileMemoryHooks* cache = tile_memory_hooks())
        cache->release(bytes);
}

TextFile* new_record()
{
    // The record is framework pointer memory with the object built in place, so it must go back
    // through free_record; delete would not match.
    void* block = OktNewPtrClear(sizeof(TextFile));
    return block ? new (block) TextFile() : nullptr;
}

void free_record(TextFile* file)
{
    file->~TextFile();
    OktDisposePtr(file);
}

int16_t load(uint8_t* name, int16_t* volume, int32_t* dirID, const uint8_t* prompt, uint32_t secondType)
{
    if (prompt) {
        const uint32_t types[2] = {kTextType, secondType};
        OktFileSpec spec;
        uint32_t chosenType = 0;
        if (!get_file_dialog(&spec, &chosenType, prompt, 2, types, nullptr, nullptr, nullptr, nullptr))
            return kTextCancelled;
        // Byte 0 of a counted string is its length, so a name of 5 characters takes 6 bytes.
        std::memcpy(name, spec.name, size_t(spec.name[0]) + 1);
        *volume = spec.volume;
        *dirID = spec.parID;
    }
    // 0 also stands for a file that cannot be opened; the open further down tells the two apart.
    const int32_t length = file_length_by_name(name, *volume, *dirID);
    // A file of 100000 bytes needs 356000 free bytes. With less, the cache must have 164000 to
    // spare and is asked to release 228000. Without a cache the spare is 0, so the load gives up
    // with the old text still loaded.
    if (OktFreeMem() < int64_t(length) + kLoadHeadroom) {
        if (tile_cache_spare_bytes() < int64_t(length) + kCacheSpareNeeded)
            return kTextNoMemory;
        tile_cache_release(length + kCacheReleaseExtra);
    }
    // At INT32_MAX the sum length + 1 would overflow; the extra byte also keeps the request above
    // zero for an empty file.
    char* block = length < INT32_MAX ? OktNewPtr(length + 1) : nullptr;
    if (!block)
        return kTextNoMemory;
    // A new load replaces the old text; nothing points into it.
    text_lines_free();
    g_text = g_cursor = block;
    // The text counts as empty until the read is done: when the open below fails, text_lines_next
    // finds the end at once.
    g_textEnd = block;
    int16_t refNum = 0;
    if (open_file_read(name, *volume, *dirID, &refNum) != kOktNoErr)
        return kTextCannotOpen;
    int32_t count = length;
    OktFSRead(refNum, &count, block);
    OktFSClose(refNum);
    // Only the bytes actually read are text (the file may have shrunk).
    g_textEnd = block + count;
    return kTextLoaded;
}

bool is_line_end(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

void TextFile::SetPosition(int32_t offset)
{
    // Only records the position; the file is not touched until Read or Write passes the block on.
    pb.posMode = kOktFromStart;
    pb.posOffset = offset;
}

OktErr TextFile::Read(void* bytes, int32_t n)
{
    pb.buffer = bytes;
    pb.reqCount = n;
    pb.posMode = kOktFromStart;
    return OktPBReadSync(&pb);
}

OktErr TextFile::Write(const void* bytes, int32_t n)
{
    pb.buffer = const_cast<void*>(bytes);
    pb.reqCount = n;
    pb.posMode = kOktFromStart;
    return OktPBWriteSync(&pb);
}

OktErr TextFile::SetLength(int32_t length)
{
    // The misc field carries the length both ways: in for SetLength, out for GetLength.
    pb.misc = length;
    return OktPBSetEOFSync(&pb);
}

OktErr TextFile::GetLength(int32_t* length)
{
    const OktErr err = OktPBGetEOFSync(&pb);
    if (err == kOktNoErr)
        *length = pb.misc;
    return err;
}

OktErr TextFile::Close()
{
    if (OktErr err = OktPBCloseSync(&pb))
        return err;
    if (OktErr err = OktPBFlushVolSync(&pb))
        return err;
    // The object frees itself here, so the caller's pointer is dead after kOktNoErr.
    free_record(this);
    return kOktNoErr;
}

OktErr create_file_by_name(const uint8_t* name, int16_t volume, int32_t dirID, uint32_t type,
                           uint32_t creator)
{
    // The result is dropped since a missing file is a normal case here; the caller sees the result
    // of the create alone.
    OktHDelete(volume, dirID, name);
    // OktHCreate takes the creator before the type, the reverse of this function's own order; both
    // are uint32_t, so a swap would compile.
    return OktHCreate(volume, dirID, name, creator, type);
}

TextFile* open_text_file(const uint8_t* name, int16_t volume, int32_t dirID, int8_t permission)
{
    TextFile* file = new_record();
    if (!file)
        return nullptr;
    file->pb.volume = volume;
    OktErr err = OktHOpen(volume, dirID, name, permission, &file->pb.refNum);
    // Other errors, and a missing file under read permission, fall through to the cleanup, so
    // reading never creates a file.
    if (err == kOktFileNotFound && permission != kOktPermRead) {
        err = OktHCreate(volume, dirID, name, kOktCreatorProgram, kTextType);
        if (err == kOktNoErr)
            err = OktHOpen(volume, dirID, name, permission, &file->pb.refNum);
    }
    if (err != kOktNoErr) {
        free_record(file);
        return nullptr;
    }
    file->SetPosition(0);
    return file;
}

TextFile* open_text_file_spec(const OktFileSpec* spec, int8_t permission)
{
    return open_text_file(spec->name, spec->volume, spec->parID, permission);
}

OktErr open_file_read(const uint8_t* name, int16_t volume, int32_t dirID, int16_t* refNum)
{
    return OktHOpen(volume, dirID, name, kOktPermRead, refNum);
}

int32_t file_length_by_name(const uint8_t* name, int16_t volume, int32_t dirID)
{
    OktParamBlock pb;
    if (open_file_read(name, volume, dirID, &pb.refNum) != kOktNoErr)
        return 0;
    const int32_t length = OktPBGetEOFSync(&pb) == kOktNoErr ? pb.misc : 0;
    OktFSClose(pb.refNum);
    return length;
}

int16_t load_text_file(uint8_t* name, int16_t* volume, int32_t* dirID, const uint8_t* prompt)
{
    return load(name, volume, dirID, prompt, kColorSetType);
}

int16_t load_text_file_of_type(uint8_t* name, int16_t* volume, int32_t* dirID, const uint8_t* prompt,
                               uint32_t secondType)
{
    return load(name, volume, dirID, prompt, secondType);
}

int16_t text_lines_next(char* destination, size_t size)
{
    if (!g_cursor || g_cursor >= g_textEnd)
        return 1;
    const char* start = g_cursor;
    while (g_cursor < g_textEnd && !is_line_end(*g_cursor))
        ++g_cursor;
    if (size > 0) {
        const size_t length = size_t(g_cursor - start);
        // With size 4 the line "abcdef" arrives as "abc", and the cursor still passes the whole
        // line. The block itself is never changed, which lets text_lines_rewind deliver the same
        // lines again.
        const size_t kept = length < size - 1 ? length : size - 1;
        std::memcpy(destination, start, kept);
        destination[kept] = '\0';
    }
    // Runs of line ends are skipped whole, so empty lines are never delivered.
    while (g_cursor < g_textEnd && is_line_end(*g_cursor))
        ++g_cursor;
    return 0;
}

bool text_lines_set(const char* text, size_t size)
{
    // The old block goes first, so `text` must not point into the loaded text.
    text_lines_free();
    char* block = size < size_t(INT32_MAX) ? OktNewPtr(int32_t(size) + 1) : nullptr;
    if (!block)
        return false;
    if (size > 0)
        std::memcpy(block, text, size);
    g_text = g_cursor = block;
    g_textEnd = block + size;
    return true;
}

void text_lines_rewind()
{
    g_cursor = g_text;
}

void text_lines_free()
{
    OktDisposePtr(g_text);
    // Cleared together, so that text_lines_next reports the end instead of reading the freed
    // block.
    g_text = g_textEnd = g_cursor = nullptr;
}
