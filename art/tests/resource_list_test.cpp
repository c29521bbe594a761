// A module's resource list is the one source of its resources' ids, sizes
// and formats: the list reader rejects what it cannot mean, and the
// generator refuses to draw a module whose tables state a resource
// otherwise, so the build fails on the disagreement.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "resource_list.h"

namespace fs = std::filesystem;

namespace {

// Checks the list in three stages: parsing it from text, comparing it with drawn resources, and
// running the generator program. Reader tests write small lists into a folder of their own and
// look at the parsed result, the header made from it or the exception. The comparison tests work
// on structures built in memory and need no files. Generator tests run the program as a child
// process and judge it by exit status, stderr and the files it leaves. The reader and generator
// suites are two names for this one fixture, which makes the folder before each test and removes
// it afterwards.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart; the test name does
        // so within one process.
        dir = fs::temp_directory_path() /
              ("gauge-art-list-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // path is returned. Opening truncates, so a second call with the same name replaces the first
    // text.
    std::string file(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    fs::path dir;
};

// --- the reader ------------------------------------------------------------

using ResourceListReader = TempFolder;

TEST_F(ResourceListReader, ReadsBitmapsAndSoundsWithTheirOptionsAndSkipsComments) {
    const art::ResourceList list = art::read_resource_list(
        file("r.list",
             "# comment\n\nbitmap 1100 1600 1200 8  # background\nbitmap 1700 256 256 24\n"
             "sound WAVE 12304 8 1 22050 1322 1380 fact fmt18 kind=switch_click\n"
             "sound SOUND 12288 16 2 22050 6448 6572 kind=guard_open name=guard_open \"guard opens\"\n"));
    // Fatal, because the lines below index into the vector; the same holds for the sounds.
    ASSERT_EQ(list.bitmaps.size(), 2u);
    EXPECT_EQ(list.bitmaps[0].id, 1100u);
    EXPECT_EQ(list.bitmaps[0].width, 1600);
    EXPECT_EQ(list.bitmaps[0].height, 1200);
    EXPECT_EQ(list.bitmaps[1].bits, 24);
    ASSERT_EQ(list.sounds.size(), 2u);
    EXPECT_EQ(list.sounds[0].type, "WAVE");
    EXPECT_TRUE(list.sounds[0].fact_chunk);
    EXPECT_TRUE(list.sounds[0].fmt18);
    EXPECT_EQ(list.sounds[0].kind, "switch_click");
    // Only kind is required of a sound: a missing name or quoted text reads as an empty string.
    EXPECT_EQ(list.sounds[0].name, "");
    EXPECT_EQ(list.sounds[0].what, "");
    // The last of an entry's numbers is the file size; 6448 before it is a separate field.
    EXPECT_EQ(list.sounds[1].file_bytes, 6572u);
    // The entry before this one set fact, so this also shows that options do not carry over
    // between lines.
    EXPECT_FALSE(list.sounds[1].fact_chunk);
    EXPECT_EQ(list.sounds[1].kind, "guard_open");
    EXPECT_EQ(list.sounds[1].name, "guard_open");
    EXPECT_EQ(list.sounds[1].what, "guard opens");
}

// The header of named ids: a constant for each named bitmap and sound, and
// every sound with what it is, named or not.
TEST_F(ResourceListReader, NamedResourcesBecomeTheConstantsOfTheModulesHeader) {
    const art::ResourceList list = art::read_resource_list(
        file("r.list",
             "bitmap 100 64 64 8 name=plate\nbitmap 101 32 32 8\n"
             "sound SOUND 12288 16 2 22050 6448 6572 kind=switch_click name=switch_click \"switch click\"\n"
             "sound WAVE 7 8 1 22050 1322 1380 kind=switch_click\n"));
    const std::string h = art::resource_header("trainer", list);
    for (const char* line :
         {"namespace trainer_resources {", "inline constexpr std::uint32_t plate = 100;",
          "inline constexpr std::uint32_t switch_click = 12288;", "inline constexpr std::array<Sound, 2> sounds{{",
          "{\"SOUND\", 12288, \"switch click\"},", "{\"WAVE\", 7, \"\"},"})
        EXPECT_NE(h.find(line), std::string::npos) << line << " in\n" << h;
    // Searches the whole header for the digits, so no other id in this list may contain 101.
    EXPECT_EQ(h.find("101"), std::string::npos) << "an unnamed bitmap has no constant\n" << h;
}

// Comment lines count towards the reported line: the second bitmap 1 stands below a comment and is
// reported at r.list:3.
TEST_F(ResourceListReader, NamesTheFileAndLineOfABadEntry) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"bitmap 1 10 10 16\n", "r.list:1: bitmap bits must be 8 or 24"},
        {"bitmap 1 0 10 8\n", "r.list:1: bitmap size must be positive"},
        {"bitmap 1 10\n", "r.list:1: expected: bitmap ID WIDTH HEIGHT BITS"},
        {"bitmap 1 10 10 8\n# again\nbitmap 1 20 20 8\n", "r.list:3: duplicate bitmap id 1"},
        {"sound WAVE 1 8 1 22050 10 60 loud\n", "r.list:1: unknown sound option 'loud'"},
        {"sound WAVE 1 8 1 22050 10 60 fact\n", "r.list:1: a sound needs kind=KIND"},
        {"sound WAVE 1 8 1 22050 10 60 kind=switch_click name=Click\n",
         "r.list:1: name 'Click' is not a lower-case C++ name"},
        {"bitmap 1 10 10 8 name=1st\n", "r.list:1: name '1st' is not a lower-case C++ name"},
        {"bitmap 1 10 10 8 name=plate\nbitmap 2 10 10 8 name=plate\n", "r.list:2: duplicate name plate"},
        {"bitmap 1 10 10 8 shiny\n", "r.list:1: unknown bitmap option 'shiny'"},
        {"sound WAVE 1 8 1 22050 10 60 kind=switch_click \"a click\n",
         "r.list:1: the sound's \"what\" has no closing quote"},
        {"sound WAVE 1 8 1 22050 10 60 kind=switch_click \"a\" fact\n", "r.list:1: text after the sound's \"what\""},
        {"picture 1 10 10 8\n", "r.list:1: unknown entry 'picture'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = file("r.list", c.text);
        try {
            art::read_resource_list(path);
            // Reached only when the reader did not throw. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            // A substring match, since the message may carry the folder in front of r.list.
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

// --- the list against the tables ------------------------------------------

TEST(ResourceListAgainstTables, EveryDisagreementIsNamedAndOnlyThose) {
    const art::SoundResource click{"WAVE", 12304, 8, 1, 22050, 1322, 1380, true, true};
    // Each altered copy differs from click in one field, so the expected message can have only one
    // cause.
    art::SoundResource longer_click = click;
    longer_click.file_bytes = 1400;
    art::SoundResource click_without_fact = click;
    click_without_fact.fact_chunk = false;
    const art::ResourceList listed{{{1100, 1600, 1200, 8}, {1700, 256, 256, 24}, {1800, 138, 17, 8}}, {click}};

    struct Case {
        const char* what;
        art::ResourceList made;
        std::vector<std::string> expected;
    };
    // The check runs one way: a listed resource may be undrawn, but a drawn one must be listed.
    // Sounds are matched by type and id together, so SOUND 12304 counts as unlisted beside WAVE
    // 12304 instead of differing from it. A second drawing of an id is reported even when its
    // facts agree.
    const Case cases[] = {
        {"the same facts", listed, {}},
        {"a listed bitmap and sound not yet drawn", {{{1100, 1600, 1200, 8}}, {}}, {}},
        {"another width",
         {{{1100, 1601, 1200, 8}}, {}},
         {"bitmap 1100 is listed as 1600x1200x8 but drawn for 1601x1200x8"}},
        {"another height", {{{1800, 138, 18, 8}}, {}}, {"bitmap 1800 is listed as 138x17x8 but drawn for 138x18x8"}},
        {"another depth",
         {{{1700, 256, 256, 8}}, {}},
         {"bitmap 1700 is listed as 256x256x24 but drawn for 256x256x8"}},
        {"a drawing the list lacks", {{{1900, 256, 256, 8}}, {}}, {"bitmap 1900 is drawn (256x256x8) but not listed"}},
        {"one id drawn twice", {{{1100, 1600, 1200, 8}, {1100, 1600, 1200, 8}}, {}}, {"bitmap 1100 is drawn twice"}},
        {"another file size",
         {{}, {longer_click}},
         {"sound WAVE 12304 is listed as 8 1 22050 1322 1380 fact fmt18 but made as 8 1 22050 1322 1400 fact fmt18"}},
        {"no fact chunk",
         {{}, {click_without_fact}},
         {"sound WAVE 12304 is listed as 8 1 22050 1322 1380 fact fmt18 but made as 8 1 22050 1322 1380 fmt18"}},
        {"a sound of another type", {{}, {{"SOUND", 12304, 8, 1, 22050, 1322, 1380, true, true}}},
         {"sound SOUND 12304 is made (8 1 22050 1322 1380 fact fmt18) but not listed"}},
        {"two at once",
         {{{1100, 1600, 1200, 24}, {1234, 10, 10, 8}}, {}},
         {"bitmap 1100 is listed as 1600x1200x8 but drawn for 1600x1200x24", "bitmap 1234 is drawn (10x10x8) but not listed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares whole vectors, so an extra message, a missing one or another order fails too.
        // Swapping the arguments would swap the listed and drawn sides of the messages.
        EXPECT_EQ(art::mismatches(listed, c.made), c.expected);
    }
}

// --- the generator, as the build runs it -----------------------------------

using Generator = TempFolder;

struct ArtRun {
    int status;
    std::string err;
};

// Runs the generator through the shell and waits for it, so the stderr file is complete when it is
// read. Blanks in args separate the program's arguments.
ArtRun gauge_art(const std::string& args, const fs::path& dir) {
    const std::string err = (dir / "stderr").string();
    const int raw = std::system((std::string(GAUGE_ART) + " " + args + " >/dev/null 2>" + err).c_str());
    std::stringstream text;
    // An empty stderr file inserts nothing and sets the stream's fail bit, but str() still returns
    // an empty string.
    text << std::ifstream(err).rdbuf();
    // std::system returns a wait status, not an exit code. 128 stands for a shell that did not
    // exit normally or could not be started, and so cannot pass for the expected 1.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128, text.str()};
}

TEST_F(Generator, FailsAndWritesNothingWhenTheListDisagreesWithTheDrawings) {
    // The Toral panel's own list, with its background listed a pixel wider
    // and an extra bitmap no table draws (that one alone is allowed).
    std::ifstream real(std::string(GAUGE_SOURCE_DIR) + "/modules/toral_mainpanel/resources.list");
    // Without this a missing file would give a list holding only the added bitmap.
    ASSERT_TRUE(real);
    std::stringstream text;
    std::string line;
    while (std::getline(real, line)) text << (line == "bitmap 1100 1600 1200 8" ? "bitmap 1100 1601 1200 8" : line) << "\n";
    text << "bitmap 65000 16 16 8\n";
    const std::string list = file("toral.list", text.str());
    // The replacement needs an exact match of the whole line. If the module's list words its
    // background differently, the test stops here instead of running on an unaltered list.
    ASSERT_NE(text.str().find("bitmap 1100 1601 1200 8"), std::string::npos);

    const ArtRun r = gauge_art("toral_mainpanel " + list + " " + (dir / "out").string(), dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("bitmap 1100 is listed as 1601x1200x8 but drawn for 1600x1200x8"), std::string::npos) << r.err;
    // Bitmap 65000 is listed but never drawn, which must not be reported beside the real
    // disagreement.
    EXPECT_EQ(r.err.find("65000"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out" / "toral_mainpanel.resblob"));
    EXPECT_FALSE(fs::exists(dir / "out" / "toral_mainpanel.rc"));
}

TEST_F(Generator, FailsWhenAListLosesAResourceItsModuleDraws) {
    // The list is valid in itself but holds one sound and no bitmaps, so the failure comes from
    // the comparison and not from the reader.
    const std::string list = file("power.list", "sound SOUND 12288 16 2 22050 6448 6572 kind=switch_click\n");
    const ArtRun r = gauge_art("powerplant " + list + " " + (dir / "out").string(), dir);
    EXPECT_EQ(r.status, 1);
    // Matches only the common part of the message, so the test does not depend on which bitmap is
    // named. Unlisted sounds are worded "is made" and would not satisfy it.
    EXPECT_NE(r.err.find("is drawn"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out" / "powerplant_resources.h"));
}

}  // namespace
