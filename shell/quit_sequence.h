// shell/quit_sequence.h: ending the program in order. The close box of the
// frame window and the Quit command both end here: the subsystems that hold
// unsaved state are asked first, every document is closed (each close asks
// the save question), the settings are written and the modules shut down,
// and only then is the main loop told to end. A refused or cancelled request
// leaves the program running; documents closed before a cancel stay closed.
// User-interface thread only.
#pragma once

// The quit request: false (nothing done) while the main loop is not waiting
// for an event, while a mosaic or a frame-stack operation runs, when a
// colour set or the mixer question is cancelled, when the File menu or its
// Quit item is disabled, and when a document is not closed. True when the
// program will quit (`quit_requested` set).
bool app_request_quit();

// Binds the Quit command's routine. The main loop runs a menu command after
// its wait has returned, so that call is not refused for being outside the
// wait; it is refused only while a modal state holds the menu bar.
void bind_quit_command();
