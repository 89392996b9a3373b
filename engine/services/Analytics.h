#pragma once

#include <memory>
#include <string_view>

namespace engine {

enum class AnalyticsSeverity { Debug, Info, Warning, Error, Critical };

// "debug", "info", "warning", "error", "critical".
const char* ToString(AnalyticsSeverity severity);

// Where the game reports what went wrong in the field.
class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;

    // Starts the service. Events sent before are kept and go out then.
    virtual void Initialize() = 0;
    // Reports an error event.
    virtual void NewErrorEvent(AnalyticsSeverity severity, std::string_view message) = 0;
};

// The analytics service of this run; the program sets it at start, tests set their own. Empty
// until set (events then go nowhere).
void SetAnalyticsService(std::shared_ptr<AnalyticsService> service);
AnalyticsService* GetAnalyticsService();

}  // namespace engine
