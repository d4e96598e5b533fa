// fuzz/cups_queues_fuzz.cpp: the destinations CUPS lists, as the job
// dialog's printer pop-up takes them.
//
// The queues are the destinations without an instance, each once as often
// as CUPS lists it, the default first. The pop-up has one item a queue and
// "PostScript File" last, each queue's item its name as text; choosing a
// queue as the destination picks its own item.
//
// Input: the destinations as an lpoptions file lists them, a line each:
// "Dest" or "Default", a space, the name with "/instance" if it is one,
// then the options (ignored).
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/okt_menus.h"
#include "platform/okt_print.h"
#include "platform/okt_print_queues.h"

namespace {

struct Destination {
    std::string name;
    std::string instance;
    bool has_instance = false;
    bool is_default = false;
};

std::vector<Destination> read_destinations(std::string_view text)
{
    std::vector<Destination> out;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const size_t space = line.find(' ');
        if (space == std::string_view::npos)
            continue;
        Destination d;
        d.is_default = line.substr(0, space) == "Default";
        line.remove_prefix(space + 1);
        line = line.substr(0, line.find(' '));
        const std::string_view name(line.substr(0, line.find('\0')));
        const size_t slash = name.find('/');
        d.name = std::string(name.substr(0, slash));
        if (slash != std::string_view::npos) {
            d.has_instance = true;
            d.instance = std::string(name.substr(slash + 1));
        }
        out.push_back(std::move(d));
    }
    return out;
}

std::string item_text(OktMenuHandle menu, int16_t item)
{
    uint8_t text[256];
    OktGetMenuItemText(menu, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<Destination> read =
        read_destinations(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<cups_dest_t> dests(read.size());
    std::vector<std::string> expected, defaults;
    for (size_t i = 0; i < read.size(); ++i) {
        dests[i].name = const_cast<char*>(read[i].name.c_str());
        dests[i].instance = read[i].has_instance ? const_cast<char*>(read[i].instance.c_str()) : nullptr;
        dests[i].is_default = read[i].is_default;
        if (!read[i].has_instance)
            (read[i].is_default ? defaults : expected).push_back(read[i].name);
    }
    const std::vector<std::string> queues = OktPrQueuesOfDests(dests.data(), int(dests.size()));
    fuzz_check(queues.size() == expected.size() + defaults.size(),
               "a queue for every destination not an instance");
    fuzz_check(std::equal(expected.begin(), expected.end(), queues.end() - ptrdiff_t(expected.size())),
               "the other queues in CUPS's order");
    if (!defaults.empty())
        fuzz_check(queues.front() == defaults.back(), "the default first");

    OktMenuHandle menu = OktPrQueueMenu(queues);
    fuzz_check(menu != nullptr, "the printer pop-up is made");
    fuzz_check(OktCountMenuItems(menu) == int16_t(queues.size() + 1), "an item a queue, and the file");
    fuzz_check(item_text(menu, int16_t(queues.size() + 1)) == "PostScript File", "the file last");
    for (size_t i = 0; i < queues.size(); ++i) {
        const std::string text = item_text(menu, int16_t(i + 1));
        fuzz_check(text.size() == std::min<size_t>(queues[i].size(), 255), "a queue's item holds its name");
        OktPrSetDestination(OktPrDestination{false, queues[i]});
        const int16_t chosen = OktPrChosenQueueItem(queues);
        fuzz_check(chosen >= 1 && queues[size_t(chosen) - 1] == queues[i], "a chosen queue picks its item");
    }
    OktPrSetDestination(OktPrDestination{true, "Print.ps"});
    fuzz_check(OktPrChosenQueueItem(queues) == int16_t(queues.size() + 1), "a file picks the last item");
    OktDisposeMenu(menu);
    return 0;
}
