// A gauge module file loaded the way the simulator loads it: only its two
// exports, ImportTable and Linkage, and the records they reach.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gauge/abi.h"

namespace bench {

class RemoteModule;
struct RemoteModuleDeleter {
    void operator()(RemoteModule* remote) const;
};
using RemoteModulePtr = std::unique_ptr<RemoteModule, RemoteModuleDeleter>;

enum class LoadMode {
    shared,      // the file itself: a second load shares its state
    fresh_copy,  // a private copy, starting from the module's initial state;
                 // copies live in a folder of this process's own, removed
                 // when it ends (at exit, SIGINT, SIGTERM, SIGHUP, and
                 // SIGABRT, where an uncaught exception ends)
};

class LoadedModule {
public:
    // Loads the file, writes the PANELS pointer into its ImportTable and
    // calls module init. Throws std::runtime_error naming the file and what
    // is wrong with it.
    static std::unique_ptr<LoadedModule> load(const std::string& path, LoadMode mode, PANELS* panels);
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    GAUGESIMPORT* import_table() const { return import_; }
    GAUGESLINKAGE* linkage() const { return linkage_; }

    // The gauge headers in Linkage order.
    std::vector<GAUGEHDR*> gauges() const;
    GAUGEHDR* gauge(const std::string& name) const;

    // The gauge runner's side of a shipped .gau; null for a native module.
    RemoteModule* remote() const { return remote_.get(); }

    // The module handle as the gauge callbacks receive it (service 2).
    std::uint32_t handle() const { return handle_; }

    // The bytes of a resource ("BITMAP", "WAVE", "SOUND") as the module
    // carries it; empty when absent.
    struct Resource {
        const unsigned char* data = nullptr;
        std::uint32_t size = 0;
        explicit operator bool() const { return data != nullptr; }
    };
    Resource resource(const std::string& type, std::uint32_t id) const;

private:
    friend class RemoteModule;  // fills a module run by the gauge runner
    LoadedModule() = default;

    std::string name_;
    std::string path_;
    std::string private_copy_;
    void* library_ = nullptr;
    GAUGESIMPORT* import_ = nullptr;
    GAUGESLINKAGE* linkage_ = nullptr;
    const void* resource_blob_ = nullptr;
    std::uint32_t handle_ = 0;
    bool initialised_ = false;  // module_init has run
    RemoteModulePtr remote_;  // a shipped .gau, run by the gauge runner
};

// The folder this process keeps its module copies in; empty until the
// first fresh copy is made.
std::string module_copy_folder();

// The same folder, made now if it is not there yet: this process's private
// folder (only this user may enter it; removed when the process ends),
// where its other temporary files go too.
std::string private_folder();

// The file name of a module in a build's gauge folder: NAME.gau on win32,
// NAME.so natively.
std::string module_file_name(const std::string& module);

// The file of the module a panel names, found only inside `folder`: a bare
// name ("navcompass") or the simulator's sub-folder form ("avionics\\nav",
// either slash), matched in any case as Windows matches file names; the
// native build before a shipped .gau. Empty when the folder has no such
// file. Throws std::invalid_argument for any other name (an absolute path,
// "..", a drive, a control character), before anything is opened.
std::string module_file_for_name(const std::string& folder, const std::string& name);

}  // namespace bench
