#include "materials/material_library_services.h"

#include "shell/alerts.h"

namespace {

constexpr uint8_t kNoName[1] = {0};

} // namespace

const uint8_t* material_library_name(MaterialKind /*kind*/)
{
    return kNoName;
}

bool open_material_library(MaterialKind /*kind*/, const char* /*path*/)
{
    report_not_available("Art material libraries");
    return false;
}

const uint8_t* material_current_item_name(MaterialKind /*kind*/)
{
    return kNoName;
}

bool select_material_item(MaterialKind /*kind*/, const uint8_t* /*library*/, const uint8_t* /*name*/)
{
    report_not_available("Art material libraries");
    return false;
}
