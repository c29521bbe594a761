// Jobs run side by side, each in a child process of its own: the bench
// host, the modules' globals and the platform's sound recorder are one a
// process, so panels fly in parallel only in processes apart.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace gaugebench {

// Counters the children advance and the parent reads (shared memory).
class SharedCounters {
public:
    explicit SharedCounters(std::size_t count);
    ~SharedCounters();
    SharedCounters(const SharedCounters&) = delete;
    SharedCounters& operator=(const SharedCounters&) = delete;
    std::atomic<std::uint64_t>& operator[](std::size_t i) { return counters_[i]; }
    std::uint64_t sum() const;

private:
    std::atomic<std::uint64_t>* counters_;
    std::size_t count_;
};

struct ChildJobs {
    std::size_t count = 0;
    std::size_t parallel = 1;
    // In the child: job i's result as bytes; an exception fails the job
    // with its message. What it writes to standard error is kept.
    std::function<std::string(std::size_t)> work;
    // In the parent, about ten times a second while jobs run.
    std::function<void()> tick;
    // In the parent, job by job in order once a job and all before it
    // ended: what the job wrote to standard error.
    std::function<void(std::size_t, const std::string&)> errors_of;
};

// A run stopped by a signal: thrown once its jobs are stopped, so that what
// it had begun to write is removed as the stack unwinds.
struct Interrupted : std::runtime_error {
    explicit Interrupted(int signal);
    int signal;
};

// While one lives, SIGINT, SIGTERM and SIGHUP do not end the process at
// once: the signal is noted, run_child_jobs stops the jobs and their
// helpers, and throw_if_stopped() throws Interrupted wherever the work
// looks before it puts anything in place.
class StopOnSignals {
public:
    StopOnSignals();
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

private:
    struct sigaction old_[3];
};
void throw_if_stopped();

// Runs every job and returns their results in order. When a job fails (an
// exception, or the child ends otherwise), the jobs still running are
// stopped and the failure is thrown as std::runtime_error, after the
// standard error of the jobs before it and of the failed one.
std::vector<std::string> run_child_jobs(const ChildJobs& jobs);

}  // namespace gaugebench
