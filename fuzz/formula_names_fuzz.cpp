// fuzz/formula_names_fuzz.cpp: the names of the Kromble formulas stored in
// the preferences file, as the load dialog lists them, and the formula a
// listed name loads.
//
// The list holds one name a stored 'QWCM' resource, the resources' own
// names, sorted as the editor sorts them. Loading a name takes the first
// formula of that name, exactly when the formula reader takes its bytes.
//
// Input: the preferences file, a resource file.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "color/kromble_code.h"
#include "color/kromble_editor_internal.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/res_model_checks.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "toolkit/circular_list.h"
#include "toolkit/user_abort.h"

namespace {

constexpr uint32_t kFormulaType = OktFourCC("QWCM");
constexpr size_t kMostLoads = 8;

std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    set_alerts_silent(true);
    const FuzzResourceInput input(data, size);
    if (!input.parsed)
        return 0;
    const int16_t saved = OktCurResFile();
    const int16_t file = OktFSpOpenResFile(&input.spec, kOktResReadOnly);
    if (file == -1)
        return 0;
    OktUseResFile(file);
    const std::vector<std::array<uint8_t, 256>> names = kromble_stored_formula_names();
    const std::vector<const OktResItem*> stored = fuzz_items_of(input.model, kFormulaType);
    fuzz_check(names.size() == stored.size(), "a name a stored formula");
    fuzz_check(
        std::is_sorted(names.begin(), names.end(),
                       [](const auto& a, const auto& b) { return kromble_name_less(a.data(), b.data()); }),
        "the names are sorted");
    std::vector<std::string> listed, expected;
    for (const auto& name : names)
        listed.push_back(text_of(name.data()));
    for (const OktResItem* item : stored)
        expected.push_back(item->named ? item->name : std::string());
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    fuzz_check(listed == expected, "the names are the resources' own");
    for (size_t i = 0; i < names.size() && i < kMostLoads; ++i) {
        const OktResItem* first = fuzz_first_named(input.model, kFormulaType, names[i].data());
        bool readable = false;
        if (first != nullptr) {
            CircularList read;
            list_init(&read);
            readable = kromble_read_formula(std::span<const uint8_t>(first->data), &read);
            kromble_free_tokens(&read);
        }
        fuzz_check(kromble_load_named_formula(names[i].data()) == readable,
                   "a name loads its first formula when the reader takes it");
    }
    OktCloseResFile(file);
    OktUseResFile(saved);
    clear_alert_log();
    return 0;
}
