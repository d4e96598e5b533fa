// shell/modal_page_events.h: the events a modal dialog page (a page of the
// preferences) handles itself.
#pragma once

struct OktEventRecord;

// True for the page's own events other than updates and operating-system
// events, which go to modal_event_dispatch like those of every other window
// (it draws them).
bool is_modal_page_event(const OktEventRecord& event);
