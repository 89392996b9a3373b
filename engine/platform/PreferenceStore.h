#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// A small key-value store of device preferences, kept as a JSON object in one file. Values are
// typed (integer, float, text); reading a key as another type gives the default (with a warning
// for integers, which hold the game's switches). The file is
// read at the first access and written only by Save, atomically. A damaged file gives the
// defaults, is reported as a warning and is moved aside, so the next Save does not destroy it.
class PreferenceStore {
  public:
    explicit PreferenceStore(std::filesystem::path file);

    // The store in the data folder ("preferences.json"), shared by the whole program. When the
    // data folder has changed since the last call (tests do that), a store for the new folder
    // replaces the old one.
    static PreferenceStore& Shared();

    const std::filesystem::path& File() const { return file_; }

    bool HasKey(std::string_view key) const;
    int GetInt(std::string_view key, int defaultValue = 0) const;
    // Integers stored under the key are read as floats too.
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string defaultValue = {}) const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the store to its file now. Returns false, and warns, when the file cannot be written;
    // the values stay in memory then.
    bool Save();

    // Where warnings go; by default to the log.
    using WarningSink = std::function<void(const std::string&)>;
    void SetWarningSink(WarningSink sink) { warn_ = std::move(sink); }

  private:
    void Load() const;
    const nlohmann::json* Find(std::string_view key) const;
    void Warn(const std::string& message) const;

    std::filesystem::path file_;
    WarningSink warn_;
    mutable bool loaded_ = false;
    mutable nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace engine
