/*
 * Counts recorded events by comparing both severity and the whole message, so a partial match does
 * not count.
 */
#include "engine/services/ScriptedAnalytics.h"

#include <algorithm>

namespace engine {

int ScriptedAnalytics::Count(AnalyticsSeverity severity, std::string_view message) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Event& e) {
        return e.severity == severity && e.message == message;
    }));
}

}  // namespace engine
