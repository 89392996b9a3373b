#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/services/Analytics.h"

namespace engine {

// Analytics that keeps every event in memory, for tests.
class ScriptedAnalytics final : public AnalyticsService {
  public:
    struct Event {
        AnalyticsSeverity severity;
        std::string message;
    };

    int initializeCalls = 0;
    std::vector<Event> events;

    // How many events of the severity carry exactly this message.
    int Count(AnalyticsSeverity severity, std::string_view message) const;

    void Initialize() override { ++initializeCalls; }
    void NewErrorEvent(AnalyticsSeverity severity, std::string_view message) override {
        events.push_back({severity, std::string(message)});
    }
};

}  // namespace engine
