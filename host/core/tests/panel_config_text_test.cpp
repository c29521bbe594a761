// The panel.cfg editor: only the lines it is asked to change change.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "bench/panel_config.h"
#include "bench/panel_config_text.h"

namespace {

using bench::PanelConfigText;

// The tests address these lines by zero-based position: gauge01 is 10, gauge02 is 11, the blank
// line after it is 12 and the Switch line is 15. A line put in or taken out here shifts those
// numbers in the tests. Every line, the last one too, ends in CRLF.
const std::string panel =
    "// Test aircraft: comments stay where they are.\r\n"
    "\r\n"
    "[Window Titles]\r\n"
    "Window00=Main Panel\r\n"
    "Window01=Overhead\r\n"
    "\r\n"
    "[Window00]\r\n"
    "size_mm=800,600\r\n"
    "visible=1\r\n"
    "gauge00=mod!Background, 0, 0, 800, 600\r\n"
    "gauge01=mod!Airspeed, 10, 20, 200, 200   // the big one\r\n"
    "gauge02=mod!Clock,300,20\r\n"
    "\r\n"
    "[Window01]\r\n"
    "size_mm=400,300\r\n"
    "gauge00=mod!Switch, 5, 5\r\n";

// Splits at the line feed only, so a carriage return stays on the end of its line; that is why the
// expected lines below end in \r. A final line feed leaves no trace in the result, so tests that
// care about the file's very end compare the whole text instead.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Every line but those named is byte for byte the same.
void expect_only_changed(const std::string& before, const std::string& after, const std::map<std::size_t, std::string>& changed) {
    const auto a = lines_of(before), b = lines_of(after);
    // Stops before b[i] could be read past its end. ASSERT_EQ returns from this helper alone, so
    // the calling test goes on with its next case.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto it = changed.find(i);
        EXPECT_EQ(b[i], it == changed.end() ? a[i] : it->second) << "line " << i + 1;
    }
}

TEST(PanelConfigText, UntouchedTextComesBackByteForByte) {
    // Besides the CRLF panel: line feeds with no ending on the last line, no text at all, and
    // nothing but line ends. The std::string wrappers give the braced list one element type.
    for (const std::string& text : {panel, std::string("[Window00]\nsize_mm=1,1"), std::string(""), std::string("\n\n")})
        EXPECT_EQ(PanelConfigText(text).text(), text);
}

TEST(PanelConfigText, PlaceRewritesOnlyTheNumbersOfThatLine) {
    // With resized false, w and h are only fillers: the second case passes 0, 0 and the line keeps
    // its 200, 200. The field called line is the position in lines_of(panel), not a number counted
    // from 1.
    struct Case {
        const char* section;
        const char* key;
        int x, y;
        bool resized;
        int w, h;
        std::size_t line;
        const char* expected;
    } cases[] = {
        // The comment and its spacing stay; the section is found in any case.
        {"Window00", "gauge01", 15, 25, true, 210, 220, 10, "gauge01=mod!Airspeed, 15, 25, 210, 220   // the big one\r"},
        {"window00", "GAUGE01", 15, 25, false, 0, 0, 10, "gauge01=mod!Airspeed, 15, 25, 200, 200   // the big one\r"},
        // A line written without spaces stays without them, and without a
        // size unless it is resized.
        {"Window00", "gauge02", 301, 22, false, 0, 0, 11, "gauge02=mod!Clock,301,22\r"},
        {"Window00", "gauge02", 301, 22, true, 90, 45, 11, "gauge02=mod!Clock,301,22,90,45\r"},
        // The same key in another window is another gauge.
        {"Window01", "gauge00", -4, 7, true, 40, 30, 15, "gauge00=mod!Switch, -4, 7, 40, 30\r"},
    };
    for (const Case& c : cases) {
        // A new editor for each case, since two cases edit gauge02 and both start from the line
        // without a size.
        PanelConfigText file(panel);
        file.place(c.section, c.key, c.x, c.y, c.resized, c.w, c.h);
        expect_only_changed(panel, file.text(), {{c.line, c.expected}});
    }
}

TEST(PanelConfigText, AddAndRemoveKeepEverythingElse) {
    PanelConfigText file(panel);
    // The editor picks the key and returns it: gauge00 to gauge02 are taken in Window00, so the
    // new one is gauge03.
    EXPECT_EQ(file.add("Window00", "mod!Compass", 500, 300, 120, 90), "gauge03");
    std::vector<std::string> expected = lines_of(panel);
    // Position 12 is the blank line before [Window01]. The new gauge goes ahead of it, straight
    // after the section's last gauge, and ends in CRLF like the rest.
    expected.insert(expected.begin() + 12, "gauge03=mod!Compass, 500, 300, 120, 90\r");
    EXPECT_EQ(lines_of(file.text()), expected);

    // Added to a last line without a line ending: that line gets one.
    const std::string unended = panel.substr(0, panel.size() - 2);
    PanelConfigText ending(unended);
    // A width and height of 0, 0 ask for a line without a size, so only the position is written.
    EXPECT_EQ(ending.add("Window01", "mod!Lamp", 1, 2, 0, 0), "gauge01");
    EXPECT_EQ(ending.text(), unended + "\r\ngauge01=mod!Lamp, 1, 2\r\n");

    PanelConfigText removed(panel);
    removed.remove("Window00", "gauge01");
    std::vector<std::string> without = lines_of(panel);
    // The whole line goes, its comment included, and the later keys are not renumbered: gauge02
    // stays gauge02 and leaves a gap after gauge00.
    without.erase(without.begin() + 10);
    EXPECT_EQ(lines_of(removed.text()), without);
}

TEST(PanelConfigText, UnknownSectionsAndKeysAreErrors) {
    PanelConfigText file(panel);
    EXPECT_THROW(file.place("Window07", "gauge00", 1, 1, false, 0, 0), std::invalid_argument);
    EXPECT_THROW(file.place("Window00", "gauge09", 1, 1, false, 0, 0), std::invalid_argument);
    // This section does exist; what it lacks is the key.
    EXPECT_THROW(file.remove("Window Titles", "gauge00"), std::invalid_argument);
    // The same editor went through all three refused calls, so a half-made edit from one of them
    // would show here.
    EXPECT_EQ(file.text(), panel);
}

// What the editor writes, the panel reader reads back as placed.
TEST(PanelConfigText, TheReaderSeesTheNewPlacement) {
    PanelConfigText file(panel);
    file.place("Window00", "gauge01", 44, 55, true, 66, 77);
    file.add("Window01", "mod!Lamp", 9, 8, 0, 0);
    // The reader is given the text itself; the path is just a name to go with it.
    const bench::PanelConfig config = bench::parse_panel_config(file.text(), "edited/panel.cfg");
    // Two windows from three sections: [Window Titles] does not count as one. The check comes
    // first because both entries are indexed below.
    ASSERT_EQ(config.windows.size(), 2u);
    const bench::PanelGauge& airspeed = config.windows[0].gauges.at(1);
    EXPECT_EQ(airspeed.gauge, "Airspeed");
    EXPECT_EQ(std::make_tuple(airspeed.x, airspeed.y, airspeed.width, airspeed.height), std::make_tuple(44, 55, 66, 77));
    // Window01 began with the Switch alone, so the added Lamp is at index 1.
    ASSERT_EQ(config.windows[1].gauges.size(), 2u);
    EXPECT_EQ(config.windows[1].gauges[1].gauge, "Lamp");
    EXPECT_EQ(config.windows[1].gauges[1].x, 9);
}

// The editor on files as people write them: each edit changes the one
// line, in that line's own style, and the reader takes the result back.
TEST(PanelConfigText, EditsKeepEachLinesOwnStyle) {
    // No section here: the loop edits Window00 in every case.
    struct Edit {
        const char* key;
        int x, y;
        bool resized;
        int w, h;
    };
    // Only the digits of an edited field are replaced; the blanks around them stay. In the first
    // case "  5 " becomes "  50 " while the size 7,8 is left alone. In the decimals case 1.5 and
    // 2.5 become 7 and 2, but 3.5 and 4.5 stay because the gauge is not resized.
    struct Case {
        const char* name;
        // A \x escape runs on through every hex digit after it, so a byte such as \xe4 must not be
        // followed directly by a digit or a letter from a to f in the same literal.
        std::string before;
        Edit edit;
        std::string after;
    } cases[] = {
        {"mixed spacing, one line moved", "[Window00]\nsize_mm=100,100\ngauge00=m!a,1,2,3,4\ngauge01=m!b ,  5 ,6, 7,8 // b\n",
         {"gauge01", 50, 60, false, 0, 0}, "[Window00]\nsize_mm=100,100\ngauge00=m!a,1,2,3,4\ngauge01=m!b ,  50 ,60, 7,8 // b\n"},
        {"a line without a size keeps none when moved", "[Window00]\nsize_mm=100,100\ngauge00=m!a,\t1,\t2\n",
         {"gauge00", 3, 4, false, 0, 0}, "[Window00]\nsize_mm=100,100\ngauge00=m!a,\t3,\t4\n"},
        {"and takes one in its style when resized", "[Window00]\nsize_mm=100,100\ngauge00=m!a,\t1,\t2\n",
         {"gauge00", 3, 4, true, 30, 40}, "[Window00]\nsize_mm=100,100\ngauge00=m!a,\t3,\t4,\t30,\t40\n"},
        {"CRLF and a comment", "[Window00]\r\nsize_mm=100,100\r\ngauge00=m!a, 1, 2 ; left\r\n",
         {"gauge00", 9, 8, true, 7, 6}, "[Window00]\r\nsize_mm=100,100\r\ngauge00=m!a, 9, 8, 7, 6 ; left\r\n"},
        {"an empty width field stays empty", "[Window00]\nsize_mm=100,100\ngauge00=m!a, 1, 2, , 40\n",
         {"gauge00", 5, 6, false, 0, 0}, "[Window00]\nsize_mm=100,100\ngauge00=m!a, 5, 6, , 40\n"},
        {"and is filled on a resize", "[Window00]\nsize_mm=100,100\ngauge00=m!a, 1, 2, , 40\n",
         {"gauge00", 1, 2, true, 30, 45}, "[Window00]\nsize_mm=100,100\ngauge00=m!a, 1, 2, 30, 45\n"},
        {"a trailing comma", "[Window00]\nsize_mm=100,100\ngauge00=m!a, 1, 2,\n",
         {"gauge00", 1, 2, true, 10, 20}, "[Window00]\nsize_mm=100,100\ngauge00=m!a, 1, 2, 10, 20\n"},
        {"a parameter field stays", "[Window00]\nsize_mm=100,100\ngauge00=m!a, 1, 2, 3, 4, mode=2,fast\n",
         {"gauge00", 11, 12, true, 13, 14}, "[Window00]\nsize_mm=100,100\ngauge00=m!a, 11, 12, 13, 14, mode=2,fast\n"},
        {"decimals become whole numbers only where edited", "[Window00]\nsize_mm=100,100\ngauge00=m!a, 1.5, 2.5, 3.5, 4.5\n",
         {"gauge00", 7, 2, false, 0, 0}, "[Window00]\nsize_mm=100,100\ngauge00=m!a, 7, 2, 3.5, 4.5\n"},
        {"stray control blanks among the numbers", "[Window00]\nsize_mm=100,100\ngauge00=m!a,\v1,\f2\r, 3\n",
         {"gauge00", 4, 5, true, 6, 7}, "[Window00]\nsize_mm=100,100\ngauge00=m!a,\v4,\f5\r, 6, 7\n"},
        {"a byte order mark", "\xEF\xBB\xBF[Window00]\nsize_mm=100,100\ngauge00=m!a, 1, 2\n",
         {"gauge00", 3, 2, false, 0, 0}, "\xEF\xBB\xBF[Window00]\nsize_mm=100,100\ngauge00=m!a, 3, 2\n"},
        {"Windows-1252 text around", "[Window Titles]\nWindow00=Ger\xe4te\n[Window00]\nsize_mm=100,100\ngauge00=m!a, 1, 2 // f\xfcr\n",
         {"gauge00", 3, 2, false, 0, 0}, "[Window Titles]\nWindow00=Ger\xe4te\n[Window00]\nsize_mm=100,100\ngauge00=m!a, 3, 2 // f\xfcr\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelConfigText file(c.before);
        EXPECT_EQ(file.text(), c.before);
        file.place("Window00", c.edit.key, c.edit.x, c.edit.y, c.edit.resized, c.edit.w, c.edit.h);
        EXPECT_EQ(file.text(), c.after);
        const bench::PanelConfig back = bench::parse_panel_config(file.text(), "edited/panel.cfg");
        // The message is built only when the check fails, and then there is a warning for front()
        // to return; on an empty list that call would be undefined.
        EXPECT_TRUE(back.warnings.empty()) << back.warnings.front().what();
        // back() finds the edited gauge only because each case edits the last gauge of its window.
        // A new case has to keep to that.
        const bench::PanelGauge& g = back.windows.at(0).gauges.back();
        EXPECT_EQ(std::make_pair(g.x, g.y), std::make_pair(c.edit.x, c.edit.y));
        // Without a resize the edit's 0, 0 says nothing about the size in the file, which may be
        // 3.5, 4.5 or none.
        if (c.edit.resized) {
            EXPECT_EQ(std::make_pair(g.width, g.height), std::make_pair(c.edit.w, c.edit.h));
        }
    }
}

// What the reader would not take back, the editor does not write.
TEST(PanelConfigText, RefusesAPlaceOrSizeItCannotWriteBack) {
    const std::string text = "[Window00]\nsize_mm=100,100\ngauge00=m!a, 1, 2\n";
    PanelConfigText file(text);
    // Either side at zero, a negative side and one that is too large. The first entry spells out
    // std::pair so that the others can be plain braces.
    for (const auto& [w, h] : {std::pair{0, 40}, {40, 0}, {-1, 5}, {5, 40000}})
        EXPECT_THROW(file.place("Window00", "gauge00", 1, 1, true, w, h), std::invalid_argument) << w << "x" << h;
    EXPECT_THROW(file.place("Window00", "gauge00", 40000, 1, false, 0, 0), std::invalid_argument);
    // 0, 0 would mean no size, but a single zero is half a size and is refused.
    EXPECT_THROW(file.add("Window00", "m!b", 1, 1, 0, 30), std::invalid_argument);
    // Written as it is, this name would spill onto a second line and open a section of its own.
    EXPECT_THROW(file.add("Window00", "m!b, 1, 2\n[Window09]", 1, 1, 0, 0), std::invalid_argument);
    EXPECT_EQ(file.text(), text);
    // In a Windows-1252 file an added name is written in Windows-1252.
    PanelConfigText old("[Window Titles]\nWindow00=Ger\xe4te\n[Window00]\nsize_mm=100,100\n");
    // The name is passed in UTF-8, where C3 B6 is one letter, ö; in Windows-1252 the same letter
    // is the single byte F6.
    old.add("Window00", "m\xc3\xb6!b", 1, 2, 0, 0);
    EXPECT_NE(old.text().find("gauge00=m\xf6!b, 1, 2\n"), std::string::npos);
    EXPECT_THROW(old.add("Window00", "m\xe2\x82\xbd!b", 1, 2, 0, 0), std::invalid_argument) << "no rouble sign in 1252";
}

TEST(PanelConfigText, WritingReplacesTheFileWhole) {
    // The process number keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("panel_text_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "panel.cfg";
    // Binary mode, so that no platform turns the CRLF into a bare line feed before the comparison.
    auto read = [&] {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream back;
        back << in.rdbuf();
        return back.str();
    };
    bench::write_panel_text(file.string(), "an older file\n");
    bench::write_panel_text(file.string(), panel);
    EXPECT_EQ(read(), panel);
    EXPECT_EQ(bench::panel_text_hash(read()), bench::panel_text_hash(panel));
    EXPECT_NE(bench::panel_text_hash(panel + " "), bench::panel_text_hash(panel));
    // Nothing is left beside it, and a folder that is not there is an error.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    // The save does not create missing folders.
    EXPECT_THROW(bench::write_panel_text((dir / "missing" / "panel.cfg").string(), panel), std::runtime_error);
    std::filesystem::remove_all(dir);
}

#if !defined(_WIN32)
// Another user of the machine plants links where the save writes: none is
// followed, and none is replaced.
TEST(PanelConfigText, AWriteNeverGoesThroughALink) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "panel-links-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X in place, so it needs the string's writable
    // buffer.
    const fs::path dir = mkdtemp(pattern.data());
    const fs::path victim = dir / "victim.txt";
    // The unnamed stream is closed at the end of the statement, so the text is on disk before
    // anything reads it.
    std::ofstream(victim) << "theirs\n";
    auto read = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        std::ostringstream back;
        back << in.rdbuf();
        return back.str();
    };
    // The temporary name a save used to take, planted as a link.
    const fs::path file = dir / "panel.cfg";
    std::ofstream(file) << "[Window00]\nsize_mm=1,1\n";
    fs::create_symlink(victim, dir / ("panel.cfg.tmp-" + std::to_string(::getpid())));
    bench::write_panel_text(file.string(), panel);
    EXPECT_EQ(read(file), panel);
    EXPECT_EQ(read(victim), "theirs\n");
    // The panel file itself a link, a folder or a FIFO: refused, left as it is.
    fs::create_symlink(victim, dir / "linked.cfg");
    fs::create_directory(dir / "folder.cfg");
    // Must succeed: with no FIFO there, the save below would meet a free name and have no reason
    // to throw. A plain open of a FIFO for writing waits for a reader, so a save that did not
    // refuse it could hang the test.
    ASSERT_EQ(mkfifo((dir / "fifo.cfg").c_str(), 0600), 0);
    for (const char* name : {"linked.cfg", "folder.cfg", "fifo.cfg"}) {
        EXPECT_THROW(bench::write_panel_text((dir / name).string(), panel), std::runtime_error) << name;
    }
    // is_symlink looks at the link itself, so it would notice a regular file put in its place.
    EXPECT_TRUE(fs::is_symlink(dir / "linked.cfg"));
    EXPECT_EQ(read(victim), "theirs\n");
    // Nothing of ours is left beside them.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find("tmp-" + std::to_string(::getpid()) + "-"), std::string::npos)
            << entry.path();
    // The planted panel.cfg.tmp- link may still be here: the search above wants a hyphen after the
    // process number, which that name lacks. remove_all deletes links without following them.
    fs::remove_all(dir);
}
#endif

}  // namespace
