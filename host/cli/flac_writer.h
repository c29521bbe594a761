// A FLAC file of 16-bit mono samples, encoded here as they come. A run's
// sound is minutes of silence between clicks and a few seconds of sound,
// so blocks vary in size: a stretch of silence is blocks of up to 65535
// samples of one constant value (a few bytes each, a few kilobytes an
// hour), and sound goes in blocks of 4096 samples, each with the fixed
// predictor and Rice parameters that code it shortest, or verbatim when
// nothing is shorter. Lossless, so that the
// file holds every sample the mix made; any FLAC decoder (a browser's, or
// ffmpeg) plays it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace gaugebench {

class FlacWriter {
public:
    // The size of a block of sound; a stretch of silence goes in blocks
    // of up to `longest` samples, and no block but the last is shorter
    // than `shortest` (the format's bounds).
    static constexpr std::size_t block = 4096, longest = 65535, shortest = 16;

    // The file is written under a temporary name beside `path` (opened
    // exclusively, never through a link) and renamed into place by finish().
    FlacWriter(std::filesystem::path path, std::uint32_t sample_rate);
    ~FlacWriter();
    FlacWriter(const FlacWriter&) = delete;
    FlacWriter& operator=(const FlacWriter&) = delete;

    // Opens the file; write() and silence() open it when it is not.
    void start();
    bool started() const { return fd_ >= 0; }
    // Throws std::runtime_error naming the file when it cannot be written.
    void write(const std::int16_t* samples, std::size_t count);
    void silence(std::size_t count);
    // The last block, the stream's sizes in its header, and the rename.
    void finish();
    const std::filesystem::path& path() const { return path_; }

private:
    void flush_block();
    void encode_frame(const std::int16_t* samples, std::size_t count);
    void put(const std::vector<std::uint8_t>& bytes, std::uint64_t at);
    [[noreturn]] void fail(const std::string& what);

    std::filesystem::path path_, partial_;
    std::uint32_t rate_;
    int fd_ = -1;
    bool finished_ = false;
    std::vector<std::int16_t> pending_;
    std::vector<std::uint8_t> frame_, out_;
    std::vector<std::int32_t> residual_;
    std::uint64_t frames_ = 0, samples_ = 0, written_ = 0;
    std::uint32_t min_frame_ = 0, max_frame_ = 0;
    // Block sizes so far, the last one apart (it may be shorter than the
    // rest may be).
    std::uint32_t min_block_ = 0, max_block_ = 0, last_block_ = 0;
};

}  // namespace gaugebench
