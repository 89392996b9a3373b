#pragma once

#include <string_view>

namespace engine {

// Whether the platform shows toasts, short messages over the game: the phone does, the desktop
// does not.
bool ToastsSupported();

// Shows a short toast with the text, made and shown on the platform's UI thread. Does nothing
// where toasts are not supported.
void ShowShortToast(std::string_view text);

}  // namespace engine
