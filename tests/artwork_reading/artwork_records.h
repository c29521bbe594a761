// What the artwork generator says each picture shows, read back from the
// <module>_art.json it writes beside the module's resources: the marks of
// every scale painted on a picture (value, numeral, where the tick ends),
// the pivot and drawn direction of every needle, and the state each icon
// image stands for. The checks hold the modules, run through the bench
// host, against these.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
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

struct DrawnPicture {
    std::uint32_t id = 0;
    std::string state;
    std::vector<DrawnScale> scales;
    bool needle = false;
    double needle_pivot_x = 0, needle_pivot_y = 0, needle_direction_deg = 0;
};

// The records of one module of this build, by picture id.
inline std::map<std::uint32_t, DrawnPicture> drawn_pictures(const std::string& module) {
    const std::string path = std::string(GAUGE_MODULE_DIR) + "/../art/" + module + "/" + module + "_art.json";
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
        out[d.id] = std::move(d);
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
