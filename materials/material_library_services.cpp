#include "materials/material_library_services.h"

#include "materials/nozzle_library.h"
#include "platform/okt_files.h"
#include "shell/alerts.h"

namespace {

constexpr uint8_t kNoName[1] = {0};

} // namespace

const uint8_t* material_library_name(MaterialKind kind)
{
    if (kind == MaterialKind::kNozzle)
        return nozzle_library_name();
    return kNoName;
}

bool open_material_library(MaterialKind kind, const char* path)
{
    if (kind == MaterialKind::kNozzle) {
        OktFileReply reply;
        int16_t volume = 0;
        int32_t folder = 0;
        if (OktPathToFileReply(path, &reply) != 0 || reply.good == 0 ||
            OktGetWDInfo(reply.vRefNum, &volume, &folder, nullptr) != 0 ||
            !open_nozzle_library_file(reply.fName, volume, folder))
            return false;
        refresh_nozzle_selector();
        return true;
    }
    report_not_available("Art material libraries");
    return false;
}

const uint8_t* material_current_item_name(MaterialKind kind)
{
    if (kind == MaterialKind::kNozzle)
        return current_nozzle_name();
    return kNoName;
}

bool select_material_item(MaterialKind kind, const uint8_t* library, const uint8_t* name)
{
    if (kind == MaterialKind::kNozzle) {
        if (library == nullptr || name == nullptr || name[0] == 0)
            return false;
        select_nozzle_by_name(name);
        return current_nozzle() != nullptr;
    }
    report_not_available("Art material libraries");
    return false;
}
