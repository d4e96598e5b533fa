// tests/support/open_resource_files.h: closing every resource file a case
// left open (the program's own, opened for a dialog or a table), so that a
// later case that runs without the program's resources finds none.
#pragma once

#include "platform/okt_resources.h"

inline void close_open_resource_files()
{
    while (OktCurResFile() != 0)
        OktCloseResFile(OktCurResFile());
}
