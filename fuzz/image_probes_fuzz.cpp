// fuzz/image_probes_fuzz.cpp: any file as the input to the size probe of
// every file kind, as the open dialog's preview and the image browser call
// them. A probe reads nothing outside the file; the picture formats give
// both sides above 0 or leave their outputs alone; a probe gives the same
// answer twice.
#include <cstdint>

#include "fileio/file_routing.h"
#include "fuzz/fuzz_support.h"
#include "platform/okt_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size);
    int16_t ref = 0;
    fuzz_check(OktHOpen(0, 0, file.Name(), kOktPermRead, &ref) == kOktNoErr, "the file opens");
    for (int16_t kind = 1; kind <= kFileKindCount; ++kind) {
        int16_t height = -7, width = -7;
        const bool probed = probe_document_file(kind, ref, &height, &width);
        int16_t height_again = -7, width_again = -7;
        const bool again = probe_document_file(kind, ref, &height_again, &width_again);
        fuzz_check(probed == again && height == height_again && width == width_again,
                   "a probe gives the same answer twice");
        if (kind == kFileKindNative)
            continue; // the native header's sides are given as stored
        if (probed)
            fuzz_check(height > 0 && width > 0, "a picture probed has both sides");
        else
            fuzz_check(height == -7 && width == -7, "a file without a size leaves the outputs alone");
    }
    OktFSClose(ref);
    return 0;
}
