// platform/okt_print_queues.h: the CUPS queues as the job dialog offers them.
#pragma once
#include <cups/cups.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/okt_menus.h"

// The queues among CUPS's destinations, the default first: an instance
// prints to its queue and is left out.
std::vector<std::string> OktPrQueuesOfDests(const cups_dest_t* dests, int count);

// The printer pop-up's menu: the queues in order, their names as text (the
// menu's metacharacters blanked, at most 255 bytes), then "PostScript File".
OktMenuHandle OktPrQueueMenu(const std::vector<std::string>& queues);
// The pop-up's item of the chosen destination: its queue's, else the file's.
int16_t OktPrChosenQueueItem(const std::vector<std::string>& queues);
