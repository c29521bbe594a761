// What the artwork generator says each picture shows, read back from the
// <module>_art.json it writes beside the module's resources: the marks of
// every scale painted on a picture (value, numeral, where the tick ends),
// the pivot and drawn direction of every needle, the state each icon image
// stands for and the box of every other text painted. The checks hold the modules, run through the bench
// host, against these.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iterator>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench_test.h"

namespace bench::testing {

struct DrawnMark {
    double value;
    std::string label;
    double x, y;
};

struct DrawnScale {
    double pivot_x, pivot_y;
    std::vector<DrawnMark> marks;
};

// A word, title or unit painted on a picture (not a scale's numeral): the
// box its ink fills, in the picture's pixels.
struct DrawnText {
    std::string text;
    double left, top, right, bottom;
};

struct DrawnPicture {
    std::uint32_t id = 0;
    std::string state;
    std::vector<DrawnScale> scales;
    std::vector<DrawnText> texts;
    bool needle = false;
    double needle_pivot_x = 0, needle_pivot_y = 0, needle_direction_deg = 0;
};

// The records of one module of this build, by picture id.
inline std::map<std::uint32_t, DrawnPicture> drawn_pictures(const std::string& module) {
    const std::string path = std::string(GAUGE_ART_OUTPUT_DIR) + "/" + module + "/" + module + "_art.json";
    std::ifstream file(path);
    if (!file) throw std::runtime_error(path + ": no picture records");
    const nlohmann::json records = nlohmann::json::parse(file);
    std::map<std::uint32_t, DrawnPicture> out;
    for (const auto& p : records.at("pictures")) {
        DrawnPicture d;
        d.id = p.at("id").get<std::uint32_t>();
        if (p.contains("state")) d.state = p.at("state").get<std::string>();
        if (p.contains("needle")) {
            d.needle = true;
            d.needle_pivot_x = p["needle"]["pivot"][0].get<double>();
            d.needle_pivot_y = p["needle"]["pivot"][1].get<double>();
            d.needle_direction_deg = p["needle"]["direction"].get<double>();
        }
        if (p.contains("scales")) {
            for (const auto& s : p.at("scales")) {
                DrawnScale scale{s["pivot"][0].get<double>(), s["pivot"][1].get<double>(), {}};
                for (const auto& m : s.at("marks"))
                    scale.marks.push_back({m["value"].get<double>(), m["label"].get<std::string>(),
                                           m["x"].get<double>(), m["y"].get<double>()});
                d.scales.push_back(std::move(scale));
            }
        }
        if (p.contains("texts"))
            for (const auto& t : p.at("texts"))
                d.texts.push_back({t.at("text").get<std::string>(), t["box"][0].get<double>(),
                                   t["box"][1].get<double>(), t["box"][2].get<double>(), t["box"][3].get<double>()});
        out[d.id] = std::move(d);
    }
    return out;
}

// A picture as the generator wrote it (build/native/art/<module>/<id>.bmp,
// the very bytes the module carries): which pixels are pure black, and
// their colours.
struct DrawnBitmap {
    int width = 0, height = 0;
    std::vector<std::array<std::uint8_t, 3>> rgb;  // top row first
    bool black(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return true;
        const auto& c = rgb[static_cast<std::size_t>(y) * width + x];
        return c[0] == 0 && c[1] == 0 && c[2] == 0;
    }
    const std::array<std::uint8_t, 3>& at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

inline DrawnBitmap drawn_bitmap(const std::string& module, std::uint32_t id) {
    const std::string path =
        std::string(GAUGE_ART_OUTPUT_DIR) + "/" + module + "/" + std::to_string(id) + ".bmp";
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error(path + ": no picture");
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | b.at(at + 3) << 24);
    };
    const std::uint32_t pixels_at = u32(10), header = u32(14);
    DrawnBitmap out;
    out.width = static_cast<int>(u32(18));
    const auto signed_height = static_cast<std::int32_t>(u32(22));
    out.height = signed_height < 0 ? -signed_height : signed_height;
    const int bits = b.at(28);
    const std::size_t row = ((static_cast<std::size_t>(out.width) * bits / 8) + 3) & ~std::size_t{3};
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const int stored = signed_height < 0 ? y : out.height - 1 - y;
        const std::size_t start = pixels_at + stored * row;
        for (int x = 0; x < out.width; ++x) {
            std::array<std::uint8_t, 3> c;
            if (bits == 8) {
                const std::size_t entry = 14 + header + 4 * std::size_t{b.at(start + x)};
                c = {b.at(entry + 2), b.at(entry + 1), b.at(entry)};
            } else {
                const std::size_t at = start + 3 * x;
                c = {b.at(at + 2), b.at(at + 1), b.at(at)};
            }
            out.rgb[static_cast<std::size_t>(y) * out.width + x] = c;
        }
    }
    return out;
}

// The difference of two directions, in (-180, 180].
inline double turn_between(double from_deg, double to_deg) {
    double d = std::fmod(to_deg - from_deg, 360.0);
    if (d <= -180) d += 360;
    if (d > 180) d -= 360;
    return d;
}

}  // namespace bench::testing
