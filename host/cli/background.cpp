#include "background.h"

#include <algorithm>

namespace gaugebench {

Background::Background(std::size_t threads, std::size_t max_queued) : max_queued_(std::max<std::size_t>(max_queued, 1)) {
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) threads_.emplace_back([this] { work(); });
}

Background::~Background() {
    {
        std::unique_lock<std::mutex> hold(lock_);
        queue_.clear();
        stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& t : threads_) t.join();
}

// Call with lock_ held. Clearing failure_ first reports it once and lets work go on afterwards.
void Background::rethrow_failure() {
    if (failure_) {
        std::exception_ptr f = failure_;
        failure_ = nullptr;
        std::rethrow_exception(f);
    }
}

void Background::post(std::function<void()> job) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return queue_.size() < max_queued_ || failure_; });
    rethrow_failure();
    queue_.push_back(std::move(job));
    // One idle thread is enough to take it.
    work_ready_.notify_one();
}

void Background::finish() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return (queue_.empty() && busy_ == 0) || failure_; });
    // The jobs after a failure are not run.
    if (failure_) {
        // Jobs still running may use the caller's data, so they end before the exception leaves.
        changed_.wait(hold, [this] { return busy_ == 0; });
        queue_.clear();
    }
    rethrow_failure();
}

void Background::work() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        work_ready_.wait(hold, [this] { return !queue_.empty() || stopping_; });
        if (queue_.empty() || failure_) {
            if (stopping_) return;
            queue_.clear();
            changed_.notify_all();
            continue;
        }
        // A post may wait for the room this job leaves.
        const bool was_full = queue_.size() >= max_queued_;
        std::function<void()> job = std::move(queue_.front());
        queue_.pop_front();
        ++busy_;
        if (was_full) changed_.notify_all();
        hold.unlock();
        std::exception_ptr failed;
        try {
            job();
        } catch (...) {
            failed = std::current_exception();
        }
        // Destroyed before the job counts as done: what it held goes with it.
        job = nullptr;
        hold.lock();
        --busy_;
        if (failed && !failure_) failure_ = failed;
        // finish() and post() wait for all work done or a failure.
        if ((queue_.empty() && busy_ == 0) || failure_) changed_.notify_all();
    }
}

}  // namespace gaugebench
