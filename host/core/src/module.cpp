#include "bench/module.h"
#include "bench/remote_module.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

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
#endif

#if defined(_WIN32)
// The folder of this process's module copies: made new for the process,
// never one that exists already, and removed at exit.
struct CopyFolder {
    fs::path path;
    ~CopyFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

CopyFolder& copy_folder_state() {
    static CopyFolder folder;
    return folder;
}

const fs::path& copy_folder() {
    CopyFolder& folder = copy_folder_state();
    static std::mutex lock;
    const std::lock_guard<std::mutex> hold(lock);
    if (folder.path.empty()) {
        const fs::path base = fs::temp_directory_path();
        for (unsigned attempt = 0; attempt < 1000; ++attempt) {
            const fs::path candidate =
                base / ("gaugebench-" + std::to_string(process_id()) + "-" + std::to_string(GetTickCount() + attempt));
            if (CreateDirectoryA(candidate.string().c_str(), nullptr)) {
                folder.path = candidate;
                break;
            }
        }
        if (folder.path.empty()) throw std::runtime_error("cannot make a folder for module copies in " + base.string());
    }
    return folder.path;
}

std::string private_copy_of(const fs::path& source) {
    static std::atomic<unsigned> counter{0};
    const fs::path copy = copy_folder() / (source.stem().string() + "-" + std::to_string(counter++) + source.extension().string());
    if (!CopyFileA(source.string().c_str(), copy.string().c_str(), TRUE))
        throw std::runtime_error(source.string() + ": cannot copy to " + copy.string() + ": error " + std::to_string(GetLastError()));
    return copy.string();
}
#else
// The folder of this process's module copies: a new folder only this user
// can enter (mkdtemp, mode 0700) under TMPDIR, so that no one else can
// plant a link where a copy goes or swap a library between its copy and
// its load. It is removed when the process ends: at exit, and on SIGINT,
// SIGTERM, SIGHUP and SIGABRT (an uncaught exception ends in abort), after
// which the signal takes its usual course.
//
// The signal handler may use only async-signal-safe calls, so the folder's
// path and descriptor are kept in plain static storage.
char copy_folder_path[4096];
volatile sig_atomic_t copy_folder_fd = -1;
// The process that made the folder: a forked child that exits leaves it.
volatile pid_t copy_folder_owner = 0;
constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGABRT};
struct sigaction previous_actions[std::size(cleanup_signals)];

// Removes every file in the folder, then the folder. Async-signal-safe.
void remove_copy_folder() {
    const int fd = copy_folder_fd;
    if (fd < 0 || getpid() != copy_folder_owner) return;
    copy_folder_fd = -1;
    alignas(8) char entries[4096];
    // Removing entries while reading the folder may make a pass miss some;
    // passes go on while one still removes something.
    for (int pass = 0; pass < 16; ++pass) {
        bool removed = false;
        lseek(fd, 0, SEEK_SET);
        for (;;) {
            const long n = syscall(SYS_getdents64, fd, entries, sizeof entries);
            if (n <= 0) break;
            for (long at = 0; at < n;) {
                struct Entry {
                    std::uint64_t inode;
                    std::int64_t offset;
                    unsigned short length;
                    unsigned char type;
                    char name[1];
                };
                const auto* e = reinterpret_cast<const Entry*>(entries + at);
                if (!(e->name[0] == '.' && (e->name[1] == '\0' || (e->name[1] == '.' && e->name[2] == '\0'))))
                    removed = unlinkat(fd, e->name, 0) == 0 || removed;
                at += e->length;
            }
        }
        if (!removed) break;
    }
    close(fd);
    rmdir(copy_folder_path);
}

void remove_copy_folder_and_reraise(int signal_number) {
    const int saved_errno = errno;
    remove_copy_folder();
    for (std::size_t i = 0; i < std::size(cleanup_signals); ++i)
        if (cleanup_signals[i] == signal_number) sigaction(signal_number, &previous_actions[i], nullptr);
    errno = saved_errno;
    // The handler that was there before (or the default: end the process).
    raise(signal_number);
}

int copy_folder() {
    static std::mutex lock;
    const std::lock_guard<std::mutex> hold(lock);
    if (copy_folder_fd >= 0 && copy_folder_owner == getpid()) return copy_folder_fd;
    const char* tmpdir = std::getenv("TMPDIR");
    std::string base = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string pattern = base + "/gaugebench-XXXXXX";
    if (pattern.size() >= sizeof copy_folder_path) throw std::runtime_error("TMPDIR is too long a path: " + base);
    std::memcpy(copy_folder_path, pattern.c_str(), pattern.size() + 1);
    if (mkdtemp(copy_folder_path) == nullptr)
        throw std::runtime_error("cannot make a folder for module copies in " + base + ": " + std::strerror(errno));
    const int fd = open(copy_folder_path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const std::string why = std::strerror(errno);
        rmdir(copy_folder_path);
        throw std::runtime_error(std::string("cannot open ") + copy_folder_path + ": " + why);
    }
    copy_folder_owner = getpid();
    copy_folder_fd = fd;
    // At exit in every process (a forked child inherits the handler), and
    // on the signals in each process that makes a folder: a child may have
    // set them back to their defaults (a run's flights do).
    static bool at_exit = false;
    if (!at_exit) {
        at_exit = true;
        std::atexit(remove_copy_folder);
    }
    static pid_t hooked_in = 0;
    if (hooked_in != copy_folder_owner) {
        hooked_in = copy_folder_owner;
        for (std::size_t i = 0; i < std::size(cleanup_signals); ++i) {
            struct sigaction action {};
            action.sa_handler = remove_copy_folder_and_reraise;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            struct sigaction previous {};
            sigaction(cleanup_signals[i], nullptr, &previous);
            // A signal the process ignores stays ignored; one still handled
            // here as in the parent keeps the parent's handler before it.
            if (previous.sa_handler == SIG_IGN || previous.sa_handler == remove_copy_folder_and_reraise) continue;
            sigaction(cleanup_signals[i], &action, &previous_actions[i]);
        }
    }
    return fd;
}

// A copy of the module in the private folder, made as a new file (never
// through a link, never over another file).
std::string private_copy_of(const fs::path& source) {
    static std::atomic<unsigned> counter{0};
    const int folder = copy_folder();
    const std::string name = source.stem().string() + "-" + std::to_string(counter++) + source.extension().string();
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw std::runtime_error(source.string() + ": cannot read: " + std::strerror(errno));
    const int out = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (out < 0) {
        const std::string why = std::strerror(errno);
        close(in);
        throw std::runtime_error(source.string() + ": cannot make its copy " + name + ": " + why);
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    const std::string why = ok ? "" : std::strerror(errno);
    close(in);
    if (close(out) != 0 && ok) ok = false;
    const std::string copy = std::string(copy_folder_path) + "/" + name;
    if (!ok) {
        unlinkat(folder, name.c_str(), 0);
        throw std::runtime_error(source.string() + ": cannot copy to " + copy + ": " + why);
    }
    return copy;
}

// dlopen maps a shared library's load segments straight from the file; a
// file cut short inside one ends the process with SIGBUS on first touch.
// So the file is checked against its program headers first.
void check_elf_file(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(path + ": cannot read: " + std::strerror(errno));
    struct stat st {};
    const bool stat_ok = fstat(fd, &st) == 0;
    std::vector<unsigned char> head(sizeof(Elf64_Ehdr));
    const ssize_t got = stat_ok ? pread(fd, head.data(), head.size(), 0) : -1;
    auto fail = [&](const std::string& what) {
        close(fd);
        throw std::runtime_error(path + ": " + what);
    };
    if (!stat_ok || !S_ISREG(st.st_mode)) fail("not a regular file");
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (got < static_cast<ssize_t>(EI_NIDENT) || std::memcmp(head.data(), ELFMAG, SELFMAG) != 0)
        fail("not an ELF shared library");
    if (head[EI_CLASS] != ELFCLASS64 || got < static_cast<ssize_t>(sizeof(Elf64_Ehdr)))
        fail("not a 64-bit ELF shared library");
    Elf64_Ehdr eh;
    std::memcpy(&eh, head.data(), sizeof eh);
    if (eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_phnum == 0) fail("ELF file without program headers");
    const std::uint64_t table_bytes = static_cast<std::uint64_t>(eh.e_phnum) * sizeof(Elf64_Phdr);
    if (eh.e_phoff > size || table_bytes > size - eh.e_phoff)
        fail("truncated: its program headers end past the file's " + std::to_string(size) + " bytes");
    std::vector<Elf64_Phdr> headers(eh.e_phnum);
    if (pread(fd, headers.data(), table_bytes, static_cast<off_t>(eh.e_phoff)) != static_cast<ssize_t>(table_bytes))
        fail("cannot read its program headers");
    close(fd);
    for (const Elf64_Phdr& ph : headers) {
        if (ph.p_type != PT_LOAD) continue;
        if (ph.p_offset > size || ph.p_filesz > size - ph.p_offset)
            throw std::runtime_error(path + ": truncated: a load segment ends at byte " +
                                     std::to_string(ph.p_offset + ph.p_filesz) + " of a file of " +
                                     std::to_string(size) + " bytes");
    }
}
#endif

}  // namespace

std::string module_copy_folder() {
#if defined(_WIN32)
    return copy_folder_state().path.string();
#else
    return copy_folder_fd >= 0 && copy_folder_owner == getpid() ? std::string(copy_folder_path) : std::string();
#endif
}

std::string private_folder() {
#if defined(_WIN32)
    return copy_folder().string();
#else
    copy_folder();
    return copy_folder_path;
#endif
}

std::string module_file_name(const std::string& module) {
#if defined(_WIN32)
    return module + ".gau";
#else
    return module + ".so";
#endif
}

std::string module_file_for_name(const std::string& folder, const std::string& name) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : name + "/") {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ':')
            throw std::invalid_argument("'" + name + "' is not a module name: it holds a character a module's file name cannot");
        if (c != '/' && c != '\\') {
            part += c;
            continue;
        }
        if (part.empty() || part == "." || part == ".." || part.find_first_not_of(' ') == std::string::npos)
            throw std::invalid_argument("'" + name + "' is not a module name: a module is named bare, or as folder\\module inside the modules folder");
        parts.push_back(std::move(part));
        part.clear();
    }
    auto same = [](const std::string& a, const std::string& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    // Each folder of the name, then the file, in any case; only a regular
    // file is a module.
    std::error_code ec;
    auto entry_named = [&](const fs::path& in, const std::string& wanted, bool want_folder) -> fs::path {
        const fs::path exact = in / wanted;
        const auto st = fs::status(exact, ec);
        if (!ec && (want_folder ? fs::is_directory(st) : fs::is_regular_file(st))) return exact;
        for (const auto& e : fs::directory_iterator(in, ec)) {
            const auto s = fs::status(e.path(), ec);
            if (same(e.path().filename().string(), wanted) && (want_folder ? fs::is_directory(s) : fs::is_regular_file(s)))
                return e.path();
        }
        return {};
    };
    fs::path at = folder.empty() ? fs::path(".") : fs::path(folder);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        at = entry_named(at, parts[i], true);
        if (at.empty()) return "";
    }
    std::vector<std::string> candidates = {module_file_name(parts.back())};
#if !defined(_WIN32)
    candidates.push_back(parts.back() + ".gau");  // a shipped module, run by the gauge runner
#endif
    for (const std::string& file : candidates) {
        const fs::path found = entry_named(at, file, false);
        if (!found.empty()) return found.string();
    }
    return "";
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

    // A bare file name is the file in the current folder, as the user
    // means it, not a library found on the library search path.
    std::string to_open = fs::path(path).has_parent_path() ? path : (fs::path(".") / path).string();
#if !defined(_WIN32)
    check_elf_file(to_open);
#endif
    if (mode == LoadMode::fresh_copy) {
        m->private_copy_ = private_copy_of(to_open);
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

    // Every gauge is named: the panel file and every listing find it by
    // its name.
    std::size_t index = 0;
    for (GAUGEHDR* const* g = m->linkage_->gauge_table; *g != nullptr; ++g, ++index)
        if ((*g)->gauge_name == nullptr)
            throw std::runtime_error(path + ": gauge " + std::to_string(index) + " of the Linkage has no name");

    m->import_->PANELSentry.fnptr = panels;
    if (m->linkage_->module_init != nullptr) m->linkage_->module_init();
    m->initialised_ = true;
    return m;
}

LoadedModule::~LoadedModule() {
    // Deinit undoes init; a module whose init never ran has nothing to undo.
    if (initialised_ && linkage_->module_deinit != nullptr) linkage_->module_deinit();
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
