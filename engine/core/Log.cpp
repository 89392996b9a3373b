/*
 * Sends each log line to stderr and to the attached sinks. The settings and sinks sit in one
 * shared state behind a mutex, and Write holds it only while copying what it needs. LogCapture is
 * a sink that lives as long as its object and stores the lines for later questions.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    bool echoInfo = false;
    bool echoAny = true;
};

// Built on first use, so logging works even from the constructors of other static objects.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

void Log::Write(LogLevel level, std::string_view message) {
    // A string_view need not end in a null character, which the %s below requires.
    std::string text(message);
    std::vector<Sink> sinks;
    bool echo = false;
    {
        LogState& s = State();
        std::lock_guard lock(s.mutex);
        for (auto& [id, sink] : s.sinks)
            sinks.push_back(sink);
        // With echoAny off nothing is echoed, whatever the level; with it on, info lines also need
        // echoInfo.
        echo = s.echoAny && (level != LogLevel::Info || s.echoInfo);
    }
    if (echo) std::fprintf(stderr, "[%s] %s\n", ToString(level), text.c_str());
    // Runs after the lock is released: a sink that logs or adds another sink would otherwise block
    // on the mutex its own thread holds.
    for (auto& sink : sinks)
        sink(level, text);
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Ids are not reused after removal, so an old id cannot remove a newer sink.
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Log::SetEcho(bool infoToo, bool any) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.echoInfo = infoToo;
    s.echoAny = any;
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so the destructor has to remove it.
    id_ = Log::AddSink([this](LogLevel level, const std::string& text) {
        lines_.push_back({level, text});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(id_);
}

bool LogCapture::Contains(std::string_view text) const {
    for (const auto& line : lines_)
        if (line.text.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const auto& line : lines_)
        if (line.level == level && line.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const auto& line : lines_)
        if (line.level == level) ++n;
    return n;
}

}  // namespace engine
