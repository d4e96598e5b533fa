// fileio/print_settings.cpp: the print record and the choice of its resolution.
#include "fileio/print_settings.h"

#include "platform/okt_memory.h"
#include "platform/okt_print.h"

#include <algorithm>

// Keeps one print record for the run and fits the printer's resolution to a document.
// choose_printer_resolution asks the printer for its list, has find_printer_resolution pick an
// entry and sets that entry in the record, so ensure_print_record should have made the record by
// then.
OktHandle print_record = nullptr;

int16_t find_printer_resolution(double resolution, const OktPrGeneralBlock& reply)
{
    // The count comes from the printer: never past the records the reply holds.
    const int count =
        reply.resolution_count < 0 ? 0 : std::min<int>(reply.resolution_count, kOktPrMaxResolutions);
    if (count == 0)
        return -1;
    for (int i = 0; i < count; ++i) {
        const OktPrResolution& r = reply.resolutions[i];
        // The list's order decides, not the closest value: for 400 and a list of 300 x 300, 600 x
        // 300, 600 x 600, the result is index 2.
        if (r.horizontal == r.vertical && r.horizontal >= resolution)
            return int16_t(i);
    }
    // The last entry serves as the fallback even when its two values differ.
    return int16_t(count - 1);
}

OktPrintRecord* ensure_print_record()
{
    if (print_record == nullptr) {
        OktHandle made = OktNewHandleClear(kOktPrintRecordSize);
        if (made == nullptr)
            return nullptr;
        OktPrintDefault(made);
        print_record = made;
    } else {
        (void)OktPrValidate(print_record);
    }
    return reinterpret_cast<OktPrintRecord*>(*print_record);
}

void choose_printer_resolution(double resolution)
{
    OktPrGeneralBlock query;
    query.opcode = kOktPrGetResolutions;
    OktPrGeneral(&query);
    if (query.error != 0)
        return;
    const int16_t index = find_printer_resolution(resolution, query);
    if (index < 0)
        return;
    OktPrGeneralBlock set;
    set.opcode = kOktPrSetResolution;
    set.print_record = print_record;
    set.set_horizontal = query.resolutions[index].horizontal;
    set.set_vertical = query.resolutions[index].vertical;
    OktPrGeneral(&set);
}
