/*
 * Decides once per process whether this copy may write the data folder, by trying for an flock on
 * a file inside it. LockDataFolder stores its verdict in Answer, which the two query functions
 * read, so they report Owner until it has run.
 */
#include "engine/platform/DataFolderLock.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "engine/platform/DataFolder.h"

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace engine {

namespace {

std::optional<DataFolderAccess>& Answer() {
    static std::optional<DataFolderAccess> answer;
    return answer;
}

}  // namespace

DataFolderAccess LockDataFolder(const std::filesystem::path& folder, std::string* why) {
    // Later calls return here without looking at their folder argument or setting *why.
    if (Answer()) return *Answer();
#if defined(__EMSCRIPTEN__)
    (void)folder;
    (void)why;
    Answer() = DataFolderAccess::Owner;
#else
    // Set first so that the early returns below give Owner; only a lock held elsewhere changes it.
    Answer() = DataFolderAccess::Owner;
    if (!EnsureFolder(folder, why)) return *Answer();
    const std::filesystem::path file = folder / "inkstride.lock";
    // Kept open, on purpose, until the process ends: the lock lives as long as the descriptor.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (why) *why = "cannot open " + file.string() + ": " + std::strerror(errno);
        return *Answer();
    }
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved because close may overwrite errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            Answer() = DataFolderAccess::ReadOnly;
            if (why) *why = "another copy of the game is using " + folder.string();
        } else if (why) {
            *why = "cannot lock " + file.string() + ": " + std::strerror(err);
        }
        return *Answer();
    }
    // Who holds it, for a person looking at the folder.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Reached only with the lock held, so a losing copy leaves the holder's number alone. The file
    // is emptied first because "99\n" written over "12345\n" would leave "99\n45\n".
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t n = ::write(fd, pid.data(), pid.size());
    }
#endif
    return *Answer();
}

DataFolderAccess CurrentDataFolderAccess() {
    return Answer().value_or(DataFolderAccess::Owner);
}

bool MayWriteDataFolder() {
    return CurrentDataFolderAccess() == DataFolderAccess::Owner;
}

}  // namespace engine
