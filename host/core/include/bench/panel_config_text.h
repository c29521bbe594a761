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

    // Sets a gauge line's x and y, and with `resized` its width and height
    // (both positive); without, the line's own size fields stay as they
    // are, or absent. Every other byte of the line (its blanks, a sixth
    // field, a comment) stays. Throws std::invalid_argument when [section]
    // has no such key, or for a place or size the reader would not take
    // back.
    void place(const std::string& section, const std::string& key, int x, int y, bool resized, int width, int height);
    // Takes the gauge line away.
    void remove(const std::string& section, const std::string& key);
    // Adds "gaugeNN=module!gauge, x, y, w, h" after the section's last gauge
    // line, NN one past the highest number in the section, in the file's
    // encoding and line ending; a size of 0 leaves w and h out. Returns the
    // key.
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
    std::string bom_;           // a UTF-8 byte order mark, kept before the first line
    bool windows_1252_ = false;  // the file is not UTF-8: added text goes in Windows-1252
};

// A short fingerprint of a file's bytes, to tell whether it changed.
std::string panel_text_hash(const std::string& text);

// Writes the text to a temporary file beside `path` (created new, never
// through a link another user planted), then renames it into place, so
// that a failed write never leaves half a file. Throws std::runtime_error
// naming the file.
void write_panel_text(const std::string& path, const std::string& text);

}  // namespace bench
