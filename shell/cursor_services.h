// shell/cursor_services.h: what the cursor feedback of document windows asks
// of features not built yet, under their final names.
//
// Each answers "nothing there": no path has handles under the mouse. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct OktEventRecord;

// The part (0 to 7) of the path handle under the event's point, -1 none.
// Stand-in: -1.
int16_t hit_test_path_handle(const OktEventRecord* event);
class BLEventHandler;
// The brush creator's handler takes a mouse move in its canvas first: true
// when it took it. Stand-in: it takes none.
bool brush_creator_handler_mouse_moved(BLEventHandler* handler, OktEventRecord* event);
