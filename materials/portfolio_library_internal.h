// materials/portfolio_library_internal.h: the portfolio library's state,
// shared by its files.
#pragma once
#include <cstdint>

#include "materials/library_file.h"
#include "materials/library_item_store.h"

// The open library file, and its current item.
struct PortfolioLibraryState : OpenLibraryFile {
    // The current item: its name and address (block -1 until looked up).
    uint8_t item_name[256] = {};
    RecordAddress item_address = kNoRecordAddress;
};
extern PortfolioLibraryState g_portfolio_library;

// True when `name` is the current item's name.
bool portfolio_same_item(const uint8_t* name);
