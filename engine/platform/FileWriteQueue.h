#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A build without threads: the browser's wasm without shared memory.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define INKSTRIDE_NO_THREADS 1
#else
#define INKSTRIDE_NO_THREADS 0
#endif

namespace engine {

// The outcome of one queued write.
struct FileWriteOutcome {
    std::filesystem::path path;
    bool ok = false;
    std::string error;  // why not, when !ok
    int code = 0;       // the system's error number, when !ok
};

// Writes whole files atomically (WriteFileAtomically) on a worker thread, one after another in
// the order they were queued, so that the frame that saves never waits for the disk. Every
// queued write is carried out: none is dropped, merged or reordered. The worker touches only the
// bytes it was given and the files; what to do with an outcome is handed back through the
// queue's `post` (the main loop's queue), never run on the worker. Without threads the write
// is made in Write itself.
class FileWriteQueue {
  public:
    using Post = std::function<void(std::function<void()>)>;
    using Done = std::function<void(const FileWriteOutcome&)>;

    // `post` delivers outcomes to the main loop; it must be safe to call from another thread.
    explicit FileWriteQueue(Post post);
    // Finishes every write still queued, then stops the worker.
    ~FileWriteQueue();
    FileWriteQueue(const FileWriteQueue&) = delete;
    FileWriteQueue& operator=(const FileWriteQueue&) = delete;

    // Queues a write of `bytes` to `path` and returns at once. `done`, when set, runs on the main
    // loop (through `post`) after the file is on the disk or the write failed.
    void Write(std::filesystem::path path, std::vector<std::uint8_t> bytes, Done done = {});
    // Blocks until every write queued before the call is finished. Outcomes already handed to
    // `post` are not waited for: they run when the main loop next drains its queue.
    void Flush();
    // Writes queued or in progress.
    std::size_t pending() const;

  private:
    struct Job {
        std::filesystem::path path;
        std::vector<std::uint8_t> bytes;
        Done done;
    };
    void Run();

    Post post_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;  // the worker: a job came, or stop
    std::condition_variable idle_;  // Flush: a job finished
    std::deque<Job> jobs_;
    [[maybe_unused]] std::size_t busy_ = 0;  // jobs taken off the queue and not finished
    [[maybe_unused]] bool stop_ = false;
    std::thread worker_;
};

}  // namespace engine
