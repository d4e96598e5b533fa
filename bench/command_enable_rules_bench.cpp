// All 151 enable rules, as one menu update pass asks them, with no document
// and on a document of 16 floaters with 2 selected; beside the lookup of the
// binding lists of every command id.
#include <benchmark/benchmark.h>

#include <new>

#include "layers/floater_tree.h"
#include "raster/picture.h"
#include "script/command_enable_rules.h"
#include "script/command_names.h"
#include "shell/front_document.h"
#include "toolkit/circular_list.h"

namespace {

// Value-initialises the record and sets up the four lists that documents and floaters have in
// common; the three lists a document has besides are left to the caller. The caller owns the
// result and deletes it.
template <typename Record> Record* bench_record(int16_t type)
{
    auto* record = new Record{};
    record->type = type;
    list_init(&record->floaters);
    list_init(&record->paths);
    list_init(&record->annotations);
    list_init(&record->user_masks);
    return record;
}

void run_all_rules(benchmark::State& state)
{
    // One iteration asks each rule index once, from 0 to kCommandIndexCount - 1, so a time reads
    // as the cost of a whole pass.
    for (auto _ : state)
        for (int index = 0; index < kCommandIndexCount; ++index)
            benchmark::DoNotOptimize(command_enable_rule(index));
    state.SetItemsProcessed(state.iterations()); // update passes
}

void BM_AllRulesNoDocument(benchmark::State& state)
{
    // The rules take only an index, so the document state reaches them through this global.
    g_front_document = nullptr;
    run_all_rules(state);
}
BENCHMARK(BM_AllRulesNoDocument);

void BM_AllRulesSixteenFloaters(benchmark::State& state)
{
    auto* document = bench_record<DocumentRecord>(kFloaterImage);
    document->is_document = 1;
    list_init(&document->undo_list);
    list_init(&document->redo_list);
    list_init(&document->channels);
    FloaterRecord* floaters[16];
    for (int i = 0; i < 16; ++i) {
        // Indices 0, 3, 6, 9, 12 and 15 become shapes and the other ten images, so the selected
        // pair below, 3 and 7, is one of each type.
        floaters[i] = bench_record<FloaterRecord>(i % 3 == 0 ? kFloaterShape : kFloaterImage);
        // Inserting after the head's previous entry appends at the tail, which keeps list order
        // equal to array order.
        list_insert_after(document->floaters.previous, floaters[i]);
    }
    floaters[3]->selected = floaters[7]->selected = 1;
    document->current_floater = floaters[7];
    g_front_document = document;
    run_all_rules(state);
    // Cleared before the deletes, so the global does not keep pointing at a freed document.
    g_front_document = nullptr;
    for (FloaterRecord* floater : floaters)
        delete floater;
    delete document;
}
BENCHMARK(BM_AllRulesSixteenFloaters);

void BM_BindingListsOfAllCommands(benchmark::State& state)
{
    for (auto _ : state)
        for (int id = 0; id < kCommandIdCount; ++id)
            benchmark::DoNotOptimize(command_binding_of_id(id).pairs.size());
    // Items here are command ids, not passes as in the rule benchmarks.
    state.SetItemsProcessed(state.iterations() * kCommandIdCount);
}
BENCHMARK(BM_BindingListsOfAllCommands);

} // namespace

BENCHMARK_MAIN();
