// Work handed off the flight's thread: encoding pictures and video frames
// while the flight goes on. Jobs run in the order given when there is one
// thread; the queue is bounded, so a flight never runs far ahead of its
// pictures (nor holds many of them in memory).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gaugebench {

class Background {
public:
    Background(std::size_t threads, std::size_t max_queued);
    // Drops what is queued and waits for the jobs running; a failure not
    // seen by finish() is dropped (the destructor runs while another error
    // unwinds).
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // Queues a job, waiting while the queue is full. The first job that
    // failed has its exception thrown here (and nothing more runs).
    void post(std::function<void()> job);
    // Waits for every job; throws the first failure.
    void finish();

private:
    void work();
    void rethrow_failure();
    std::mutex lock_;
    std::condition_variable work_ready_;  // a job was queued, or the threads are to stop
    std::condition_variable changed_;     // room in the queue, all work done, or a failure
    std::deque<std::function<void()>> queue_;
    std::size_t max_queued_, busy_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;
};

}  // namespace gaugebench
