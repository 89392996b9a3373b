#pragma once

#include <filesystem>
#include <string>

namespace engine {

// Whether this copy of the program may write the data folder.
enum class DataFolderAccess {
    Owner,    // it holds the folder's lock (or nothing asked for one)
    ReadOnly  // another copy holds it: this one must not write the folder
};

// Only one copy of the game writes a data folder at a time. The first to start holds an advisory
// lock (flock) on the file "inkstride.lock" in the folder for as long as it runs; the system lets
// go of it when the process ends, however it ends, so a crash never leaves a stale lock. A later
// copy finds it held and runs without saving. Called once at start by the program; a later call
// gives the first answer again. Where there is no second process (the web build) every copy owns
// its folder. A folder that cannot be created or locked for another reason is reported in *why
// and counts as owned: the saves then report their own failures.
DataFolderAccess LockDataFolder(const std::filesystem::path& folder, std::string* why = nullptr);

// The answer of LockDataFolder; Owner when it was never called (tests and tools).
DataFolderAccess CurrentDataFolderAccess();

// May this copy write its data folder and the cloud folder beside it? The one question every
// writer there asks: whole-file writes, moving a damaged file aside, clearing leftover
// temporary files, the analytics log, the player profile and the settling of cloud slot
// versions. False only in a copy that found the folder's lock held by another.
bool MayWriteDataFolder();

// What a write that was held back reports.
inline constexpr const char* kAnotherCopyOwnsTheFolder = "another copy of the game is running";

}  // namespace engine
