// fuzz/key_settings_fuzz.cpp: the function keys ('PFKY' 1 to 12) and the
// network settings ('INET' 1) read by the program's own loaders from a
// preferences file that holds the input, written back by the program's own
// writers and read again.
//
// What a loader takes must be the stored strings, each cut to its slot;
// what it refuses leaves the key empty, or gives the default settings. The
// writer then stores exactly the layout's bytes, and they read back the same.
//
// Input: byte 0 picks the record (even: a function key, its id 1 + byte 1
// modulo 12; odd: the network settings); the rest is the resource's bytes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/okt_files.h"
#include "shell/app_startup.h"
#include "shell/function_keys.h"
#include "shell/network_settings.h"
#include "toolkit/be_io.h"
#include "toolkit/recorded_paths.h"

namespace {

// The slot's counted string as a reader must take it: at most `limit`
// characters, all of them from the slot.
bool slot_read_as(const uint8_t* text, const uint8_t* slot, int limit)
{
    const int length = std::min<int>(slot[0], limit);
    return text[0] == length && std::memcmp(text + 1, slot + 1, size_t(length)) == 0;
}

bool empty_key(const FunctionKeyEntry& e)
{
    return e.plain_text[0] == 0 && e.shift_text[0] == 0 && e.plain_command[0] == 0 && e.shift_command[0] == 0;
}

void check_function_key(FuzzResFile& file, int16_t id, const uint8_t* data, size_t size)
{
    clear_function_keys();
    load_function_keys();
    const FunctionKeyTable table = function_key_table();
    for (int16_t key = 1; key <= kFunctionKeyCount; ++key) {
        const FunctionKeyEntry& e = table.keys[key - 1];
        if (key != id || size < size_t(kFunctionKeyResourceSize)) {
            fuzz_check(empty_key(e), "a missing or short key is empty");
            continue;
        }
        fuzz_check(slot_read_as(e.plain_text, data, 63) && slot_read_as(e.shift_text, data + 64, 63) &&
                       slot_read_as(e.plain_command, data + 128, 63) &&
                       slot_read_as(e.shift_command, data + 192, 63),
                   "a key is its four slots, each cut to 63 characters");
    }
    // A key's row never reads past its text, whatever it holds.
    for (const std::string& row : function_key_list_rows(table))
        fuzz_check(row.size() < 512, "a list row is bounded");

    FunctionKeyPageRecord record;
    function_key_page_copy(&record);
    fuzz_check(function_key_page_store(&record), "the keys are stored");
    file.Reopen();
    prefs_file_refnum = file.Ref();
    for (int16_t key = 1; key <= kFunctionKeyCount; ++key) {
        uint8_t expected[kFunctionKeyResourceSize];
        encode_function_key(table.keys[key - 1], expected);
        fuzz_check(file.Stored(kFunctionKeyType, key) == std::vector<uint8_t>(expected, expected + 256),
                   "each key is stored as 256 bytes of its layout");
    }
    clear_function_keys();
    load_function_keys();
    fuzz_check(std::memcmp(&function_key_table(), &table, sizeof table) == 0,
               "the stored keys read back the same");
}

void check_network_settings(FuzzResFile& file, const uint8_t* data, size_t size)
{
    load_network_settings();
    const NetworkSettings record = network_settings_record();
    if (size < size_t(kNetworkSettingsSize)) {
        const NetworkSettings defaults = default_network_settings();
        fuzz_check(record.value == 0 && record.folder_slot[0] == 0 && record.text[0] == 0 &&
                       record.folder.volume == 0 &&
                       std::memcmp(record.web_address, defaults.web_address, 64) == 0,
                   "a missing or short record gives the defaults");
    } else {
        fuzz_check(record.value == load_be32(data) && slot_read_as(record.folder_slot, data + 4, 127) &&
                       slot_read_as(record.text, data + 132, 63) &&
                       slot_read_as(record.web_address, data + 196, 63),
                   "a record is its fields, each string cut to its slot");
    }
    fuzz_check(network_settings_store(record), "the settings are stored");
    file.Reopen();
    prefs_file_refnum = file.Ref();
    uint8_t expected[kNetworkSettingsSize];
    encode_network_settings(record, expected);
    const std::vector<uint8_t> written = file.Stored(kNetworkSettingsType, kNetworkSettingsId);
    fuzz_check(written == std::vector<uint8_t>(expected, expected + kNetworkSettingsSize),
               "the settings are stored as 260 bytes of their layout");
    load_network_settings();
    uint8_t again[kNetworkSettingsSize];
    encode_network_settings(network_settings_record(), again);
    fuzz_check(std::memcmp(again, expected, sizeof again) == 0, "the stored settings read back the same");
}

bool set_up()
{
    const FuzzFile probe(nullptr, 0);
    fuzz_check(OktHGetVol(nullptr, &program_folder.volume, &program_folder.dirID) == kOktNoErr,
               "the default folder is known");
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = set_up();
    (void)ready;
    FuzzInput in(data, size);
    const bool network = (in.Byte() & 1) != 0;
    const int16_t key = int16_t(1 + in.Byte() % kFunctionKeyCount);
    const OktResType type = network ? kNetworkSettingsType : kFunctionKeyType;
    const int16_t id = network ? kNetworkSettingsId : key;
    FuzzResFile file(type, id, in.Rest(), in.RestSize(), kOktResReadWrite);
    prefs_file_refnum = file.Ref();
    if (network)
        check_network_settings(file, in.Rest(), in.RestSize());
    else
        check_function_key(file, id, in.Rest(), in.RestSize());
    prefs_file_refnum = -1;
    return 0;
}
