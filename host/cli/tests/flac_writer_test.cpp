// The run's FLAC files, decoded by ffmpeg (a decoder we did not write, with
// its CRC checks made fatal): every sample comes back as it went in, for
// silence, sound, the extremes of the range and streams of every length.
#include "../flac_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using gaugebench::FlacWriter;

namespace {

// A fresh directory for each test or case, removed with all it holds when the scope ends. Declare
// it before a FlacWriter, so that the writer is destroyed while its directory still exists.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp replaces the XXXXXX in the string's own buffer, so the string must be writable
        // and end in them.
        std::string t = (fs::temp_directory_path() / "flac_writer_test-XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~TempDir() {
        // With an error code, remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// ffmpeg's reading of the file, as 16-bit samples; empty when it refused it.
std::vector<std::int16_t> decode(const fs::path& flac, std::string& log) {
    const fs::path raw = flac.parent_path() / "decoded.raw", err = flac.parent_path() / "ffmpeg.log";
    const std::string command =
        "ffmpeg -nostdin -loglevel error -xerror -err_detect crccheck+bitstream+buffer+explode -i '" + flac.string() +
        "' -f s16le -acodec pcm_s16le -y '" + raw.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream e(err);
    // The log is read before the status is checked, so a refused file still leaves the caller
    // ffmpeg's reason.
    log.assign(std::istreambuf_iterator<char>(e), {});
    if (status != 0) return {};
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> samples(bytes.size() / 2);
    // Low byte first, as s16le has it. The casts stop a char of 0x80 or more from sign-extending
    // over the high byte: FB 00 must give 251, not -5.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                               (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return samples;
}

// A stream, as the mix writes it: samples and runs of silence.
struct Piece {
    // The silence comes first, then count samples from sample(0) on. With a count of 0, sample is
    // never called and may be null.
    std::size_t silence = 0;
    std::function<std::int16_t(std::size_t)> sample;
    std::size_t count = 0;
};

std::int16_t noise(std::size_t i) {
    // The fixed seed and the table make noise a function of the index alone, repeating after 65536
    // samples, so a failure can be reproduced.
    static std::mt19937 random(7);
    static std::vector<std::int16_t> table = [] {
        std::vector<std::int16_t> t(1 << 16);
        std::uniform_int_distribution<int> d(-32768, 32767);
        for (auto& v : t) v = static_cast<std::int16_t>(d(random));
        return t;
    }();
    return table[i % table.size()];
}

}  // namespace

TEST(FlacWriter, EverySampleComesBackThroughAnotherDecoder) {
    const auto tone = [](std::size_t i) { return static_cast<std::int16_t>(std::lround(12000 * std::sin(i * 0.07))); };
    // Neighbours differ by 65535, a step too large for a signed 16-bit number.
    const auto extremes = [](std::size_t i) { return static_cast<std::int16_t>(i % 2 ? 32767 : -32768); };
    // Falls from 30000 to 2700 over 40 samples, then stays at zero. With a count of 4000, the last
    // 3960 zeros reach the writer through write(), not silence(), and run into the silence that
    // follows.
    const auto click = [](std::size_t i) {
        return static_cast<std::int16_t>(i < 40 ? 30000 - 700 * static_cast<int>(i) : 0);
    };
    const auto level = [](std::size_t) { return std::int16_t{-5}; };
    const struct {
        const char* name;
        std::vector<Piece> pieces;
    } cases[] = {
        {"one sample", {{0, tone, 1}}},
        {"shorter than a block, under 256 samples", {{0, tone, 200}}},
        {"shorter than a block, over 256 samples", {{0, noise, 3000}}},
        {"exactly one block", {{0, tone, FlacWriter::block}}},
        {"silence only, hours of frames", {{FlacWriter::block * 3000 + 17, nullptr, 0}}},
        {"a click between silences", {{50000, nullptr, 0}, {0, click, 4000}, {90001, nullptr, 0}}},
        {"full-scale noise, coded verbatim", {{0, noise, FlacWriter::block * 3 + 5}}},
        {"the range's two ends, each sample", {{0, extremes, FlacWriter::block + 99}}},
        {"a level that is not zero", {{0, level, FlacWriter::block * 2}}},
        {"silences around the block bounds",
         {{0, tone, 10},
          {5, nullptr, 0},
          {0, tone, 3},
          {65540, nullptr, 0},
          {0, noise, FlacWriter::block},
          {65535, nullptr, 0},
          {0, tone, 1},
          {15, nullptr, 0},
          {0, click, 40},
          {131070 + 31, nullptr, 0}}},
        {"tone, silence and noise, blocks not aligned",
         {{0, tone, 5000}, {7000, nullptr, 0}, {0, noise, 333}, {FlacWriter::block * 200, nullptr, 0}, {0, tone, 70}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path / "sounds.flac";
        std::vector<std::int16_t> expected;
        {
            FlacWriter writer(file, 22050);
            for (const Piece& p : c.pieces) {
                if (p.silence > 0) {
                    writer.silence(p.silence);
                    expected.insert(expected.end(), p.silence, 0);
                }
                std::vector<std::int16_t> samples;
                for (std::size_t i = 0; i < p.count; ++i) samples.push_back(p.sample(i));
                // In pieces of every size, as the mix hands them over.
                for (std::size_t at = 0; at < samples.size();) {
                    // Sizes run from 1 to 5000, never 0, so the loop always advances. 5000 samples
                    // go as 1, 2920, 1400 and 679.
                    const std::size_t n = std::min<std::size_t>(samples.size() - at, 1 + (at * 7919) % 5000);
                    writer.write(samples.data() + at, n);
                    at += n;
                }
                expected.insert(expected.end(), samples.begin(), samples.end());
            }
            writer.finish();
        }
        std::string log;
        const std::vector<std::int16_t> decoded = decode(file, log);
        // Must stop the case here on a mismatch: the loop below indexes both vectors by the
        // expected size, and a refused file decodes to none.
        ASSERT_EQ(decoded.size(), expected.size()) << log;
        // Finds the index of the first difference, which says more than a dump of two long vectors
        // would.
        std::size_t first_wrong = 0;
        while (first_wrong < expected.size() && decoded[first_wrong] == expected[first_wrong]) ++first_wrong;
        EXPECT_EQ(first_wrong, expected.size()) << "first wrong sample";
        EXPECT_FALSE(fs::exists(dir.path / ("sounds.partial-" + std::to_string(::getpid()) + ".flac")));
    }
}

TEST(FlacWriter, AnHourOfSilenceBetweenClicksCostsAFewKilobytes) {
    TempDir dir;
    const fs::path file = dir.path / "sounds.flac";
    FlacWriter writer(file, 22050);
    const std::vector<std::int16_t> click(300, 1000);
    for (int minute = 0; minute < 60; ++minute) {
        // The click's 300 samples come out of the minute, so each round is exactly 1323000
        // samples.
        writer.silence(22050 * 60 - click.size());
        writer.write(click.data(), click.size());
    }
    writer.finish();
    // The hour is 79380000 samples, about 159 MB as plain 16-bit data; the limit leaves some 533
    // bytes a minute, so silence must cost almost nothing.
    EXPECT_LT(fs::file_size(file), 32000u);
}

TEST(FlacWriter, AFileLeftUnfinishedIsRemovedAndAPlantedOneIsNotWrittenThrough) {
    TempDir dir;
    const fs::path file = dir.path / "sounds.flac";
    // The name has to match the one the writer builds from the file's stem and the process id;
    // otherwise the checks for its absence would pass without testing anything.
    const fs::path partial = dir.path / ("sounds.partial-" + std::to_string(::getpid()) + ".flac");
    {
        FlacWriter writer(file, 22050);
        writer.silence(10000);
        // Shows that the partial file was there, so that its absence after the scope means the
        // destructor removed it.
        EXPECT_TRUE(fs::exists(partial));
    }
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(file));

    // Another user's link where the partial file goes: the writer refuses
    // it and leaves its target alone.
    const fs::path target = dir.path / "elsewhere";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // writer runs.
    std::ofstream(target) << "kept";
    fs::create_symlink(target, partial);
    // Constructed outside the try: the refusal is expected from the first samples handed over, not
    // from the constructor.
    FlacWriter writer(file, 22050);
    try {
        writer.silence(10);
        ADD_FAILURE() << "wrote through a planted link";
    } catch (const std::runtime_error& e) {
        // The error must name the file the caller asked for, so the message is of use to the user.
        EXPECT_NE(std::string(e.what()).find("sounds.flac"), std::string::npos) << e.what();
    }
    std::ifstream in(target);
    std::string kept;
    in >> kept;
    // A truncated target would read as empty, and one written over or added to would differ from
    // the word.
    EXPECT_EQ(kept, "kept");
}
