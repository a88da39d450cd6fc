#pragma once

#include <string>

#include "platform/video/MessageBox.h"
#include "platform/video/MessageBoxPicture.h"

namespace platform {

// Shows a box in a window of its own, drawn as MessageBoxPicture draws it, and runs its
// events on the calling thread until it is answered: over the window made on this thread
// when there is one (centred on it, kept above it, which takes no input meanwhile), else in
// the middle of the screen. Starts the video library for itself when nothing has. Events of
// other windows that come meanwhile are kept for their loop, but for their presses.
// The index of the button chosen: Enter or Space choose the focused one (the default first),
// Escape, a close of the box, an end signal (EndSignals) and the display's end (DisplayLoss) the
// cancel button. -1 when the box could not be shown.
int RunMessageBoxWindow(const std::string& caption, const std::string& text, MessageBoxIcon icon,
                        MessageBoxPicture::Buttons buttons);

}  // namespace platform
