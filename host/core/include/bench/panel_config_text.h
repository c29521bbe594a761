// A panel.cfg as its lines, for editing the gauges' placement and writing
// the file back in the simulator's format: every line that is not edited
// (comments, blank lines, other keys, section order, line endings) stays
// byte for byte as it was.
#pragma once

#include <string>
#include <vector>

namespace bench {

class PanelConfigText {
public:
    explicit PanelConfigText(const std::string& text);

    // Sets a gauge line's x, y, width and height (0 width or height: the
    // gauge's own, left out of the line). Whatever follows the numbers (a
    // comment) and the spacing style of the line stay. Throws
    // std::invalid_argument when [section] has no such key.
    void place(const std::string& section, const std::string& key, int x, int y, int width, int height);
    // Takes the gauge line away.
    void remove(const std::string& section, const std::string& key);
    // Adds "gaugeNN=module!gauge, x, y, w, h" after the section's last gauge
    // line, NN one past the highest number in the section; returns the key.
    std::string add(const std::string& section, const std::string& name, int x, int y, int width, int height);

    std::string text() const;

private:
    struct Line {
        std::string body;  // without its line ending
        std::string end;   // "\r\n", "\n" or "" (the last line without one)
    };
    // The lines of [section]: from its header to the line before the next one.
    std::pair<std::size_t, std::size_t> section_lines(const std::string& section) const;
    std::size_t key_line(const std::string& section, const std::string& key) const;

    std::vector<Line> lines_;
    std::string newline_ = "\n";
};

// A short fingerprint of a file's bytes, to tell whether it changed.
std::string panel_text_hash(const std::string& text);

// Writes the text to a temporary file beside `path`, then renames it into
// place, so that a failed write never leaves half a file. Throws
// std::runtime_error naming the file.
void write_panel_text(const std::string& path, const std::string& text);

}  // namespace bench
