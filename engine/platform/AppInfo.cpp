/*
 * Version and host kind are fixed at build time; quitting is a request to the current World,
 * ignored when there is none.
 */
#include "engine/platform/AppInfo.h"

#include "engine/core/World.h"

#ifndef INKSTRIDE_VERSION
#define INKSTRIDE_VERSION "0.0.0"
#endif

namespace engine {

std::string Application::version() {
    return INKSTRIDE_VERSION;
}

bool Application::isDesktopHost() {
#if defined(__ANDROID__)
    return false;
#else
    return true;
#endif
}

void Application::Quit() {
    if (World::HasCurrent()) World::Current().RequestQuit();
}

}  // namespace engine
