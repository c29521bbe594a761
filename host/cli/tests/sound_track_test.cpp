// A run's sounds as the report keeps them: a sound played again is the
// same file, and only a sound of the same name, format and samples is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/riff.h"
#include "private_folder.h"
#include "sound_track.h"

namespace fs = std::filesystem;

namespace gaugebench {
namespace {

PlayedSound sound(const std::string& what, double at_s, std::vector<unsigned char> samples, std::uint16_t bits = 16,
                  std::int32_t volume = 0) {
    PlayedSound s;
    s.what = what;
    s.at_s = at_s;
    s.bits = bits;
    s.samples = std::move(samples);
    s.volume = volume;
    return s;
}

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SoundTrack, ASoundPlayedAgainIsTheSameFileAndOnlyTheSameSoundIs) {
    PrivateFolder dir("sound-track-test");
    SoundTrack track(dir.path, "p/");
    const std::vector<unsigned char> click = {1, 0, 2, 0, 3, 0, 4, 0}, thud = {9, 0, 8, 0};
    const struct {
        PlayedSound played;
        std::size_t clip;  // the clip it plays, by the order clips came
    } plays[] = {
        {sound("click", 1.0, click), 0},
        {sound("click", 2.5, click, 16, -600), 0},       // again, quieter: the same file
        {sound("thud", 3.0, thud), 1},
        {sound("click", 3.5, thud), 2},                  // a click of other samples
        {sound("click", 4.0, {1, 2, 3, 4, 5, 6, 7, 8}, 8), 3},  // the click's bytes as 8-bit samples
        {sound("thud", 4.5, thud), 1},
        {sound("click", -0.2, click), 0},                // before the run: at its start
    };
    for (const auto& p : plays) track.add(p.played);
    track.add(sound("odd", 5.0, {1, 2, 3}, 12));  // not a format that plays: not kept
    ASSERT_EQ(track.clips().size(), 4u);
    ASSERT_EQ(track.plays().size(), std::size(plays));
    for (std::size_t i = 0; i < std::size(plays); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(track.plays()[i].clip, plays[i].clip);
        EXPECT_EQ(track.plays()[i].at_s, std::max(0.0, plays[i].played.at_s));
        EXPECT_EQ(track.plays()[i].volume, plays[i].played.volume);
    }
    const char* names[] = {"click", "thud", "click", "click"};
    for (std::size_t c = 0; c < track.clips().size(); ++c) {
        const SoundClip& clip = track.clips()[c];
        EXPECT_EQ(clip.name, names[c]);
        EXPECT_EQ(clip.file, "p/sound-" + std::to_string(c + 1) + ".wav");
    }
    // Each file is the WAVE of the samples as they played.
    EXPECT_EQ(file_text(dir.path / "sound-1.wav"), bench::wave_file(plays[0].played));
    EXPECT_EQ(file_text(dir.path / "sound-4.wav"), bench::wave_file(plays[4].played));
    EXPECT_FALSE(fs::exists(dir.path / "sound-5.wav"));
}

}  // namespace
}  // namespace gaugebench
