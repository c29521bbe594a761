// What gaugebench run writes: the sounds of a run mixed into one WAV at
// their moments, every key event as JSON lines, and the HTML report that
// shows the snapshots beside the event timeline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/scenario.h"

namespace gaugebench {

// One sound a module played, as PCM.
struct PlayedSound {
    double at_s = 0;
    std::string source;  // "DirectSound" or "FSSound", and the resource
    std::uint16_t channels = 1;
    std::uint32_t sample_rate = 22050;
    std::uint16_t bits = 16;  // 8 (unsigned) or 16 (signed)
    std::vector<unsigned char> samples;
};

// Reads the format and samples of a RIFF WAVE file in memory; false when
// it is not one of the PCM kinds the mixer knows.
bool parse_wave(const unsigned char* data, std::size_t size, PlayedSound& out);

// Mixes every sound into 16-bit mono at 22050 Hz, each at its moment from
// the start of the run.
void write_wav(const std::string& path, const std::vector<PlayedSound>& sounds, double duration_s);

struct KeyRecord {
    double at_s;
    std::uint64_t frame;
    std::uint32_t id, value;
    std::string name;
};
void write_key_events(const std::string& path, const std::vector<KeyRecord>& keys);

struct SnapshotReport {
    std::string label;
    double at_s;
    struct WindowImages {
        std::string title, day_png, night_png;  // relative to the report
    };
    std::vector<WindowImages> windows;
    std::vector<std::pair<std::string, std::string>> readings;  // what the aircraft did then
};

struct PanelReport {
    std::string name, path;
    std::vector<std::string> notes;
    std::vector<SnapshotReport> snapshots;
    std::vector<bench::TimelineEntry> timeline;
    std::vector<KeyRecord> keys;
    std::vector<PlayedSound> sounds;
    std::string events_file, wav_file;  // relative to the report
};

void write_html(const std::string& path, const bench::Scenario& scenario, const std::vector<PanelReport>& panels,
                const std::vector<std::string>& notes);

std::string html_escape(const std::string& text);
std::string json_escape(const std::string& text);

}  // namespace gaugebench
