#pragma once

#include <fmt/format.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The game's log. Lines go to stderr (info lines only when verbose) and to any
// sinks that tests or tools attach.
class Log {
  public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    template <typename... Args>
    static void InfoF(fmt::format_string<Args...> fmt, Args&&... args) {
        Info(fmt::format(fmt, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void WarningF(fmt::format_string<Args...> fmt, Args&&... args) {
        Warning(fmt::format(fmt, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void ErrorF(fmt::format_string<Args...> fmt, Args&&... args) {
        Error(fmt::format(fmt, std::forward<Args>(args)...));
    }

    // Adds a sink; returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    // Whether info lines are echoed to stderr (warnings and errors always are).
    static void SetEcho(bool infoToo, bool any = true);
};

// Collects log lines while alive; for tests.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& Lines() const { return lines_; }
    // Whether any line of the given level contains the text.
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

  private:
    std::vector<Line> lines_;
    int id_;
};

const char* ToString(LogLevel level);

}  // namespace engine
