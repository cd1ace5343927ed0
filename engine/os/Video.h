#pragma once
// Starting SDL's video and event subsystems, and telling a real display from one SDL made up by itself.
//
// With no display and no SDL_VIDEODRIVER, SDL quietly picks its "offscreen" (or "dummy") driver and every
// window it makes is invisible. Such a driver counts as a display only when the environment asked for it.

#include <string>

namespace os {

enum class VideoStatus { Ready, NoDisplay, Failed };

// Counted: every successful start needs one stopVideo. On NoDisplay and Failed nothing stays started and
// the message says why.
VideoStatus startVideo(std::string& message);
void stopVideo();

// Whether a driver the environment chose by name, or SDL's own choice of driver, is one without a screen.
bool isHeadlessChoice(const char* currentDriver, const char* requestedDrivers);

// True while video is started on a driver that shows windows to someone (not the offscreen or dummy one).
bool hasVisibleDisplay();

} // namespace os
