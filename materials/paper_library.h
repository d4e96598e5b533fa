// materials/paper_library.h: opening the paper library at start-up.
//
// Until paper libraries can be browsed and chosen from, opening one makes
// its first paper current with the default settings, so that painting has a
// grain from the start. User-interface thread only.
#pragma once

// Opens the paper library `name` (a file name in the program folder) and
// loads its first paper. False when the file cannot be opened.
bool open_paper_library(const char* name);
