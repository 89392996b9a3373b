/*
 * Keeps the preferences in memory as one JSON object, filled from the file at first use. The
 * getters, setters, deletes and Save all go through Load, which does its work once per store, so
 * values already changed are not replaced by a later read. Changes stay in memory until Save
 * writes the whole object. Trouble with the file is passed to Warn, and the program goes on with
 * default values.
 */
#include "engine/platform/PreferenceStore.h"

#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"

namespace engine {

namespace {

// A preference file is a handful of keys; anything this large is not one.
constexpr std::size_t kMaxPreferenceBytes = 256 * 1024;

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {}

PreferenceStore& PreferenceStore::Shared() {
    static std::unique_ptr<PreferenceStore> shared;
    std::filesystem::path file = DataFolder() / "preferences.json";
    // Assigning the new store destroys the old one together with its unsaved changes, so a
    // reference from an earlier call must not be kept across a change of data folder.
    if (!shared || shared->File() != file) shared = std::make_unique<PreferenceStore>(file);
    return *shared;
}

void PreferenceStore::Warn(const std::string& message) const {
    if (warn_) {
        warn_(message);
    } else {
        Log::Warning(message);
    }
}

void PreferenceStore::Load() const {
    if (loaded_) return;
    // Set before the read, so that a failed read is not repeated at every access and a warning
    // sink that asks for a preference does not start a second load.
    loaded_ = true;
    values_ = nlohmann::json::object();
    FileReadResult read = ReadWholeFile(file_, kMaxPreferenceBytes);
    if (read.status == FileReadStatus::Missing) return;

    std::string problem;
    if (read.status == FileReadStatus::Ok) {
        // Without exceptions a syntax error gives a discarded value. That is not an object, so it
        // ends in the warning below, as does valid JSON of another kind such as [1, 2].
        nlohmann::json parsed = nlohmann::json::parse(read.bytes.begin(), read.bytes.end(), nullptr,
                                                      /*allow_exceptions=*/false);
        if (parsed.is_object()) {
            values_ = std::move(parsed);
            return;
        }
        problem = parsed.is_discarded() ? "is not valid JSON" : "does not hold a JSON object";
    } else {
        problem = read.error;
    }
    std::string message =
        "preferences file " + file_.string() + " " + problem + "; using the default preferences";
    // A failed read leaves the file where it is. Otherwise the file is moved, and if the move
    // fails too, its error joins the same warning.
    if (read.status != FileReadStatus::Failed) {
        std::string error;
        if (auto aside = MoveFileAside(file_, "unreadable", &error)) {
            message += "; the file was moved to " + aside->string();
        } else {
            message += "; " + error;
        }
    }
    Warn(message);
}

// The result points into values_, so use it before the next change to the store. A key that holds
// null is still found, so HasKey is true for it.
const nlohmann::json* PreferenceStore::Find(std::string_view key) const {
    Load();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &*it;
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    const nlohmann::json* v = Find(key);
    if (v == nullptr) return defaultValue;
    // A value of another kind ("0", false, 0.5) or out of range is told once per read: a
    // hand-edited file must not silently mean the opposite of what it says.
    auto other = [&] {
        Warn("the preference '" + std::string(key) + "' holds " + v->dump() +
             ", not a whole number; using " + std::to_string(defaultValue));
        return defaultValue;
    };
    if (!v->is_number_integer()) return other();
    // The parser keeps non-negative integers as unsigned and negative ones as signed, while SetInt
    // stores a signed value, so both kinds need their own range test. With a 32-bit int,
    // 3000000000 from a file is above 2147483647 and gives the default; -5 takes the signed path
    // below.
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        return u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                   ? static_cast<int>(u)
                   : other();
    }
    auto s = v->get<std::int64_t>();
    if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max()) {
        return other();
    }
    return static_cast<int>(s);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    const nlohmann::json* v = Find(key);
    // Text, booleans and null give the default without a warning, unlike in GetInt.
    if (v == nullptr || !v->is_number()) return defaultValue;
    return static_cast<float>(v->get<double>());
}

std::string PreferenceStore::GetString(std::string_view key, std::string defaultValue) const {
    const nlohmann::json* v = Find(key);
    if (v == nullptr || !v->is_string()) return defaultValue;
    return v->get<std::string>();
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    Load();
    values_[std::string(key)] = value;
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    Load();
    // JSON has no infinities or NaN; such a value is stored as null and reads as the default.
    if (std::isfinite(value)) {
        // Widening to double is exact, so GetFloat's cast back gives the same float.
        values_[std::string(key)] = static_cast<double>(value);
    } else {
        values_[std::string(key)] = nullptr;
    }
}

void PreferenceStore::SetString(std::string_view key, std::string value) {
    Load();
    values_[std::string(key)] = std::move(value);
}

void PreferenceStore::DeleteKey(std::string_view key) {
    Load();
    values_.erase(std::string(key));
}

void PreferenceStore::DeleteAll() {
    // Load must come first: otherwise the next access would read the file and bring the deleted
    // values back.
    Load();
    values_ = nlohmann::json::object();
}

bool PreferenceStore::Save() {
    // Saving a store that was not used yet must read the file first, or an empty object would
    // replace its contents.
    Load();
    // Invalid UTF-8 in a text value is replaced rather than refused, so a save always succeeds.
    std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::string error;
    if (!WriteFileAtomically(file_, text, &error)) {
        Warn("cannot save the preferences: " + error);
        return false;
    }
    return true;
}

}  // namespace engine
