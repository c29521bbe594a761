// The viewer's request handling, without a network: who may change
// anything, what a bad request gets, and what the layout editor writes.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "bench/flightgear.h"
#include "bench/web/viewer.h"

namespace {

namespace fs = std::filesystem;
using bench::web::HttpRequest;
using bench::web::Viewer;
using json = nlohmann::json;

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

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("viewer_test_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        panel_ = (dir_ / "panel.cfg").string();
        std::ofstream(panel_, std::ios::binary) << panel_text;
        bench::web::ViewerOptions o;
        o.module_dir = MODULE_DIR;
        o.panel_files = {panel_};
        o.strict = true;
        viewer_ = std::make_unique<Viewer>(o);
        viewer_->set_authority("127.0.0.1:8018");
    }
    void TearDown() override {
        viewer_.reset();
        fs::remove_all(dir_);
    }

    bench::web::HttpReply get(const std::string& path, const std::map<std::string, std::string>& query = {}) {
        HttpRequest r{"GET", path, query, {{"host", "127.0.0.1:8018"}}, ""};
        return viewer_->handle(r);
    }
    bench::web::HttpReply post(const std::string& path, const std::string& body,
                               std::map<std::string, std::string> headers = {{"host", "127.0.0.1:8018"},
                                                                             {"origin", "http://127.0.0.1:8018"},
                                                                             {"content-type", "application/json"}}) {
        HttpRequest r{"POST", path, {}, std::move(headers), body};
        return viewer_->handle(r);
    }
    std::string file() const {
        std::ifstream in(panel_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    std::string panel_;
    std::unique_ptr<Viewer> viewer_;
};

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
    EXPECT_EQ(get("/api/time", {{"action", "pause"}}).status, 405);
    EXPECT_EQ(get("/api/status").status, 200);
    HttpRequest rebound{"GET", "/api/layout", {}, {{"host", "attacker.test"}}, ""};
    EXPECT_EQ(viewer_->handle(rebound).status, 421);
}

TEST_F(ViewerTest, BadRequestsAreAnsweredNotObeyed) {
    for (const char* body : {"", "[1]", "{", R"({"action":"fly"})", R"({"action":"speed","speed":9})",
                             R"({"action":"speed","speed":"fast"})"})
        EXPECT_EQ(post("/api/time", body).status, 400) << body;
    EXPECT_EQ(post("/api/mouse", R"({"action":"click","gauge":99,"x":1,"y":1})").status, 400);
    EXPECT_EQ(post("/api/mouse", R"({"action":"click","gauge":-1,"x":1,"y":1})").status, 400);
    EXPECT_EQ(post("/api/variable", R"({"name":"no_such_variable","value":1})").status, 400);
    EXPECT_EQ(post("/api/window", R"({"ident":12345,"visible":false})").status, 400);
    EXPECT_EQ(get("/api/tooltip", {{"gauge", "1x"}}).status, 400);
    EXPECT_EQ(get("/api/background", {{"panel", "0"}, {"window", "7"}}).status, 400);
    EXPECT_EQ(get("/api/sound", {{"n", "5"}}).status, 404);
    EXPECT_EQ(get("/no/such/page").status, 404);
}

TEST_F(ViewerTest, AClickReachesTheGaugeAndTheTooltipShowsIt) {
    const json layout = json::parse(get("/api/layout").body);
    ASSERT_EQ(layout["gauges"].size(), 2u);
    const json& sw = layout["gauges"][1];
    EXPECT_EQ(sw["gauge"], "Acumulator_Switch");
    const json& area = sw["areas"][0];
    const auto click = post("/api/mouse", json{{"action", "click"}, {"gauge", sw["id"]}, {"x", area["x"].get<int>() + 2},
                                               {"y", area["y"].get<int>() + 2}}.dump());
    EXPECT_EQ(click.status, 200);
    EXPECT_EQ(json::parse(click.body)["taken"], true);
    std::string tip;
    // The needle and its tooltip follow within a few frames.
    for (int i = 0; i < 100; ++i) {
        tip = json::parse(get("/api/tooltip", {{"gauge", "0"}}).body)["tooltip"].get<std::string>();
        if (tip.find("Voltage: 0 V") == std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(tip.find("Acumulator Voltage:"), std::string::npos) << tip;
    EXPECT_EQ(tip.find("Voltage: 0 V"), std::string::npos) << tip;
}

TEST_F(ViewerTest, AGaugeRemovedFromTheLayoutIsNotReadAgain) {
    // Under ASan: the status read every removed instance's elements.
    EXPECT_EQ(post("/api/gauge/remove", R"({"id":0})").status, 200);
    EXPECT_EQ(post("/api/failure", R"({"key":6,"active":true})").status, 200);
    EXPECT_EQ(get("/api/status").status, 200);
}

TEST_F(ViewerTest, SavingTheLayoutChangesOnlyTheMovedLineAndMindsTheDisk) {
    const json layout = json::parse(get("/api/layout").body);
    const std::string hash = layout["panels"][0]["hash"];
    auto save = [&](int x, bool force) {
        json body = {{"panel", 0}, {"force", force}, {"gauges", json::array()}};
        body["gauges"].push_back({{"id", 0}, {"x", x}, {"y", 10}, {"w", 200}, {"h", 200}});
        body["gauges"].push_back({{"id", 1}, {"x", 220}, {"y", 10}, {"w", 80}, {"h", 256}});
        return json::parse(post("/api/layout/save", body.dump()).body);
    };
    EXPECT_TRUE(save(30, false).contains("saved"));
    std::string expected = panel_text;
    const std::string old_line = "gauge00=veska_mainpanel!Voltmetar_Akumulatora, 10, 10, 200, 200";
    expected.replace(expected.find(old_line), old_line.size(), "gauge00=veska_mainpanel!Voltmetar_Akumulatora, 30, 10, 200, 200");
    EXPECT_EQ(file(), expected);
    EXPECT_NE(json::parse(get("/api/layout").body)["panels"][0]["hash"], hash);

    // Someone else writes the file: the next save asks first.
    std::ofstream(panel_, std::ios::binary | std::ios::app) << "// theirs\n";
    const json refused = save(40, false);
    EXPECT_EQ(refused["conflict"], true);
    EXPECT_EQ(file(), expected + "// theirs\n");
    EXPECT_TRUE(save(40, true).contains("saved"));
    EXPECT_NE(file().find("Voltmetar_Akumulatora, 40, 10"), std::string::npos);
    EXPECT_NE(file().find("// theirs\n"), std::string::npos);

    // A gauge left out goes from the file and the panel; later saves go on.
    json without = {{"panel", 0}, {"gauges", json::array({{{"id", 1}, {"x", 220}, {"y", 12}, {"w", 80}, {"h", 256}}})}};
    EXPECT_TRUE(json::parse(post("/api/layout/save", without.dump()).body).contains("saved"));
    EXPECT_EQ(file().find("Voltmetar_Akumulatora"), std::string::npos);
    EXPECT_EQ(json::parse(get("/api/layout").body)["gauges"].size(), 1u);
    without["gauges"][0]["y"] = 14;
    EXPECT_TRUE(json::parse(post("/api/layout/save", without.dump()).body).contains("saved"));
    EXPECT_NE(file().find("Acumulator_Switch, 220, 14, 80, 256"), std::string::npos);
}

TEST_F(ViewerTest, TheSimulationKeepsItsOwnClock) {
    const auto first = viewer_->frames();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_GT(viewer_->frames(), first);
    EXPECT_EQ(post("/api/time", R"({"action":"pause"})").status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto held = viewer_->frames();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(viewer_->frames(), held);
    EXPECT_EQ(post("/api/time", R"({"action":"step","frames":3})").status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(viewer_->frames(), held + 3);
}

// A free UDP port on loopback, for a stream the test sends itself.
std::uint16_t free_udp_port() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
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
    EXPECT_EQ(status().at("state"), "waiting");

    // One sample in a right bank of 20 degrees, as FlightGear sends it.
    std::vector<double> v(bench::flightgear::protocol_fields().size(), 0.0);
    const auto index = [](const char* f) {
        const auto& names = bench::flightgear::protocol_fields();
        return static_cast<std::size_t>(std::find(names.begin(), names.end(), f) - names.begin());
    };
    v[index("time_s")] = 10;
    v[index("roll_deg")] = 20;
    v[index("airspeed_kt")] = 80;
    std::string line;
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
    EXPECT_NE(bad.at("message").get<std::string>().find("\\xFF\\xFE"), std::string::npos) << bad.dump();
    ::sendto(fd, line.data(), line.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const auto live = status();
    EXPECT_EQ(live.at("state"), "live") << live.dump();
    EXPECT_DOUBLE_EQ(live.at("bank_deg").get<double>(), -20);  // left wing down positive
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    const auto stale = status();
    EXPECT_EQ(stale.at("state"), "stale") << stale.dump();
    EXPECT_NE(stale.at("message").get<std::string>().find("no data from FlightGear"), std::string::npos);
    viewer.reset();
    fs::remove_all(dir);
}

}  // namespace
