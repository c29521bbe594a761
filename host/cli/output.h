// Everything gaugebench writes goes through here: each file under a
// temporary name, renamed into place only when every byte reached the
// disk; an output folder replaced as a whole; a failure one clear error.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace bench::render {
class Image;
}

namespace gaugebench {

// A file being written: the bytes go to "NAME.partial-PID"; commit()
// checks every write, closes and renames it to NAME. Destroyed without
// commit() (an error on the way), the partial file is removed.
class OutputFile {
public:
    explicit OutputFile(std::filesystem::path path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const void* data, std::size_t size);
    void write(const std::string& text) { write(text.data(), text.size()); }
    // Rewrites bytes already written (a header whose sizes are known last).
    void write_at(long offset, const void* data, std::size_t size);
    void commit();
    const std::filesystem::path& path() const { return path_; }

private:
    [[noreturn]] void fail(int error);
    std::filesystem::path path_, partial_;
    std::FILE* file_ = nullptr;
};

// A whole file at once.
void write_file(const std::filesystem::path& path, const std::string& bytes);
void write_png(const bench::render::Image& image, const std::filesystem::path& path);

// The folder a command writes into. Fresh or empty, or holding an earlier
// output of gaugebench and nothing else (its marker file lists every file
// and folder gaugebench wrote): the output is made in a folder beside it
// and takes its place on commit(), so a reader never sees old and new
// files mixed, and a failed run leaves the earlier one as it was; the
// earlier output is then removed file by file as its marker lists them.
// Any other non-empty folder (one holding a file gaugebench did not write)
// is refused unless `force`, which writes the files among what is there
// (each still renamed into place).
class OutputFolder {
public:
    OutputFolder(const std::filesystem::path& path, bool force);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Where to write now.
    const std::filesystem::path& dir() const { return work_; }
    // Where the files will be once committed.
    const std::filesystem::path& final_dir() const { return path_; }
    void commit();

private:
    std::filesystem::path path_, work_;
    bool in_place_ = false, committed_ = false;
};

// stdout, flushed and checked: a listing that could not be written is an
// error, not a silent exit 0.
void finish_stdout();

}  // namespace gaugebench
