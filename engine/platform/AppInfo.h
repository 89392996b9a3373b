#pragma once

#include <string>

namespace engine {

// The game as an app: its version and its way out.
class Application {
  public:
    // The app's version string, e.g. "0.1.0".
    static std::string version();
    // Ends the app after the current frame.
    static void Quit();
    // Whether the game runs on a development host with a mouse (the desktop) rather than a
    // phone; the drawing board reads the mouse only there.
    static bool isDesktopHost();
};

}  // namespace engine
