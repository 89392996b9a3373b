/*
 * Keeps a player profile and named save slots as JSON files in one folder and answers the
 * GameServices calls from them. Authenticate sets signedIn_, which open, read and commit check
 * before they touch a slot. Open settles a slot's versions into the plain file, and ReadBinaryData
 * and CommitUpdate then work on that path alone, so a slot has to be opened first. Commits merge
 * and serialize on the calling thread and leave the file write to writer_; each slot call flushes
 * that queue before it reads a slot file. Completions are posted and capture values, not the
 * services object.
 */
#include "engine/services/DesktopGameServices.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/FileWriteQueue.h"

namespace engine {

namespace {

using json = nlohmann::json;

constexpr std::string_view kSlotExtension = ".inkslot";
constexpr std::size_t kMaxSlotFileBytes = 64u << 20;
constexpr std::size_t kMaxProfileBytes = 64u << 10;
constexpr std::size_t kMaxSlotNameBytes = 200;
constexpr std::size_t kMaxVersions = 64;

void Warn(const std::string& message) {
    Log::Warning(message);
}

// --- base64, for the bytes and the cover inside a slot file ---

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters of six bits each, and the reserve rounds up: 4 bytes need (4
// + 2) / 3 * 4 = 8 characters. The loop tests i + 2 < size because size - 2 would wrap around for
// inputs of 0 or 1 byte.
std::string EncodeBase64(const std::vector<std::uint8_t>& in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out += kBase64[v >> 18];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    // With one byte left, the missing low bits are zero: 0x4D gives v = 0x4D0000, whose top two
    // groups are 19 and 16, so the output is "TQ==". Two bytes left give three characters and one
    // '='.
    if (i + 1 == in.size()) {
        std::uint32_t v = in[i] << 16;
        out += kBase64[v >> 18];
        out += kBase64[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8);
        out += kBase64[v >> 18];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Takes only padded base64 without spaces or line breaks; anything else gives nullopt. Empty input
// is valid and gives an empty vector, so callers must test the optional, not the size.
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view in) {
    if (in.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(in.size() / 4 * 3);
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    for (std::size_t i = 0; i < in.size(); i += 4) {
        bool last = i + 4 == in.size();
        int pad = 0;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            char c = in[i + k];
            // Padding counts only in the last two places of the final group. It shifts in zero
            // bits so that v still holds 24 bits: "TQ==" gives 0x4D0000 with pad 2, and only the
            // byte 0x4D is pushed.
            if (c == '=' && last && k >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            int d = value(c);
            // The pad test rejects a digit that follows '=', as in "TQ=A".
            if (d < 0 || pad > 0) return std::nullopt;
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

// --- slot files ---

struct SlotFile {
    std::string name;
    std::vector<std::uint8_t> data;
    PlayTime playedTime{0};
    std::string description;
    std::int64_t modifiedUnixMs = 0;
    std::optional<std::vector<std::uint8_t>> cover;
};

// Only "data" and "playedTimeTicks" are required; other fields that are absent or of the wrong
// type keep their defaults. A cover string that does not decode rejects the whole file, though. On
// failure `why` holds a phrase that LoadSlotFile puts after the path.
std::optional<SlotFile> ParseSlotFile(const std::vector<std::uint8_t>& bytes, std::string& why) {
    // With exceptions off, malformed text yields a discarded value, which is not an object, so the
    // next test catches syntax errors too.
    json j = json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) {
        why = "is not a JSON object";
        return std::nullopt;
    }
    SlotFile slot;
    auto data = j.find("data");
    auto played = j.find("playedTimeTicks");
    if (data == j.end() || !data->is_string() || played == j.end() ||
        !played->is_number_integer()) {
        why = "lacks \"data\" or \"playedTimeTicks\"";
        return std::nullopt;
    }
    auto decoded = DecodeBase64(data->get_ref<const std::string&>());
    if (!decoded) {
        why = "holds bytes that are not base64";
        return std::nullopt;
    }
    slot.data = std::move(*decoded);
    slot.playedTime = PlayTime{played->get<std::int64_t>()};
    if (auto it = j.find("name"); it != j.end() && it->is_string()) slot.name = *it;
    if (auto it = j.find("description"); it != j.end() && it->is_string()) slot.description = *it;
    if (auto it = j.find("modifiedUnixMs"); it != j.end() && it->is_number_integer()) {
        slot.modifiedUnixMs = it->get<std::int64_t>();
    }
    if (auto it = j.find("coverPng"); it != j.end() && it->is_string()) {
        slot.cover = DecodeBase64(it->get_ref<const std::string&>());
        if (!slot.cover) {
            why = "holds a cover that is not base64";
            return std::nullopt;
        }
    }
    return slot;
}

// The save bytes and the cover go in as base64 because JSON strings must be UTF-8. The replace
// handler covers the name and description: an invalid byte there becomes U+FFFD, where the default
// handler would throw and lose the commit.
std::string SerializeSlotFile(const SlotFile& slot) {
    json j = json::object();
    j["format"] = 1;
    j["name"] = slot.name;
    j["playedTimeTicks"] = slot.playedTime.count();
    j["description"] = slot.description;
    j["modifiedUnixMs"] = slot.modifiedUnixMs;
    j["data"] = EncodeBase64(slot.data);
    if (slot.cover) j["coverPng"] = EncodeBase64(*slot.cover);
    return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// A null slot describes one that has no usable file yet: zero times, no cover. isOpen is still
// true, since ReadBinaryData and CommitUpdate refuse metadata without it.
SavedGameMetadata MetadataOf(const std::string& filename, const SlotFile* slot) {
    SavedGameMetadata m;
    m.filename = filename;
    m.isOpen = true;
    if (slot != nullptr) {
        m.description = slot->description;
        m.totalTimePlayed = slot->playedTime;
        m.lastModifiedUnixMs = slot->modifiedUnixMs;
        m.hasCoverImage = slot->cover.has_value();
    }
    return m;
}

// The characters that can occur in an escaped name, hence '%' among them. Open cuts file names at
// the first character outside this set, so it must cover everything EscapeSlotName can produce.
bool IsSlotNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '%';
}

// '%' is escaped as well, which keeps the mapping one to one: "a b" becomes "a%20b", while a slot
// really named "a%20b" becomes "a%2520b".
std::string EscapeSlotName(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : name) {
        if (c != '%' && IsSlotNameChar(c)) {
            out += c;
        } else {
            // Bytes of 0x80 and up are negative where char is signed, and shifting them would
            // index kHex below zero. Unsigned, the byte 0xC3 gives "%C3".
            auto b = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

std::int64_t NowUnixMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct Version {
    std::filesystem::path path;
    // True for the file at the slot's own path, false for a copy a sync tool named.
    bool plain = false;
    SlotFile slot;
};

// Reads a slot file; a file that exists but cannot be used is moved aside with a warning.
std::optional<SlotFile> LoadSlotFile(const std::filesystem::path& path, bool& missing) {
    // Callers tell three results apart: a slot, nothing with `missing` true (no such file), and
    // nothing with `missing` false (a file is there but gave no slot).
    missing = false;
    FileReadResult read = ReadWholeFile(path, kMaxSlotFileBytes);
    if (read.status == FileReadStatus::Missing) {
        missing = true;
        return std::nullopt;
    }
    std::string why = read.error;
    if (read.status == FileReadStatus::Ok) {
        if (auto slot = ParseSlotFile(read.bytes, why)) return slot;
        why = path.string() + " " + why;
    }
    std::string message = "cloud slot file " + why;
    // A failed read says nothing about the content, so that file stays where it is; only a file
    // judged unusable is moved.
    if (read.status != FileReadStatus::Failed) {
        std::string error;
        if (auto aside = MoveFileAside(path, "unreadable", &error)) {
            message += "; moved to " + aside->string();
        } else {
            message += "; " + error;
        }
    }
    Warn(message);
    return std::nullopt;
}

}  // namespace

// The members are initialized in the order the header declares them, so post_ is ready when
// writer_ takes it. options.post has been moved from by then and must not be used in its place.
DesktopGameServices::DesktopGameServices(DesktopGameServicesOptions options)
    : folder_(options.folder.empty() ? DefaultFolder() : std::move(options.folder)),
      accountName_(options.accountName.empty() ? UserAccountName()
                                               : std::move(options.accountName)),
      post_(std::move(options.post)),
      writer_(std::make_unique<FileWriteQueue>(post_)) {
    // What slot writes that were killed half way left behind.
    if (int n = RemoveStaleTemporaryFiles(folder_); n > 0)
        Log::InfoF("removed {} temporary file(s) left by interrupted cloud slot writes", n);
}

std::filesystem::path DesktopGameServices::DefaultFolder() {
    if (const char* dir = std::getenv("INKSTRIDE_CLOUD_DIR"); dir != nullptr && dir[0] != '\0') {
        return dir;
    }
    return DataFolder() / "cloud";
}

// Tries the full name, the login name, $USER and then a fixed word, so the result is never empty.
// LoadProfileName depends on that, as it treats an empty display name as damage.
std::string DesktopGameServices::UserAccountName() {
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr) {
        // The full name, when the account has one, is the first comma-separated gecos field.
        if (pw->pw_gecos != nullptr) {
            // Copied at once because getpwuid returns storage that a later call may overwrite.
            // "Full Name,Room 12" is cut to "Full Name"; without a comma, find gives npos and
            // substr keeps the whole field.
            std::string gecos = pw->pw_gecos;
            gecos = gecos.substr(0, gecos.find(','));
            if (!gecos.empty()) return gecos;
        }
        if (pw->pw_name != nullptr && pw->pw_name[0] != '\0') return pw->pw_name;
    }
    if (const char* user = std::getenv("USER"); user != nullptr && user[0] != '\0') return user;
    return "Player";
}

std::string DesktopGameServices::SlotFileName(std::string_view slotName) {
    return EscapeSlotName(slotName) + std::string(kSlotExtension);
}

// Returns nothing in two cases that Authenticate must keep apart: no profile yet (`damaged` false)
// and a profile that gave no usable name (`damaged` true).
std::optional<std::string> DesktopGameServices::LoadProfileName(bool& damaged) {
    damaged = false;
    std::filesystem::path path = folder_ / "profile.json";
    FileReadResult read = ReadWholeFile(path, kMaxProfileBytes);
    if (read.status == FileReadStatus::Missing) return std::nullopt;
    if (read.status == FileReadStatus::Ok) {
        json j = json::parse(read.bytes.begin(), read.bytes.end(), nullptr, false);
        if (j.is_object()) {
            auto name = j.find("displayName");
            if (name != j.end() && name->is_string() &&
                !name->get_ref<const std::string&>().empty()) {
                return name->get<std::string>();
            }
        }
    }
    damaged = true;
    std::string message = "player profile " + path.string() + " cannot be read";
    if (read.status != FileReadStatus::Failed) {
        std::string error;
        if (auto aside = MoveFileAside(path, "unreadable", &error)) {
            message += "; moved to " + aside->string();
        } else {
            message += "; " + error;
        }
    } else {
        message += ": " + read.error;
    }
    Warn(message);
    return std::nullopt;
}

// Defined here because the header only forward-declares FileWriteQueue, and unique_ptr needs the
// complete type to destroy it.
DesktopGameServices::~DesktopGameServices() = default;

void DesktopGameServices::Authenticate(SignInMode mode, SignInDone done) {
    bool damaged = false;
    std::optional<std::string> name = LoadProfileName(damaged);
    SignInStatus status = SignInStatus::Success;
    if (!name) {
        // A silent sign-in never creates a profile. It reports Canceled when there is none and
        // InternalError when there is one it could not use.
        if (mode == SignInMode::Silent) {
            status = damaged ? SignInStatus::InternalError : SignInStatus::Canceled;
        } else {
            json profile = {{"displayName", accountName_}};
            std::string error;
            if (!MayWriteDataFolder()) {
                // Signed in for this run; the profile is made by the copy that owns the folder.
                name = accountName_;
            } else if (WriteFileAtomically(folder_ / "profile.json", profile.dump(2) + "\n",
                                           &error)) {
                name = accountName_;
            } else {
                Warn("cannot create the player profile: " + error);
                status = SignInStatus::InternalError;
            }
        }
    }
    // Set before the completion is posted, so IsAuthenticated() already gives the new answer when
    // this call returns. A failed attempt also signs out a player who was signed in. Each path to
    // Success has filled `name`, which makes the dereference valid.
    signedIn_ = status == SignInStatus::Success;
    displayName_ = signedIn_ ? *name : std::string();
    post_([done = std::move(done), status] {
        if (done) done(status);
    });
}

SavedGameRequestStatus DesktopGameServices::Open(const std::string& filename,
                                                 ConflictResolutionStrategy strategy,
                                                 SavedGameMetadata& out) {
    // Until a slot is opened, `out` has isOpen false, so metadata from a failed open is refused by
    // later reads and commits.
    out = SavedGameMetadata{};
    out.filename = filename;
    if (!signedIn_) return SavedGameRequestStatus::AuthenticationError;
    if (filename.empty() || filename.size() > kMaxSlotNameBytes) {
        return SavedGameRequestStatus::BadInputError;
    }
    const std::string stem = EscapeSlotName(filename);
    const std::filesystem::path plainPath = folder_ / SlotFileName(filename);

    // Gather the versions: the plain file and the copies sync tools left beside it.
    std::vector<std::filesystem::path> paths;
    // A folder that does not exist yet sets ec, the loop is skipped, and the slot opens as empty.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() <= kSlotExtension.size() || !name.ends_with(kSlotExtension)) continue;
        std::string_view base(name.data(), name.size() - kSlotExtension.size());
        // For the slot "slot1", "slot1 (1).inkslot" is cut at the space and matches, while
        // "slot10.inkslot" stays "slot10" and does not. Files already set aside no longer end in
        // the extension, so they never come back as versions.
        auto cut =
            std::find_if(base.begin(), base.end(), [](char c) { return !IsSlotNameChar(c); });
        if (base.substr(0, static_cast<std::size_t>(cut - base.begin())) != stem) continue;
        if (!it->is_regular_file(ec)) continue;
        paths.push_back(it->path());
        if (paths.size() >= kMaxVersions) break;
    }
    // Directory order is unspecified. Sorting makes a complete tie come out the same each time,
    // since the first of equal versions stays the winner.
    std::sort(paths.begin(), paths.end());

    std::vector<Version> versions;
    for (const auto& path : paths) {
        bool missing = false;
        if (auto slot = LoadSlotFile(path, missing)) {
            versions.push_back({path, path == plainPath, std::move(*slot)});
        }
    }
    if (versions.empty()) {
        // Opening creates no file; the first commit does.
        out = MetadataOf(filename, nullptr);
        return SavedGameRequestStatus::Success;
    }

    // The winner; on equal played time the plain file, then the latest written.
    auto better = [strategy](const Version& a, const Version& b) {
        if (strategy == ConflictResolutionStrategy::UseLongestPlaytime &&
            a.slot.playedTime != b.slot.playedTime) {
            return a.slot.playedTime > b.slot.playedTime;
        }
        if (strategy == ConflictResolutionStrategy::UseMostRecentlySaved &&
            a.slot.modifiedUnixMs != b.slot.modifiedUnixMs) {
            return a.slot.modifiedUnixMs > b.slot.modifiedUnixMs;
        }
        if (a.plain != b.plain) return a.plain;
        return a.slot.modifiedUnixMs > b.slot.modifiedUnixMs;
    };
    std::size_t winner = 0;
    for (std::size_t i = 1; i < versions.size(); ++i) {
        if (better(versions[i], versions[winner])) winner = i;
    }

    // A lone plain file needs no renaming, so it opens even when another copy of the game owns the
    // folder.
    if (versions.size() > 1 || !versions[winner].plain) {
        if (!MayWriteDataFolder()) {
            // Settling renames files in the folder another copy of the game owns: that copy
            // settles them; this one reads its local save instead.
            Warn("cloud slot " + filename + " has versions to settle; " +
                 kAnotherCopyOwnsTheFolder);
            return SavedGameRequestStatus::InternalError;
        }
        std::string error;
        // The losers go first because rename replaces its target: a losing plain file still in
        // place would be overwritten by the winner. If a step fails, the winner keeps a name that
        // matches the slot, so a later open can finish the work.
        for (std::size_t i = 0; i < versions.size(); ++i) {
            if (i == winner) continue;
            if (!MoveFileAside(versions[i].path, "superseded", &error)) {
                Warn("cannot settle the versions of cloud slot " + filename + ": " + error);
                return SavedGameRequestStatus::InternalError;
            }
        }
        if (!versions[winner].plain) {
            if (::rename(versions[winner].path.c_str(), plainPath.c_str()) != 0) {
                Warn("cannot settle the versions of cloud slot " + filename);
                return SavedGameRequestStatus::InternalError;
            }
        }
    }
    out = MetadataOf(filename, &versions[winner].slot);
    return SavedGameRequestStatus::Success;
}

// The data source makes no difference here, as the folder is the only place to read from.
void DesktopGameServices::OpenWithAutomaticConflictResolution(const std::string& filename,
                                                              DataSource /*source*/,
                                                              ConflictResolutionStrategy strategy,
                                                              OpenDone done) {
    WaitForWrites();  // the versions on disk include every commit made so far
    SavedGameMetadata metadata;
    SavedGameRequestStatus status = Open(filename, strategy, metadata);
    post_([done = std::move(done), status, metadata = std::move(metadata)] {
        if (done) done(status, metadata);
    });
}

void DesktopGameServices::ReadBinaryData(const SavedGameMetadata& game, ReadDone done) {
    WaitForWrites();
    SavedGameRequestStatus status = SavedGameRequestStatus::Success;
    std::vector<std::uint8_t> data;
    if (!signedIn_) {
        status = SavedGameRequestStatus::AuthenticationError;
    } else if (!game.isOpen || game.filename.empty()) {
        status = SavedGameRequestStatus::BadInputError;
    } else {
        bool missing = false;
        // Reads the plain file only and relies on Open having put the winner there. A missing file
        // is a slot never written and counts as Success with no bytes.
        if (auto slot = LoadSlotFile(folder_ / SlotFileName(game.filename), missing)) {
            data = std::move(slot->data);
        } else if (!missing) {
            status = SavedGameRequestStatus::InternalError;
        }
    }
    // The lambda is mutable so that the bytes can be moved on to `done` rather than copied.
    post_([done = std::move(done), status, data = std::move(data)]() mutable {
        if (done) done(status, std::move(data));
    });
}

void DesktopGameServices::CommitUpdate(const SavedGameMetadata& game,
                                       const SavedGameMetadataUpdate& update,
                                       std::vector<std::uint8_t> data, CommitDone done) {
    SavedGameRequestStatus status = SavedGameRequestStatus::Success;
    // On failure the caller gets its own metadata back unchanged.
    SavedGameMetadata metadata = game;
    if (!signedIn_) {
        status = SavedGameRequestStatus::AuthenticationError;
    } else if (!game.isOpen || game.filename.empty() || game.filename.size() > kMaxSlotNameBytes) {
        status = SavedGameRequestStatus::BadInputError;
    } else {
        std::filesystem::path path = folder_ / SlotFileName(game.filename);
        // The commit builds on what is on disk. Without this wait, a cover or description from a
        // commit still in the queue would be missed and then overwritten by the older one.
        WaitForWrites();  // the slot as the previous commit left it
        bool missing = false;
        // The loaded slot supplies the fields the update leaves empty. For a slot never written
        // they start from the defaults, such as a played time of 0.
        SlotFile slot = LoadSlotFile(path, missing).value_or(SlotFile{});
        slot.name = game.filename;
        slot.data = std::move(data);
        if (update.playedTime) slot.playedTime = *update.playedTime;
        if (update.description) slot.description = *update.description;
        if (update.coverImagePng) slot.cover = *update.coverImagePng;
        slot.modifiedUnixMs = NowUnixMs();
        // The slot file is replaced on the writer's thread; the answer comes when it is done.
        const std::string text = SerializeSlotFile(slot);
        // `written` is taken after all changes, so it carries the new time stamp, but it is
        // reported only once the write has succeeded.
        writer_->Write(path, std::vector<std::uint8_t>(text.begin(), text.end()),
                       [done = std::move(done), name = game.filename,
                        written = MetadataOf(game.filename, &slot),
                        metadata](const FileWriteOutcome& outcome) {
                           if (!outcome.ok)
                               Warn("cannot write cloud slot " + name + ": " + outcome.error);
                           if (done)
                               done(outcome.ok ? SavedGameRequestStatus::Success
                                               : SavedGameRequestStatus::InternalError,
                                    outcome.ok ? written : metadata);
                       });
        // `done` has been moved into the write's completion, so control must not reach the post
        // below, which answers refused commits only.
        return;
    }
    post_([done = std::move(done), status, metadata = std::move(metadata)] {
        if (done) done(status, metadata);
    });
}

void DesktopGameServices::WaitForWrites() {
    writer_->Flush();
}

}  // namespace engine
