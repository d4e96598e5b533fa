// tests/shell/pointer_path_hook.h: the pointer's moves of a drag handed in
// one by one while the button is down, for tests whose drags run their own
// tracking loop in a headless window (tests/shell/view_navigation_fixture.h).
#pragma once
#include <cstddef>
#include <vector>

#include "platform/okt_headless.h"
#include "platform/okt_types.h"
#include "tests/shell/view_navigation_fixture.h"

// Each time the layer waits with the button down: the next point of `path`
// (window-local), and after the last the release there. With `ready` set,
// nothing is posted until it answers true.
struct PointerPathHook {
    static OktPoint global(OktPoint local)
    {
        return OktPoint{int16_t(local.v + NavigationTest::kWindowAt.v),
                        int16_t(local.h + NavigationTest::kWindowAt.h)};
    }
    static OktIdleAnswer run()
    {
        if (ready != nullptr && !ready()) {
            // Waits until the step before the moves is done.
        } else if (next < path.size()) {
            const OktPoint g = global(path[next++]);
            OktHeadlessPostMove(g.h, g.v);
        } else if (!released) {
            released = true;
            const OktPoint g = global(path.empty() ? OktPoint{} : path.back());
            OktHeadlessPostMouse(g.h, g.v, 1, false);
        }
        return ++calls < 1000 ? kOktIdleContinue : kOktIdleStop;
    }
    // A new drag along `points`.
    static void start(std::vector<OktPoint> points, bool (*wait_for)() = nullptr)
    {
        path = std::move(points);
        next = 0;
        released = false;
        calls = 0;
        ready = wait_for;
    }
    static inline std::vector<OktPoint> path;
    static inline size_t next = 0;
    static inline bool released = false;
    static inline int calls = 0;
    static inline bool (*ready)() = nullptr;
};
