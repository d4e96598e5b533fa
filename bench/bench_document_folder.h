// bench/bench_document_folder.h: the start of a benchmark over document
// files: a folder of its own under $TMPDIR (or /tmp) as the default folder
// and the swap folder, the standard resources, silent alerts and the tile
// cache.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/okt_files.h"
#include "platform/okt_resources.h"
#include "raster/tile_store.h"
#include "shell/general_prefs.h"
#include "toolkit/user_abort.h"

// Makes the folder `<prefix>_XXXXXX` (its path into `folder`, its volume
// and directory into `volume` and `dir`) and starts what the files need;
// false when a step fails. The caller removes the folder at the end.
inline bool start_bench_document_folder(const char* prefix, std::string* folder, int16_t* volume,
                                        int32_t* dir)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/" + prefix + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    *folder = pattern;
    uint8_t counted[256];
    counted[0] = uint8_t(folder->size());
    std::memcpy(counted + 1, folder->data(), folder->size());
    const std::string swap = *folder + "/";
    general_prefs().swap_folder[0] = uint8_t(swap.size());
    std::memcpy(general_prefs().swap_folder + 1, swap.data(), swap.size());
    set_alerts_silent(true);
    return OktOpenStandardResources() == kOktNoErr && OktHSetVol(counted, 0, 0) == kOktNoErr &&
           OktHGetVol(nullptr, volume, dir) == kOktNoErr && init_tile_cache();
}
