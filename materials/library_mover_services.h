// materials/library_mover_services.h: the library mover, until it exists.
//
// The mover dialog copies, renames and deletes items between two library
// files of one kind. Until it is built, opening it tells the user that it is
// not available and changes nothing. User-interface thread only.
#pragma once

#include "materials/library_kinds.h"

struct PortfolioFile;
struct SessionFile;

// The mover for `kind` (the caller's open block library or script session
// file, or null): reports that it is not available.
void library_mover_dialog(LibraryKind kind, PortfolioFile* caller_block, SessionFile* caller_session);
