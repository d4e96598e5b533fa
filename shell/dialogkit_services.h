// shell/dialogkit_services.h: system queries the dialog helpers ask that
// belong to the frame and document windows. User-interface thread only.
#pragma once

// Whether the system offers the newer file-dialog templates. This target's
// file dialogs are the layer's own and always have them: true.
bool is_windows_4_or_later();
