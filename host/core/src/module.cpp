#include "bench/module.h"
#include "bench/remote_module.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>

#include "platform/resource_blob.h"
#include "platform/winapi.h"
#endif

namespace fs = std::filesystem;

namespace bench {

namespace {

#if defined(_WIN32)
// Under Wine an absolute Unix path reaches us unchanged; Windows sees the
// Unix root as drive Z:.
std::string windows_path(const std::string& path) {
    std::string p = path;
    if (!p.empty() && p[0] == '/') p = "Z:" + p;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

void* open_library(const std::string& path, std::string& error) {
    HMODULE h = LoadLibraryA(windows_path(path).c_str());
    if (h == nullptr) error = "LoadLibrary failed with error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(h);
}

void* find_symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close_library(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

int process_id() { return static_cast<int>(GetCurrentProcessId()); }
#else
void* open_library(const std::string& path, std::string& error) {
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) error = dlerror();
    return h;
}

void* find_symbol(void* library, const char* name) { return dlsym(library, name); }

void close_library(void* library) { dlclose(library); }

int process_id() { return static_cast<int>(getpid()); }
#endif

std::string private_copy_of(const fs::path& source) {
    static std::atomic<unsigned> counter{0};
    const fs::path dir = fs::temp_directory_path() / "gaugebench";
    fs::create_directories(dir);
    const fs::path copy = dir / (source.stem().string() + "-" + std::to_string(process_id()) + "-" +
                                 std::to_string(counter++) + source.extension().string());
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    return copy.string();
}

}  // namespace

std::string module_file_name(const std::string& module) {
#if defined(_WIN32)
    return module + ".gau";
#else
    return module + ".so";
#endif
}

std::unique_ptr<LoadedModule> LoadedModule::load(const std::string& path, LoadMode mode, PANELS* panels) {
    std::unique_ptr<LoadedModule> m(new LoadedModule());
    m->path_ = path;
    m->name_ = fs::path(path).stem().string();
    if (!fs::exists(path)) throw std::runtime_error(path + ": no such module file");

    // Natively a shipped .gau runs in the gauge runner under Wine.
    if (is_shipped_module_file(path)) {
        m->remote_ = attach_remote_module(*m, path, panels);
        return m;
    }

    std::string to_open = path;
    if (mode == LoadMode::fresh_copy) {
        m->private_copy_ = private_copy_of(path);
        to_open = m->private_copy_;
    }
    std::string error;
    m->library_ = open_library(to_open, error);
    if (m->library_ == nullptr) throw std::runtime_error(path + ": cannot load: " + error);

    m->import_ = static_cast<GAUGESIMPORT*>(find_symbol(m->library_, "ImportTable"));
    m->linkage_ = static_cast<GAUGESLINKAGE*>(find_symbol(m->library_, "Linkage"));
    if (m->import_ == nullptr || m->linkage_ == nullptr)
        throw std::runtime_error(path + ": not a gauge module (no ImportTable or Linkage export)");
    if (m->import_->PANELSentry.fnID != IMPORT_PANELS_ENTRY_ID)
        throw std::runtime_error(path + ": ImportTable does not start with the PANELS entry");
    if (m->linkage_->ModuleID != GAUGE_MODULE_ID)
        throw std::runtime_error(path + ": Linkage has an unknown module id");

#if defined(_WIN32)
    m->handle_ = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(m->library_));
#else
    m->resource_blob_ = find_symbol(m->library_, "GaugeResources");
    m->handle_ = platform::register_module(m->resource_blob_);
#endif

    m->import_->PANELSentry.fnptr = panels;
    if (m->linkage_->module_init != nullptr) m->linkage_->module_init();
    return m;
}

LoadedModule::~LoadedModule() {
    if (linkage_ != nullptr && linkage_->module_deinit != nullptr) linkage_->module_deinit();
#if !defined(_WIN32)
    if (handle_ != 0) platform::unregister_module(handle_);
#endif
    if (library_ != nullptr) close_library(library_);
    if (!private_copy_.empty()) {
        std::error_code ignored;
        fs::remove(private_copy_, ignored);
    }
}

std::vector<GAUGEHDR*> LoadedModule::gauges() const {
    std::vector<GAUGEHDR*> list;
    for (GAUGEHDR* const* g = linkage_->gauge_table; *g != nullptr; ++g) list.push_back(*g);
    return list;
}

GAUGEHDR* LoadedModule::gauge(const std::string& name) const {
    for (GAUGEHDR* g : gauges())
        if (g->gauge_name != nullptr && name == g->gauge_name) return g;
    return nullptr;
}

LoadedModule::Resource LoadedModule::resource(const std::string& type, std::uint32_t id) const {
#if defined(_WIN32)
    HMODULE h = static_cast<HMODULE>(library_);
    // BITMAP is one of Windows' predefined types; the others are named.
    HRSRC r = type == "BITMAP" ? FindResourceA(h, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2))
                               : FindResourceA(h, MAKEINTRESOURCEA(id), type.c_str());
    if (r == nullptr) return {};
    HGLOBAL g = LoadResource(h, r);
    return {static_cast<const unsigned char*>(LockResource(g)), static_cast<std::uint32_t>(SizeofResource(h, r))};
#else
    platform::ResourceBytes b = platform::find_in_blob(resource_blob_, type, id);
    return {b.data, b.size};
#endif
}

}  // namespace bench
