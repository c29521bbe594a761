// The pictures and sounds the power plant carries: every bitmap at the id,
// size and palette depth its artwork is drawn for, and the three switch
// sounds as the RIFF WAVE files FSSound loads.
#include <cstring>

#include "powerplant_test.h"
#include "resource_check.h"

namespace bench::testing {
namespace {

using Artwork = Powerplant;

struct Picture {
    std::uint32_t id;
    std::int32_t width, height;
    bool palette = true;  // an 8-bit palette image; the supply display's depth is free
};

const Picture powerplant_pictures[] = {
    // breaker and switch plate: plate, lever down and up, lit lever down and up
    {4112, 46, 127}, {4129, 46, 127}, {4130, 46, 127}, {4145, 46, 127}, {4146, 46, 127},
    // gas temperature indicators
    {4208, 226, 226}, {4224, 226, 226}, {4240, 94, 10}, {4352, 226, 226},
    // rotor pitch indicator
    {4368, 226, 226}, {4384, 226, 226}, {4400, 145, 20},
    // revolution indicators
    {4416, 226, 226}, {4432, 226, 226}, {4448, 126, 14}, {4464, 126, 14}, {4480, 126, 14},
    // engine start panel
    {4496, 252, 288}, {4608, 252, 288}, {4624, 55, 55}, {4640, 55, 55}, {4656, 61, 27},
    {4672, 88, 20}, {4673, 88, 20}, {4688, 22, 89}, {4689, 22, 89},
    // fire valves
    {4704, 97, 226}, {4720, 97, 226}, {4721, 97, 226}, {4736, 97, 226}, {4737, 97, 226},
    // stop levers
    {4752, 168, 104}, {4864, 168, 104}, {4865, 168, 104}, {4880, 168, 104}, {4881, 168, 104},
    // supply display
    {10640, 120, 20, false},
};

TEST_F(Artwork, EveryPictureHasItsSizeAndPaletteDepth) {
    for (const Picture& p : powerplant_pictures) {
        SCOPED_TRACE(p.id);
        if (p.palette) {
            expect_bitmap(module, p.id, p.width, p.height, 8);
        } else {
            expect_bitmap(module, p.id, p.width, p.height);
        }
    }
}

// 16-bit stereo PCM at 22050 samples a second, each file and its samples
// at their sizes.
TEST_F(Artwork, SwitchSoundsAreSixteenBitStereoAt22050) {
    struct Sound {
        std::uint32_t id;
        std::uint32_t file_bytes, sample_bytes;
    };
    const Sound sounds[] = {{switch_click, 6572, 6448}, {cover_open, 61424, 61312}, {cover_close, 57332, 57220}};
    for (const Sound& s : sounds) {
        SCOPED_TRACE(s.id);
        const LoadedModule::Resource r = module.resource("SOUND", s.id);
        ASSERT_TRUE(r);
        ASSERT_EQ(r.size, s.file_bytes);
        ASSERT_EQ(std::memcmp(r.data, "RIFF", 4), 0);
        EXPECT_EQ(field<std::uint32_t>(r.data, 4), s.file_bytes - 8);
        ASSERT_EQ(std::memcmp(r.data + 8, "WAVE", 4), 0);
        bool format_seen = false, samples_seen = false;
        for (const RiffChunk& chunk : riff_chunks(r)) {
            if (chunk.id == "fmt ") {
                format_seen = true;
                EXPECT_EQ(field<std::uint16_t>(r.data, chunk.at), 1u) << "PCM";
                EXPECT_EQ(field<std::uint16_t>(r.data, chunk.at + 2), 2u) << "channels";
                EXPECT_EQ(field<std::uint32_t>(r.data, chunk.at + 4), 22050u) << "samples a second";
                EXPECT_EQ(field<std::uint32_t>(r.data, chunk.at + 8), 22050u * 4) << "bytes a second";
                EXPECT_EQ(field<std::uint16_t>(r.data, chunk.at + 12), 4u) << "bytes a frame";
                EXPECT_EQ(field<std::uint16_t>(r.data, chunk.at + 14), 16u) << "bits a sample";
            } else if (chunk.id == "data") {
                samples_seen = true;
                EXPECT_TRUE(format_seen) << "the format comes before the samples";
                EXPECT_EQ(chunk.bytes, s.sample_bytes);
                EXPECT_LE(chunk.at + chunk.bytes, r.size);
            }
        }
        EXPECT_TRUE(format_seen);
        EXPECT_TRUE(samples_seen);
    }
}

}  // namespace
}  // namespace bench::testing
