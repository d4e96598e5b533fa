// platform/okt_print_cups.cpp: the CUPS queues jobs are sent to.
#include <cups/cups.h>

#include <string>
#include <vector>

#include "platform/okt_print.h"
#include "platform/okt_print_queues.h"

// Lists the CUPS queues by name and hands finished files to one of them. Turning destinations into
// names is separate from asking the server, so it works on any array given to it; a default queue
// goes to the front.
std::vector<std::string> OktPrQueuesOfDests(const cups_dest_t* dests, int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance != nullptr)
            continue; // an instance prints to its queue
        if (dests[i].is_default)
            names.insert(names.begin(), dests[i].name);
        else
            names.emplace_back(dests[i].name);
    }
    return names;
}

std::vector<std::string> OktPrQueues()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // The names are copied into strings before the array that owns them is freed.
    std::vector<std::string> names = OktPrQueuesOfDests(dests, count);
    cupsFreeDests(count, dests);
    return names;
}

OktErr OktPrSubmitToQueue(const std::string& queue, const char* path, const char* title)
{
    if (queue.empty() || path == nullptr)
        return kOktPrNotAvailable;
    // CUPS returns the job's id, or 0 on failure.
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.c_str(), path, title ? title : "", 0, nullptr);
    return job > 0 ? OktErr(0) : kOktPrNotAvailable;
}
