/*
 * Finds the folder that holds the game's content, and the interface font beside it. ContentFolder
 * answers from the environment or the override first, without checking that either exists; only
 * when both are unset or empty does it walk ContentFolderCandidates and keep the result in Found.
 * Because the override is looked at before that kept result, SetContentFolder takes effect even
 * after a search, and clearing it brings the kept result back.
 */
#include "engine/platform/ContentFolder.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>

namespace engine {

namespace {

constexpr const char* kFontName = "DejaVuSans.ttf";
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::optional<std::filesystem::path>& ContentFolderOverride() {
    static std::optional<std::filesystem::path> folder;
    return folder;
}

// Holds only the result of the search, never the environment's or the override's folder.
std::optional<std::filesystem::path>& Found() {
    static std::optional<std::filesystem::path> folder;
    return folder;
}

// Relies on the Linux link /proc/self/exe; where it cannot be read the result is empty and the
// candidates near the program are left out.
std::filesystem::path ProgramFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

bool IsFolder(const std::filesystem::path& p) {
    std::error_code ec;
    return !p.empty() && std::filesystem::is_directory(p, ec);
}

}  // namespace

std::vector<std::filesystem::path> ContentFolderCandidates() {
    std::vector<std::filesystem::path> out;
    if (const char* env = std::getenv("INKSTRIDE_CONTENT_DIR"); env && *env) out.emplace_back(env);
    if (ContentFolderOverride() && !ContentFolderOverride()->empty())
        out.push_back(*ContentFolderOverride());
    const std::filesystem::path program = ProgramFolder();
    if (!program.empty())
        out.push_back((program / ".." / "share" / "inkstride" / "content").lexically_normal());
    // An empty or unset XDG_DATA_DIRS means the standard pair; relative entries are ignored, as
    // the base-directory rules say.
    std::string dirs;
    if (const char* env = std::getenv("XDG_DATA_DIRS"); env && *env) dirs = env;
    if (dirs.empty()) dirs = "/usr/local/share/:/usr/share/";
    std::string_view rest = dirs;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // For "/a:/b" the first pass takes "/a" and leaves "/b"; the second finds no colon, takes
        // the rest and ends the loop. Without the npos test, npos + 1 would wrap to 0 and the same
        // text would be read forever.
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (!dir.empty() && dir.front() == '/')
            out.push_back(std::filesystem::path(dir) / "inkstride" / "content");
    }
    if (!program.empty()) {
        out.push_back(program / "content");
        out.push_back((program / ".." / "content").lexically_normal());
    }
    return out;
}

std::filesystem::path ContentFolder() {
    // The environment's folder is read afresh: tests and tools set it while running.
    if (const char* env = std::getenv("INKSTRIDE_CONTENT_DIR"); env && *env) return env;
    if (ContentFolderOverride() && !ContentFolderOverride()->empty())
        return *ContentFolderOverride();
    if (!Found()) {
        const std::vector<std::filesystem::path> candidates = ContentFolderCandidates();
        for (const auto& c : candidates)
            if (IsFolder(c)) {
                Found() = c;
                break;
            }
        // The list is empty only when the program's folder is unknown and XDG_DATA_DIRS holds no
        // absolute entry.
        if (!Found())
            Found() = candidates.empty() ? std::filesystem::path("content") : candidates[0];
    }
    return *Found();
}

void SetContentFolder(std::filesystem::path folder) {
    ContentFolderOverride() = std::move(folder);
}

std::string InterfaceFontFile() {
    const std::filesystem::path installed = ContentFolder() / ".." / "fonts" / kFontName;
    std::error_code ec;
    if (std::filesystem::is_regular_file(installed, ec))
        return installed.lexically_normal().string();
    return kSystemFont;
}

}  // namespace engine
