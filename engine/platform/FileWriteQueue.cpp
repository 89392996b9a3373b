#include "engine/platform/FileWriteQueue.h"

#include <utility>

#include "engine/platform/AtomicFile.h"

namespace engine {

#if INKSTRIDE_NO_THREADS
// Without threads (a browser page without cross-origin isolation) a write happens in the call:
// the data folder lives in memory there and reaches the page's store afterwards, so the frame
// still does not wait for a disk. The outcome goes through `post` all the same.
FileWriteQueue::FileWriteQueue(Post post) : post_(std::move(post)) {}

FileWriteQueue::~FileWriteQueue() = default;

void FileWriteQueue::Write(std::filesystem::path path, std::vector<std::uint8_t> bytes, Done done) {
    FileWriteOutcome outcome;
    outcome.path = path;
    outcome.ok = WriteFileAtomically(path, bytes, &outcome.error, &outcome.code);
    if (done && post_)
        post_([done = std::move(done), outcome = std::move(outcome)] { done(outcome); });
}

void FileWriteQueue::Flush() {}

std::size_t FileWriteQueue::pending() const {
    return 0;
}

void FileWriteQueue::Run() {}

#else

FileWriteQueue::FileWriteQueue(Post post) : post_(std::move(post)) {
    worker_ = std::thread([this] { Run(); });
}

FileWriteQueue::~FileWriteQueue() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    worker_.join();  // the worker empties the queue before it stops
}

void FileWriteQueue::Write(std::filesystem::path path, std::vector<std::uint8_t> bytes, Done done) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(path), std::move(bytes), std::move(done)});
    }
    wake_.notify_one();
}

void FileWriteQueue::Flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
}

std::size_t FileWriteQueue::pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size() + busy_;
}

void FileWriteQueue::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and nothing is left to write
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        ++busy_;
        lock.unlock();

        FileWriteOutcome outcome;
        outcome.path = job.path;
        outcome.ok = WriteFileAtomically(job.path, job.bytes, &outcome.error, &outcome.code);
        if (job.done && post_) {
            post_([done = std::move(job.done), outcome = std::move(outcome)] { done(outcome); });
        }

        lock.lock();
        --busy_;
        idle_.notify_all();
    }
}

#endif

}  // namespace engine
