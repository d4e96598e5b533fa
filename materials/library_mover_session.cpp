// materials/library_mover_session.cpp: the mover's operations on session
// files: an item is one entry, copied byte for byte with its stored preview.
#include "materials/library_mover.h"

#include <memory>
#include <new>

#include "script/session_file.h"

namespace {

// Also the size of the stack buffer below, so one read never asks for more than the buffer holds.
constexpr int32_t kMoverSessionPiece = 256;

} // namespace

// Fills a new entry in the target first and names it last. If the data can't be carried over, the
// new entry is deleted and an old entry of the same name stays as it was.
bool copy_session_library_item(SessionFile* source, SessionFile* target, const uint8_t* name)
{
    if (!source || !target || source == target || !mover_item_name_usable(name))
        return false;
    const int16_t from = session_file_find_entry(source, name);
    if (from < 0)
        return false;
    auto reader = std::make_unique<SessionFileStream>();
    auto writer = std::make_unique<SessionFileStream>();
    if (!session_file_bind_session(reader.get(), source))
        return false;
    if (!session_file_open_entry(source, reader.get(), from, nullptr)) {
        (void)session_file_end(reader.get(), false);
        return false;
    }
    if (!session_file_bind_session(writer.get(), target) || !session_file_new_entry(target, writer.get())) {
        (void)session_file_end(reader.get(), false);
        (void)session_file_end(writer.get(), false);
        return false;
    }
    // Kept because the cleanup, rename and preview steps need the index after the writer has
    // ended.
    const int16_t made = writer->entry;
    int32_t left = session_file_entry_size(source, from);
    uint8_t piece[kMoverSessionPiece];
    bool ok = true;
    while (ok && left > 0) {
        // A 600-byte entry goes in pieces of 256, 256 and 88 bytes; an empty one skips the loop.
        const int32_t n = left < kMoverSessionPiece ? left : kMoverSessionPiece;
        ok = session_file_read(reader.get(), piece, n) && session_file_write(writer.get(), piece, n, false);
        left -= n;
    }
    (void)session_file_end(reader.get(), false);
    // The end call stands left of `ok` so that the writer is ended even after a failed piece.
    ok = session_file_end(writer.get(), true) && ok;
    if (!ok) {
        (void)session_file_delete_entry(target, made);
        (void)session_file_flush(target);
        return false;
    }
    // The new entry is whole: only now does an old entry of the name go.
    const int16_t old = session_file_find_entry(target, name);
    if (old >= 0 && old != made)
        (void)session_file_delete_entry(target, old);
    session_file_rename_entry(target, made, name);

    uint8_t stored_name[kSessionNameMax + 1];
    bool has_icon = false;
    session_file_entry_name(source, from, stored_name, &has_icon);
    if (has_icon) {
        auto icon = std::make_unique<SessionIcon>();
        // A preview that can't be read or stored doesn't fail the copy; the flush alone decides
        // the result from here.
        if (session_file_read_entry(source, from, icon.get()))
            (void)session_file_prepare_entry(target, made, *icon);
    }
    return session_file_flush(target);
}

bool rename_session_library_item(SessionFile* file, const uint8_t* old_name, const uint8_t* new_name)
{
    // The first byte of a name is its length, checked here against the longest entry name.
    if (!file || !mover_item_name_usable(old_name) || !mover_item_name_usable(new_name) ||
        new_name[0] > kSessionNameMax)
        return false;
    const int16_t index = session_file_find_entry(file, old_name);
    if (index < 0)
        return false;
    session_file_rename_entry(file, index, new_name);
    return session_file_flush(file);
}
