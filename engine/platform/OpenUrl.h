#pragma once

#include <functional>
#include <string>

namespace engine {

// Opens an address (a web page, a store page) with the system's handler: xdg-open on the desktop.
// The address goes to the handler as a single argument, never through a shell. Addresses that are
// empty, contain control characters or spaces, start with '-', or have no scheme ("https:") are
// refused with a warning. Returns whether the handler was started.
bool OpenURL(const std::string& address);

// Replaces the handler (tests; other platforms). An empty function puts xdg-open back.
void SetUrlOpener(std::function<bool(const std::string&)> opener);

// Whether an address is one OpenURL hands on.
bool IsOpenableUrl(const std::string& address);

}  // namespace engine
