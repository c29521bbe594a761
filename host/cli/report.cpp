#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace gaugebench {

namespace {

constexpr std::uint32_t mix_rate = 22050;

std::uint32_t read32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t read16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

void put32(std::ostream& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    out.write(b, 4);
}
void put16(std::ostream& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

std::ofstream open_for_writing(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    if (!out) throw std::runtime_error("cannot write " + path);
    return out;
}

std::string seconds(double t) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", t);
    return b;
}

std::string hex(std::uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%X", v);
    return b;
}

}  // namespace

bool parse_wave(const unsigned char* data, std::size_t size, PlayedSound& out) {
    if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;
    bool have_format = false;
    std::size_t at = 12;
    while (at + 8 <= size) {
        const std::uint32_t length = read32(data + at + 4);
        const std::size_t body = at + 8;
        if (length > size - body) return false;
        if (std::memcmp(data + at, "fmt ", 4) == 0 && length >= 16) {
            const std::uint16_t tag = read16(data + body);
            out.channels = read16(data + body + 2);
            out.sample_rate = read32(data + body + 4);
            out.bits = read16(data + body + 14);
            if (tag != 1 || out.channels < 1 || out.channels > 2 || out.sample_rate < 1000 || out.sample_rate > 192000 ||
                (out.bits != 8 && out.bits != 16))
                return false;
            have_format = true;
        } else if (std::memcmp(data + at, "data", 4) == 0 && have_format) {
            out.samples.assign(data + body, data + body + length);
            return true;
        }
        at = body + length + (length & 1);
    }
    return false;
}

void write_wav(const std::string& path, const std::vector<PlayedSound>& sounds, double duration_s) {
    // The file starts with the run and ends half a second after the last
    // sound does (no longer than the run), so that a quiet run stays small.
    double end_s = 0.5;
    for (const PlayedSound& s : sounds) {
        const std::size_t frame_bytes = static_cast<std::size_t>(s.channels) * s.bits / 8;
        if (frame_bytes != 0 && s.sample_rate != 0)
            end_s = std::max(end_s, s.at_s + static_cast<double>(s.samples.size() / frame_bytes) / s.sample_rate + 0.5);
    }
    end_s = std::min(end_s, std::max(0.5, duration_s));
    const auto length = static_cast<std::size_t>(end_s * mix_rate) + 1;
    std::vector<double> mix(length, 0.0);
    for (const PlayedSound& s : sounds) {
        const std::size_t frame_bytes = static_cast<std::size_t>(s.channels) * s.bits / 8;
        if (frame_bytes == 0) continue;
        const std::size_t frames = s.samples.size() / frame_bytes;
        const double step = static_cast<double>(s.sample_rate) / mix_rate;
        const auto start = static_cast<std::size_t>(s.at_s * mix_rate);
        for (std::size_t i = 0; start + i < length; ++i) {
            const auto source = static_cast<std::size_t>(static_cast<double>(i) * step);
            if (source >= frames) break;
            double v = 0;
            for (int c = 0; c < s.channels; ++c) {
                const unsigned char* p = s.samples.data() + source * frame_bytes + static_cast<std::size_t>(c) * s.bits / 8;
                v += s.bits == 8 ? (p[0] - 128) / 128.0 : static_cast<std::int16_t>(read16(p)) / 32768.0;
            }
            mix[start + i] += v / s.channels;
        }
    }
    std::ofstream out = open_for_writing(path);
    const auto data_bytes = static_cast<std::uint32_t>(length * 2);
    out.write("RIFF", 4);
    put32(out, 36 + data_bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, mix_rate);
    put32(out, mix_rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, data_bytes);
    for (double v : mix) put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(v, -1.0, 1.0) * 32767)));
}

std::string json_escape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            out += b;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string html_escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

void write_key_events(const std::string& path, const std::vector<KeyRecord>& keys) {
    std::ofstream out = open_for_writing(path);
    for (const KeyRecord& k : keys)
        out << "{\"t\": " << seconds(k.at_s) << ", \"frame\": " << k.frame << ", \"id\": \"" << hex(k.id)
            << "\", \"name\": \"" << json_escape(k.name) << "\", \"value\": " << k.value << "}\n";
}

void write_html(const std::string& path, const bench::Scenario& scenario, const std::vector<PanelReport>& panels,
                const std::vector<std::string>& notes) {
    std::ofstream out = open_for_writing(path);
    out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>gaugebench: "
        << html_escape(scenario.name) << "</title>\n<style>\n"
           "body{font-family:sans-serif;background:#1b1d21;color:#ddd;margin:1.5em}\n"
           "a{color:#9cf} h2{border-bottom:1px solid #555;padding-bottom:.2em;margin-top:2em}\n"
           ".panel{display:flex;gap:1.5em;align-items:flex-start}\n"
           ".shots{flex:3} .timeline{flex:2;position:sticky;top:0;max-height:95vh;overflow-y:auto;font-size:90%}\n"
           ".shot{margin-bottom:1.5em} .pair{display:flex;gap:.5em;flex-wrap:wrap}\n"
           ".pair figure{margin:0} .pair img{max-width:520px;max-height:420px;border:1px solid #444;background:#000}\n"
           "figcaption{font-size:80%;color:#aaa}\n"
           "table{border-collapse:collapse} td,th{padding:1px 6px;text-align:left;vertical-align:top}\n"
           ".readings td{font-size:85%;color:#bbb} tr.key td{color:#fc9} tr.sound td{color:#9f9} tr.skipped td{color:#888}\n"
           ".note{color:#fa7}\n</style></head><body>\n";
    out << "<h1>" << html_escape(scenario.name) << "</h1>\n<p>" << html_escape(scenario.description) << "</p>\n";
    out << "<p>Scenario: " << html_escape(scenario.source) << ", " << seconds(scenario.duration_s) << " s from "
        << scenario.clock_hour << ":" << (scenario.clock_minute < 10 ? "0" : "") << scenario.clock_minute
        << ". Panels:";
    for (const PanelReport& p : panels) out << " <a href=\"#" << html_escape(p.name) << "\">" << html_escape(p.name) << "</a>";
    out << "</p>\n";
    for (const std::string& n : notes) out << "<p class=\"note\">" << html_escape(n) << "</p>\n";

    for (const PanelReport& p : panels) {
        out << "<h2 id=\"" << html_escape(p.name) << "\">" << html_escape(p.name) << "</h2>\n<p>" << html_escape(p.path)
            << " &middot; <a href=\"" << html_escape(p.events_file) << "\">key events (JSON lines)</a> &middot; sounds: "
            << "<audio controls preload=\"none\" src=\"" << html_escape(p.wav_file) << "\"></audio> <a href=\""
            << html_escape(p.wav_file) << "\">" << html_escape(p.wav_file) << "</a> (" << p.sounds.size()
            << " played)</p>\n";
        for (const std::string& n : p.notes) out << "<p class=\"note\">" << html_escape(n) << "</p>\n";
        out << "<div class=\"panel\"><div class=\"shots\">\n";
        for (const SnapshotReport& s : p.snapshots) {
            out << "<div class=\"shot\"><h3>" << html_escape(s.label) << " &middot; t = " << seconds(s.at_s) << " s</h3>\n";
            for (const auto& w : s.windows) {
                out << "<div class=\"pair\"><figure><a href=\"" << html_escape(w.day_png) << "\"><img src=\""
                    << html_escape(w.day_png) << "\" alt=\"" << html_escape(w.title) << ", day\"></a><figcaption>"
                    << html_escape(w.title) << ", day</figcaption></figure><figure><a href=\"" << html_escape(w.night_png)
                    << "\"><img src=\"" << html_escape(w.night_png) << "\" alt=\"" << html_escape(w.title)
                    << ", night\"></a><figcaption>" << html_escape(w.title) << ", night</figcaption></figure></div>\n";
            }
            out << "<table class=\"readings\"><tr>";
            int column = 0;
            for (const auto& [name, value] : s.readings) {
                if (column++ % 4 == 0 && column > 1) out << "</tr><tr>";
                out << "<td>" << html_escape(name) << "</td><td>" << html_escape(value) << "</td>";
            }
            out << "</tr></table></div>\n";
        }
        out << "</div><div class=\"timeline\"><h3>Timeline</h3><table><tr><th>t, s</th><th>what</th></tr>\n";
        // Scenario steps, key events and sounds, in time order.
        struct Row {
            double t;
            int order;
            std::string css, text;
        };
        std::vector<Row> rows;
        // Steps for gauges that are not on this panel are left out.
        for (const auto& e : p.timeline)
            if (e.applied) rows.push_back({e.at_s, 0, "", e.text});
        for (const KeyRecord& k : p.keys)
            rows.push_back({k.at_s, 1, "key", "key event " + hex(k.id) + (k.name.empty() ? "" : " " + k.name) + " = " +
                                                  std::to_string(k.value)});
        for (const PlayedSound& s : p.sounds) rows.push_back({s.at_s, 2, "sound", "sound: " + s.source});
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.t < b.t; });
        // Modules send some keys every frame: a key shows when its value
        // changes or after a pause, with the count and end of the run of
        // sends that repeated it.
        struct Shown {
            Row row;
            std::size_t count;
            double last_t;
        };
        std::map<std::string, std::size_t> last_of_key;  // "key event 0x100B2" -> row shown
        std::vector<Shown> shown;
        for (const Row& r : rows) {
            if (r.css == "key") {
                const std::string id = r.text.substr(0, r.text.find(" = "));
                auto it = last_of_key.find(id);
                if (it != last_of_key.end() && shown[it->second].row.text == r.text && r.t - shown[it->second].last_t <= 0.5) {
                    ++shown[it->second].count;
                    shown[it->second].last_t = r.t;
                    continue;
                }
                last_of_key[id] = shown.size();
            }
            shown.push_back({r, 1, r.t});
        }
        for (const Shown& s : shown) {
            out << "<tr class=\"" << s.row.css << "\"><td>" << seconds(s.row.t) << "</td><td>" << html_escape(s.row.text);
            if (s.count > 1) out << " (sent " << s.count << " times, to " << seconds(s.last_t) << " s)";
            out << "</td></tr>\n";
        }
        out << "</table></div></div>\n";
    }
    out << "</body></html>\n";
}

}  // namespace gaugebench
