// The bench host: stands in for the simulator's panel system. It loads
// modules, installs gauge instances on panel windows, runs frames, answers
// the PANELS services, refreshes elements and hit-tests mouse areas.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/aircraft.h"
#include "bench/module.h"
#include "bench/remote_module.h"
#include "gauge/abi.h"

namespace bench {

class GaugeInstance;

// What the host derived from one element at its last refresh.
struct ElementState {
    ELEMENT_HEADER* element = nullptr;
    std::uint32_t type = 0;        // the record's element type, read once
    int depth = 0;                 // 0 for the root
    bool refreshed = false;        // at least one refresh happened
    bool frozen = false;           // held by an active failure
    FLOAT64 value = 0;             // the update callback's result (or the source value)

    // Needle: clockwise turn of the bitmap, degrees.
    FLOAT64 needle_angle = 0;
    FLOAT64 needle_target = 0;  // where the calibration puts the value
    std::vector<std::pair<FLOAT64, FLOAT64>> calibration;  // value -> angle

    // Icon: image index shown, -1 for none.
    int icon_image = -1;

    // Sprite: the callbacks' values before scaling, and the scaled values
    // that move and turn the window through which the texture is seen.
    FLOAT64 sprite_x_value = 0, sprite_y_value = 0, sprite_rotation_value = 0;
    FLOAT64 sprite_shift_x = 0, sprite_shift_y = 0, sprite_rotation_deg = 0;
    // What is drawn: the picture moves and turns the other way. Its centre
    // in gauge coordinates (the offset point minus the shifts) and its
    // clockwise turn on the screen (minus the rotation).
    FLOAT64 sprite_centre_x = 0, sprite_centre_y = 0, sprite_picture_turn_deg = 0;

    // Moving image: values placed within their ranges.
    FLOAT64 moving_x = 0, moving_y = 0;

    // String: the host-owned buffer and the text it held after the update.
    std::vector<char> text_buffer;
    std::string text;

    std::uint32_t kind() const { return type; }
    std::uint32_t bitmap() const { return element->resource_id; }
    bool hidden() const { return (element->image_flags & IMAGE_HIDDEN) != 0; }
    // The bitmap resource actually shown (icons: id + image), 0 for none.
    std::uint32_t shown_bitmap() const;
};

// One mouse area as the host reads it from the gauge's list.
struct MouseArea {
    const MOUSERECT* record;
    std::size_t index;  // position in the list
};

class GaugeInstance {
public:
    GaugeInstance(LoadedModule& module, GAUGEHDR* header, std::uint32_t window);
    // The element list points into itself: an instance stays where it was made.
    GaugeInstance(const GaugeInstance&) = delete;
    GaugeInstance& operator=(const GaugeInstance&) = delete;

    LoadedModule& module() const { return *module_; }
    GAUGEHDR* header() const { return header_; }
    std::string name() const { return header_->gauge_name; }
    std::uint32_t window() const { return window_; }
    ELEMENT_HEADER* root() const { return header_->elements_list[0]; }

    // Elements in drawing order: parent before children, children in list
    // order.
    std::vector<ElementState>& elements() { return elements_; }
    const std::vector<ElementState>& elements() const { return elements_; }
    ElementState& element(std::size_t drawing_index) { return elements_.at(drawing_index); }
    // The n-th element (0 = first) whose bitmap resource id is `bitmap`.
    ElementState& element_with_bitmap(std::uint32_t bitmap, std::size_t nth = 0);

    std::vector<MouseArea> mouse_areas() const;
    const MOUSERECT* tooltip_record() const;

private:
    friend class Host;
    void build_tree(ELEMENT_HEADER* element, int depth);

    LoadedModule* module_;
    GAUGEHDR* header_;
    // The gauge's callback, read from its table once: the frame calls it six
    // times a gauge and need not reach into the module's data to find it.
    GAUGE_CALLBACK callback_;
    std::uint32_t window_;
    std::vector<ElementState> elements_;
    // The elements that have something to refresh every frame (all but the
    // static images; `elements_` never grows after construction, so they
    // stay put), and whether the static ones stand as drawn: refreshed
    // once, none held by a failure.
    std::vector<ElementState*> live_elements_;
    bool statics_settled_ = false;
    bool runner_refresh_live_only_ = false;  // what the gauge runner's refresh visits
};

enum class MouseButton { left, right };

// A call the module made to one of the element-list services.
struct ElementListCall {
    std::string operation;  // "query", "install", "initialize", "update", "generate", "plot", "erase", "kill"
    ELEMENT_HEADER* root;
    std::uint32_t argument;
};

class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The host answering the PANELS services right now.
    static Host& current();

    SimulatedAircraft& aircraft() { return aircraft_; }
    PANELS* panels() { return &panels_; }

    // --- modules and gauges ---
    LoadedModule& load(const std::string& path, LoadMode mode = LoadMode::fresh_copy);
    // Installs a gauge on a panel window (0 is the main panel): services
    // 0/1, 2/3 (extra value: the module handle), 4/5, then 14.
    GaugeInstance& install(LoadedModule& module, const std::string& gauge_name, std::uint32_t window = 0);
    // Services 12/13, then the instance is gone.
    void kill(GaugeInstance& instance);
    const std::vector<std::unique_ptr<GaugeInstance>>& instances() const { return instances_; }
    // Sends one service to a gauge's callback, if it has one.
    void send_service(GaugeInstance& instance, std::int32_t service, std::uint32_t extra = 0);

    // --- frames ---
    // One tick: advance time (unless held), repeat held mouse areas, service
    // 6 to every gauge, refresh every gauge's elements, services 7 to 11.
    void frame(int count = 1);
    void run_seconds(double seconds) { frame(static_cast<int>(seconds * ticks_per_second + 0.5)); }
    std::uint64_t frame_number() const { return frame_; }
    // With time held, frames leave the tick count and the clock as set.
    void hold_time(bool held) { time_held_ = held; }
    // Refreshes one gauge's elements in drawing order.
    void refresh(GaugeInstance& instance);

    // --- mouse, in the gauge's background pixels ---
    // Press and release of the left button; returns the handler's result,
    // or nullopt when no area takes the event.
    std::optional<std::int32_t> click(GaugeInstance& instance, int x, int y,
                                      MouseButton button = MouseButton::left);
    std::optional<std::int32_t> press(GaugeInstance& instance, int x, int y,
                                      MouseButton button = MouseButton::left);
    // A move with the left button down: calls the drag area under the point.
    std::optional<std::int32_t> drag(GaugeInstance& instance, int x, int y);
    void release();
    // The area that takes an event at a point, if any.
    std::optional<MouseArea> hit(const GaugeInstance& instance, int x, int y, std::uint32_t event) const;

    // The tooltip as the host shows it ("%1!d!" replaced), or nullopt when
    // the gauge has none.
    std::optional<std::string> tooltip(GaugeInstance& instance);

    // --- panel windows by ident (0, the main panel, is always shown) ---
    void set_window_visible(std::uint32_t ident, bool visible);
    bool window_visible(std::uint32_t ident) const;

    // --- what the modules did ---
    const std::vector<KeyEvent>& key_events() const { return aircraft_.key_log(); }
    // The gauge whose code the host is running now (a service, an element's
    // update, a mouse handler), so that a key event can name the gauge that
    // sent it; no gauge between calls (a scenario's own key step).
    struct Caller {
        const GaugeInstance* gauge = nullptr;
        bool mouse = false;  // in one of its mouse handlers
    };
    const Caller& caller() const { return caller_; }
    // The most recent calls (a bounded log, like the key events').
    const std::vector<ElementListCall>& element_list_calls() const { return element_list_calls_; }
    static constexpr std::size_t element_list_log_capacity = 1024;

    // --- services the PANELS table forwards to ---
    std::int32_t element_list_service(const char* operation, ELEMENT_HEADER* root, std::uint32_t argument);
    std::int32_t toggle_window(std::uint32_t ident);
    std::int32_t close_window(std::uint32_t ident);
    std::int32_t trigger_key_event(std::uint32_t id, std::uint32_t value);
    void lookup_var(MODULE_VAR* var);

private:
    std::int32_t call_area(GaugeInstance& instance, const MouseArea& area, int x, int y, std::uint32_t event);
    void repeat_held_area();

    PANELS panels_{};
    SimulatedAircraft aircraft_;
    std::vector<std::unique_ptr<LoadedModule>> modules_;
    std::vector<std::unique_ptr<GaugeInstance>> instances_;
    std::map<std::uint32_t, bool> windows_;
    std::vector<ElementListCall> element_list_calls_;
    std::vector<GaugeInstance*> frame_order_;  // reused every frame
    Caller caller_;

    // Modules run by the gauge runner: calls gathered to go in one run.
    class RunnerCalls {
    public:
        explicit RunnerCalls(Host& host);
        ~RunnerCalls();
        RemoteCalls* operator->() { return calls_; }
        RemoteCalls& operator*() { return *calls_; }

    private:
        Host& host_;
        RemoteCalls* calls_;
    };
    bool frame_in_runner(const std::vector<GaugeInstance*>& order);
    void add_refresh(RemoteCalls& calls, GaugeInstance& instance, bool failures);
    void derive_refresh(GaugeInstance& instance, bool failures, const FLOAT64*& next);
    std::deque<RemoteCalls> runner_calls_;  // one a run under way, reused
    std::size_t runner_call_depth_ = 0;
    std::uint64_t frame_ = 0;
    bool time_held_ = false;

    struct HeldButton {
        GaugeInstance* instance;
        MouseArea area;
        int x, y;
        std::uint64_t pressed_at_frame;
    };
    std::optional<HeldButton> held_;
    bool left_down_ = false;
};

}  // namespace bench
