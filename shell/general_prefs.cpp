/*
 * Keeps one preferences record in memory and moves it to and from a fixed big-endian block stored
 * as a resource. A single routine that names the fields in order serves both the reader and the
 * writer, so the two directions cannot drift apart. Loading either takes the stored block over or
 * discards it and saves fresh defaults, and saving always encodes the record in memory. Two stored
 * bits live in fields of their own while the program runs; they are split out after reading and
 * merged back before writing.
 */
#include "shell/general_prefs.h"

#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/settings_resources.h"
#include "toolkit/be_io.h"

namespace {

constexpr OktResType kPrefsType = OktFourCC("PTRP");

// The array reference lets the compiler deduce N, so a field moves at its full declared size,
// including any bytes after a string's end.
template <class Io, std::size_t N> void transfer_bytes(Io& io, char (&field)[N])
{
    io.bytes(std::span<uint8_t>(reinterpret_cast<uint8_t*>(field), N));
}
template <class Io, std::size_t N> void transfer_bytes(Io& io, uint8_t (&field)[N])
{
    io.bytes(std::span<uint8_t>(field, N));
}

// The stored field order; every byte of the 674 is named here once.
template <class Io> void transfer(Io& io, GeneralPrefs& p)
{
    // The order of these calls is the file format: nothing states an offset, each follows from the
    // sizes before it. One byte, one byte and two bytes put paper_library at 4. Moving, adding or
    // resizing a field shifts everything after it.
    io.u8(p.version);
    io.u8(p.flags);
    io.i16(p.brush_cursor_kind);
    transfer_bytes(io, p.paper_library);
    io.u8(p.option_bits);
    io.u8(p.byte_69);
    io.u8(p.pick_up_underlying_color);
    io.u8(p.byte_71);
    transfer_bytes(io, p.bytes_72);
    transfer_bytes(io, p.swap_folder);
    transfer_bytes(io, p.brush_library);
    transfer_bytes(io, p.path_library);
    transfer_bytes(io, p.portfolio_library);
    transfer_bytes(io, p.color_set_file);
    io.i32(p.zoom_step);
    io.i16(p.new_document_unit);
    io.i16(p.recording_keep_days);
    io.u8(p.commit_without_asking);
    io.u8(p.tool_tips);
    io.u8(p.auto_rebuild_dab);
    io.f32(p.brush_size_step);
    io.u8(p.brush_outline);
    io.u8(p.auto_select_layer);
    io.u8(p.preserve_transparency);
    for (uint32_t& word : p.bit_fields)
        io.u32(word);
}

// Item `index` of string list 3 as a C string in a 64-byte field (cut to 63).
void default_name(char (&field)[64], int16_t index)
{
    uint8_t counted[256];
    OktGetIndString(counted, 3, index);
    // One byte is kept for the terminator: a 70-character item gives 63 characters and a zero. An
    // empty item leaves the field all zero.
    const std::size_t n = std::min<std::size_t>(counted[0], sizeof field - 1);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, counted + 1, n);
}

void default_swap_folder(uint8_t (&field)[256])
{
    const char* tmp = std::getenv("TMPDIR");
    // An unset and an empty variable are treated alike, which also means back() below is never
    // called on an empty string.
    std::string folder = (tmp && *tmp) ? tmp : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    // Tested after the slash is added: a 255-character path without one grows to 256 and falls
    // back. "/var/tmp" becomes "/var/tmp/" with a length byte of 9.
    if (folder.size() > 255) // a counted string holds 255 characters
        folder = "/tmp/";
    std::memset(field, 0, sizeof field);
    field[0] = uint8_t(folder.size());
    std::memcpy(field + 1, folder.data(), folder.size());
}

} // namespace

GeneralPrefs make_default_general_prefs()
{
    GeneralPrefs prefs;
    default_name(prefs.paper_library, 4);
    default_name(prefs.brush_library, 1);
    default_name(prefs.path_library, 6);
    default_name(prefs.portfolio_library, 27);
    default_name(prefs.color_set_file, 29);
    default_swap_folder(prefs.swap_folder);
    return prefs;
}

GeneralPrefs& general_prefs()
{
    // Built at the first call, so the string list is read then and not at program start.
    static GeneralPrefs prefs = make_default_general_prefs();
    return prefs;
}

int16_t general_prefs_unit_setting()
{
    return general_prefs().new_document_unit;
}

void encode_general_prefs(const GeneralPrefs& prefs, uint8_t* out)
{
    BeWriter io(std::span<uint8_t>(out, kGeneralPrefsSize));
    GeneralPrefs copy = prefs; // transfer() takes the record by reference for both directions
    // The separate field wins over whatever the bit holds in flags: flags 0x01 with
    // background_writing_off set is stored as 0x03.
    copy.flags = uint8_t((copy.flags & ~kPrefsFlagBackgroundWritingOff) |
                         (copy.background_writing_off ? kPrefsFlagBackgroundWritingOff : 0));
    // This bit has the opposite sense to its field: option_bits 0x46 stays 0x46 with the smaller
    // budget and becomes 0x47 without it.
    copy.option_bits = uint8_t((copy.option_bits & ~kPrefsOptionLargeTileBudget) |
                               (copy.smaller_tile_budget ? 0 : kPrefsOptionLargeTileBudget));
    transfer(io, copy);
}

GeneralPrefs decode_general_prefs(const uint8_t* stored)
{
    BeReader io(stored, kGeneralPrefsSize);
    GeneralPrefs prefs;
    transfer(io, prefs);
    // The bits are cleared once unpacked, leaving one place that holds each setting. A stored
    // flags byte of 0x03 gives a field of 1 and flags of 0x01.
    prefs.background_writing_off = (prefs.flags & kPrefsFlagBackgroundWritingOff) ? 1 : 0;
    prefs.flags &= uint8_t(~kPrefsFlagBackgroundWritingOff);
    prefs.smaller_tile_budget = (prefs.option_bits & kPrefsOptionLargeTileBudget) ? 0 : 1;
    prefs.option_bits &= uint8_t(~kPrefsOptionLargeTileBudget);
    return prefs;
}

bool general_prefs_acceptable(const uint8_t* stored, int32_t size)
{
    // The order matters: the pointer and the size are checked before bytes 0 and 1 are read.
    return stored && size == kGeneralPrefsSize && stored[0] >= kGeneralPrefsVersion &&
           (stored[1] & kPrefsFlagReset) == 0;
}

bool load_general_prefs()
{
    PrefsFileCurrent prefs_file;
    // Looks in the current resource file only, so a record further along the resource chain is not
    // taken.
    OktHandle h = OktGet1Resource(kPrefsType, kGeneralPrefsId);
    const int32_t size = h ? OktSizeResource(h) : 0;
    if (h && general_prefs_acceptable(reinterpret_cast<const uint8_t*>(*h), size)) {
        // Decoded into a record of its own before the handle is released, since the stored bytes
        // go with the handle.
        GeneralPrefs prefs = decode_general_prefs(reinterpret_cast<const uint8_t*>(*h));
        OktReleaseResource(h);
        prefs.auto_rebuild_dab = 1;
        if (prefs.recording_keep_days == 0)
            prefs.recording_keep_days = 1;
        general_prefs() = prefs;
        return true;
    }
    if (h)
        remove_settings_resource(kPrefsType, kGeneralPrefsId);
    general_prefs() = make_default_general_prefs();
    return save_general_prefs();
}

bool save_general_prefs()
{
    uint8_t bytes[kGeneralPrefsSize];
    encode_general_prefs(general_prefs(), bytes);
    PrefsFileCurrent prefs_file;
    if (!put_settings_resource(kPrefsType, kGeneralPrefsId, bytes, kGeneralPrefsSize))
        return false;
    // The result of the flush is not part of the return value; true means that the resource was
    // put.
    OktParamBlock pb; // the volume of the program folder holds the file
    pb.volume = 0;
    (void)OktPBFlushVolSync(&pb);
    return true;
}

uint8_t get_preserve_transparency()
{
    return general_prefs().preserve_transparency;
}
