#include "materials/material_library_services.h"

#include "shell/alerts.h"

#include "materials/pattern_capture.h"
#include "materials/pattern_library.h"
#include "platform/okt_files.h"
#include "platform/okt_text.h"

#include <cstring>

namespace {

constexpr uint8_t kNoName[1] = {0};

} // namespace

const uint8_t* material_library_name(MaterialKind kind)
{
    if (kind == MaterialKind::kPattern)
        return pattern_library_name();
    return kNoName;
}

bool open_material_library(MaterialKind kind, const char* path)
{
    if (kind == MaterialKind::kPattern) {
        OktFileReply reply;
        int16_t volume = 0;
        int32_t folder = 0;
        if (path == nullptr || OktPathToFileReply(path, &reply) != 0 || !reply.good ||
            OktGetWDInfo(reply.vRefNum, &volume, &folder, nullptr) != 0 ||
            !open_pattern_library_file(reply.fName, volume, folder))
            return false;
        refresh_pattern_selector();
        return true;
    }
    report_not_available("Art material libraries");
    return false;
}

const uint8_t* material_current_item_name(MaterialKind kind)
{
    if (kind == MaterialKind::kPattern)
        return current_pattern_name();
    return kNoName;
}

bool select_material_item(MaterialKind kind, const uint8_t* library, const uint8_t* name)
{
    if (kind == MaterialKind::kPattern) {
        if (library == nullptr || !OktIdenticalString(library, pattern_library_name()) || name == nullptr)
            return false;
        show_pattern_in_selector(name);
        return name[0] == current_pattern_name()[0] &&
               std::memcmp(name + 1, current_pattern_name() + 1, name[0]) == 0;
    }
    report_not_available("Art material libraries");
    return false;
}
