#pragma once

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
// On failure (full disk, no permission) the old file is untouched, the temporary file is
// removed, and false is returned with the reason in `error`.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text,
                         std::string* error = nullptr);

enum class FileReadStatus { Ok, Missing, TooLarge, Failed };

struct FileReadResult {
    FileReadStatus status = FileReadStatus::Failed;
    std::vector<std::uint8_t> bytes;  // the whole file when status is Ok
    std::string error;                // why not, otherwise
};

// Reads a whole regular file of at most `maxBytes` bytes; a longer file is not read (TooLarge).
FileReadResult ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes);

// Renames a file the game could not use to "<name>.<tag>-<YYYYmmdd-HHMMSS>" in the same folder
// (with "-2", "-3", ... when that name is taken), so that nothing overwrites it and the player or
// a developer can still look at it. Returns the new path, or nothing (with `error`) on failure.
std::optional<std::filesystem::path> MoveFileAside(const std::filesystem::path& path,
                                                   std::string_view tag,
                                                   std::string* error = nullptr);

}  // namespace engine
