#include "bench/host.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "bench/records.h"
#include "bench/remote_module.h"
#include "gauge/helpers.h"

namespace bench {

namespace {

// The table's functions take no host argument, so they reach it through this pointer. The
// constructor sets it and the destructor clears it, which is why two hosts cannot exist at once.
Host* active_host = nullptr;

// Names the gauge whose code runs for as long as it runs; calls nest (a
// service that asks for its element list's update).
class Calling {
public:
    Calling(Host::Caller& slot, const GaugeInstance* gauge, bool mouse) : slot_(slot), saved_(slot) { slot = {gauge, mouse}; }
    ~Calling() { slot_ = saved_; }
    Calling(const Calling&) = delete;
    Calling& operator=(const Calling&) = delete;

private:
    Host::Caller& slot_;
    Host::Caller saved_;
};

constexpr double degrees_per_radian = 57.29577951308232;

// --- the PANELS table: each entry forwards to the active host ---------------

std::int32_t FSAPI panels_query(ELEMENT_HEADER* root) { return Host::current().element_list_service("query", root, 0); }
// The element-list entries differ in the operation name they pass on; those without an argument of
// their own pass 0.
std::int32_t FSAPI panels_install(ELEMENT_HEADER* root, std::uint32_t arg) {
    return Host::current().element_list_service("install", root, arg);
}
std::int32_t FSAPI panels_initialize(ELEMENT_HEADER* root) {
    return Host::current().element_list_service("initialize", root, 0);
}
std::int32_t FSAPI panels_update(ELEMENT_HEADER* root) { return Host::current().element_list_service("update", root, 0); }
std::int32_t FSAPI panels_generate(ELEMENT_HEADER* root, std::uint32_t arg) {
    return Host::current().element_list_service("generate", root, arg);
}
std::int32_t FSAPI panels_plot(ELEMENT_HEADER* root) { return Host::current().element_list_service("plot", root, 0); }
std::int32_t FSAPI panels_erase(ELEMENT_HEADER* root) { return Host::current().element_list_service("erase", root, 0); }
std::int32_t FSAPI panels_kill(ELEMENT_HEADER* root) { return Host::current().element_list_service("kill", root, 0); }
std::int32_t FSAPI panels_window_toggle(std::uint32_t ident) { return Host::current().toggle_window(ident); }
std::int32_t FSAPI panels_trigger_key_event(std::uint32_t id, std::uint32_t value) {
    return Host::current().trigger_key_event(id, value);
}
// Modules read variables through this several times a frame: straight to
// the aircraft's store, as Host::lookup_var does.
void FSAPI panels_lookup_var(MODULE_VAR* var) {
    const SimulatedAircraft& aircraft = Host::current().aircraft();
    var->var_old = var->var_value;
    var->var_value = aircraft.raw(var->id);
}
std::int32_t FSAPI panels_close_window(std::uint32_t ident) { return Host::current().close_window(ident); }
std::uint32_t FSAPI panels_get_units_enum(const char* name) {
    // A null name becomes an empty one, because a std::string must not be built from a null
    // pointer.
    return Host::current().aircraft().units_id(name == nullptr ? "" : name);
}
FLOAT64 FSAPI panels_aircraft_varget(std::uint32_t id, std::uint32_t units, std::uint32_t index) {
    return Host::current().aircraft().aircraft_var(id, units, index);
}

using records::Overloaded;

// The angle of each calibration point about the needle's pivot, clockwise
// from +x in screen coordinates, unwrapped so that it never decreases.
std::vector<std::pair<FLOAT64, FLOAT64>> calibration_angles(const ELEMENT_NEEDLE_RECORD* needle) {
    std::vector<std::pair<FLOAT64, FLOAT64>> table;
    const PIXPOINT pivot = needle->header.position;
    // Lower than any angle, though the i > 0 test already spares the first point from unwrapping.
    FLOAT64 previous = -1e300;
    for (std::uint32_t i = 0; i < needle->nonlinearity_entries; ++i) {
        const NONLINEARITY& p = needle->nonlinearity_table[i];
        // Screen y grows downwards, so a positive atan2 angle turns clockwise as seen.
        FLOAT64 angle = std::atan2(static_cast<double>(p.point.y - pivot.y), static_cast<double>(p.point.x - pivot.x)) *
                        degrees_per_radian;
        if (i > 0)
            while (angle < previous) angle += 360;
        // Example: raw angles 135, -135 and 45 become 135, 225 and 405, so a needle sweeps on
        // through the gap at 180 instead of swinging back.
        previous = angle;
        table.emplace_back(p.value, angle);
    }
    return table;
}

// Linear between neighbouring points; beyond the ends, the end point.
FLOAT64 interpolate(const std::vector<std::pair<FLOAT64, FLOAT64>>& table, FLOAT64 value) {
    if (table.empty()) return value;
    // Written as a negation so that a NaN, which fails every comparison, also ends at the first
    // point.
    if (!(value > table.front().first)) return table.front().second;
    if (value >= table.back().first) return table.back().second;
    for (std::size_t i = 1; i < table.size(); ++i) {
        const auto& [v1, a1] = table[i];
        // The first point at or above the value closes the segment. With ascending values v0 is
        // below it, so v1 - v0 is not zero. Between (100, 225) and (200, 405), a value of 150
        // gives 225 + 180 * 50 / 100 = 315.
        if (value <= v1) {
            const auto& [v0, a0] = table[i - 1];
            return a0 + (a1 - a0) * (value - v0) / (v1 - v0);
        }
    }
    return table.back().second;
}

// The action of the first active failure an element lists.
std::uint32_t active_failure_action(const ELEMENT_HEADER* e, const SimulatedAircraft& aircraft) {
    // The list ends at a zero key. Its order is the priority when several of its failures are
    // active.
    for (const FAILURE_RECORD* f = e->failure_records; f != nullptr && f->key != 0; ++f)
        if (aircraft.failure_active(f->key)) return f->action;
    return FAIL_ACTION_NONE;
}

// Replaces the first "%1!d!" with a whole number, as the Windows message
// insert does.
std::string insert_argument(const std::string& text, FLOAT64 value) {
    const std::string placeholder = "%1!d!";
    const auto at = text.find(placeholder);
    if (at == std::string::npos) return text;
    return text.substr(0, at) + std::to_string(gauge::trunc_to_int(value)) + text.substr(at + placeholder.size());
}

void refresh_var(const SimulatedAircraft& aircraft, MODULE_VAR& v) {
    // Id 0 marks an unused variable slot, which keeps its contents.
    if (v.id != 0) {
        v.var_old = v.var_value;
        v.var_value = aircraft.raw(v.id);
    }
}

// Where an element's values come from. Here: its source variables
// refreshed from the aircraft, then its update callbacks called.
struct CalledHere {
    const SimulatedAircraft& aircraft;
    void refresh(MODULE_VAR& v) const { refresh_var(aircraft, v); }
    template <typename Callback, typename Record>
    FLOAT64 value(MODULE_VAR& source, Callback callback, Record* record) const {
        if (callback != nullptr) return callback(record);
        return source.id != 0 ? source.var_value.n : 0.0;
    }
    FLOAT64 text(ElementState& s, ELEMENT_STRING_RECORD* str) const {
        for (MODULE_VAR& v : str->source_var) refresh_var(aircraft, v);
        // The buffer is the host's: each instance has its own, handed to
        // the callback through the element's text field.
        str->string = s.text_buffer.data();
        const FLOAT64 v = str->update_cb != nullptr ? str->update_cb(str) : 0.0;
        s.text_buffer.back() = '\0';
        return v;
    }
};

// A module run by the gauge runner: the runner refreshed the sources and
// called the callbacks in one run of calls; here are their values, in
// turn, and the text is in the element's buffer already.
struct CalledInRunner {
    const FLOAT64*& next;
    void refresh(MODULE_VAR&) const {}
    template <typename Callback, typename Record>
    FLOAT64 value(MODULE_VAR&, Callback, Record*) const {
        return *next++;
    }
    FLOAT64 text(ElementState& s, ELEMENT_STRING_RECORD*) const {
        s.text_buffer.back() = '\0';
        return *next++;
    }
};

// A string element, apart: its text copy would weigh on every other
// element's refresh.
template <typename Values>
[[gnu::noinline]] void refresh_string(const Values& values, ElementState& s, ELEMENT_STRING_RECORD* str, bool freeze,
                                      bool zero) {
    const FLOAT64 v = values.text(s, str);
    if (freeze) return;
    s.value = zero ? 0 : v;
    s.text.assign(s.text_buffer.data());  // into the string's own room
}

// One element: refresh its source variables, call its update callbacks,
// derive what is drawn. File-local so that the frame's loop over the
// elements compiles into one piece; without an active failure anywhere
// (`Failures` false) the failure actions drop out.
template <bool Failures, typename Values>
[[gnu::always_inline]] inline void refresh_element(const SimulatedAircraft& aircraft, ElementState& s, const Values& values) {
    ELEMENT_HEADER* e = s.element;
    const std::uint32_t action = Failures ? active_failure_action(e, aircraft) : FAIL_ACTION_NONE;
    // A frozen element keeps what it showed; its callbacks still run so
    // that the values the module stores for other gauges stay live.
    const bool freeze = action == FAIL_ACTION_FREEZE && s.refreshed;
    const bool zero = action == FAIL_ACTION_ZERO;
    auto refresh = [&](MODULE_VAR& v) { values.refresh(v); };
    auto value_of = [&](MODULE_VAR& source, auto callback, auto* record) -> FLOAT64 {
        return values.value(source, callback, record);
    };

    records::visit(e, Overloaded{
        [&](ELEMENT_NEEDLE_RECORD& n) {
            refresh(n.source_var);
            FLOAT64 v = value_of(n.source_var, n.update_cb, &n);
            if (freeze) return;
            if (zero) v = 0;
            // The same value on a needle that stands at its target draws the
            // same angle: nothing to derive.
            if (s.refreshed && !s.frozen && v == s.value && s.needle_angle == s.needle_target) return;
            s.value = v;
            const FLOAT64 target = s.calibration.empty() ? v : interpolate(s.calibration, v);
            s.needle_target = target;
            if (n.max_degrees_per_tick != 0 && s.refreshed) {
                const FLOAT64 limit = n.max_degrees_per_tick;
                s.needle_angle += gauge::clamp_between(target - s.needle_angle, -limit, limit);
            } else {
                s.needle_angle = target;
            }
        },
        [&](auto& icon) requires records::is_icon<std::remove_reference_t<decltype(icon)>> {
            refresh(icon.source_var);
            FLOAT64 v = value_of(icon.source_var, icon.update_cb, &icon);
            if (freeze) return;
            if (zero) v = 0;
            s.value = v;
            s.icon_image = gauge::trunc_to_int(v);
        },
        [&](ELEMENT_SPRITE_RECORD& sp) {
            refresh(sp.x.source_var);
            refresh(sp.y.source_var);
            refresh(sp.rotation.source_var);
            FLOAT64 x = value_of(sp.x.source_var, sp.update_x, &sp);
            FLOAT64 y = value_of(sp.y.source_var, sp.update_y, &sp);
            FLOAT64 r = value_of(sp.rotation.source_var, sp.update_rotation, &sp);
            if (freeze) return;
            if (zero) x = y = r = 0;
            s.sprite_x_value = x;
            s.sprite_y_value = y;
            s.sprite_rotation_value = r;
            s.sprite_shift_x = x * sp.x.scale;
            s.sprite_shift_y = y * sp.y.scale;
            s.sprite_rotation_deg = r * sp.rotation.scale;
            // The values move the window, so the picture goes the other way.
            s.sprite_centre_x = e->offset.x - s.sprite_shift_x;
            s.sprite_centre_y = e->offset.y - s.sprite_shift_y;
            s.sprite_picture_turn_deg = -s.sprite_rotation_deg;
            s.value = r;
        },
        [&](ELEMENT_MOVING_IMAGE_RECORD& m) {
            refresh(m.x.source_var);
            refresh(m.y.source_var);
            FLOAT64 x = value_of(m.x.source_var, m.update_x, &m);
            FLOAT64 y = value_of(m.y.source_var, m.update_y, &m);
            if (freeze) return;
            if (zero) x = y = 0;
            s.moving_x = x;
            s.moving_y = y;
            s.value = x;
        },
        [&](ELEMENT_STRING_RECORD& str) { refresh_string(values, s, &str, freeze, zero); },
        [](auto&) {},  // a static image, or a kind the bench does not draw
    });
    s.frozen = freeze;
    s.refreshed = true;
}

}  // namespace

// ---------------------------------------------------------------------------

std::uint32_t ElementState::shown_bitmap() const {
    if (hidden()) return 0;
    if (kind() == ELEMENT_ICON) {
        const std::uint32_t count = records::visit(element, Overloaded{
            [](const auto& icon) -> std::uint32_t requires records::is_icon<std::remove_reference_t<decltype(icon)>> {
                return icon.picture_count;
            },
            [](const auto&) -> std::uint32_t { return 0; },
        });
        if (icon_image < 0 || static_cast<std::uint32_t>(icon_image) >= count) return 0;
        return bitmap() + static_cast<std::uint32_t>(icon_image);
    }
    if (kind() == ELEMENT_STRING) return 0;
    return bitmap();
}

GaugeInstance::GaugeInstance(LoadedModule& module, GAUGEHDR* header, std::uint32_t window)
    : module_(&module), header_(header), callback_(header->gauge_callback), window_(window) {
    if (header->elements_list != nullptr && header->elements_list[0] != nullptr) build_tree(header->elements_list[0], 0);
    // Taken after the tree is complete, so that a growing elements_ cannot move what these
    // pointers refer to. The list lets refresh() pass over static images.
    for (std::size_t i = 0; i < elements_.size(); ++i)
        if (elements_[i].type != ELEMENT_STATIC_IMAGE) live_elements_.push_back(&elements_[i]);
}

void GaugeInstance::build_tree(ELEMENT_HEADER* element, int depth) {
    ElementState state;
    state.element = element;
    state.type = element->element_type;
    state.depth = depth;
    records::visit(element, Overloaded{
        [&](const ELEMENT_NEEDLE_RECORD& n) { state.calibration = calibration_angles(&n); },
        [&](const ELEMENT_SPRITE_RECORD&) {
            state.sprite_centre_x = element->offset.x;
            state.sprite_centre_y = element->offset.y;
        },
        [&](const ELEMENT_STRING_RECORD& str) { state.text_buffer.assign(str.max_string_length + 1, '\0'); },
        [](const auto&) {},
    });
    elements_.push_back(std::move(state));
    for (ELEMENT_HEADER** child = element->next_element; child != nullptr && *child != nullptr; ++child)
        build_tree(*child, depth + 1);
}

ElementState& GaugeInstance::element_with_bitmap(std::uint32_t bitmap, std::size_t nth) {
    for (ElementState& s : elements_)
        if (s.bitmap() == bitmap && nth-- == 0) return s;
    throw std::out_of_range(name() + ": no element with bitmap " + std::to_string(bitmap));
}

std::vector<MouseArea> GaugeInstance::mouse_areas() const {
    std::vector<MouseArea> areas;
    if (header_->mouse_rect == nullptr) return areas;
    // The array carries no length, only an end record; i is kept as the area's index in it.
    for (std::size_t i = 0; header_->mouse_rect[i].rect_type != MOUSE_RECT_EOL; ++i)
        areas.push_back({&header_->mouse_rect[i], i});
    return areas;
}

const MOUSERECT* GaugeInstance::tooltip_record() const {
    for (const MouseArea& a : mouse_areas())
        if (a.record->rect_type == MOUSE_RECT_USER) return a.record;
    return nullptr;
}

// ---------------------------------------------------------------------------

Host::Host() {
    // Thrown before active_host is touched, so the running host stays in charge.
    if (active_host != nullptr) throw std::logic_error("only one bench host may run at a time");
    active_host = this;
    // Modules are given the address of panels_ when loaded, so the table lives in the host and has
    // to outlast them.
    panels_.element_list_query = panels_query;
    panels_.element_list_install = panels_install;
    panels_.element_list_initialize = panels_initialize;
    panels_.element_list_update = panels_update;
    panels_.element_list_generate = panels_generate;
    panels_.element_list_plot = panels_plot;
    panels_.element_list_erase = panels_erase;
    panels_.element_list_kill = panels_kill;
    panels_.panel_window_toggle = panels_window_toggle;
    panels_.trigger_key_event = panels_trigger_key_event;
    panels_.lookup_var = panels_lookup_var;
    panels_.close_panel_window = panels_close_window;
    panels_.get_units_enum = panels_get_units_enum;
    panels_.aircraft_varget = panels_aircraft_varget;
}

Host::~Host() {
    // Every gauge is told it is killed. One whose module can no longer be
    // told (its gauge runner stopped) goes all the same: the host may be
    // unwinding from that very failure, and nothing may leave a destructor.
    while (!instances_.empty()) {
        try {
            kill(*instances_.back());
        } catch (const std::exception&) {
            // Does the bookkeeping that the failed kill() did not reach. Without removing the
            // instance here the loop would never end.
            if (held_ && held_->instance == instances_.back().get()) held_.reset();
            instances_.pop_back();
        }
    }
    // Modules go after their gauges, whose headers and callbacks belong to them, and before
    // active_host is cleared, so a call made while a module unloads still finds the host.
    modules_.clear();
    active_host = nullptr;
}

Host& Host::current() {
    if (active_host == nullptr) throw std::logic_error("no bench host is running");
    return *active_host;
}

LoadedModule& Host::load(const std::string& path, LoadMode mode) {
    modules_.push_back(LoadedModule::load(path, mode, &panels_));
    return *modules_.back();
}

void Host::send_service(GaugeInstance& instance, std::int32_t service, std::uint32_t extra) {
    const Calling calling(caller_, &instance, false);
    if (instance.callback_ != nullptr) instance.callback_(instance.header(), service, extra);
}

// The services run in a fixed order: query, install, initialize, then connect to window. The
// instance is already listed when they start, so an element-list update from its callback can find
// it. The two install services carry the module's handle as their argument.
GaugeInstance& Host::install(LoadedModule& module, const std::string& gauge_name, std::uint32_t window) {
    GAUGEHDR* header = module.gauge(gauge_name);
    if (header == nullptr) throw std::runtime_error(module.name() + ": no gauge named \"" + gauge_name + "\"");
    instances_.push_back(std::make_unique<GaugeInstance>(module, header, window));
    GaugeInstance& instance = *instances_.back();
    send_service(instance, PANEL_SERVICE_PRE_QUERY);
    send_service(instance, PANEL_SERVICE_POST_QUERY);
    send_service(instance, PANEL_SERVICE_PRE_INSTALL, module.handle());
    send_service(instance, PANEL_SERVICE_POST_INSTALL, module.handle());
    send_service(instance, PANEL_SERVICE_PRE_INITIALIZE);
    send_service(instance, PANEL_SERVICE_POST_INITIALIZE);
    send_service(instance, PANEL_SERVICE_CONNECT_TO_WINDOW);
    return instance;
}

void Host::kill(GaugeInstance& instance) {
    send_service(instance, PANEL_SERVICE_PRE_KILL);
    send_service(instance, PANEL_SERVICE_POST_KILL);
    // A held button keeps a pointer to its gauge; left in place, the next frame would call an area
    // of a gauge that is gone.
    if (held_ && held_->instance == &instance) held_.reset();
    for (auto it = instances_.begin(); it != instances_.end(); ++it) {
        if (it->get() == &instance) {
            // Destroys the gauge, so the caller's reference is no longer valid afterwards.
            instances_.erase(it);
            return;
        }
    }
}


namespace {

// The gauge runner that runs the gauge's module, or null for a native one.
RemoteRunner* gauge_runner_of(const GaugeInstance& instance) {
    const RemoteModule* remote = instance.module().remote();
    return remote != nullptr ? &runner_of(*remote) : nullptr;
}

// Walks the frame's gauges: `here` for each of a native module, `in_runner`
// for each run of gauges side by side whose modules one gauge runner runs.
template <typename Here, typename InRunner>
void for_each_run(const std::vector<GaugeInstance*>& order, Here here, InRunner in_runner) {
    for (std::size_t i = 0; i < order.size();) {
        RemoteRunner* runner = gauge_runner_of(*order[i]);
        if (runner == nullptr) {
            here(*order[i++]);
            continue;
        }
        std::size_t end = i + 1;
        while (end < order.size() && gauge_runner_of(*order[end]) == runner) ++end;
        in_runner(*runner, order.data() + i, end - i);
        i = end;
    }
}

}  // namespace

void Host::frame(int count) {
    for (int i = 0; i < count; ++i) {
        ++frame_;
        if (!time_held_) aircraft_.advance_one_tick();
        repeat_held_area();
        // A copy, kept between frames so that a steady frame allocates
        // nothing: a callback may not install or kill, but keep the walk safe.
        std::vector<GaugeInstance*>& order = frame_order_;
        order.clear();
        for (auto& inst : instances_)
            if (inst->window_ == 0 || window_visible(inst->window_)) order.push_back(inst.get());
        if (frame_in_runner(order)) continue;
        // Otherwise in three passes, each gauge's calls in turn; the calls
        // of gauges side by side in the order whose modules are run by the
        // same gauge runner go together, in one round trip.
        const bool failures = aircraft_.any_failure_active();
        const Calling calling(caller_, nullptr, false);
        for_each_run(
            order, [&](GaugeInstance& inst) {
                caller_.gauge = &inst;
                if (inst.callback_ != nullptr) inst.callback_(inst.header_, PANEL_SERVICE_PRE_UPDATE, 0);
            },
            [&](RemoteRunner& runner, GaugeInstance* const* run, std::size_t size) {
                RunnerCalls calls(*this);
                for (std::size_t k = 0; k < size; ++k)
                    if (run[k]->callback_ != nullptr)
                        calls->gauge_service(run[k]->header_, PANEL_SERVICE_PRE_UPDATE, 0, run[k]);
                if (!calls->empty()) run_remote_calls(runner, *calls);
            });
        for_each_run(
            order, [&](GaugeInstance& inst) { refresh(inst); },
            [&](RemoteRunner& runner, GaugeInstance* const* run, std::size_t size) {
                RunnerCalls calls(*this);
                for (std::size_t k = 0; k < size; ++k) add_refresh(*calls, *run[k], failures);
                run_remote_calls(runner, *calls);
                const FLOAT64* next = calls->values().data();
                for (std::size_t k = 0; k < size; ++k) derive_refresh(*run[k], failures, next);
            });
        for_each_run(
            order, [&](GaugeInstance& inst) {
                const GAUGE_CALLBACK callback = inst.callback_;
                if (callback == nullptr) return;
                caller_.gauge = &inst;
                for (std::int32_t s = PANEL_SERVICE_POST_UPDATE; s <= PANEL_SERVICE_POST_DRAW; ++s) callback(inst.header_, s, 0);
            },
            [&](RemoteRunner& runner, GaugeInstance* const* run, std::size_t size) {
                RunnerCalls calls(*this);
                for (std::size_t k = 0; k < size; ++k)
                    if (run[k]->callback_ != nullptr)
                        for (std::int32_t s = PANEL_SERVICE_POST_UPDATE; s <= PANEL_SERVICE_POST_DRAW; ++s)
                            calls->gauge_service(run[k]->header_, s, 0, run[k]);
                if (!calls->empty()) run_remote_calls(runner, *calls);
            });
    }
}

namespace {

// The elements a refresh visits: a static image has nothing to refresh
// after its first refresh, unless a failure may freeze it (or has, and now
// lets it go).
template <typename F>
void for_each_refreshed(bool live_only, std::vector<ElementState*>& live, std::vector<ElementState>& all, F f) {
    if (live_only) {
        for (ElementState* state : live) f(*state);
    } else {
        for (ElementState& state : all) f(state);
    }
}

}  // namespace

// The frame of a panel whose every gauge comes from modules one gauge
// runner runs: its calls in the order the frame makes them, whichever
// module each is of, in one round trip; then what each element shows,
// derived from what they returned.
bool Host::frame_in_runner(const std::vector<GaugeInstance*>& order) {
    if (order.empty()) return false;
    RemoteRunner* runner = gauge_runner_of(*order.front());
    if (runner == nullptr) return false;
    for (GaugeInstance* inst : order)
        if (gauge_runner_of(*inst) != runner) return false;
    const bool failures = aircraft_.any_failure_active();
    const Calling calling(caller_, nullptr, false);
    RunnerCalls calls(*this);
    for (GaugeInstance* inst : order)
        if (inst->callback_ != nullptr) calls->gauge_service(inst->header_, PANEL_SERVICE_PRE_UPDATE, 0, inst);
    for (GaugeInstance* inst : order) add_refresh(*calls, *inst, failures);
    for (GaugeInstance* inst : order)
        if (inst->callback_ != nullptr)
            for (std::int32_t s = PANEL_SERVICE_POST_UPDATE; s <= PANEL_SERVICE_POST_DRAW; ++s)
                calls->gauge_service(inst->header_, s, 0, inst);
    run_remote_calls(*runner, *calls);
    const FLOAT64* next = calls->values().data();
    for (GaugeInstance* inst : order) derive_refresh(*inst, failures, next);
    return true;
}

// The elements are the ones the refresh would visit when the calls are
// gathered (a call in the run may settle the statics on the way).
void Host::add_refresh(RemoteCalls& calls, GaugeInstance& instance, bool failures) {
    instance.runner_refresh_live_only_ = instance.statics_settled_ && !failures;
    for_each_refreshed(instance.runner_refresh_live_only_, instance.live_elements_, instance.elements_,
                       [&](ElementState& s) {
                           calls.refresh(s.element, s.text_buffer.empty() ? nullptr : s.text_buffer.data(), &instance);
                       });
}

void Host::derive_refresh(GaugeInstance& instance, bool failures, const FLOAT64*& next) {
    const CalledInRunner values{next};
    for_each_refreshed(instance.runner_refresh_live_only_, instance.live_elements_, instance.elements_,
                       [&](ElementState& s) {
                           failures ? refresh_element<true>(aircraft_, s, values) : refresh_element<false>(aircraft_, s, values);
                       });
    instance.statics_settled_ = !failures;
}

// One list of calls for each run under way: a call in a run may ask for
// a refresh, which runs calls of its own.
Host::RunnerCalls::RunnerCalls(Host& host) : host_(host) {
    if (host.runner_calls_.size() <= host.runner_call_depth_) host.runner_calls_.emplace_back();
    calls_ = &host.runner_calls_[host.runner_call_depth_++];
    calls_->clear();
    // A key event a call sends from the runner is that call's gauge's.
    calls_->on_running(
        [](void* context, const void* owner) {
            static_cast<Host*>(context)->caller_.gauge = static_cast<const GaugeInstance*>(owner);
        },
        &host);
}

Host::RunnerCalls::~RunnerCalls() { --host_.runner_call_depth_; }

void Host::refresh(GaugeInstance& instance) {
    const bool failures = aircraft_.any_failure_active();
    const Calling calling(caller_, &instance, false);
    if (RemoteRunner* runner = gauge_runner_of(instance)) {
        RunnerCalls calls(*this);
        add_refresh(*calls, instance, failures);
        run_remote_calls(*runner, *calls);
        const FLOAT64* next = calls->values().data();
        derive_refresh(instance, failures, next);
        return;
    }
    const CalledHere values{aircraft_};
    if (instance.statics_settled_ && !failures) {
        for (ElementState* state : instance.live_elements_) refresh_element<false>(aircraft_, *state, values);
        return;
    }
    for (ElementState& state : instance.elements_)
        failures ? refresh_element<true>(aircraft_, state, values) : refresh_element<false>(aircraft_, state, values);
    instance.statics_settled_ = !failures;
}

void Host::lookup_var(MODULE_VAR* var) {
    var->var_old = var->var_value;
    var->var_value = aircraft_.raw(var->id);
}

// --- element-list services ------------------------------------------------------

std::int32_t Host::element_list_service(const char* operation, ELEMENT_HEADER* root, std::uint32_t argument) {
    // The log is cut only at twice its capacity, and then by one capacity, so the costly shift of
    // the front happens rarely and at least the newest capacity's worth of calls remains.
    if (element_list_calls_.size() >= 2 * element_list_log_capacity)
        element_list_calls_.erase(element_list_calls_.begin(),
                                  element_list_calls_.begin() + static_cast<std::ptrdiff_t>(element_list_log_capacity));
    element_list_calls_.push_back({operation, root, argument});
    // Only "update" has an effect; the other operations are just logged, since install() and
    // frame() do that work themselves.
    if (std::strcmp(operation, "update") == 0) {
        for (auto& inst : instances_)
            if (inst->root() == root) refresh(*inst);
    }
    return 0;
}

// --- windows and key events ---------------------------------------------------------

void Host::set_window_visible(std::uint32_t ident, bool visible) { windows_[ident] = visible; }

bool Host::window_visible(std::uint32_t ident) const {
    // Ident 0 stands for no particular window and counts as visible; a window never set counts as
    // hidden.
    if (ident == 0) return true;
    auto it = windows_.find(ident);
    return it != windows_.end() && it->second;
}

std::int32_t Host::toggle_window(std::uint32_t ident) {
    // The first toggle of an unknown window shows it.
    set_window_visible(ident, !window_visible(ident));
    return 1;
}

std::int32_t Host::close_window(std::uint32_t ident) {
    if (ident != 0) set_window_visible(ident, false);
    return 1;
}

std::int32_t Host::trigger_key_event(std::uint32_t id, std::uint32_t value) {
    // The frame number goes along, so the event can be placed in time.
    aircraft_.key_event(id, value, frame_);
    return 0;
}

// --- mouse ------------------------------------------------------------------------

std::optional<MouseArea> Host::hit(const GaugeInstance& instance, int x, int y, std::uint32_t event) const {
    // The first matching area in the gauge's own order wins where areas overlap.
    for (const MouseArea& a : instance.mouse_areas()) {
        const MOUSERECT& r = *a.record;
        if (r.rect_type != MOUSE_RECT_CHILD) continue;
        // All bits of the event must be present in the area's flags.
        if ((r.mouse_flags & event) != event) continue;
        // The right and lower edges are outside: x = 10 with width 20 covers 10 to 29, so
        // adjoining areas share no pixel.
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return a;
    }
    return std::nullopt;
}

std::int32_t Host::call_area(GaugeInstance& instance, const MouseArea& area, int x, int y, std::uint32_t event) {
    const Calling calling(caller_, &instance, true);
    PIXPOINT point{x, y};
    return area.record->handler.handler != nullptr ? area.record->handler.handler(&point, event) : 0;
}

// An empty result means that no area took the press, which differs from a handler that returned 0.
std::optional<std::int32_t> Host::press(GaugeInstance& instance, int x, int y, MouseButton button) {
    const std::uint32_t event = button == MouseButton::left ? MOUSE_LEFTSINGLE : MOUSE_RIGHTSINGLE;
    // Set even when no area is hit, so a drag may begin on bare panel and reach an area later.
    if (button == MouseButton::left) left_down_ = true;
    auto area = hit(instance, x, y, event);
    if (!area) return std::nullopt;
    // The hold is noted before the handler runs and dates from this frame, which sets the rhythm
    // in repeat_held_area().
    if (button == MouseButton::left && (area->record->mouse_flags & MOUSE_DOWN_REPEAT) != 0)
        held_ = HeldButton{&instance, *area, x, y, frame_};
    return call_area(instance, *area, x, y, event);
}

std::optional<std::int32_t> Host::drag(GaugeInstance& instance, int x, int y) {
    if (!left_down_) return std::nullopt;
    // Looks for a drag area under the pointer's present position, which need not be the area that
    // was pressed.
    auto area = hit(instance, x, y, MOUSE_LEFTDRAG);
    if (!area) return std::nullopt;
    return call_area(instance, *area, x, y, MOUSE_LEFTDRAG);
}

void Host::release() {
    left_down_ = false;
    held_.reset();
}

std::optional<std::int32_t> Host::click(GaugeInstance& instance, int x, int y, MouseButton button) {
    auto result = press(instance, x, y, button);
    // No frame passes between press and release, so a click on a repeating area runs its handler
    // once.
    release();
    return result;
}

// While the button stays down on a repeating area, its handler runs again
// every three ticks.
void Host::repeat_held_area() {
    if (!held_) return;
    const std::uint64_t held_for = frame_ - held_->pressed_at_frame;
    // Pressed at frame 100, the handler runs again at 103, 106 and so on. The test for more than 0
    // matters because 0 % 3 is also 0. The point is the one first pressed.
    if (held_for > 0 && held_for % 3 == 0)
        call_area(*held_->instance, held_->area, held_->x, held_->y, MOUSE_LEFTSINGLE | MOUSE_DOWN_REPEAT);
}

std::optional<std::string> Host::tooltip(GaugeInstance& instance) {
    const MOUSERECT* record = instance.tooltip_record();
    if (record == nullptr || record->handler.tooltip_text == nullptr) return std::nullopt;
    const std::string text = record->handler.tooltip_text;
    MOUSE_TOOLTIP_ARGS* args = record->tooltip_args;
    if (args == nullptr || args->callback == nullptr) return text;
    const Calling calling(caller_, &instance, false);
    const FLOAT64 value = args->callback(0.0, 0, record->handler.tooltip_text, &args->source_var, instance.header());
    return insert_argument(text, value);
}

}  // namespace bench
