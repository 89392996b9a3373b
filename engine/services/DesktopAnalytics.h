#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/Analytics.h"

namespace engine {

// Analytics for the desktop: every error event becomes one line of JSON appended to a file
// (by default "analytics.jsonl" in the data folder):
//
//   {"time":"2025-01-31T18:04:05Z","severity":"info","message":"..."}
//
// Events sent before Initialize are kept (the oldest kMaxWaitingEvents of them) and written by
// it. A file that cannot be written costs one warning in the log; the game goes on, and the
// events of the run are lost, never the game's own data.
class DesktopAnalytics final : public AnalyticsService {
  public:
    static constexpr std::size_t kMaxWaitingEvents = 1000;

    // An empty path means the data folder's "analytics.jsonl", decided at Initialize.
    explicit DesktopAnalytics(std::filesystem::path file = {});

    const std::filesystem::path& File() const { return file_; }
    bool initialized() const { return initialized_; }

    // The clock that stamps events: seconds since 1970 (UTC). For tests.
    void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }

    void Initialize() override;
    void NewErrorEvent(AnalyticsSeverity severity, std::string_view message) override;

  private:
    void Write(const std::string& line);

    std::filesystem::path file_;
    std::function<double()> clock_;
    std::vector<std::string> waiting_;
    bool initialized_ = false;
    bool warned_ = false;
};

}  // namespace engine
