// tests/shell/startup_file_names.h: string list 3, the names the start-up
// opens its files by, written into a runtime folder copy's application
// resource file (the shipped file leaves the list to the installer).
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_resources.h"
#include "tests/shell/settings_test_support.h"
#include "tests/support/temp_folder.h"

inline std::vector<std::string> startup_file_names()
{
    std::vector<std::string> items(68);
    items[0] = "Lumarti8 Brushes";
    items[3] = "Lumarti8 Papers.pap";
    items[5] = "Lumarti8 Paths.frs";
    items[7] = "Lumarti8 Prefs.rsr";
    items[9] = "Lumarti8 Scripts.ssd";
    items[11] = "Lumarti8 Separations.rsr";
    items[16] = "Lumarti8 Swap";
    items[26] = "Lumarti8 Portfolio.por";
    items[28] = "Lumarti8 Colors.pcs";
    items[39] = "Lumarti8 Patterns.ptl";
    items[41] = "Lumarti8 Nozzles.nzl";
    items[64] = "Old";
    items[67] = "Lumarti8.rsr";
    return items;
}

// Puts the list into `folder`'s Lumarti8.rsr in place of its string list 3.
inline void put_startup_file_names(const std::string& folder)
{
    const int16_t app_file = OktOpenResFile((folder + "/Lumarti8.rsr").c_str(), kOktResReadWrite);
    ASSERT_GT(app_file, 0);
    const std::vector<uint8_t> names = string_list(startup_file_names());
    OktHandle h = OktNewHandle(int32_t(names.size()));
    std::memcpy(*h, names.data(), names.size());
    OktRemoveResource(OktGet1Resource(OktFourCC("STR#"), 3));
    OktAddResource(h, OktFourCC("STR#"), 3, Counted(""));
    OktCloseResFile(app_file);
}
