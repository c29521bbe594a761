// A shipped .gau loaded for the native bench: the module runs in the gauge
// runner under Wine (host/runner), one runner for every .gau file of a
// bench host, and the bench sees a mirror of its records in its own memory. Every callback in the mirror calls the
// module's own routine over the pipe; the PANELS services that routine
// calls come back to this host; what it changes in its records (image
// flags, the text of a string) is copied into the mirror after each call.
// The module's lifecycle routines are not mirrored (the bench walks the
// element lists itself).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/module.h"

namespace bench {

// The gauge runner process that runs a host's .gau files.
class RemoteRunner;

// Calls to the modules one gauge runner runs, gathered to go as one
// message and run there in their order (whichever module each is of): gauge services, and element refreshes
// (the element's sources refreshed from what the aircraft has at that
// moment, then each of its update callbacks). Kept from frame to frame so
// that a steady frame allocates nothing.
class RemoteCalls {
public:
    void clear() {
        calls_.clear();
        values_.clear();
    }
    // `owner`: whose call it is (the host's gauge instance), handed to the
    // running hook while the call runs in the runner and sends key events.
    void gauge_service(GAUGEHDR* gauge, std::int32_t service, std::uint32_t extra, const void* owner = nullptr) {
        calls_.push_back({gauge, nullptr, nullptr, service, extra, owner});
    }
    // `text`: the instance's buffer for a string element's text (what it
    // showed last goes to the callback, what the callback writes comes back).
    void refresh(ELEMENT_HEADER* element, char* text, const void* owner = nullptr) {
        calls_.push_back({nullptr, element, text, 0, 0, owner});
    }
    // Told the owner of the call the runner is in when that call asks the
    // bench for something (a key event, say).
    void on_running(void (*hook)(void* context, const void* owner), void* context) {
        running_hook_ = hook;
        running_context_ = context;
    }
    bool empty() const { return calls_.empty(); }
    // Once run: the values of the refreshed elements' update slots, element
    // after element, as a callback returned each (or, where the element has
    // none, as its source shows).
    const std::vector<FLOAT64>& values() const { return values_; }

private:
    friend class RemoteRunner;
    struct Call {
        GAUGEHDR* gauge;
        ELEMENT_HEADER* element;
        char* text;
        std::int32_t service;
        std::uint32_t extra;
        const void* owner;
    };
    // The call numbered `number` (from 1) of this run is running.
    void running(std::uint32_t number) const {
        if (running_hook_ != nullptr && number >= 1 && number <= calls_.size())
            running_hook_(running_context_, calls_[number - 1].owner);
    }
    std::vector<Call> calls_;
    std::vector<FLOAT64> values_;
    void (*running_hook_)(void*, const void*) = nullptr;
    void* running_context_ = nullptr;
};

// Runs the calls in one round trip (and what they ask of the bench on the
// way). Throws std::runtime_error when the runner fails, naming the file
// of the module whose call it was in.
void run_remote_calls(RemoteRunner& runner, RemoteCalls& calls);

// The runner that runs the module (the same for every .gau file its host
// loaded, but for a second module of one file, which needs a runner of
// its own).
RemoteRunner& runner_of(const RemoteModule& remote);

// Fills `module` (its ImportTable, Linkage, handle and resources) from a
// runner that loaded the .gau file at `path`: the runner of the host whose
// PANELS table is `panels`, started for it if there is none. Throws
// std::runtime_error naming the file when the runner cannot be started or
// cannot load it (a runner left with other modules runs on).
// The runner is `GAUGEBENCH_RUNNER`, or gauge_runner.exe in the folder
// "runner" beside the module's folder (where the win32 build puts it).
RemoteModulePtr attach_remote_module(LoadedModule& module, const std::string& path, PANELS* panels);

// How long a call may wait for the runner's answer before the runner is
// stopped and the call fails with "the gauge runner stopped answering"
// (10 s unless set).
void set_runner_call_deadline(std::chrono::milliseconds deadline);

// True for files the bench runs through the gauge runner.
bool is_shipped_module_file(const std::string& path);

// The file of a module in a folder of modules: its native build, or the
// shipped .gau where the folder has that and no native build.
std::string module_file_in_folder(const std::string& folder, const std::string& module);

}  // namespace bench
