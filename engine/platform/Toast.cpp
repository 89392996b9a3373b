#include "engine/platform/Toast.h"

namespace engine {

// The desktop has no toasts; the phone's port brings its own implementation of this file.
bool ToastsSupported() {
    return false;
}

void ShowShortToast(std::string_view) {}

}  // namespace engine
