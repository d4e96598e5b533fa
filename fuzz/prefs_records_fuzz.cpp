// fuzz/prefs_records_fuzz.cpp: the records of the preferences file, each
// read by the program's own loader from a preferences file that holds it,
// written back by the program's own writer and read again.
//
// What a loader takes must be the stored fields (checked against the stored
// layout); what it refuses gives the defaults. The writer then stores the
// record, or the defaults, byte for byte as the layout says, and reading it
// back gives the same record.
//
// Input: byte 0 picks the record (modulo 7: the Open Recent list, the save
// options, the saved folders, the undo levels, the shape defaults, the
// general preferences, the New dialog's values); the rest is the record's
// stored bytes, the one resource of the preferences file.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fileio/save_options.h"
#include "fuzz/fuzz_support.h"
#include "layers/shape_floater.h"
#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "raster/undo/undo_record.h"
#include "shell/app_startup.h"
#include "shell/general_prefs.h"
#include "shell/new_document_settings.h"
#include "shell/open_recent.h"
#include "shell/settings_resources.h"
#include "toolkit/be_io.h"
#include "toolkit/folder_helpers.h"
#include "toolkit/recorded_paths.h"

namespace {

// The record as the preferences file holds it, with its loader and writer
// run over it.
struct Stored {
    // Held by reference: the file lives in LLVMFuzzerTestOneInput and must outlive this struct.
    FuzzResFile& file;
    const uint8_t* data;
    size_t size;

    // Closes and opens the preferences file again, as the next run would.
    void reopen()
    {
        // The loaders and writers reach the file through prefs_file_refnum, so the number is taken
        // again after each reopening; the old one belongs to the file just closed.
        file.Reopen();
        prefs_file_refnum = file.Ref();
    }
    // Gives the resource's bytes after a reopening, so a check sees what reached the file and not
    // what is still held in memory. The file stays open afterwards, and a loader called next reads
    // that same written state.
    std::vector<uint8_t> now(OktResType type, int16_t id, bool* found = nullptr)
    {
        reopen();
        return file.Stored(type, id, found);
    }
    // A copy of the input that a check can patch into the bytes it expects, leaving the fuzzer's
    // data alone.
    std::vector<uint8_t> input() const { return {data, data + size}; }
};

// The list is read twice, before and after a save, and in between the stored bytes are compared
// with a fresh encoding of it.
void check_open_recent(Stored& s)
{
    const OpenRecentList list = read_open_recent_list();
    fuzz_check(list.count >= 0 && list.count <= kOpenRecentMax, "the list holds 0 to 5 entries");
    // A refused record and a stored count of 0 look the same here: both must equal a default-made
    // list, with no leftovers in its entries.
    if (list.count == 0)
        fuzz_check(list == OpenRecentList{}, "an empty list holds nothing");
    else
        fuzz_check(s.size == size_t(kOpenRecentSize) && load_be16(s.data) == uint16_t(list.count),
                   "a list is read from 962 bytes with its count");
    for (int i = 0; i < kOpenRecentMax; ++i) {
        const auto& folder = list.folders[size_t(i)];
        const auto& name = list.names[size_t(i)];
        // The loop runs over the unused entries too, because the whole list is encoded on saving
        // and stray bytes there would reach the file.
        if (i >= list.count) {
            fuzz_check(std::all_of(folder.begin(), folder.end(), [](uint8_t b) { return b == 0; }) &&
                           std::all_of(name.begin(), name.end(), [](uint8_t b) { return b == 0; }),
                       "entries past the count are zeros");
            continue;
        }
        // Both fields start with a length byte. A name may not be empty, but a folder may; each
        // length must be less than its field size, as the length byte takes one place itself.
        fuzz_check(name[0] > 0 && name[0] < kOpenRecentNameSize && folder[0] < kOpenRecentPathSize,
                   "an entry's name and folder fit their fields");
        // The count word takes bytes 0 and 1, the folders start at 2 and the names at 642. With
        // five entries that is 128 bytes a folder and 64 a name: 642 + 5 * 64 = 962. A list that
        // is not empty came from 962 bytes, so these reads stay inside the input.
        fuzz_check(std::equal(folder.begin(), folder.end(), s.data + 2 + i * kOpenRecentPathSize) &&
                       std::equal(name.begin(), name.end(), s.data + 642 + i * kOpenRecentNameSize),
                   "an entry is the stored fields");
    }

    // The saver takes no argument and stores the program's shared list, so the list just read has
    // to be put there first.
    open_recent_list() = list;
    fuzz_check(save_open_recent_list(), "the list is saved");
    const std::vector<uint8_t> written = s.now(kOpenRecentType, kOpenRecentId);
    // The expected bytes come from the list and not from the input, since a stored record may hold
    // other bytes past its count, which the loader turns to zeros.
    std::vector<uint8_t> expected(kOpenRecentSize);
    encode_open_recent(list, expected.data());
    fuzz_check(written == expected, "the list is stored as its layout says");
    fuzz_check(read_open_recent_list() == list, "the saved list reads back the same");
}

void check_save_options(Stored& s)
{
    SaveOptions options;
    save_options_read(&options);
    SaveOptions expected;
    // Longer records are taken too and only their first 8 bytes count; with 7 bytes or fewer,
    // expected keeps its default values.
    if (s.size >= size_t(kSaveOptionsSize))
        expected = SaveOptions{int16_t(load_be16(s.data)), int16_t(load_be16(s.data + 2)),
                               int16_t(load_be16(s.data + 4)), int16_t(load_be16(s.data + 6))};
    fuzz_check(options == expected, "the options are the stored fields, or the defaults when short");

    fuzz_check(save_options_write(options), "the options are written");
    s.reopen();
    fuzz_check(OktCount1Resources(kSaveOptionsType) == 1, "one options record is left");
    // Fetched by index, so the check does not depend on the id the writer chose; the count of one
    // above makes index 1 the only candidate.
    const OktHandle h = OktGet1IndResource(kSaveOptionsType, 1);
    uint8_t name[256];
    OktGetResInfo(h, nullptr, nullptr, name);
    // Resource names carry their length in the first byte, so "QWVE" is a 4 followed by four
    // letters.
    fuzz_check(name[0] == 4 && std::memcmp(name + 1, "QWVE", 4) == 0, "the record is named QWVE");
    uint8_t bytes[kSaveOptionsSize];
    encode_save_options(options, bytes);
    fuzz_check(OktSizeResource(h) == kSaveOptionsSize && std::memcmp(*h, bytes, sizeof bytes) == 0,
               "the options are stored as 8 bytes");
    if (s.size >= size_t(kSaveOptionsSize))
        fuzz_check(std::memcmp(bytes, s.data, sizeof bytes) == 0,
                   "stored options are written back unchanged");
    SaveOptions again;
    save_options_read(&again);
    fuzz_check(again == options, "the written options read back the same");
}

// Two folders that are not valid are equal whatever their volume and folder id hold; those fields
// only count when both are valid.
bool same_folder(const SavedFolder& a, const SavedFolder& b)
{
    return a.valid == b.valid && (!a.valid || (a.volume == b.volume && a.folder_id == b.folder_id));
}

// Slot 2 is missing from the list: saving must carry such a slot over from the old record instead
// of filling it from the folders in memory.
bool slot_is_written(int slot)
{
    for (int written : {0, 1, 3, 4, 5, 6, 7})
        if (slot == written)
            return true;
    return false;
}

void check_saved_folders(Stored& s)
{
    load_saved_folders();
    // Kept by value, because the second load below replaces the program's folders and the two sets
    // are then compared.
    const auto folders = saved_folders();
    // The size is tested first, so that the four tag bytes are only read when they exist. A tagged
    // record may still be shorter than 1796 bytes.
    const bool tagged = s.size >= 4 && load_be32(s.data) == kSavedFoldersTag;
    // Removal is the loader's work: this looks at the file before anything is saved.
    if (!tagged) {
        bool found = true;
        s.now(OktFourCC("SVSF"), 0, &found);
        fuzz_check(!found, "a record with another tag is removed");
    }
    fuzz_check(save_saved_folders(), "the folders are saved");
    const std::vector<uint8_t> written = s.now(OktFourCC("SVSF"), 0);
    fuzz_check(written.size() == size_t(kSavedFoldersSize) && load_be32(written.data()) == kSavedFoldersTag,
               "the record is stored as 1796 bytes with its tag");
    load_saved_folders();
    for (int slot = 0; slot < kSavedFolderSlots; ++slot) {
        // The slots follow the four-byte tag back to back, each starting with the length byte of
        // its path.
        const size_t at = 4 + size_t(slot) * kSavedFolderSlotSize;
        const uint8_t* stored = written.data() + at;
        if (slot_is_written(slot)) {
            fuzz_check(stored[0] < kSavedFolderSlotSize, "a written path fits its slot");
            // A folder whose path did not fit was written as none, which
            // reads as the slot's default.
            const bool kept = folders[size_t(slot)].valid && stored[0] > 0;
            // These two slots fall back to the program folder when nothing usable is stored; the
            // others fall back to no folder. The program folder is the one set_up recorded.
            const bool program = slot == kFolderLibraryMover || slot == kFolderRemembered;
            const SavedFolder none =
                program ? SavedFolder{true, program_folder.volume, program_folder.dirID} : SavedFolder{};
            fuzz_check(same_folder(saved_folders()[size_t(slot)], kept ? folders[size_t(slot)] : none),
                       "a written folder reads back the same");
            continue;
        }
        // Nobody writes these slots: they keep what the record held.
        for (size_t i = 0; i < size_t(kSavedFolderSlotSize); ++i) {
            // Bytes the old record did not reach count as zeros. A tagged record of 10 bytes
            // supplies offsets 4 to 9 of the slot area and zeros from 10 on; a record with another
            // tag supplies nothing, as it was removed.
            const uint8_t before = tagged && at + i < s.size ? s.data[at + i] : 0;
            fuzz_check(stored[i] == before, "a slot nobody writes keeps its bytes");
        }
        // A slot the record held only in part was not read; written back
        // whole, its bytes may name a folder now.
        const bool whole = !tagged || at + kSavedFolderSlotSize <= s.size;
        fuzz_check(!whole || same_folder(saved_folders()[size_t(slot)], folders[size_t(slot)]),
                   "a slot nobody writes names the same folder again");
    }
}

void check_undo_levels(Stored& s)
{
    // The level count outlives one input, so it is put back to the default first; otherwise an
    // empty record could show the value left by an earlier input.
    undo_set_levels(kUndoDefaultLevels);
    load_undo_prefs();
    const int16_t levels = undo_levels();
    // Only the first byte matters: 5 gives 5, 200 is cut to 32, and 0 or an empty record gives the
    // default.
    const int16_t expected =
        s.size == 0 || s.data[0] == 0 ? kUndoDefaultLevels : std::min<int16_t>(s.data[0], kUndoPoolSize);
    fuzz_check(levels == expected, "the levels are the stored byte, at most 32 (none or 0: the default)");
    fuzz_check(save_undo_prefs(), "the levels are saved");
    fuzz_check(s.now(OktFourCC("UNPR"), 0) == std::vector<uint8_t>{uint8_t(levels)},
               "the levels are one byte");
    // Moves the count back to the default before loading, so that a saved value other than the
    // default can only come from the file.
    undo_set_levels(kUndoDefaultLevels);
    load_undo_prefs();
    fuzz_check(undo_levels() == levels, "the saved levels read back the same");
}

void check_shape_prefs(Stored& s)
{
    // Loading must succeed even for a record of the wrong size, since the loader then falls back
    // to the defaults.
    fuzz_check(load_shape_prefs(), "the shape defaults load");
    const bool taken = s.size == size_t(kShapePrefsSize);
    std::vector<uint8_t> expected(kShapePrefsSize);
    // For a record of the right size this decodes and encodes the input, which the next check
    // requires to be lossless; any other size expects the encoded defaults.
    encode_shape_prefs(taken ? decode_shape_prefs(s.data) : ShapePrefs{}, expected.data());
    if (taken) {
        fuzz_check(expected == s.input(), "a 60-byte record encodes back to its bytes");
        const uint32_t attributes = default_shape_template.flags;
        // The shift binds before the mask, so this tests two six-bit fields, bits 20 to 25 and
        // bits 26 to 31, each to be below 26, and wants bit 1 or bit 2 set. Only the template in
        // memory is cleaned; the record in the file keeps its bytes.
        fuzz_check((attributes >> 20 & 0x3F) < 26 && (attributes >> 26) < 26 && (attributes & 0x06) != 0,
                   "the attributes handed on are cleaned");
    }
    // No save is called before this: the loader itself replaces a record of the wrong size.
    fuzz_check(s.now(OktFourCC("SHPF"), kShapePrefsId) == expected,
               "a 60-byte record is left as stored; any other is replaced by the defaults");
}

void check_general_prefs(Stored& s)
{
    const bool taken = general_prefs_acceptable(s.data, int32_t(s.size));
    // The size is compared first, which keeps the version and flags bytes from being read out of a
    // shorter record.
    fuzz_check(taken == (s.size == size_t(kGeneralPrefsSize) && s.data[0] >= 9 && (s.data[1] & 0x04) == 0),
               "a record is taken when it is 674 bytes of version 9 or more without the reset flag");
    fuzz_check(load_general_prefs(), "the general preferences load");
    std::vector<uint8_t> expected(kGeneralPrefsSize);
    if (taken) {
        // Starts from the raw input, so every byte other than the two fields adjusted below has to
        // survive decoding and encoding.
        expected = s.input();
        expected[654] = 1; // the dab is always rebuilt
        if (load_be16(s.data + 650) == 0)
            store_be16(expected.data() + 650, 1); // recordings are kept a day at least
    } else {
        encode_general_prefs(make_default_general_prefs(), expected.data());
    }
    // The preferences are compared in their encoded form, which covers all 674 stored bytes at
    // once.
    std::vector<uint8_t> held(kGeneralPrefsSize);
    encode_general_prefs(general_prefs(), held.data());
    fuzz_check(held == expected, "the record held is the stored one, or the defaults");
    fuzz_check(save_general_prefs(), "the general preferences are saved");
    fuzz_check(s.now(OktFourCC("PTRP"), kGeneralPrefsId) == expected, "they are stored byte for byte");
    // Reads the file that now() reopened. The expected bytes already hold the loader's two
    // adjustments, so a second load must change nothing more.
    fuzz_check(load_general_prefs(), "the saved preferences load");
    encode_general_prefs(general_prefs(), held.data());
    fuzz_check(held == expected, "the saved preferences read back the same");
}

void check_new_document(Stored& s)
{
    NewDocumentPrefs prefs;
    const bool taken = load_new_document_prefs(&prefs);
    fuzz_check(taken == (s.size == size_t(kNewDocumentPrefsSize)), "the values are read from 22 bytes only");
    // A refused record gives no values to compare or save, so the check ends here.
    if (!taken)
        return;
    // The words at offsets 8 and 10 are skipped: they are no part of the values. The fields add up
    // to 4 + 4 + 2 + 2 + 4 + 2 + 4 = 22 bytes.
    const NewDocumentPrefs expected{int32_t(load_be32(s.data)), int32_t(load_be32(s.data + 4)),
                                    int32_t(load_be32(s.data + 12)), int16_t(load_be16(s.data + 16)),
                                    load_be32(s.data + 18)};
    fuzz_check(prefs == expected, "the values are the stored fields");
    fuzz_check(save_new_document_prefs(prefs), "the values are saved");
    // Whatever the input held at offsets 8 to 11, the writer puts 1 in both words; all other bytes
    // must come back as they were.
    std::vector<uint8_t> bytes = s.input();
    store_be16(bytes.data() + 8, 1);
    store_be16(bytes.data() + 10, 1);
    fuzz_check(s.now(kNewDocumentPrefsType, kNewDocumentPrefsId) == bytes,
               "they are stored as read, the two fixed words 1");
    NewDocumentPrefs again;
    fuzz_check(load_new_document_prefs(&again) && again == prefs, "the saved values read back the same");
}

// The type and id under which the input is stored, and the check to run over it. They must match
// what the loader looks for, or it would find no record.
struct Record {
    OktResType type;
    int16_t id;
    void (*check)(Stored& s);
};
// The order and number of entries decide what byte 0 picks: 8 modulo 7 is 1, the save options.
// Moving or adding an entry makes existing inputs exercise other records.
const Record kRecords[] = {
    {kOpenRecentType, kOpenRecentId, check_open_recent},
    {kSaveOptionsType, 128, check_save_options},
    {OktFourCC("SVSF"), 0, check_saved_folders},
    {OktFourCC("UNPR"), 0, check_undo_levels},
    {OktFourCC("SHPF"), kShapePrefsId, check_shape_prefs},
    {OktFourCC("PTRP"), kGeneralPrefsId, check_general_prefs},
    {kNewDocumentPrefsType, kNewDocumentPrefsId, check_new_document},
};

// The process's folder stands for the program folder, as the runtime folder
// would; the undo pool exists as after start-up.
bool set_up()
{
    const FuzzFile probe(nullptr, 0);
    fuzz_check(OktHGetVol(nullptr, &program_folder.volume, &program_folder.dirID) == kOktNoErr,
               "the default folder is known");
    fuzz_check(undo_pool_init(), "the undo pool is made");
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs set_up once per process, on the first input; the undo pool and program folder then
    // serve all later inputs.
    static const bool ready = set_up();
    (void)ready;
    FuzzInput in(data, size);
    // Taking this byte first also moves the reader on, so Rest() below starts with the record's
    // own bytes.
    const Record& record = kRecords[in.Byte() % std::size(kRecords)];
    FuzzResFile file(record.type, record.id, in.Rest(), in.RestSize(), kOktResReadWrite);
    Stored stored{file, in.Rest(), in.RestSize()};
    // Must be set before the check runs, because the loaders find the preferences file only
    // through this number.
    prefs_file_refnum = file.Ref();
    record.check(stored);
    // The file goes away when this function returns, so the number is withdrawn and the next input
    // cannot reach a closed file.
    prefs_file_refnum = -1;
    return 0;
}
