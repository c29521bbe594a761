// The viewer's request handling, without a network: who may change
// anything, what a bad request gets, and what the layout editor writes.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "bench/flightgear.h"
#include "bench/web/viewer.h"

namespace {

namespace fs = std::filesystem;
using bench::web::HttpRequest;
using bench::web::Viewer;
using json = nlohmann::json;

// The panel most tests here start from: one visible window with two gauges, which the viewer
// numbers 0 and 1 in the order of their lines. Tests search this text for exact pieces such as
// "visible=1" and "10, 10, 200, 200", and save bodies repeat the switch's 220, 10, 80, 256 to mean
// "not moved". A change of spacing or numbers here has to be followed there.
const char* const panel_text =
    "// A small Veska panel for the viewer's tests.\n"
    "[Window Titles]\n"
    "Window00=Main Panel\n"
    "\n"
    "[Window00]\n"
    "size_mm=400,300\n"
    "visible=1\n"
    "gauge00=veska_mainpanel!Voltmetar_Akumulatora, 10, 10, 200, 200   // battery volts\n"
    "gauge01=veska_mainpanel!Acumulator_Switch, 220, 10, 80, 256\n";

// Runs a Viewer over a real panel file in a temporary folder and hands requests straight to
// handle(), so that a test sees the status and body without a socket. SetUp leaves an open viewer;
// a test that needs other options resets it and builds its own from options().
class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // folders. Tests within one process share the name, so each relies on TearDown having
        // emptied it.
        dir_ = fs::temp_directory_path() / ("viewer_test_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        open(panel_text);
    }
    // The viewer over a panel file of this text.
    void open(const std::string& text, bool strict = true) {
        // The old viewer goes first because two must not live together. Assigning over viewer_
        // alone would build the new one before destroying the old.
        viewer_.reset();
        panel_ = (dir_ / "panel.cfg").string();
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the viewer reads it. Binary mode keeps line ends and single bytes as given, which
        // the byte-for-byte comparisons need.
        std::ofstream(panel_, std::ios::binary | std::ios::trunc) << text;
        bench::web::ViewerOptions o = options();
        // Strict unless a test asks otherwise: the old-panel test passes false because its file
        // names a gauge that is to become a placeholder instead of an error.
        o.strict = strict;
        viewer_ = std::make_unique<Viewer>(o);
        // With no server listening, the viewer has to be told which address it answers at. The
        // Host and Origin that get() and post() send match this one; with a different value here
        // their requests would be refused.
        viewer_->set_authority("127.0.0.1:8018");
    }
    // The viewer is destroyed before its panel folder is removed, so nothing still runs over files
    // that are going away.
    void TearDown() override {
        viewer_.reset();
        fs::remove_all(dir_);
    }

    // Reads panel_, so it is to be called after open() has set it. Tests take the returned copy
    // and change single fields for a viewer of their own.
    bench::web::ViewerOptions options() const {
        bench::web::ViewerOptions o;
        o.module_dir = MODULE_DIR;
        o.panel_files = {panel_};
        o.strict = true;
        return o;
    }
    // Sends the viewer's own Host but no Origin. Header names are written in lower case, here and
    // in post(), as the handler receives them.
    bench::web::HttpReply get(const std::string& path, const std::map<std::string, std::string>& query = {}) {
        HttpRequest r{"GET", path, query, {{"host", "127.0.0.1:8018"}}, ""};
        return viewer_->handle(r);
    }
    // The default headers are those of the viewer's own page. Headers passed by a test replace the
    // whole set and are not merged with it, so a case that leaves out the origin really sends
    // none.
    bench::web::HttpReply post(const std::string& path, const std::string& body,
                               std::map<std::string, std::string> headers = {{"host", "127.0.0.1:8018"},
                                                                             {"origin", "http://127.0.0.1:8018"},
                                                                             {"content-type", "application/json"}}) {
        HttpRequest r{"POST", path, {}, std::move(headers), body};
        return viewer_->handle(r);
    }
    // An empty path means the panel file. A file that cannot be opened reads as an empty string,
    // so checks that a file is absent use fs::exists instead.
    std::string file(const std::string& path = "") const {
        std::ifstream in(path.empty() ? panel_ : path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    std::string panel_;
    std::unique_ptr<Viewer> viewer_;
};

// Each refusal has its own status, so the cases show which check answered: 403 for a missing or
// foreign origin, 421 for a Host that is not the viewer's, 415 for a body not declared as JSON.
// The rebound case has an origin that agrees with its Host, so comparing those two alone would let
// it through.
TEST_F(ViewerTest, OnlyTheViewersOwnPageChangesAnything) {
    const std::string pause = R"({"action":"pause"})";
    struct Case {
        std::map<std::string, std::string> headers;
        int status;
    } cases[] = {
        {{{"host", "127.0.0.1:8018"}, {"content-type", "application/json"}}, 403},  // no origin
        {{{"host", "127.0.0.1:8018"}, {"origin", "http://evil.example"}, {"content-type", "application/json"}}, 403},
        {{{"host", "127.0.0.1:8018"}, {"origin", "null"}, {"content-type", "application/json"}}, 403},
        // A rebound name: the browser calls it same-origin, the Host tells.
        {{{"host", "evil.example:8018"}, {"origin", "http://evil.example:8018"}, {"content-type", "application/json"}}, 421},
        {{{"host", "127.0.0.1:8018"}, {"origin", "http://127.0.0.1:8018"}, {"content-type", "text/plain"}}, 415},
        {{{"host", "localhost:8018"}, {"origin", "http://localhost:8018"}, {"content-type", "application/json"}}, 200},
    };
    for (const Case& c : cases) EXPECT_EQ(post("/api/time", pause, c.headers).status, c.status) << c.headers.begin()->second;
    // A link or an image on another page can cause a GET, so the paths that change something
    // refuse the method itself, even with the right Host. The status changes nothing and stays
    // open to GET.
    EXPECT_EQ(get("/api/time", {{"action", "pause"}}).status, 405);
    // Another site's page cannot make the viewer drop its layout for the disk's either.
    EXPECT_EQ(post("/api/layout/reload", "{}", {{"host", "127.0.0.1:8018"}, {"origin", "http://evil.example"},
                                                {"content-type", "application/json"}}).status, 403);
    EXPECT_EQ(get("/api/layout/reload").status, 405);
    EXPECT_EQ(get("/api/status").status, 200);
    // Reading is guarded by the Host as well: under a foreign name even a plain GET of the layout
    // gets 421.
    HttpRequest rebound{"GET", "/api/layout", {}, {{"host", "attacker.test"}}, ""};
    EXPECT_EQ(viewer_->handle(rebound).status, 421);
}

// Each window's background is its own, though the copies of two panels
// it is drawn through may come and go at one address.
TEST_F(ViewerTest, EachPanelsWindowHasItsOwnBackground) {
    // Windows of one size, one painted red and one of the plain colour; a
    // second window of a gauge the viewer shows.
    const std::string window = "[Window00]\nsize_mm=300,200\nvisible=1\n";
    // This window has no background colour of its own, and its gauge line gives a position without
    // a size.
    const std::string shown = "[Window01]\nsize_mm=300,200\ngauge00=veska_mainpanel!Acumulator_Switch, 10, 10\n";
    const std::string red = (dir_ / "red.cfg").string(), plain = (dir_ / "plain.cfg").string();
    // The colour line follows the first window's lines and comes before the [Window01] header, so
    // it belongs to the first window. That one line is the whole difference between the two files.
    std::ofstream(red) << window << "background_color=200,30,30\n" << shown;
    std::ofstream(plain) << window << shown;
    bench::web::ViewerOptions o = options();
    std::map<std::string, std::string> alone;
    for (const std::string& panel : {red, plain}) {
        // Each panel is first drawn by a viewer that has no other panel, which gives a reference
        // picture that no mix-up between panels can have touched.
        o.panel_files = {panel};
        viewer_.reset();  // one bench host at a time
        viewer_ = std::make_unique<Viewer>(o);
        viewer_->set_authority("127.0.0.1:8018");
        alone[panel] = get("/api/background", {{"panel", "0"}, {"window", "0"}}).body;
    }
    // If the two references were equal, the comparisons below would pass even with the backgrounds
    // swapped, so the test stops here.
    ASSERT_NE(alone[red], alone[plain]);
    o.panel_files = {red, plain};
    viewer_.reset();
    viewer_ = std::make_unique<Viewer>(o);
    viewer_->set_authority("127.0.0.1:8018");
    // The second round asks for each background again after the other panel's has been drawn,
    // which is when a picture kept under a reused address would come back for the wrong panel. The
    // references were asked for without "night", so leaving it out must also give the same picture
    // as 0.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(get("/api/background", {{"panel", "0"}, {"window", "0"}, {"night", "0"}}).body, alone[red]);
        EXPECT_EQ(get("/api/background", {{"panel", "1"}, {"window", "0"}, {"night", "0"}}).body, alone[plain]);
    }
}

TEST_F(ViewerTest, BadRequestsAreAnsweredNotObeyed) {
    // In order: no body, JSON that is not an object, JSON cut short, an unknown action, a speed
    // that is not accepted, and a speed of the wrong type. Each must end as a 400 and not as an
    // exception out of handle().
    for (const char* body : {"", "[1]", "{", R"({"action":"fly"})", R"({"action":"speed","speed":9})",
                             R"({"action":"speed","speed":"fast"})"})
        EXPECT_EQ(post("/api/time", body).status, 400) << body;
    // The panel has gauges 0 and 1, so both 99 and -1 name none; a negative number must not slip
    // past a check of the upper bound alone.
    EXPECT_EQ(post("/api/mouse", R"({"action":"click","gauge":99,"x":1,"y":1})").status, 400);
    EXPECT_EQ(post("/api/mouse", R"({"action":"click","gauge":-1,"x":1,"y":1})").status, 400);
    EXPECT_EQ(post("/api/variable", R"({"name":"no_such_variable","value":1})").status, 400);
    EXPECT_EQ(post("/api/window", R"({"ident":12345,"visible":false})").status, 400);
    // The whole text has to be a number: reading just the leading digits of "1x" would answer for
    // gauge 1.
    EXPECT_EQ(get("/api/tooltip", {{"gauge", "1x"}}).status, 400);
    EXPECT_EQ(get("/api/background", {{"panel", "0"}, {"window", "7"}}).status, 400);
    // A sound or page that does not exist is a 404, unlike the malformed or out-of-range values
    // above, which are a 400.
    EXPECT_EQ(get("/api/sound", {{"n", "5"}}).status, 404);
    EXPECT_EQ(get("/no/such/page").status, 404);
}

// Numbers from the page are whole numbers in range, or the request is
// refused: a cast of 1e300 to int is undefined, and took panel 0 for it.
TEST_F(ViewerTest, NumbersOutOfRangeAreRefusedNotCast) {
    // 1099511627776 is 2 to the 40th, whose low 32 bits are all zero: cut down to 32 bits it
    // becomes 0, which is a real gauge and a real panel. In the same way 0.5 would truncate to
    // gauge 0. A value accepted by mistake would therefore act on something that exists instead of
    // failing later.
    const char* const bodies[][2] = {
        {"/api/mouse", R"({"action":"click","gauge":1e300,"x":1,"y":1})"},
        {"/api/mouse", R"({"action":"click","gauge":1,"x":1099511627776,"y":1})"},
        {"/api/mouse", R"({"action":"press","gauge":1,"x":1,"y":-1e300})"},
        {"/api/mouse", R"({"action":"click","gauge":0.5,"x":1,"y":1})"},
        {"/api/window", R"({"ident":1e300,"visible":false})"},
        {"/api/window", R"({"ident":-1,"visible":false})"},
        {"/api/failure", R"({"key":1099511627776,"active":true})"},
        {"/api/failure", R"({"key":"6","active":true})"},
        {"/api/time", R"({"action":"step","frames":1e300})"},
        {"/api/time", R"({"action":"step","frames":-3})"},
        {"/api/gauge/add", R"({"panel":1e300,"window":0,"module":"veska_mainpanel","gauge":"Acumulator_Switch"})"},
        {"/api/gauge/add", R"({"panel":0,"window":0,"module":"veska_mainpanel","gauge":"Acumulator_Switch","x":1e300})"},
        {"/api/gauge/remove", R"({"id":1099511627776})"},
        {"/api/layout/save", R"({"panel":1e300,"gauges":[]})"},
        {"/api/layout/save", R"({"panel":0,"gauges":[{"id":0,"x":1e300,"y":10,"w":200,"h":200}]})"},
        {"/api/layout/save", R"({"panel":0,"gauges":[{"id":0,"x":10,"y":10,"w":1099511627776,"h":200}]})"},
    };
    // Taken before the loop and compared once after it, so a single refused save that still wrote
    // the file would show.
    const std::string before = file();
    for (const auto& [path, body] : bodies) {
        const auto r = post(path, body);
        EXPECT_EQ(r.status, 400) << path << " " << body << ": " << r.body;
    }
    EXPECT_EQ(file(), before);
    // Two gauges left means that no add or remove took effect; the remove above would have hit
    // gauge 0 had its id been cut to 32 bits.
    EXPECT_EQ(json::parse(get("/api/layout").body)["gauges"].size(), 2u);
}

// Listening on every address, the viewer still answers only to its own
// names: a page of another site that rebinds a name of its own to this
// machine is refused, as is a name not allowed on the command line.
TEST_F(ViewerTest, EveryAddressStillRefusesOtherSitesNames) {
    // The fixture's viewer makes way for the local one. The panel file stays on disk, and
    // options() still points to it.
    viewer_.reset();
    bench::web::ViewerOptions o = options();
    // An allowed name without a port goes with the port the viewer listens on, so cockpit.lan:8018
    // is answered. A name with a port is good for that port alone: sim.example:9000 is answered
    // and sim.example:8018 is not.
    o.allowed_hosts = {"cockpit.lan", "sim.example:9000"};
    Viewer viewer(o);
    struct Case {
        const char* authority;
        const char* host;
        bool answered;
    } cases[] = {
        {"0.0.0.0:8018", "evil.example:8018", false},
        {"0.0.0.0:8018", "localhost:8018", true},
        {"0.0.0.0:8018", "127.0.0.1:8018", true},
        {"0.0.0.0:8018", "192.168.1.5:8018", true},
        {"0.0.0.0:8018", "192.168.1.5:9999", false},
        {"0.0.0.0:8018", "192.168.1.5.evil.example:8018", false},
        {"0.0.0.0:8018", "cockpit.lan:8018", true},
        {"0.0.0.0:8018", "sim.example:9000", true},
        {"0.0.0.0:8018", "sim.example:8018", false},
        {"[::]:8018", "[fe80::1]:8018", true},
        {"[::]:8018", "[::1]:8018", true},
        {"[::]:8018", "attacker.test:8018", false},
        {"192.168.1.5:8018", "192.168.1.5:8018", true},
        {"192.168.1.5:8018", "10.0.0.1:8018", false},
        {"192.168.1.5:8018", "cockpit.lan:8018", true},
        {"127.0.0.1:8018", "evil.example:8018", false},
    };
    for (const Case& c : cases) {
        // One viewer serves all the cases, so each call must replace the authority before it and
        // leave nothing of it accepted.
        viewer.set_authority(c.authority);
        HttpRequest r{"GET", "/api/status", {}, {{"host", c.host}}, ""};
        EXPECT_EQ(viewer.handle(r).status == 200, c.answered) << "listening on " << c.authority << ", Host " << c.host;
    }
}

// A restart over a panel file that no longer reads keeps the panels that
// run, and says why (it once left no session behind, and the next request
// crashed).
TEST_F(ViewerTest, ARestartOverABrokenFileKeepsThePanelsGoing) {
    // The "x" stands where the gauge's horizontal position belongs, so this line cannot be read as
    // a placement.
    std::ofstream(panel_, std::ios::binary | std::ios::trunc) << "[Window00]\nsize_mm=400,300\ngauge00=veska_mainpanel!Acumulator_Switch, x, 10\n";
    const auto restart = post("/api/time", R"({"action":"restart"})");
    // Any error status will do here; what matters is that the body names the line at fault, so
    // that the user can find it.
    EXPECT_GE(restart.status, 400);
    EXPECT_NE(restart.body.find("gauge00"), std::string::npos) << restart.body;
    EXPECT_EQ(get("/api/status").status, 200);
    // The file on disk now has one gauge, so two gauges in the layout can only come from the panel
    // that was already running.
    EXPECT_EQ(json::parse(get("/api/layout").body)["gauges"].size(), 2u);
    EXPECT_EQ(post("/api/time", R"({"action":"pause"})").status, 200);
    // With the file mended the same request succeeds, so a failed restart does not stand in the
    // way of a later one.
    std::ofstream(panel_, std::ios::binary | std::ios::trunc) << panel_text;
    EXPECT_EQ(post("/api/time", R"({"action":"restart"})").status, 200);
}

// Requests that give up on a busy simulation leave nothing behind that
// still refers to them: under the sanitizer, a withdrawn task that ran
// later read the handler's freed locals.
TEST_F(ViewerTest, RequestsThatGiveUpLeaveNothingBehind) {
    viewer_.reset();
    bench::web::ViewerOptions o = options();
    // With no time to wait, a request gives up unless its answer is there at once. Both outcomes
    // are accepted below, so the test does not depend on how fast the machine is.
    o.request_deadline = std::chrono::milliseconds(0);
    Viewer viewer(o);
    viewer.set_authority("127.0.0.1:8018");
    std::vector<std::thread> clients;
    // Atomic because four client threads count at the same time.
    std::atomic<int> answered{0}, gave_up{0}, other{0};
    for (int c = 0; c < 4; ++c)
        clients.emplace_back([&] {
            for (int i = 0; i < 40; ++i) {
                // A body the handler parsed, and a query it read.
                HttpRequest r = i % 2 == 0 ? HttpRequest{"POST", "/api/variable", {}, {{"host", "127.0.0.1:8018"},
                                                         {"origin", "http://127.0.0.1:8018"},
                                                         {"content-type", "application/json"}},
                                                         R"({"name":"heading_deg","value":)" + std::to_string(i) + "}"}
                                           : HttpRequest{"GET", "/api/background", {{"panel", "0"}, {"window", "0"}},
                                                         {{"host", "127.0.0.1:8018"}}, ""};
                // Called from four threads on one viewer at once, much as a server with several
                // connections would do it.
                const auto reply = viewer.handle(r);
                if (reply.status == 200) ++answered;
                else if (reply.body.find("did not answer in time") != std::string::npos) ++gave_up;
                else ++other;
            }
        });
    // The threads use the viewer and the counters by reference, so they are joined before the
    // counts are read and before either goes out of scope.
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(other.load(), 0);
    // 4 clients with 40 requests each make 160: every request came back with one of the two
    // expected outcomes, and none hung or was lost.
    EXPECT_EQ(answered + gave_up, 160);
}

// A page that comes late is sent the newest notes, not every window toggle
// since the viewer started.
TEST_F(ViewerTest, ALatePageGetsTheNewestNotesOnly) {
    viewer_.reset();
    std::string with_ident = panel_text;
    // The 9 is the length of "visible=1"; the ident line lands right behind it and so within
    // [Window00].
    with_ident.replace(with_ident.find("visible=1"), 9, "visible=1\nident=10001");
    std::ofstream(panel_, std::ios::binary | std::ios::trunc) << with_ident;
    viewer_ = std::make_unique<Viewer>(options());
    viewer_->set_authority("127.0.0.1:8018");
    const json layout = json::parse(get("/api/layout").body);
    // Taken from the layout, so the toggles use the number the page itself would be given.
    const std::uint32_t ident = layout["panels"][0]["windows"][0]["ident"];
    // The window starts visible and i = 0 hides it, so each request is a real change and can leave
    // a note. The last, i = 599, is odd and shows the window.
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(post("/api/window", json{{"ident", ident}, {"visible", i % 2 == 1}}.dump()).status, 200);
    const auto stream = get("/api/stream");
    ASSERT_TRUE(stream.stream);
    std::string first;
    // The callback's result steers the stream: true asks for more, false ends it. The opening
    // "retry:" text is passed over and the next one is kept, since a late page should find its
    // notes there.
    stream.stream([&](const std::string& text) {
        if (text.rfind("retry:", 0) == 0) return true;
        first = text;
        return false;
    });
    const auto at = first.find("event: notes\ndata: ");
    ASSERT_NE(at, std::string::npos) << first.substr(0, 200);
    const auto from = at + std::string("event: notes\ndata: ").size();
    // The JSON runs from behind "data: " to the next line feed, so the notes have to be written on
    // a single line.
    const json notes = json::parse(first.substr(from, first.find('\n', from) - from));
    // The bounds show that older notes were dropped and that a useful number remained, without
    // tying the test to the exact limit.
    EXPECT_GT(notes.size(), 50u);
    EXPECT_LT(notes.size(), 600u);
    // The last toggle made the window visible, so the last note must say "shown". Keeping the
    // oldest notes, or sending them newest first, would fail here.
    EXPECT_NE(notes.back()["text"].get<std::string>().find("shown"), std::string::npos);
}

TEST_F(ViewerTest, AClickReachesTheGaugeAndTheTooltipShowsIt) {
    const json layout = json::parse(get("/api/layout").body);
    ASSERT_EQ(layout["gauges"].size(), 2u);
    const json& sw = layout["gauges"][1];
    EXPECT_EQ(sw["gauge"], "Acumulator_Switch");
    const json& area = sw["areas"][0];
    // Two pixels in from the area's corner, so that the click does not depend on whether the edge
    // itself counts.
    const auto click = post("/api/mouse", json{{"action", "click"}, {"gauge", sw["id"]}, {"x", area["x"].get<int>() + 2},
                                               {"y", area["y"].get<int>() + 2}}.dump());
    EXPECT_EQ(click.status, 200);
    EXPECT_EQ(json::parse(click.body)["taken"], true);
    std::string tip;
    // The needle and its tooltip follow within a few frames.
    for (int i = 0; i < 100; ++i) {
        // Gauge 0 is the voltmeter, a different gauge from the switch that was clicked: the change
        // has to travel through the simulated aircraft. The loop allows 100 tries 50 ms apart,
        // about five seconds, and leaves as soon as the reading is no longer 0 V.
        tip = json::parse(get("/api/tooltip", {{"gauge", "0"}}).body)["tooltip"].get<std::string>();
        if (tip.find("Voltage: 0 V") == std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // An empty tooltip would also lack "Voltage: 0 V" and end the loop early, so the label is
    // checked as well as the missing zero.
    EXPECT_NE(tip.find("Acumulator Voltage:"), std::string::npos) << tip;
    EXPECT_EQ(tip.find("Voltage: 0 V"), std::string::npos) << tip;
}

// The scene of each gauge from an open stream: its element count and the
// placements sent, by element, merged over the events read.
struct StreamedScene {
    std::map<int, json> gauges;  // id -> {"n": count, "<element>": placement}
    // One text may hold several events, and an event may carry just what changed. Values overwrite
    // earlier ones under the same gauge and key and the rest stays, so the map holds the latest
    // known scene whatever way the events were divided.
    void take(const std::string& text) {
        const std::string head = "event: scene\ndata: ";
        for (auto at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
            const auto from = at + head.size();
            const json changes = json::parse(text.substr(from, text.find('\n', from) - from));
            for (const auto& [id, change] : changes.items())
                for (const auto& [key, value] : change.items()) gauges[std::stoi(id)][key] = value;
        }
    }
};

TEST_F(ViewerTest, TheStreamCarriesPlacementsAndTheirBitmapsOnly) {
    const json layout = json::parse(get("/api/layout").body);
    const json& sw = layout["gauges"][1];
    const json& area = sw["areas"][0];
    const auto stream = get("/api/stream");
    ASSERT_TRUE(stream.stream);
    StreamedScene scene;
    json first_switch;
    // Ends the stream after 200 texts, so a click without effect fails the checks below instead of
    // leaving the test waiting for good.
    int writes = 0;
    // Reads until both gauges are placed, clicks the switch, and reads on
    // until the switch shows another picture.
    stream.stream([&](const std::string& text) {
        scene.take(text);
        if (++writes > 200) return false;
        if (scene.gauges.size() < 2) return true;
        // first_switch starts as null, which marks that the click has not been made yet. The click
        // is posted from inside the stream's callback, on the same thread, so the viewer must be
        // able to handle a request while it is still writing a stream.
        if (first_switch.is_null()) {
            first_switch = scene.gauges[1];
            const auto click = post("/api/mouse", json{{"action", "click"}, {"gauge", 1}, {"x", area["x"].get<int>() + 2},
                                                       {"y", area["y"].get<int>() + 2}}.dump());
            EXPECT_EQ(click.status, 200);
            return true;
        }
        // Goes on while the switch looks as it did before the click and stops at the first
        // difference.
        return scene.gauges[1] == first_switch;
    });
    ASSERT_EQ(scene.gauges.size(), 2u);
    EXPECT_NE(scene.gauges[1], first_switch) << "the click changed no placement of the switch";
    std::set<std::uint64_t> named;
    for (const auto& [id, g] : scene.gauges) {
        ASSERT_TRUE(g.contains("n"));
        const std::size_t n = g["n"];
        for (std::size_t i = 0; i < n; ++i) {
            // Elements are numbered from 0 to n - 1, and the stream must have sent an entry for
            // each, or the page could not draw the whole gauge.
            ASSERT_TRUE(g.contains(std::to_string(i))) << "gauge " << id << " element " << i;
            const json& p = g[std::to_string(i)];
            if (!p.is_array()) continue;
            // In a placement of 12 values, item 0 is the number of a bitmap and item 9 that of a
            // second one, where 0 means there is none. An entry that is not an array names no
            // bitmap and is skipped.
            ASSERT_EQ(p.size(), 12u) << p.dump();
            named.insert(p[0].get<std::uint64_t>());
            if (p[9].get<std::uint64_t>() != 0) named.insert(p[9].get<std::uint64_t>());
        }
    }
    // With no names collected the loop below would check nothing and still pass.
    ASSERT_FALSE(named.empty());
    for (std::uint64_t b : named) {
        const auto r = get("/api/bitmap", {{"b", std::to_string(b)}});
        EXPECT_EQ(r.status, 200) << b;
        EXPECT_EQ(r.content_type, "image/png");
        // A PNG file starts with one non-text byte and then the letters PNG, hence the offset of
        // 1.
        EXPECT_EQ(r.body.substr(1, 3), "PNG") << b;
    }
    // Only what a placement named, and only whole numbers in range.
    const std::uint64_t unnamed = *named.rbegin() + 1000;
    // The unnamed number is the largest one seen plus 1000, the set being sorted. It is well
    // formed, so it is refused because no placement named it and not because of its spelling.
    for (const std::string& b : {std::string("0"), std::string("-1"), std::string("1x"), std::string("99999999999999"),
                                 std::to_string(unnamed)})
        EXPECT_EQ(get("/api/bitmap", {{"b", b}}).status, 400) << b;
    EXPECT_EQ(get("/api/bitmap").status, 400);
    const auto picture = get("/api/gauge/picture", {{"gauge", "1"}, {"night", "1"}});
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.body.substr(1, 3), "PNG");
    // The gauges are 0 and 1, so 2 is the first number out of range. "1e3" is a number to a JSON
    // reader but not a plain run of digits, and is refused.
    for (const char* g : {"-1", "2", "99999999999", "1e3"}) EXPECT_EQ(get("/api/gauge/picture", {{"gauge", g}}).status, 400) << g;
}

TEST_F(ViewerTest, AGaugeRemovedFromTheLayoutIsNotReadAgain) {
    // Under ASan: the status read every removed instance's elements.
    EXPECT_EQ(post("/api/gauge/remove", R"({"id":0})").status, 200);
    // Setting a failure after the removal makes the viewer go on working with the changed panel
    // before the status is read.
    EXPECT_EQ(post("/api/failure", R"({"key":6,"active":true})").status, 200);
    EXPECT_EQ(get("/api/status").status, 200);
}

TEST_F(ViewerTest, SavingTheLayoutChangesOnlyTheMovedLineAndMindsTheDisk) {
    const json layout = json::parse(get("/api/layout").body);
    const std::string hash = layout["panels"][0]["hash"];
    // Sends both gauges each time, the switch with the values it has in the file, so the
    // voltmeter's line is the one that has a reason to change. The body names no path, which means
    // the panel's own file.
    auto save = [&](int x, bool force) {
        json body = {{"panel", 0}, {"force", force}, {"gauges", json::array()}};
        body["gauges"].push_back({{"id", 0}, {"x", x}, {"y", 10}, {"w", 200}, {"h", 200}});
        body["gauges"].push_back({{"id", 1}, {"x", 220}, {"y", 10}, {"w", 80}, {"h", 256}});
        return json::parse(post("/api/layout/save", body.dump()).body);
    };
    EXPECT_TRUE(save(30, false).contains("saved"));
    std::string expected = panel_text;
    const std::string old_line = "gauge00=veska_mainpanel!Voltmetar_Akumulatora, 10, 10, 200, 200";
    // The text replaced ends before the "// battery volts" note, so the comparison also requires
    // the save to keep that note and the spaces in front of it.
    expected.replace(expected.find(old_line), old_line.size(), "gauge00=veska_mainpanel!Voltmetar_Akumulatora, 30, 10, 200, 200");
    EXPECT_EQ(file(), expected);
    EXPECT_NE(json::parse(get("/api/layout").body)["panels"][0]["hash"], hash);

    // Someone else writes the file: the next save asks first.
    std::ofstream(panel_, std::ios::binary | std::ios::app) << "// theirs\n";
    // The body carries no hash, so the viewer must itself compare the disk with the text it last
    // read or wrote. The refused save leaves the file as the other writer left it.
    const json refused = save(40, false);
    EXPECT_EQ(refused["conflict"], true);
    EXPECT_EQ(file(), expected + "// theirs\n");
    // Forcing moves the gauge but keeps the foreign line: the edit is made in the text now on
    // disk, not in the viewer's older copy.
    EXPECT_TRUE(save(40, true).contains("saved"));
    EXPECT_NE(file().find("Voltmetar_Akumulatora, 40, 10"), std::string::npos);
    EXPECT_NE(file().find("// theirs\n"), std::string::npos);

    // A gauge left out goes from the file and the panel; later saves go on.
    json without = {{"panel", 0}, {"gauges", json::array({{{"id", 1}, {"x", 220}, {"y", 12}, {"w", 80}, {"h", 256}}})}};
    EXPECT_TRUE(json::parse(post("/api/layout/save", without.dump()).body).contains("saved"));
    EXPECT_EQ(file().find("Voltmetar_Akumulatora"), std::string::npos);
    EXPECT_EQ(json::parse(get("/api/layout").body)["gauges"].size(), 1u);
    // Index 0 is the place in this body; the gauge there still has id 1. Ids do not move up when
    // gauge 0 goes, so the page can go on using those it knows.
    without["gauges"][0]["y"] = 14;
    EXPECT_TRUE(json::parse(post("/api/layout/save", without.dump()).body).contains("saved"));
    EXPECT_NE(file().find("Acumulator_Switch, 220, 14, 80, 256"), std::string::npos);
}

// A panel as people write them: Windows-1252 text, CRLF, mixed spacing.
const char* const old_panel_text =
    "[Window Titles]\r\n"
    "Window00=Ger\xe4tebrett \x96 links\r\n"
    "[Window00]\r\n"
    "size_mm=400,300\r\n"
    "gauge00=veska_mainpanel!Voltmetar_Akumulatora,10,10   // f\xfcr Volt\r\n"
    "gauge01=veska_mainpanel!Acumulator_Switch , 220 , 10 , 80\r\n"
    "gauge02=someone_elses!Clock, 0, 200, 64, 64\r\n";

TEST_F(ViewerTest, AnOldPanelReachesThePageAndASaveChangesOnlyTheMovedLine) {
    // Not strict, because the third gauge belongs to a module that is not among the viewer's own.
    open(old_panel_text, false);
    const auto reply = get("/api/layout");
    ASSERT_EQ(reply.status, 200) << reply.body;
    const json layout = json::parse(reply.body);
    // The file's single bytes arrive as UTF-8: \xe4 becomes \xc3\xa4, and \x96, a dash in
    // Windows-1252, becomes \xe2\x80\x93.
    EXPECT_EQ(layout["panels"][0]["windows"][0]["title"], "Ger\xc3\xa4tebrett \xe2\x80\x93 links");
    EXPECT_EQ(layout["panels"][0]["encoding"], "Windows-1252");
    EXPECT_EQ(layout["panels"][0]["placeholders"][0]["name"], "someone_elses!Clock");
    // The placeholder is listed on its own and not among the gauges, so two of the file's three
    // gauge lines appear here.
    ASSERT_EQ(layout["gauges"].size(), 2u);
    // The page sends every gauge back as it shows them.
    json body = {{"panel", 0}, {"gauges", json::array()}};
    // The file gives no size for the first gauge and just a width for the second, so the sizes in
    // the layout are worked out by the viewer and may have fractions; the page sends them back
    // rounded.
    for (const json& g : layout["gauges"])
        body["gauges"].push_back({{"id", g["id"]}, {"x", g["x"]}, {"y", g["y"]}, {"w", std::lround(g["w"].get<double>())},
                                  {"h", std::lround(g["h"].get<double>())}});
    EXPECT_TRUE(json::parse(post("/api/layout/save", body.dump()).body).contains("saved"));
    // The rounded sizes match what the viewer had shown, so they must not count as a change or be
    // added to lines that had none.
    EXPECT_EQ(file(), old_panel_text) << "a save with no change writes the same bytes";
    body["gauges"][0]["x"] = 12;
    EXPECT_TRUE(json::parse(post("/api/layout/save", body.dump()).body).contains("saved"));
    std::string expected = old_panel_text;
    const std::string moved = "gauge00=veska_mainpanel!Voltmetar_Akumulatora,12,10   // f\xfcr Volt\r\n";
    // Both sides leave out the two bytes of the line end. "10" and "12" have the same length, so
    // the size of the new line also measures the old one.
    expected.replace(expected.find("gauge00="), moved.size() - 2, moved.substr(0, moved.size() - 2));
    EXPECT_EQ(file(), expected);
    // The second gauge's line ends at its width. Its new height has to be appended, and in the
    // line's own " , " spacing, for the check below to hold.
    body["gauges"][1]["w"] = 90;
    body["gauges"][1]["h"] = 300;
    EXPECT_TRUE(json::parse(post("/api/layout/save", body.dump()).body).contains("saved"));
    EXPECT_NE(file().find("gauge01=veska_mainpanel!Acumulator_Switch , 220 , 10 , 90 , 300\r\n"), std::string::npos) << file();
}

// A save writes the panel file, or a new .cfg beside it, and nothing else.
TEST_F(ViewerTest, ASaveWritesOnlyPanelFilesInThePanelsFolder) {
    const std::string before = file();
    // Sends x = 33, which differs from the panel's 10, so a save that went to the wrong file would
    // show in its text.
    auto save = [&](const std::string& path, bool force) {
        json body = {{"panel", 0}, {"path", path}, {"force", force}, {"gauges", json::array()}};
        body["gauges"].push_back({{"id", 0}, {"x", 33}, {"y", 10}, {"w", 200}, {"h", 200}});
        body["gauges"].push_back({{"id", 1}, {"x", 220}, {"y", 10}, {"w", 80}, {"h", 256}});
        return post("/api/layout/save", body.dump());
    };
    const fs::path outside = dir_ / "outside";
    fs::create_directories(outside);
    // In the right folder and with the right ending, but not a panel: the content is checked
    // before a file is replaced.
    std::ofstream(dir_ / "notes.cfg") << "not a panel\n";
    std::ofstream(outside / "victim") << "theirs\n";
    // The link's name would be accepted, yet writing through it would change a file in another
    // folder.
    fs::create_symlink(outside / "victim", dir_ / "linked.cfg");
    for (const std::string& path : {(outside / "x.cfg").string(), std::string("../x.cfg"), std::string("outside/x.cfg"),
                                    std::string("x.txt"), std::string("/dev/null"), std::string("notes.cfg"),
                                    std::string("linked.cfg")}) {
        SCOPED_TRACE(path);
        // Forcing settles a conflict over a file that may be written; it does not widen the choice
        // of files, so each path is tried both ways.
        for (bool force : {false, true}) EXPECT_EQ(save(path, force).status, 400) << save(path, force).body;
    }
    EXPECT_FALSE(fs::exists(outside / "x.cfg"));
    // Relative names are not resolved from the folder the server was started in.
    EXPECT_FALSE(fs::exists(fs::current_path() / "x.cfg"));
    EXPECT_EQ(file((dir_ / "notes.cfg").string()), "not a panel\n");
    EXPECT_EQ(file((outside / "victim").string()), "theirs\n");
    // The link must remain a link: putting a new file in its place would leave the target alone
    // and still lose the link.
    EXPECT_TRUE(fs::is_symlink(dir_ / "linked.cfg"));
    EXPECT_EQ(file(), before);
    // A panel file beside it is replaced only when asked.
    std::ofstream(dir_ / "other.cfg") << panel_text;
    EXPECT_EQ(json::parse(save("other.cfg", false).body)["conflict"], true);
    EXPECT_EQ(file((dir_ / "other.cfg").string()), panel_text);
    EXPECT_EQ(save("other.cfg", true).status, 200);
    EXPECT_NE(file((dir_ / "other.cfg").string()).find("Voltmetar_Akumulatora, 33, 10"), std::string::npos);
    EXPECT_EQ(file(), before) << "the panel itself did not change";
}

// Save as: the named file is written (a relative name from the panel's
// folder, whatever the server's), the reply names it in full, and the
// panel follows it: the next save goes there, the first file stays.
TEST_F(ViewerTest, SaveAsFollowsTheNewFile) {
    // The second folder where saves are allowed, given to the viewer as save_dir beside the
    // panel's own.
    const fs::path elsewhere = dir_ / "saves";
    fs::create_directories(elsewhere);
    bench::web::ViewerOptions o = options();
    o.save_dir = elsewhere.string();
    viewer_.reset();
    viewer_ = std::make_unique<Viewer>(o);
    viewer_->set_authority("127.0.0.1:8018");
    auto save = [&](const std::string& path, int x) {
        json body = {{"panel", 0}, {"path", path}, {"gauges", json::array()}};
        body["gauges"].push_back({{"id", 0}, {"x", x}, {"y", 10}, {"w", 200}, {"h", 200}});
        body["gauges"].push_back({{"id", 1}, {"x", 220}, {"y", 10}, {"w", 80}, {"h", 256}});
        const auto r = post("/api/layout/save", body.dump());
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body);
    };
    struct Case {
        std::string asked;  // as the user types it
        fs::path written;
    };
    // The third path is tidied before it is checked, and its upper-case ending is accepted.
    // kept.cfg comes last because the panel then follows a file in another folder; until then each
    // followed file lies in dir_, where the relative names are expected to land.
    const std::vector<Case> cases = {
        {"copy.cfg", dir_ / "copy.cfg"},
        {"./second.cfg", dir_ / "second.cfg"},
        {"saves/../third.CFG", dir_ / "third.CFG"},
        {(dir_ / "fourth.cfg").string(), dir_ / "fourth.cfg"},
        {(elsewhere / "kept.cfg").string(), elsewhere / "kept.cfg"},
    };
    // Raised before each save, twice a case, so the five cases write 41 to 50. No number is used
    // twice, and a check cannot be met by text left from an earlier save.
    int x = 40;
    fs::path followed = panel_;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // Read before the save, because the save makes the panel follow another file and this one
        // must then stay untouched.
        const std::string was = file(followed.string());
        const json r = save(c.asked, ++x);
        EXPECT_EQ(r["saved"], c.written.string());
        EXPECT_NE(file(c.written.string()).find("Voltmetar_Akumulatora, " + std::to_string(x) + ", 10"), std::string::npos);
        EXPECT_EQ(file(followed.string()), was) << "the file the panel followed before stays as it was";
        const json layout = json::parse(get("/api/layout").body);
        EXPECT_EQ(layout["panels"][0]["path"], c.written.string());
        EXPECT_EQ(layout["gauges"][0]["x"], x) << "the page is given what was saved";
        // A plain save now writes the new file.
        save("", ++x);
        // The empty path in the save just above means the file the panel follows now, which is no
        // longer the one it was opened with.
        EXPECT_NE(file(c.written.string()).find("Voltmetar_Akumulatora, " + std::to_string(x) + ", 10"), std::string::npos);
        followed = c.written;
    }
    EXPECT_EQ(file(), panel_text) << "the first panel file was never written";
    // A sub-folder of the save folder is not the save folder.
    fs::create_directories(elsewhere / "deeper");
    // Permission covers the save folder itself, so a path one level further down is refused
    // although its folder exists.
    json body = {{"panel", 0}, {"path", (elsewhere / "deeper" / "x.cfg").string()}, {"gauges", json::array()}};
    EXPECT_EQ(post("/api/layout/save", body.dump()).status, 400);
    EXPECT_FALSE(fs::exists(elsewhere / "deeper" / "x.cfg"));
}

// Reload re-reads the panel file as it is on disk now.
TEST_F(ViewerTest, ReloadReadsThePanelFileAgain) {
    std::string changed = panel_text;
    // 16 is the length of "10, 10, 200, 200", the first gauge's whole rectangle.
    changed.replace(changed.find("10, 10, 200, 200"), 16, "55, 10, 200, 200");
    std::ofstream(panel_, std::ios::binary | std::ios::trunc) << changed;
    // The change on disk alone does not reach the layout; it waits for the reload.
    EXPECT_EQ(json::parse(get("/api/layout").body)["gauges"][0]["x"], 10);
    const auto r = post("/api/layout/reload", "{}");
    ASSERT_EQ(r.status, 200) << r.body;
    const json layout = json::parse(get("/api/layout").body);
    EXPECT_EQ(layout["gauges"][0]["x"], 55);
    // A save after the reload is no conflict: the page has what the disk has.
    json body = {{"panel", 0}, {"gauges", json::array()}};
    // The gauges are numbered by their lines again after the reload, so id 0 is still the
    // voltmeter.
    body["gauges"].push_back({{"id", 0}, {"x", 60}, {"y", 10}, {"w", 200}, {"h", 200}});
    body["gauges"].push_back({{"id", 1}, {"x", 220}, {"y", 10}, {"w", 80}, {"h", 256}});
    EXPECT_TRUE(json::parse(post("/api/layout/save", body.dump()).body).contains("saved"));
    EXPECT_NE(file().find("Voltmetar_Akumulatora, 60, 10"), std::string::npos);
}

TEST_F(ViewerTest, AGaugeIsAddedOnlyFromTheModulesFolder) {
    // A full path to a module in the right folder. It is refused for its form, as are the relative
    // path and the drive prefix: what is asked for is a bare name.
    const std::string elsewhere = (fs::path(MODULE_DIR) / "veska_mainpanel").string();
    for (const std::string& module : {elsewhere, std::string("../gauges/veska_mainpanel"), std::string("C:veska_mainpanel")}) {
        const json body = {{"panel", 0}, {"window", 0}, {"module", module}, {"gauge", "Kompas"}};
        const auto r = post("/api/gauge/add", body.dump());
        EXPECT_EQ(r.status, 400) << module << ": " << r.body;
        EXPECT_NE(r.body.find("is not a module name"), std::string::npos) << r.body;
    }
    // The name is matched without regard to case.
    const json ok = {{"panel", 0}, {"window", 0}, {"module", "Veska_MainPanel"}, {"gauge", "Kompas"}};
    EXPECT_EQ(post("/api/gauge/add", ok.dump()).status, 200);
}

TEST_F(ViewerTest, ASizeTheFileCannotHoldIsRefused) {
    // A zero width, a zero height, a negative width and a height too large.
    for (const auto& [w, h] : {std::pair{0, 200}, {200, 0}, {-5, 200}, {200, 99999}}) {
        json body = {{"panel", 0}, {"gauges", json::array({{{"id", 0}, {"x", 10}, {"y", 10}, {"w", w}, {"h", h}}})}};
        EXPECT_EQ(post("/api/layout/save", body.dump()).status, 400) << w << "x" << h;
    }
    // The bodies list gauge 0 alone, so a save let through would also have dropped the switch's
    // line. The unchanged text shows that nothing was written, not even in part.
    EXPECT_EQ(file(), panel_text);
}

TEST_F(ViewerTest, TheSimulationKeepsItsOwnClock) {
    // No request is made between the two readings, so the frames advance by the viewer's own doing
    // and not because a page asks.
    const auto first = viewer_->frames();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_GT(viewer_->frames(), first);
    EXPECT_EQ(post("/api/time", R"({"action":"pause"})").status, 200);
    // Gives a frame already under way time to finish before the count is taken as the paused one.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto held = viewer_->frames();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(viewer_->frames(), held);
    EXPECT_EQ(post("/api/time", R"({"action":"step","frames":3})").status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Exactly three: the step runs the frames asked for and leaves the simulation paused.
    EXPECT_EQ(viewer_->frames(), held + 3);
}

// A free UDP port on loopback, for a stream the test sends itself.
std::uint16_t free_udp_port() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    // The zeroed address leaves the port at 0, which asks the system to pick a free one;
    // getsockname then tells which it was. The socket is closed again so that the viewer can bind
    // that port itself.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

// FlightGear's stream reaches the gauges, and the status says live, then
// stale when it stops: a held reading is never shown as live.
TEST(ViewerFlightGear, TheStreamDrivesTheAircraftAndItsStatusNeverLies) {
    // This test stands outside the fixture, so it makes and removes a folder of its own, under a
    // different name.
    const fs::path dir = fs::temp_directory_path() / ("viewer_fg_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string panel = (dir / "panel.cfg").string();
    std::ofstream(panel, std::ios::binary) << panel_text;
    const std::uint16_t port = free_udp_port();
    bench::web::ViewerOptions o;
    o.module_dir = MODULE_DIR;
    o.panel_files = {panel};
    o.strict = true;
    o.flightgear = "127.0.0.1:" + std::to_string(port);
    auto viewer = std::make_unique<Viewer>(o);
    viewer->set_authority("127.0.0.1:8018");
    auto status = [&] {
        HttpRequest r{"GET", "/api/status", {}, {{"host", "127.0.0.1:8018"}}, ""};
        return nlohmann::json::parse(viewer->handle(r).body).at("flightgear");
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the first frames publish a status
    // Before the first datagram the state is "waiting", which a page can tell apart from a stream
    // that ran and then stopped.
    EXPECT_EQ(status().at("state"), "waiting");

    // One sample in a right bank of 20 degrees, as FlightGear sends it.
    std::vector<double> v(bench::flightgear::protocol_fields().size(), 0.0);
    // Finds a value's place by its field name, so the sample stays right if the protocol's order
    // changes. The name must be one of the fields: for an unknown one the result is the size of v,
    // one past its end.
    const auto index = [](const char* f) {
        const auto& names = bench::flightgear::protocol_fields();
        return static_cast<std::size_t>(std::find(names.begin(), names.end(), f) - names.begin());
    };
    v[index("time_s")] = 10;
    v[index("roll_deg")] = 20;
    v[index("airspeed_kt")] = 80;
    std::string line;
    // One line of comma-separated decimals in protocol order. Fields not set above go out as
    // 0.000000, so the number of values is right.
    for (std::size_t i = 0; i < v.size(); ++i) line += (i ? "," : "") + std::to_string(v[i]);
    line += "\n";
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Datagrams with bytes that are not UTF-8 are bad data, said so in a
    // status the page can still read (their bytes escaped).
    const std::string garbage = "10,\xff\xfe\xc3\n";
    for (int i = 0; i < 3; ++i) ::sendto(fd, garbage.data(), garbage.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const auto bad = status();
    EXPECT_EQ(bad.at("state"), "bad data") << bad.dump();
    // The raw bytes would make the status invalid JSON, so the message has to carry them as the
    // visible text \xFF\xFE.
    EXPECT_NE(bad.at("message").get<std::string>().find("\\xFF\\xFE"), std::string::npos) << bad.dump();
    ::sendto(fd, line.data(), line.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const auto live = status();
    EXPECT_EQ(live.at("state"), "live") << live.dump();
    // The 20 degrees sent as a right bank come back as -20, because the viewer's sign runs the
    // other way. The state also has to recover from "bad data" with a single good line.
    EXPECT_DOUBLE_EQ(live.at("bank_deg").get<double>(), -20);  // left wing down positive
    // Long enough without a datagram for the last reading to count as old. The state must then
    // change by itself, since nothing arrives to prompt it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    const auto stale = status();
    EXPECT_EQ(stale.at("state"), "stale") << stale.dump();
    EXPECT_NE(stale.at("message").get<std::string>().find("no data from FlightGear"), std::string::npos);
    // Closes the viewer before its panel folder is deleted.
    viewer.reset();
    fs::remove_all(dir);
}

}  // namespace
