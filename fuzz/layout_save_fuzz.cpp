// The layout editor's save over request bodies of any bytes, in a folder
// of this process's own: a copy of a panel file with gauges in three
// windows. A save is refused with a message, or what it writes reads back
// as a panel file; nothing but a .cfg beside the panel is ever written.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/panel_config.h"
#include "bench/web/viewer.h"
#include "fuzz_viewer.h"

namespace {

namespace fs = std::filesystem;

const char* const panel_text =
    "\xEF\xBB\xBF// A panel as an aircraft's author might write it\r\n"
    "[Window Titles]\r\nWindow00=Main  Panel\r\nWindow01=Caf\xE9 radio\r\n\r\n"
    "[Window00]\r\nsize_mm=400,300\r\nvisible=1 ; main\r\n"
    "gauge00=veska_mainpanel!Voltmetar_Akumulatora,10,10,200,200\r\n"
    "gauge01 = veska_mainpanel!Acumulator_Switch, 220, 10\r\n"
    "gauge02=nobody!Unknown_Gauge, 300, 200, 50, 50,\r\n\r\n"
    "[Window01]\r\nsize_mm=200\r\nident=RADIO_STACK_PANEL\r\n"
    "gauge00=veska_mainpanel!Acumulator_Switch,\t5, 5, 40.5, , param\r\n";

fs::path folder;  // the viewer's, with its one panel file

bench::web::Viewer& viewer() {
    return fuzz::viewer_once("layout-save-fuzz", [](const fs::path& made, bench::web::ViewerOptions& options) {
        folder = made;
        options.panel_files = {(folder / "panel.cfg").string()};
        std::ofstream(options.panel_files[0], std::ios::binary) << panel_text;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bench::web::Viewer& v = viewer();
    const bench::web::HttpRequest request{"POST",
                                          "/api/layout/save",
                                          {},
                                          {{"host", "127.0.0.1:8018"},
                                           {"origin", "http://127.0.0.1:8018"},
                                           {"content-type", "application/json"}},
                                          std::string(reinterpret_cast<const char*>(data), size)};
    const bench::web::HttpReply reply = v.handle(request);
    if (reply.status < 100 || reply.status > 599) __builtin_trap();
    if (reply.status != 200) return 0;
    const nlohmann::json answer = nlohmann::json::parse(reply.body, nullptr, false);
    if (!answer.is_object() || !answer.contains("saved")) return 0;
    const fs::path saved = answer["saved"].get<std::string>();
    // Only beside the panel, and only a panel file.
    if (fs::weakly_canonical(saved).parent_path() != fs::weakly_canonical(folder)) __builtin_trap();
    if (saved.extension() != ".cfg" && saved.extension() != ".CFG") __builtin_trap();
    try {
        (void)bench::read_panel_config(saved.string());
    } catch (const bench::PanelConfigError&) {
        __builtin_trap();  // the editor wrote what the reader refuses
    }
    // The next input starts from the panel as it was, the viewer on it.
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename() != "panel.cfg") fs::remove_all(e.path());
    std::ofstream(folder / "panel.cfg", std::ios::binary | std::ios::trunc) << panel_text;
    bench::web::HttpRequest reload = request;
    reload.path = "/api/layout/reload";
    reload.body = R"({"force": true})";
    (void)v.handle(reload);
    return 0;
}
