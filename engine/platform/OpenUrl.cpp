/*
 * Checks an address, then passes it to the replacement opener if one is set, and otherwise starts
 * xdg-open in a process of its own. The check comes first, so a replacement opener sees only
 * addresses that passed it.
 */
#include "engine/platform/OpenUrl.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::function<bool(const std::string&)>& Opener() {
    static std::function<bool(const std::string&)> f;
    return f;
}

bool XdgOpen(const std::string& address) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // A grandchild runs the handler, so it is never left as a zombie of the game.
        const pid_t grandchild = fork();
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        setsid();
        char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(address.c_str()),
                              nullptr};
        execvp("xdg-open", argv);
        _exit(127);
    }
    int status = 0;
    // Waits only for the first child, which exits right after its own fork, so the game is not
    // held up while the handler runs. A wait interrupted by a signal is repeated.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool IsOpenableUrl(const std::string& a) {
    // A leading '-' could be read by the handler as an option.
    if (a.empty() || a.size() > 4096 || a[0] == '-') return false;
    for (unsigned char c : a)
        if (c < 0x21 || c == 0x7F) return false;
    const size_t colon = a.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(a[0]))) return false;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(a[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

bool OpenURL(const std::string& address) {
    if (!IsOpenableUrl(address)) {
        Log::WarningF("not opening '{}': it is not an address", address);
        return false;
    }
    if (Opener()) return Opener()(address);
    const bool ok = XdgOpen(address);
    if (!ok) Log::WarningF("could not start the system's handler for '{}'", address);
    return ok;
}

void SetUrlOpener(std::function<bool(const std::string&)> opener) {
    Opener() = std::move(opener);
}

}  // namespace engine
