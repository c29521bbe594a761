/*
 * Puts results on disk so that a failed run leaves no half-written file under a final name. Single
 * files are built under a name carrying the process id and renamed once flushed and closed. Unless
 * force makes it write in place, a folder is built the same way beside its target: the constructor
 * checks an earlier output against its marker, the caller writes into dir(), and commit() adds a
 * new marker and swaps the folders. Errors are thrown and the destructors remove what was not
 * committed, so commit() has to be the last step of a successful run.
 */
#include "output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "bench/render/compositor.h"

namespace fs = std::filesystem;

namespace gaugebench {

namespace {

const char* const marker_name = ".gaugebench-output";
// Compared as a whole line when a marker is read back, so changing this text makes folders written
// before the change count as an older output.
const char* const marker_header = "gaugebench output: every file and folder it wrote here, one a line; the next run "
                                  "into this folder removes these and no other";

// What a marker lists, relative to its folder; empty when the folder has
// no marker of this kind (an older output, or none).
std::set<std::string> listed_in_marker(const fs::path& folder) {
    std::ifstream in(folder / marker_name, std::ios::binary);
    std::set<std::string> listed;
    std::string line;
    if (!in || !std::getline(in, line) || line != marker_header) return listed;
    while (std::getline(in, line))
        if (!line.empty()) listed.insert(line);
    return listed;
}

// Every entry under a folder, relative, without following links.
std::vector<fs::path> entries_of(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code ec;
    // The error_code forms keep the iterator from throwing; a failure ends the loop and is
    // reported below, so a partly read folder is not mistaken for a complete list.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path().lexically_relative(folder));
    if (ec) throw std::runtime_error("cannot read " + folder.string() + ": " + ec.message());
    return entries;
}

// The first entry of an earlier output that gaugebench did not write, or
// empty when it wrote them all.
std::string foreign_entry(const fs::path& folder) {
    const std::set<std::string> listed = listed_in_marker(folder);
    // The marker's own name stands for "nothing listed"; the OutputFolder constructor tests for it
    // to choose its message about an older output.
    if (listed.empty()) return marker_name;
    for (const fs::path& e : entries_of(folder)) {
        std::error_code ec;
        // symlink_status looks at the entry itself, so a link counts as foreign even where its
        // name is listed.
        const auto status = fs::symlink_status(folder / e, ec);
        const bool kind_ok = fs::is_regular_file(status) || fs::is_directory(status);
        if (e != marker_name && (!kind_ok || listed.count(e.generic_string()) == 0)) return e.generic_string();
    }
    return {};
}

// Removes the files and folders a marker lists (and the marker), deepest
// first, then the folder if nothing else is left in it. Returns whether
// the folder went.
bool remove_listed(const fs::path& folder) {
    const std::set<std::string> listed = listed_in_marker(folder);
    // A folder's path is a prefix of the paths inside it and sorts before them, so the reversed
    // set gives contents first: "a/b.png" goes before "a", which is then empty and can be removed.
    std::vector<std::string> deepest_first(listed.rbegin(), listed.rend());
    std::error_code ec;
    for (const std::string& e : deepest_first) {
        const auto status = fs::symlink_status(folder / e, ec);
        if (fs::is_regular_file(status) || (fs::is_directory(status) && fs::is_empty(folder / e, ec))) fs::remove(folder / e, ec);
    }
    fs::remove(folder / marker_name, ec);
    return fs::remove(folder, ec);  // only when empty
}

// The process id keeps two runs writing the same target apart: "a.png" in process 42 becomes
// "a.png.partial-42". An empty path gives just ".partial-42", which OutputFolder uses as a suffix.
std::string partial_name(const fs::path& path) {
    return path.filename().string() + ".partial-" + std::to_string(::getpid());
}

[[noreturn]] void cannot_write(const fs::path& path, int error) {
    throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(error));
}

void rename_into_place(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // Both names lie in the same folder, so this is a plain rename that replaces an existing file
    // in one step, with no copying.
    fs::rename(from, to, ec);
    if (ec) {
        fs::remove(from, ec);
        throw std::runtime_error("cannot write " + to.string() + ": " + ec.message());
    }
}

}  // namespace

// The partial file sits next to its target, so the parent folder must exist already. If it cannot
// be opened the constructor throws, and there is nothing to clean up.
OutputFile::OutputFile(fs::path path) : path_(std::move(path)), partial_(path_.parent_path() / partial_name(path_)) {
    file_ = std::fopen(partial_.c_str(), "wb");
    if (file_ == nullptr) cannot_write(path_, errno);
}

// file_ doubles as the state: commit() and fail() set it to null, so only an abandoned file is
// closed and removed here.
OutputFile::~OutputFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
        std::error_code ec;
        fs::remove(partial_, ec);
    }
}

// The error comes in as an argument because closing and removing the file may change errno.
// Clearing file_ keeps the destructor from closing it a second time.
void OutputFile::fail(int error) {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    fs::remove(partial_, ec);
    cannot_write(path_, error);
}

void OutputFile::write(const void* data, std::size_t size) {
    if (file_ == nullptr) throw std::logic_error("write after commit");
    if (size != 0 && std::fwrite(data, 1, size, file_) != size) fail(errno != 0 ? errno : EIO);
}

// The offset counts from the start of the file. The position goes back to the old end afterwards,
// so later writes append: with 1000 bytes written, write_at(4, p, 4) replaces bytes 4 to 7 and the
// next write starts at 1000. Call it before commit(), while the file is open.
void OutputFile::write_at(long offset, const void* data, std::size_t size) {
    const long end = std::ftell(file_);
    if (end < 0 || std::fseek(file_, offset, SEEK_SET) != 0) fail(errno);
    write(data, size);
    if (std::fseek(file_, end, SEEK_SET) != 0) fail(errno);
}

void OutputFile::commit() {
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0) fail(errno != 0 ? errno : EIO);
    std::FILE* f = file_;
    // Even a failing fclose ends the stream, so file_ is cleared first and the destructor leaves
    // it alone. The close is checked too, since it can report a write error of its own.
    file_ = nullptr;
    if (std::fclose(f) != 0) {
        const int error = errno;
        std::error_code ec;
        fs::remove(partial_, ec);
        cannot_write(path_, error);
    }
    rename_into_place(partial_, path_);
}

void write_file(const fs::path& path, const std::string& bytes) {
    OutputFile out(path);
    out.write(bytes);
    out.commit();
}

// The image writer takes a file name rather than a stream, so the partial name and the rename are
// done here instead of through OutputFile.
void write_png(const bench::render::Image& image, const fs::path& path) {
    const fs::path partial = path.parent_path() / partial_name(path);
    try {
        image.write_png(partial.string());
    } catch (const std::exception&) {
        std::error_code ec;
        fs::remove(partial, ec);
        // cairo says only that it failed; say why where we can.
        throw std::runtime_error("cannot write " + path.string() + ": " +
                                 (errno != 0 ? std::strerror(errno) : "the PNG writer failed"));
    }
    rename_into_place(partial, path);
}

// Settles one of three outcomes: refuse, write in place, or build a new folder beside the target.
// A missing or empty folder, or one whose entries are all listed in its marker, takes the last
// path even when force is given.
OutputFolder::OutputFolder(const fs::path& path, bool force) : path_(path) {
    std::error_code ec;
    const bool exists = fs::exists(path_, ec);
    if (exists && !fs::is_directory(path_, ec)) throw std::runtime_error(path_.string() + " is not a folder");
    const bool empty = !exists || fs::is_empty(path_, ec);
    const bool marked = exists && fs::exists(path_ / marker_name, ec);
    // An earlier output is replaced only when gaugebench wrote every file
    // in it: the rest are someone's, and never deleted.
    const std::string foreign = marked ? foreign_entry(path_) : std::string();
    if (!empty && (!marked || !foreign.empty())) {
        if (!force)
            throw std::runtime_error(
                path_.string() +
                (!marked ? std::string(" is not empty and holds no earlier gaugebench output")
                         : " holds " + (foreign == marker_name ? std::string("an output of an older gaugebench, which did not list its files")
                                                               : "files gaugebench did not write (" + foreign + ")")) +
                "; name another folder, or give --force to write among its files");
        // In this mode dir() and final_dir() are the same folder, and neither commit() nor the
        // destructor removes anything from it.
        in_place_ = true;
        work_ = path_;
        return;
    }
    fs::path parent = path_.parent_path();
    // A bare name such as "render" has an empty parent path, which names no folder to create.
    if (parent.empty()) parent = ".";
    fs::create_directories(parent, ec);
    if (ec) throw std::runtime_error("cannot make " + parent.string() + ": " + ec.message());
    // For "out/render" in process 42 this is "out/.render.partial-42". Being in the target's
    // parent lets commit() move it by renaming.
    work_ = parent / ("." + path_.filename().string() + partial_name(""));
    fs::remove_all(work_, ec);
    fs::create_directory(work_, ec);
    if (ec) throw std::runtime_error("cannot make " + work_.string() + ": " + ec.message());
}

OutputFolder::~OutputFolder() {
    if (!committed_ && !in_place_) {
        std::error_code ec;
        fs::remove_all(work_, ec);
    }
}

void OutputFolder::commit() {
    if (in_place_) {
        committed_ = true;
        return;
    }
    std::string marker = std::string(marker_header) + "\n";
    // The entries are collected before the marker is written, so it does not list itself;
    // foreign_entry and remove_listed treat it separately.
    for (const fs::path& e : entries_of(work_)) marker += e.generic_string() + "\n";
    write_file(work_ / marker_name, marker);
    std::error_code ec;
    fs::path old;
    if (fs::exists(path_, ec)) {
        old = path_.parent_path() / ("." + path_.filename().string() + ".old-" + std::to_string(::getpid()));
        if (path_.parent_path().empty()) old = "." + path_.filename().string() + ".old-" + std::to_string(::getpid());
        fs::remove_all(old, ec);
        // A folder cannot be renamed over one that holds files, so the earlier output first steps
        // aside under a hidden name.
        fs::rename(path_, old, ec);
        if (ec) throw std::runtime_error("cannot replace " + path_.string() + ": " + ec.message());
    }
    fs::rename(work_, path_, ec);
    if (ec) {
        // The earlier output goes back to its place if the new one could not take it; committed_
        // is still false, so the destructor removes the new one.
        if (!old.empty()) fs::rename(old, path_, ec);
        throw std::runtime_error("cannot write " + path_.string() + ": " + ec.message());
    }
    committed_ = true;
    // The earlier output goes file by file, as its marker lists them; what
    // someone put there meanwhile stays, and is said to.
    if (!old.empty() && !remove_listed(old))
        std::cerr << "gaugebench: kept " << old.string() << ": it holds files gaugebench did not write\n";
}

// cout passes its text on to stdio by default, and main may give stdout a large buffer, so a full
// disk may show only at fflush. Hence both layers are flushed and checked, in this order.
void finish_stdout() {
    errno = 0;
    std::cout.flush();
    if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
        throw std::runtime_error(std::string("cannot write the output: ") + std::strerror(errno != 0 ? errno : EIO));
}

}  // namespace gaugebench
