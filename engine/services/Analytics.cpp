/*
 * Holds the run's one analytics service in a function-local static, which the setter and getter
 * share, and names the severities.
 */
#include "engine/services/Analytics.h"

namespace engine {

namespace {
std::shared_ptr<AnalyticsService>& CurrentAnalyticsService() {
    static std::shared_ptr<AnalyticsService> service;
    return service;
}
}  // namespace

const char* ToString(AnalyticsSeverity severity) {
    switch (severity) {
        case AnalyticsSeverity::Debug:
            return "debug";
        case AnalyticsSeverity::Info:
            return "info";
        case AnalyticsSeverity::Warning:
            return "warning";
        case AnalyticsSeverity::Error:
            return "error";
        case AnalyticsSeverity::Critical:
            return "critical";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "error";
}

void SetAnalyticsService(std::shared_ptr<AnalyticsService> service) {
    CurrentAnalyticsService() = std::move(service);
}

// Null until a service is set; the pointer does not keep the service alive.
AnalyticsService* GetAnalyticsService() {
    return CurrentAnalyticsService().get();
}

}  // namespace engine
