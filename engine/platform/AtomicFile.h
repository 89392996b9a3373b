#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Replaces the file at `path` with `bytes` so that the file is, at every moment, either the old
// one or the new one in full: the bytes go to a temporary file in the same folder, which is
// flushed to the disk and then renamed over the old file. Creates the folder when missing.
// When `path` is a symbolic link, the file it points to is replaced (in that file's folder) and
// the link stays a link. On failure (full disk, no permission) the old file is untouched, the
// temporary file is removed, and false is returned with the reason in `error` and the system's
// error number in `code`.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr, int* code = nullptr);
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text,
                         std::string* error = nullptr, int* code = nullptr);

// A folder whose files are thrown away when the run ends (a headless race's own save folder):
// writes into it, or into folders below it, are still whole and atomic but are not flushed to
// the disk, so that nothing waits on it. One at a time; an empty path ends it. Safe to call
// while a writer thread is writing.
void SetScratchFolder(const std::filesystem::path& folder);
// Whether `path` lies in the scratch folder.
bool InScratchFolder(const std::filesystem::path& path);

// A few words for a failed write's error number, short enough for a notice on the screen
// ("disk full", "the folder is read-only", ...).
std::string ShortWriteFailure(int code);

// Removes the temporary files that WriteFileAtomically leaves when the program is killed in the
// middle of a write (".<name>.tmp-<pid>-<n>" in `folder`), when they are older than `minAge`.
// Nothing else is touched. Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::filesystem::path& folder,
                              std::chrono::seconds minAge = std::chrono::seconds(60));

// NotRegular: a folder, a FIFO, a device or a socket stands where a file was expected.
enum class FileReadStatus { Ok, Missing, TooLarge, NotRegular, Failed };

struct FileReadResult {
    FileReadStatus status = FileReadStatus::Failed;
    std::vector<std::uint8_t> bytes;  // the whole file when status is Ok
    std::string error;                // why not, otherwise
};

// Reads a whole regular file of at most `maxBytes` bytes; a longer file is not read (TooLarge).
// Never blocks on a FIFO or a device: anything but a regular file is NotRegular, unread.
FileReadResult ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes);

// Reads at most `maxBytes` bytes from a file the user named on the command line: a regular file,
// or a pipe or device (a script piped in); whatever goes past the bound is TooLarge. A folder is
// NotRegular.
FileReadResult ReadUserFile(const std::filesystem::path& path, std::size_t maxBytes);

// "<name>.<tag>-<YYYYmmdd-HHMMSS>" in local time: the name a copy set aside gets.
std::string AsideName(std::string_view name, std::string_view tag);

// Renames a file the game could not use to "<name>.<tag>-<YYYYmmdd-HHMMSS>" in the same folder
// (with "-2", "-3", ... when that name is taken), so that nothing overwrites it and the player or
// a developer can still look at it. Returns the new path, or nothing (with `error`) on failure.
std::optional<std::filesystem::path> MoveFileAside(const std::filesystem::path& path,
                                                   std::string_view tag,
                                                   std::string* error = nullptr);

}  // namespace engine
