// Every gauge of every module, installed on one host, driven by the input:
// hostile values in every variable the modules read (NaN, infinities,
// huge, tiny, negative zero, integers at their limits, raw bit patterns),
// clicks on every mouse area, services, failures, windows, and gauges
// killed and installed again, with frames between. The host redraws no
// pictures here; what is checked is that no module, and no step of the
// element engine, reads or writes out of bounds, converts out of range or
// crashes, whatever the simulator hands it.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bench/flight.h"
#include "bench/host.h"
#include "bench/module_folder.h"

namespace {

using bench::GaugeInstance;
using bench::Host;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint32_t word() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return v;
    }
    double raw_double() {
        std::uint64_t bits = word();
        bits |= static_cast<std::uint64_t>(word()) << 32;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // A value a simulator could hand a gauge on its worst day.
    double hostile() {
        static const double special[] = {
            std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max(),
            -std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(), -0.0, 0.0, 1e9, -1e9,
            1e300, -1e300, 2147483647.0, 2147483648.0, -2147483649.0, 4294967296.0, 65536.0, 0.5, -1.0, 360.0, 1e-300};
        const std::uint8_t pick = byte();
        if (pick < 160) return special[pick % (sizeof special / sizeof special[0])];
        if (pick < 224) return static_cast<double>(static_cast<std::int32_t>(word()));
        return raw_double();
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

struct Installed {
    bench::LoadedModule* module;
    std::string name;
    GaugeInstance* instance;
};

struct World {
    std::unique_ptr<Host> host;
    std::vector<Installed> gauges;
    std::vector<bench::SimVariable> variables;
    std::uint64_t runs = 0;

    void build() {
        gauges.clear();
        host.reset();  // one bench host at a time
        host = std::make_unique<Host>();
        host->hold_time(false);
        // Every module the build made (its manifest): each must load and
        // offer gauges, however many modules and gauges there are.
        const auto modules = bench::read_module_manifest(GAUGE_MODULE_MANIFEST);
        if (!modules || modules->empty()) __builtin_trap();
        for (const std::string& m : *modules) {
            bench::LoadedModule& module =
                host->load(std::string(GAUGE_MODULE_DIR) + "/" + bench::module_file_name(m), bench::LoadMode::fresh_copy);
            if (module.gauges().empty()) __builtin_trap();
            for (GAUGEHDR* g : module.gauges()) gauges.push_back({&module, g->gauge_name, &host->install(module, g->gauge_name)});
        }
    }
    void reinstall() {
        for (Installed& g : gauges) {
            host->kill(*g.instance);
            g.instance = &host->install(*g.module, g.name);
        }
    }
};

World& world() {
    static World* w = [] {
        auto* made = new World;
        made->variables = bench::sim_variables();
        made->build();
        return made;
    }();
    return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& w = world();
    // Every thousand inputs each gauge is killed and installed afresh, so
    // that what one input leaves behind reaches the next few but no state
    // grows for the whole run. The modules stay loaded: they carry the
    // fuzzer's coverage counters, which it reads to the end.
    if (++w.runs % 1000 == 0) w.reinstall();
    Host& host = *w.host;
    Input in(data, size);
    for (int step = 0; step < 256 && !in.empty(); ++step) {
        const std::uint8_t op = in.byte();
        Installed& g = w.gauges[in.byte() % w.gauges.size()];
        switch (op % 10) {
        case 0:
        case 1: {  // a variable the modules read
            const bench::SimVariable& v = w.variables[in.byte() % w.variables.size()];
            if (v.kind == bench::SimVariable::Kind::token) host.aircraft().set(v.id, in.hostile());
            else host.aircraft().set_aircraft_var(v.id, v.units_name, 0, in.hostile());
            break;
        }
        case 2:  // any token, as raw bits
            host.aircraft().set_bits(in.word() % 1200, in.word());
            break;
        case 3:
            host.frame(1 + in.byte() % 4);
            break;
        case 4: {  // a click on one of the gauge's areas, or anywhere
            const std::vector<bench::MouseArea> areas = g.instance->mouse_areas();
            const std::uint8_t how = in.byte();
            int x = static_cast<std::int8_t>(in.byte()) * 4, y = static_cast<std::int8_t>(in.byte()) * 4;
            if (!areas.empty() && (how & 1) == 0) {
                const MOUSERECT* r = areas[in.byte() % areas.size()].record;
                x = r->x + r->width / 2;
                y = r->y + r->height / 2;
            }
            if ((how & 6) == 0) host.press(*g.instance, x, y), host.frame(1 + in.byte() % 8), host.release();
            else if ((how & 6) == 2) host.drag(*g.instance, x, y);
            else host.click(*g.instance, x, y, (how & 8) != 0 ? bench::MouseButton::right : bench::MouseButton::left);
            (void)host.tooltip(*g.instance);
            break;
        }
        case 5:  // a service the simulator sends while the gauge is shown
            host.send_service(*g.instance, 6 + in.byte() % 6, in.word());
            break;
        case 6:  // killed and installed again
            host.kill(*g.instance);
            g.instance = &host.install(*g.module, g.name);
            break;
        case 7:
            host.aircraft().set_failure(in.byte() % 64, (in.byte() & 1) != 0);
            break;
        case 8:
            host.toggle_window(in.byte() % 2 == 0 ? 0 : 20000 + in.byte() % 8);
            break;
        default:
            host.refresh(*g.instance);
            break;
        }
    }
    host.frame();
    return 0;
}
