// materials/portfolio_library_internal.h: the portfolio library's state,
// shared by its files.
#pragma once
#include <cstdint>

#include "materials/library_file.h"

struct PortfolioLibraryState {
    PortfolioFile* file = nullptr;
    uint8_t name[256] = {};
    int16_t volume = 0;
    int32_t folder = 0;
    // The current item: its name and address (block -1 until looked up).
    uint8_t item_name[256] = {};
    RecordAddress item_address = kNoRecordAddress;
};
extern PortfolioLibraryState g_portfolio_library;

// True when `name` is the current item's name.
bool portfolio_same_item(const uint8_t* name);
