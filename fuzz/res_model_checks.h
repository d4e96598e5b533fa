// fuzz/res_model_checks.h: expectations about resource-file models that more
// than one target holds a reader to.
#pragma once
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/okt_resfile.h"

// The distinct types of a model in the order they first appear, and how many
// items each has: the order the readers keep types in.
struct FuzzTypeCount {
    uint32_t type;
    int32_t count;
};
std::vector<FuzzTypeCount> fuzz_count_types(const OktResFileModel& model);

// The items of one type, in the order the manager's index reaches them.
std::vector<const OktResItem*> fuzz_items_of(const OktResFileModel& model, uint32_t type);
// The first item of the type with the id, or with a name of exactly these
// bytes (counted), as the manager's searches find them; null when none.
const OktResItem* fuzz_first_with_id(const OktResFileModel& model, uint32_t type, int16_t id);
const OktResItem* fuzz_first_named(const OktResFileModel& model, uint32_t type, const uint8_t* name);
// The item's name as a counted string (256 bytes).
void fuzz_counted_name(const OktResItem& item, uint8_t* name);

// Writing the model and reading the bytes back gives the same resources,
// grouped by type and with the changed bit cleared. A model the layout
// cannot hold (more references or names than its 16-bit offsets reach) is
// only refused.
void fuzz_check_round_trip(const OktResFileModel& model);

// The input as a resource file on disk, beside what the shared codec reads
// of the same bytes: the readers under test are held to that model.
struct FuzzResourceInput {
    FuzzResourceInput(const uint8_t* data, size_t size);

    OktResFileModel model;
    bool parsed = false; // the codec reads the bytes as a resource file
    FuzzFile file;
    OktFileSpec spec; // the file as the framework's calls address it
};
