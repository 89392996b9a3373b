#include "engine/platform/AtomicFile.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>

#include "engine/platform/DataFolder.h"
#include "engine/platform/DataFolderLock.h"

namespace engine {

namespace {

std::string Reason(const std::string& what, const std::filesystem::path& path, int err) {
    return what + " " + path.string() + ": " + std::strerror(err);
}

// Loops because one write may take only part of the data: if 6 of 10 bytes are accepted, the
// pointer moves on by 6 and the next call offers the remaining 4. On failure `err` is set, and
// part of the data may already be in the file.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, int& err) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Guards Scratch(); callers hold it for as long as they use the reference Scratch() returns.
std::mutex& ScratchMutex() {
    static std::mutex m;
    return m;
}
std::filesystem::path& Scratch() {
    static std::filesystem::path folder;
    return folder;
}

// Makes the rename itself durable; a folder that cannot be synced is no reason to fail.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The file a write to `path` replaces: `path` itself, or the end of its chain of links (a link
// relative to its own folder). False when the chain does not end.
bool WriteTarget(const std::filesystem::path& path, std::filesystem::path& target) {
    // With "/a/save" linking to "b/real", the first hop gives "/a/b/real" and the second finds no
    // link and stops. A path that does not exist also counts as the end, so a new file can be
    // written there. A link to itself uses up the 40 hops and returns false.
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec)) || ec)
            return true;
        std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec) return true;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return false;
}

bool IsOwnTemporaryName(std::string_view name) {
    // ".<name>.tmp-<pid>-<counter>"
    if (name.size() < 2 || name[0] != '.') return false;
    // The last ".tmp-" is taken, so a file name that itself contains it still parses. In
    // ".save.tmp-42-7" it is found at 5, leaving "42-7", which splits into "42" and "7". Position
    // 0 would mean that no file name stands in front.
    const std::size_t tmp = name.rfind(".tmp-");
    if (tmp == std::string_view::npos || tmp == 0) return false;
    std::string_view rest = name.substr(tmp + 5);
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return false;
    auto digits = [](std::string_view d) {
        return std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return digits(rest.substr(0, dash)) && digits(rest.substr(dash + 1));
}

// Reads what is left of an open file, at most maxBytes (one byte more tells that it is longer).
FileReadResult ReadOpenFile(int fd, const std::filesystem::path& path, std::size_t sizeHint,
                            std::size_t maxBytes) {
    FileReadResult result;
    // A file of 100 bytes under a bound of 1000 starts with a buffer of 101: the first read can
    // take all 100, and the spare byte lets the next one report the end without growing the
    // buffer. If the file has grown, 101 becomes 266, and so on up to 1001.
    result.bytes.resize(std::min(sizeHint, maxBytes) + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == result.bytes.size()) {
            // The buffer never grows past maxBytes + 1, so filling it at that size proves the file
            // is too long and reading stops.
            if (result.bytes.size() > maxBytes) break;
            result.bytes.resize(std::min(maxBytes + 1, result.bytes.size() * 2 + 64));
        }
        ssize_t n = ::read(fd, result.bytes.data() + got, result.bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = Reason("cannot read", path, errno);
            result.bytes.clear();
            return result;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > maxBytes) {
        result.status = FileReadStatus::TooLarge;
        result.error = path.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
        result.bytes.clear();
        return result;
    }
    result.bytes.resize(got);
    result.status = FileReadStatus::Ok;
    return result;
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

FileReadResult Read(const std::filesystem::path& path, std::size_t maxBytes, bool streams) {
    FileReadResult result;
    // Non-blocking, so that opening a FIFO with no writer returns at once instead of waiting.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        result.status = errno == ENOENT ? FileReadStatus::Missing : FileReadStatus::Failed;
        result.error = Reason("cannot open", path, errno);
        return result;
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the answer holds for the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        result.error = Reason("cannot look at", path, errno);
        ::close(fd);
        return result;
    }
    const bool regular = S_ISREG(st.st_mode);
    if (!regular && (!streams || S_ISDIR(st.st_mode))) {
        ::close(fd);
        result.status = FileReadStatus::NotRegular;
        result.error = path.string() + " is " + KindOf(st.st_mode) + ", not a regular file";
        return result;
    }
    if (regular && static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        result.status = FileReadStatus::TooLarge;
        result.error = path.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
        return result;
    }
    // A pipe the user gave is read as it comes.
    if (!regular) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The file may grow while it is read; the bound holds all the same.
    result =
        ReadOpenFile(fd, path, regular ? static_cast<std::size_t>(st.st_size) : 4096, maxBytes);
    ::close(fd);
    return result;
}

}  // namespace

void SetScratchFolder(const std::filesystem::path& folder) {
    std::lock_guard<std::mutex> lock(ScratchMutex());
    // InScratchFolder normalises its argument the same way, so "/tmp/x/../race" and "/tmp/race"
    // match. Neither is made absolute: a relative path does not match an absolute folder.
    Scratch() = folder.empty() ? folder : folder.lexically_normal();
}

bool InScratchFolder(const std::filesystem::path& path) {
    std::lock_guard<std::mutex> lock(ScratchMutex());
    const std::filesystem::path& scratch = Scratch();
    if (scratch.empty()) return false;
    const std::filesystem::path p = path.lexically_normal();
    // Part by part, so that "/tmp/race-a" is not taken for a folder of "/tmp/race".
    auto s = scratch.begin(), q = p.begin();
    // A trailing slash on the scratch folder yields an empty last part, which ends the comparison.
    // The folder itself counts as inside.
    for (; s != scratch.end() && !s->empty(); ++s, ++q)
        if (q == p.end() || *q != *s) return false;
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& requested,
                         std::span<const std::uint8_t> bytes, std::string* error, int* code) {
    auto fail = [&](std::string why, int err) {
        if (error) *error = std::move(why);
        if (code) *code = err;
        return false;
    };
    // A copy of the game that does not own its data folder writes nothing at all.
    if (!MayWriteDataFolder())
        return fail("cannot write " + requested.string() + ": " + kAnotherCopyOwnsTheFolder, EBUSY);
    std::filesystem::path path;
    if (!WriteTarget(requested, path))
        return fail(Reason("cannot follow the links of", requested, ELOOP), ELOOP);
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    if (!EnsureFolder(folder, error, code)) return false;

    // A killed run can leave a temporary file whose name a later run with the same process id
    // would choose again: such a name is passed over for the next number.
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 1000 && fd < 0; ++attempt) {
        temp = folder / ("." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) +
                         "-" + std::to_string(counter++));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(Reason("cannot create", temp, errno), errno);
    const bool durable = !InScratchFolder(path);
    int err = 0;
    bool ok = WriteAll(fd, bytes.data(), bytes.size(), err);
    if (ok && durable && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return fail(Reason("cannot write", path, err), err);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        return fail(Reason("cannot replace", path, err), err);
    }
    if (durable) SyncFolder(folder);
#ifdef __EMSCRIPTEN__
    // In a page the folder lives in memory; the page writes it back to its IndexedDB store.
    EM_ASM({
        if (Module["syncDataFolder"]) Module["syncDataFolder"]();
    });
#endif
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text,
                         std::string* error, int* code) {
    return WriteFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error,
        code);
}

std::string ShortWriteFailure(int code) {
    switch (code) {
        case ENOSPC:
            return "disk full";
        case EDQUOT:
            return "disk quota reached";
        case EROFS:
            return "the disk is read-only";
        case EACCES:
        case EPERM:
            return "the folder is read-only";
        case EFBIG:
            return "the file is too large";
        case EIO:
            return "the disk failed";
        case ELOOP:
            return "the save file is a broken link";
        case ENOTDIR:
            return "the data folder is a file";
        default:
            return code != 0 ? std::strerror(code) : "unknown error";
    }
}

int RemoveStaleTemporaryFiles(const std::filesystem::path& folder, std::chrono::seconds minAge) {
    int removed = 0;
    // Those of another copy that owns the folder may still be written.
    if (!MayWriteDataFolder()) return removed;
    const std::time_t now = std::time(nullptr);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsOwnTemporaryName(name)) continue;
        struct stat st {};
        // A link or anything but a plain file of ours is left alone.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (now - st.st_mtime < minAge.count()) continue;  // a save may be writing it now
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

FileReadResult ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    return Read(path, maxBytes, /*streams=*/false);
}

FileReadResult ReadUserFile(const std::filesystem::path& path, std::size_t maxBytes) {
    return Read(path, maxBytes, /*streams=*/true);
}

std::string AsideName(std::string_view name, std::string_view tag) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string(name) + "." + std::string(tag) + "-" + stamp;
}

std::optional<std::filesystem::path> MoveFileAside(const std::filesystem::path& path,
                                                   std::string_view tag, std::string* error) {
    if (!MayWriteDataFolder()) {
        if (error) *error = "cannot move " + path.string() + " aside: " + kAnotherCopyOwnsTheFolder;
        return std::nullopt;
    }
    const std::string base = AsideName(path.filename().string(), tag);
    for (int n = 1; n < 1000; ++n) {
        std::filesystem::path target =
            path.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
        std::error_code ec;
        if (std::filesystem::exists(target, ec) || ec) continue;
        if (::rename(path.c_str(), target.c_str()) != 0) {
            if (error) *error = Reason("cannot move aside", path, errno);
            return std::nullopt;
        }
        return target;
    }
    if (error) *error = "cannot find a free name to move " + path.string() + " aside";
    return std::nullopt;
}

}  // namespace engine
