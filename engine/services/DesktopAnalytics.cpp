/*
 * Turns error events into JSON lines and appends them to a log file. NewErrorEvent builds the line
 * at once, so it carries the time of the event even when it has to wait in memory. The first
 * Initialize settles the path and writes the waiting lines in order; later events go straight to
 * Write.
 */
#include "engine/services/DesktopAnalytics.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DataFolderLock.h"

namespace engine {

namespace {

double SystemSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string UtcStamp(double seconds) {
    // Rounds down rather than towards zero, so -0.5 becomes -1, the second it lies in.
    const std::time_t t = static_cast<std::time_t>(std::floor(seconds));
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", tm.tm_year + 1900, tm.tm_mon + 1,
                       tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace

DesktopAnalytics::DesktopAnalytics(std::filesystem::path file)
    : file_(std::move(file)), clock_(SystemSeconds) {}

void DesktopAnalytics::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    if (file_.empty()) file_ = DataFolder() / "analytics.jsonl";
    std::vector<std::string> waiting;
    waiting.swap(waiting_);
    for (const std::string& line : waiting)
        Write(line);
}

void DesktopAnalytics::NewErrorEvent(AnalyticsSeverity severity, std::string_view message) {
    nlohmann::json event = {{"time", UtcStamp(clock_())},
                            {"severity", ToString(severity)},
                            {"message", std::string(message)}};
    // A message with bytes that are not UTF-8 is written with replacement characters rather
    // than dropped.
    std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (!initialized_) {
        if (waiting_.size() < kMaxWaitingEvents) waiting_.push_back(std::move(line));
        return;
    }
    Write(line);
}

void DesktopAnalytics::Write(const std::string& line) {
    // The log belongs to the copy of the game that owns the data folder.
    if (!MayWriteDataFolder()) return;
    std::string error;
    // A bare file name has an empty parent path and needs no folder.
    if (!file_.parent_path().empty() && !EnsureFolder(file_.parent_path(), &error)) {
        // The exchange returns the old flag while setting it, so folder and write failures share a
        // single warning.
        if (!std::exchange(warned_, true))
            Log::WarningF("analytics: cannot create the folder of {}: {}", file_.string(), error);
        return;
    }
    std::ofstream out(file_, std::ios::binary | std::ios::app);
    out << line << '\n';
    // Buffered output may fail only when it is flushed, so this must come before the stream is
    // checked.
    out.flush();
    if (!out && !std::exchange(warned_, true))
        Log::WarningF("analytics: cannot write to {}", file_.string());
}

}  // namespace engine
