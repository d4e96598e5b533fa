// materials/paper_library.cpp: the paper library opened at start-up.
#include "materials/paper_library.h"

#include <algorithm>
#include <cstring>

#include "materials/paper_grain.h"
#include "platform/okt_resources.h"
#include "toolkit/recorded_paths.h"

bool open_paper_library(const char* name)
{
    uint8_t counted[256] = {};
    const size_t length = std::min<size_t>(std::strlen(name), 63);
    counted[0] = uint8_t(length);
    std::memcpy(counted + 1, name, length);
    const int16_t saved = OktCurResFile();
    const int16_t file =
        OktHOpenResFile(program_folder.volume, program_folder.dirID, counted, kOktResReadOnly);
    if (file == -1) {
        OktUseResFile(saved);
        return false;
    }
    CurrentPaper& paper = current_paper();
    if (paper.library_file > 0)
        OktCloseResFile(paper.library_file);
    paper.library_file = file;
    std::memcpy(paper.library_name, counted, length + 1);
    OktUseResFile(file);
    paper.library_is_32bit =
        OktCount1Resources(OktFourCC("QWPG")) == 0 && OktCount1Resources(OktFourCC("QWFP")) > 0;
    OktSetResLoad(false);
    OktHandle first = OktGet1IndResource(OktFourCC(paper.library_is_32bit ? "QWFP" : "QWPG"), 1);
    OktSetResLoad(true);
    uint8_t paper_name[256] = {};
    if (first != nullptr) {
        int16_t id = 0;
        OktResType type{};
        OktGetResInfo(first, &id, &type, paper_name);
    }
    OktUseResFile(saved);
    if (paper_name[0] != 0)
        (void)load_paper_with_defaults(paper_name);
    return true;
}
