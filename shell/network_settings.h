// shell/network_settings.h: the network settings record ('INET' 1 of the
// preferences file) and its preferences page. Its web address is the page the
// art-material library dialogs open in the web browser; its 32-bit value,
// folder and first text are kept and written back unchanged.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_resources.h"
#include "toolkit/counted_string.h"
#include "toolkit/folder_helpers.h"

constexpr OktResType kNetworkSettingsType = OktFourCC("INET");
constexpr int16_t kNetworkSettingsId = 1;
// 'INET' 1: the value (4), the folder slot (128), a counted text (64) and
// the web address (64).
constexpr int32_t kNetworkSettingsSize = 260;
constexpr int32_t kNetworkFolderOffset = 4;
constexpr int32_t kNetworkFolderSlotSize = 128;
constexpr int32_t kNetworkTextOffset = 132;
constexpr int32_t kNetworkAddressOffset = 196;
constexpr int32_t kNetworkTextSlotSize = 64;

constexpr int16_t kNetworkSettingsDialog = 220;
constexpr int16_t kNetworkSettingsPage = 6;
// The default web address: string list 400, item 155.
constexpr int16_t kNetworkDefaultAddressList = 400;
constexpr int16_t kNetworkDefaultAddressItem = 155;

struct NetworkSettings {
    uint32_t value = 0;
    // The folder as stored: a counted path ending in a separator,
    // zero-padded; and the folder it resolved to at load ({0, 0} for none).
    uint8_t folder_slot[kNetworkFolderSlotSize]{};
    FolderRef folder{};
    CountedString63 text{};
    CountedString63 web_address{};
};

// The record in use.
NetworkSettings& network_settings_record();

// Writes the record as its 260-byte resource; texts are cut at 63
// characters and each slot is zero-padded.
void encode_network_settings(const NetworkSettings& record, uint8_t* out);
// Reads the record from `size` bytes. A resource under 260 bytes is refused
// (false, `out` untouched); length bytes above 63 (above 127 in the folder
// slot) are cut. The folder is not resolved here.
bool decode_network_settings(const uint8_t* data, int32_t size, NetworkSettings* out);
// The record of a missing or refused resource: zeros, and the web address
// of string 400/155.
NetworkSettings default_network_settings();

// Reads 'INET' 1 into the record in use and resolves its folder; without a
// usable resource the record is the default one.
void load_network_settings();
// Copies the record in use into `out`.
void network_settings_copy(NetworkSettings* out);
// Makes `record` the one in use and writes 'INET' 1 (replacing the old one
// in place), updating the preferences file and flushing its volume. False
// when the resource could not be written (the record in use is taken over
// all the same).
bool network_settings_store(const NetworkSettings& record);
// Dialog 220: 10 for OK, 11 for Cancel (and without a dialog or a record),
// or the page chosen in the page pop-up. OK and a page change take the
// address field's text (cut at 63 characters) into the record.
int16_t network_settings_page(NetworkSettings* record);
