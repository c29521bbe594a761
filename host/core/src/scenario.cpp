/*
 * Turns JSON text into a checked Scenario and plays it against a Host frame by frame. Parser stops
 * at the first fault with a ScenarioError and otherwise returns steps and snapshots sorted by
 * time. ScenarioRunner::run_until depends on that order: it moves one index forward through the
 * steps and hands each due step to apply, which acts on the aircraft or the host and adds a
 * timeline entry. Ramps outlive the step that starts them, so they are kept in a list and advanced
 * once per frame, before the flight model steps.
 */
#include "bench/scenario.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "bench/format.h"
#include "gauge/helpers.h"
#include "gauge/vocabulary.h"

namespace bench {

namespace {

using json = nlohmann::json;

// A duration of exactly one day is accepted. Event and snapshot times are checked against the
// duration, so this bounds them too.
constexpr double longest_scenario_s = 24 * 3600.0;

// Keeps a reference to the source name, not a copy, so the string must outlive the parser. The
// methods are const: what they read goes into their return value or into the Scenario passed to
// them.
struct Parser {
    const std::string& source;

    // Names and texts from the file are shown escaped: a message never
    // writes the file's control bytes or escape codes to a terminal.
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw ScenarioError(source + ": " + printable_text(where + ": " + what));
    }

    // A misspelled member stops the parse here instead of being ignored, so a new member has to be
    // added to the allowed set of its object as well as to the code that reads it.
    void only_members(const json& object, const std::string& where, const std::set<std::string>& allowed) const {
        for (auto it = object.begin(); it != object.end(); ++it)
            if (allowed.count(it.key()) == 0) fail(where, "unknown member \"" + it.key() + "\"");
    }

    // Checks presence, type and finiteness only; each caller tests the range that suits its
    // member.
    double number(const json& object, const char* key, const std::string& where) const {
        if (!object.contains(key)) fail(where, std::string("\"") + key + "\" is missing");
        const json& v = object.at(key);
        if (!v.is_number()) fail(where, std::string("\"") + key + "\" must be a number");
        const double d = v.get<double>();
        if (!std::isfinite(d)) fail(where, std::string("\"") + key + "\" must be finite");
        return d;
    }

    // The caller must have tested contains() first: at() on a missing member throws the JSON
    // library's own exception, not a ScenarioError.
    std::string text(const json& object, const char* key, const std::string& where) const {
        const json& v = object.at(key);
        if (!v.is_string()) fail(where, std::string("\"") + key + "\" must be a string");
        return v.get<std::string>();
    }

    // A key event by its name ("engine_1_fuel_cutoff" or the simulator's
    // "ENGINE_1_FUEL_CUTOFF") or its id.
    std::uint32_t key(const json& v, const std::string& where, const char* what) const {
        // Names are tried before numbers, and 0 from the lookup means the name is not known.
        if (v.is_string())
            if (const std::uint32_t named = gauge::key::id_of(v.get<std::string>().c_str()); named != 0) return named;
        // A string starting with a digit, such as "0x102C1", is left for id() to read, as is an
        // empty one, which id() refuses. The cast keeps isdigit defined for bytes above 127.
        if (v.is_string() && !v.get<std::string>().empty() && !std::isdigit(static_cast<unsigned char>(v.get<std::string>()[0])))
            fail(where, std::string(what) + " names no key event the bench knows: \"" + v.get<std::string>() +
                            "\" (gaugebench run --keys lists them; any other is given by its id, such as \"0x102C1\")");
        return id(v, where, what);
    }

    // A failure by its name ("pitot") or its key.
    std::uint32_t failure(const json& v, const std::string& where) const {
        // Same order as in key(): a known name first, then digits through id(), and a message of
        // its own for other text.
        if (v.is_string())
            if (const std::uint32_t named = gauge::failure_key::key_of(v.get<std::string>().c_str()); named != 0) return named;
        if (v.is_string() && !v.get<std::string>().empty() && !std::isdigit(static_cast<unsigned char>(v.get<std::string>()[0]))) {
            std::string known;
            // The names come from the table itself, so the message follows when a failure is added
            // there.
            for (const auto& f : gauge::failure_key::names) known += std::string(known.empty() ? "" : ", ") + f.name;
            fail(where, "\"failure\" names no failure the bench knows: \"" + v.get<std::string>() + "\" (" + known +
                            "; or a failure key by number)");
        }
        return id(v, where, "\"failure\"");
    }

    // A 32-bit id as a number or a string ("0x102C1").
    std::uint32_t id(const json& v, const std::string& where, const char* what) const {
        // The limit is tested on the 64-bit value, before the cast could cut off high bits. A
        // number written with a fraction or exponent, such as 3.0, is neither unsigned nor integer
        // to the library and is refused.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() <= 0xFFFFFFFFull) return static_cast<std::uint32_t>(v.get<std::uint64_t>());
        if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 0xFFFFFFFFll)
            return static_cast<std::uint32_t>(v.get<std::int64_t>());
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            char* end = nullptr;
            // Base 0 lets the prefix choose: "0x102C1" is hexadecimal and gives 66241, while "010"
            // is octal and gives 8. The end pointer must reach the end of the text, so "12ab" is
            // refused.
            const unsigned long long n = std::strtoull(s.c_str(), &end, 0);
            if (!s.empty() && end != nullptr && *end == '\0' && n <= 0xFFFFFFFFull) return static_cast<std::uint32_t>(n);
        }
        fail(where, std::string(what) + " must be a whole number 0 to 0xFFFFFFFF (a number or a string such as \"0x102C1\")");
    }

    // One name may stand for several rows, and a step carries them all. Refusing an empty result
    // matters later too, because apply() reads the first row of a ramp without testing for one.
    std::vector<SimVariable> variable(const std::string& name, const std::string& where) const {
        auto rows = find_variable(name);
        if (rows.empty()) fail(where, "unknown variable \"" + name + "\" (gaugebench run --variables lists them)");
        return rows;
    }

    void clock(const json& v, Scenario& s) const {
        if (!v.is_string()) fail("clock", "must be a string \"HH:MM:SS\"");
        int h = -1, m = -1, sec = -1;
        char tail = 0;
        const std::string t = v.get<std::string>();
        // The extra %c catches text after the seconds: "12:30:45" converts 3 fields, "12:30:45x"
        // converts 4 and "12:30" only 2. Single digits such as "7:5:9" are accepted.
        if (std::sscanf(t.c_str(), "%d:%d:%d%c", &h, &m, &sec, &tail) != 3 || h < 0 || h > 23 || m < 0 || m > 59 ||
            sec < 0 || sec > 59)
            fail("clock", "\"" + t + "\" is not a time of day \"HH:MM:SS\"");
        s.clock_hour = h;
        s.clock_minute = m;
        s.clock_second = sec;
    }

    // Appends to s.steps, one step for most actions but one per variable for set and ramp. It
    // reads s.duration_s, so parse() must have set that before.
    void event(const json& e, const std::string& where, Scenario& s) const {
        if (!e.is_object()) fail(where, "must be an object");
        only_members(e, where, {"at", "set", "ramp", "over", "key", "value", "click", "area", "x", "y", "button", "failure",
                                "active", "window", "visible", "note", "otherwise_key", "otherwise_value"});
        ScenarioStep base;
        base.where = where;
        base.at_s = number(e, "at", where);
        // Both ends are allowed; run_until applies a step placed exactly at the duration after its
        // last frame.
        if (base.at_s < 0 || base.at_s > s.duration_s)
            fail(where, "\"at\" must lie within the scenario's duration, 0 to " + number_text(s.duration_s) + " s");
        if (e.contains("note")) base.note = text(e, "note", where);
        int actions = 0;
        // Counting the actions first means the branches below can test them in turn without one
        // hiding another.
        for (const char* k : {"set", "ramp", "key", "click", "failure", "window"}) actions += e.contains(k) ? 1 : 0;
        if (actions > 1) fail(where, "one action per event: set, ramp, key, click, failure or window");
        // Refuses a member whose action is absent, since it would otherwise have no effect: "over"
        // beside "set" fails here.
        auto needs = [&](const char* member, const char* action) {
            if (e.contains(member) && !e.contains(action))
                fail(where, std::string("\"") + member + "\" belongs to a \"" + action + "\" event");
        };
        needs("over", "ramp");
        needs("value", "key");
        needs("area", "click");
        needs("x", "click");
        needs("y", "click");
        needs("button", "click");
        needs("otherwise_key", "click");
        // "otherwise_key" itself needs a click, so this ties the value to a click as well.
        if (e.contains("otherwise_value") && !e.contains("otherwise_key"))
            fail(where, "\"otherwise_value\" belongs with \"otherwise_key\"");
        if (e.contains("active") && !e.contains("failure")) fail(where, "\"active\" belongs to a \"failure\" event");
        needs("visible", "window");

        if (actions == 0) {
            if (base.note.empty()) fail(where, "an event needs an action (set, ramp, key, click, failure, window) or a note");
            s.steps.push_back(base);
            return;
        }
        if (e.contains("set") || e.contains("ramp")) {
            const bool ramp = e.contains("ramp");
            const json& values = e.at(ramp ? "ramp" : "set");
            if (!values.is_object() || values.empty())
                fail(where, std::string("\"") + (ramp ? "ramp" : "set") + "\" must be an object of variable: value");
            double over = 0;
            if (ramp) {
                over = number(e, "over", where);
                // apply_ramps divides by this time, so zero must not get through.
                if (over <= 0) fail(where, "\"over\" must be a positive number of seconds");
            }
            // The note stands on its own line of the timeline, before the
            // settings it explains.
            if (!base.note.empty() && values.size() > 1) {
                // An event with a note and two variables gives three steps at the same time, the
                // note first. With a single variable the note stays on that variable's step.
                s.steps.push_back(base);
                base.note.clear();
            }
            // The library's default object is ordered by key, so the variables are set in that
            // order and not as written in the file.
            for (auto it = values.begin(); it != values.end(); ++it) {
                if (!it->is_number() || !std::isfinite(it->get<double>()))
                    fail(where, "the value of \"" + it.key() + "\" must be a finite number");
                ScenarioStep step = base;
                if (ramp)
                    step.action = RampStep{it.key(), variable(it.key(), where), it->get<double>(), over};
                else
                    step.action = SetStep{it.key(), variable(it.key(), where), it->get<double>()};
                s.steps.push_back(step);
                base.note.clear();
            }
            return;
        }
        ScenarioStep step = base;
        if (e.contains("key")) {
            // A key event without "value" sends 0. A given value goes through id(), so it has the
            // same 32-bit range and may be a string.
            step.action = KeyStep{key(e.at("key"), where, "\"key\""), e.contains("value") ? id(e.at("value"), where, "\"value\"") : 0};
        } else if (e.contains("click")) {
            step.action = click(e, where);
        } else if (e.contains("failure")) {
            FailureStep f;
            f.failure = failure(e.at("failure"), where);
            // The state has to be written out, since neither true nor false is assumed when
            // "active" is absent.
            if (!e.contains("active") || !e.at("active").is_boolean()) fail(where, "a failure needs \"active\": true or false");
            f.active = e.at("active").get<bool>();
            step.action = f;
        } else {
            WindowStep w;
            w.ident = id(e.at("window"), where, "\"window\"");
            if (!e.contains("visible") || !e.at("visible").is_boolean()) fail(where, "a window event needs \"visible\": true or false");
            w.visible = e.at("visible").get<bool>();
            step.action = w;
        }
        s.steps.push_back(step);
    }

    // The targets are alternatives, kept in the order written: apply_click takes the first one it
    // finds on the panel. This lets one scenario serve panels with different gauges.
    ClickStep click(const json& e, const std::string& where) const {
        ClickStep step;
        const json& targets = e.at("click");
        std::vector<std::string> names;
        // A string gives one name and an array one per entry. Any other type, or an empty array,
        // leaves the list empty and is refused below.
        if (targets.is_string()) names.push_back(targets.get<std::string>());
        if (targets.is_array()) {
            for (const json& c : targets) {
                if (!c.is_string()) fail(where, "\"click\" lists gauge names, each a string \"module!gauge\"");
                names.push_back(c.get<std::string>());
            }
        }
        if (names.empty() || (targets.is_array() && names.size() != targets.size()))
            fail(where, "\"click\" must name a gauge as \"module!gauge\", or a list of such names");
        for (const std::string& target : names) {
            // Split at the first '!': "fuel!cutoff!2" gives module "fuel" and gauge "cutoff!2".
            // Both halves must hold at least one character.
            const auto bang = target.find('!');
            if (bang == std::string::npos || bang == 0 || bang + 1 == target.size())
                fail(where, "\"click\" must name a gauge as \"module!gauge\"; got \"" + target + "\"");
            step.targets.emplace_back(target.substr(0, bang), target.substr(bang + 1));
        }
        if (e.contains("otherwise_key"))
            step.fallback = KeyStep{key(e.at("otherwise_key"), where, "\"otherwise_key\""),
                                    e.contains("otherwise_value") ? id(e.at("otherwise_value"), where, "\"otherwise_value\"") : 0};
        if (e.contains("area")) {
            if (e.contains("x") || e.contains("y")) fail(where, "a click takes \"area\" or \"x\" and \"y\", not both");
            const double a = number(e, "area", where);
            // The range and the floor test make the cast to int exact: 2.0 passes and 2.5 does
            // not. Whether the gauge has such an area is found out only when the click is applied.
            if (a < 0 || a > 1000 || a != std::floor(a)) fail(where, "\"area\" must be a whole number from 0");
            step.area = static_cast<int>(a);
        } else {
            if (!e.contains("x") || !e.contains("y")) fail(where, "a click needs \"area\", or \"x\" and \"y\"");
            step.x = gauge::trunc_to_int(number(e, "x", where));
            step.y = gauge::trunc_to_int(number(e, "y", where));
        }
        if (e.contains("button")) {
            const std::string b = text(e, "button", where);
            if (b != "left" && b != "right") fail(where, "\"button\" must be \"left\" or \"right\"");
            step.right_button = b == "right";
        }
        return step;
    }

    // "FILE:LINE:COLUMN" of a byte of the text.
    std::string place(const std::string& text, std::size_t at) const {
        at = std::min(at, text.size());
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
        const auto last_newline = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
        const auto column = at - (last_newline == std::string::npos ? 0 : last_newline + 1) + 1;
        return source + ":" + std::to_string(line) + ":" + std::to_string(column);
    }

    // The first number of the text no double holds (1e400), outside
    // strings; npos when there is none.
    static std::size_t first_overflowing_number(const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '"') {
                // Strings are skipped so that digits inside them are not taken for numbers.
                // Stepping over the byte after a backslash keeps an escaped quote from ending the
                // string early.
                for (++i; i < text.size() && text[i] != '"'; ++i)
                    if (text[i] == '\\') ++i;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                std::size_t end = i + 1;
                while (end < text.size() && std::strchr("0123456789.eE+-", text[end]) != nullptr) ++end;
                const std::string number = text.substr(i, end - i);
                // strtod returns infinity for a value beyond a double, so "1e400" is found here
                // while "12" is passed over.
                if (!std::isfinite(std::strtod(number.c_str(), nullptr))) return i;
                // The loop's own increment then lands on the first byte after the number.
                i = end - 1;
            }
        }
        return std::string::npos;
    }

    // Works from the outside in: size, syntax, top-level members, then their values. The duration
    // has to be read before snapshots and events, which are checked against it.
    Scenario parse(const std::string& text) const {
        if (text.size() > largest_scenario_bytes)
            throw ScenarioError(source + ": " + std::to_string(text.size()) + " bytes, larger than a scenario may be (" +
                                std::to_string(largest_scenario_bytes >> 20) + " MiB)");
        json doc;
        try {
            doc = json::parse(text);
        } catch (const json::parse_error& e) {
            // Where in the text, as line and column.
            const std::size_t at = e.byte == 0 ? 0 : e.byte - 1;
            std::string what = e.what();
            const auto colon = what.rfind(": ");
            if (colon != std::string::npos) what = what.substr(colon + 2);
            throw ScenarioError(place(text, at) + ": not valid JSON: " + printable_text(what));
        } catch (const json::exception& e) {
            // A number out of range (1e400) and the like: found again in
            // the text for its place.
            std::string what = e.what();
            // Drops the bracketed exception id the library puts at the start of its messages.
            const auto bracket = what.find("] ");
            if (bracket != std::string::npos) what = what.substr(bracket + 2);
            // This exception carries no byte position, so the text is searched again. If no such
            // number turns up, the message names the source alone.
            const std::size_t at = first_overflowing_number(text);
            throw ScenarioError((at == std::string::npos ? source : place(text, at)) + ": not valid JSON: " + printable_text(what));
        }
        if (!doc.is_object()) fail("top level", "a scenario is a JSON object");
        only_members(doc, "top level", {"name", "description", "duration", "clock", "snapshots", "events"});
        Scenario s;
        s.source = source;
        s.name = doc.contains("name") ? this->text(doc, "name", "top level") : source;
        if (doc.contains("description")) s.description = this->text(doc, "description", "top level");
        s.duration_s = number(doc, "duration", "top level");
        if (s.duration_s <= 0 || s.duration_s > longest_scenario_s)
            fail("duration", "must be a number of seconds above 0 and at most a day");
        if (doc.contains("clock")) clock(doc.at("clock"), s);
        if (doc.contains("snapshots")) {
            const json& shots = doc.at("snapshots");
            if (!shots.is_array()) fail("snapshots", "must be an array");
            for (std::size_t i = 0; i < shots.size(); ++i) {
                const std::string where = "snapshots[" + std::to_string(i) + "]";
                Snapshot shot;
                if (shots[i].is_number()) {
                    shot.at_s = shots[i].get<double>();
                } else if (shots[i].is_object()) {
                    only_members(shots[i], where, {"at", "label"});
                    shot.at_s = number(shots[i], "at", where);
                    if (shots[i].contains("label")) shot.label = this->text(shots[i], "label", where);
                } else {
                    fail(where, "must be a time in seconds or {\"at\": seconds, \"label\": text}");
                }
                // Written as a negated range so that a value that is not a number would fail too;
                // a bare number in the array has not been through number().
                if (!(shot.at_s >= 0 && shot.at_s <= s.duration_s))
                    fail(where, "must lie within the scenario's duration, 0 to " + number_text(s.duration_s) + " s");
                if (shot.label.empty()) shot.label = "t = " + std::to_string(gauge::trunc_to_int(shot.at_s)) + " s";
                s.snapshots.push_back(shot);
            }
            // Snapshots may be listed in any order; those at the same time keep the order of the
            // file.
            std::stable_sort(s.snapshots.begin(), s.snapshots.end(),
                             [](const Snapshot& a, const Snapshot& b) { return a.at_s < b.at_s; });
        }
        if (doc.contains("events")) {
            const json& events = doc.at("events");
            if (!events.is_array()) fail("events", "must be an array");
            for (std::size_t i = 0; i < events.size(); ++i) event(events[i], "events[" + std::to_string(i) + "]", s);
        }
        // The sort must be stable: steps from one event share a time, and a note has to stay ahead
        // of the settings it explains. run_until stops at the first step not yet due, so a step
        // out of order would be held up.
        std::stable_sort(s.steps.begin(), s.steps.end(),
                         [](const ScenarioStep& a, const ScenarioStep& b) { return a.at_s < b.at_s; });
        return s;
    }
};

}  // namespace

// Joins note and action for the timeline: the note "Cut fuel" on a step that hides window 5 reads
// "Cut fuel (window 5 hidden)". With only one of the two, that one stands alone.
std::string ScenarioStep::describe() const {
    // std::visit needs an overload for each action type, so a new kind of step does not compile
    // until it is described here.
    struct Describe {
        // Empty text tells the code below that there is no action to put in brackets.
        std::string operator()(const NoteStep&) const { return ""; }
        std::string operator()(const SetStep& s) const { return "set " + s.variable + " = " + number_text(s.value); }
        std::string operator()(const RampStep& r) const {
            return "ramp " + r.variable + " to " + number_text(r.value) + " over " + number_text(r.over_s) + " s";
        }
        std::string operator()(const KeyStep& k) const {
            // An id without a name is shown by its number alone.
            const char* name = gauge::key::name_of(k.id);
            return "key event " + hex(k.id) + (name != nullptr ? std::string(" (") + name + ")" : "") + " value " +
                   std::to_string(k.value);
        }
        std::string operator()(const ClickStep& c) const {
            std::string text = c.right_button ? "right-click " : "click ";
            // Alternatives are joined with "or". apply_click passes a copy cut down to one target,
            // so its text names a single gauge.
            for (std::size_t i = 0; i < c.targets.size(); ++i)
                text += (i > 0 ? " or " : "") + c.targets[i].first + "!" + c.targets[i].second;
            return text + (c.area >= 0 ? " area " + std::to_string(c.area)
                                       : " at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
        }
        std::string operator()(const FailureStep& f) const {
            const char* name = gauge::failure_key::name_of(f.failure);
            return "failure " + std::to_string(f.failure) + (name != nullptr ? std::string(" (") + name + ")" : "") +
                   (f.active ? " on" : " off");
        }
        std::string operator()(const WindowStep& w) const {
            return "window " + std::to_string(w.ident) + (w.visible ? " shown" : " hidden");
        }
    };
    const std::string text = std::visit(Describe{}, action);
    if (note.empty()) return text;
    return text.empty() ? note : note + " (" + text + ")";
}

// The source name opens the error messages and also serves as the scenario's name when the text
// gives none.
Scenario parse_scenario(const std::string& json_text, const std::string& source) {
    return Parser{source}.parse(json_text);
}

Scenario read_scenario(const std::string& path) {
    // Cleared first so that an older error is not reported as the reason. If opening fails without
    // setting errno, ENOENT is used.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScenarioError(path + ": cannot open the scenario file: " + std::strerror(errno != 0 ? errno : ENOENT));
    // No more than a scenario may hold, and a byte beyond to tell it was
    // more: a file without end (a device, a huge line) takes no more.
    std::string text;
    char chunk[1 << 16];
    // Goes by the bytes received, not by the stream's state: the last, short read marks the stream
    // as failed but still brings data. The text can pass the limit by at most one chunk before the
    // loop ends.
    while (text.size() <= largest_scenario_bytes && in.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    // Reaching the end of the file does not set bad(), so a normal finish passes this test.
    if (in.bad()) throw ScenarioError(path + ": cannot read the scenario file: " + std::strerror(errno != 0 ? errno : EIO));
    if (text.size() > largest_scenario_bytes)
        throw ScenarioError(path + ": larger than a scenario may be (" + std::to_string(largest_scenario_bytes >> 20) + " MiB)");
    return parse_scenario(text, path);
}

// The built-in flight goes through the same checks as a file, so a mistake in it also throws a
// ScenarioError.
Scenario default_flight() { return parse_scenario(default_flight_json(), "default flight"); }

// --- running ----------------------------------------------------------------

void step_world(FlightModel& model, Host& host, const AfterModel& after_model, double time_s) {
    // The order matters: the model moves the aircraft by one tick, after_model may then change
    // what the model produced, and the host's frame runs last, on the final values. An empty
    // after_model is skipped.
    model.step(host.aircraft(), 1.0 / ticks_per_second);
    if (after_model) after_model(host.aircraft(), time_s);
    host.frame();
}

// The aircraft's clock is set here, once, before run_until runs its first frame.
ScenarioRunner::ScenarioRunner(Host& host, const Scenario& scenario) : host_(host), scenario_(scenario) {
    host_.hold_time(false);
    host_.aircraft().set_clock(scenario.clock_hour, scenario.clock_minute, scenario.clock_second);
}

// Both names must match exactly, and the first match wins. The pointer is borrowed from the host's
// list, so callers must not delete it; null means the gauge is not on this panel.
GaugeInstance* ScenarioRunner::find_instance(const std::string& module, const std::string& gauge) const {
    for (const auto& inst : host_.instances())
        if (inst->module().name() == module && inst->name() == gauge) return inst.get();
    return nullptr;
}

std::size_t ScenarioRunner::keys_logged_this_frame() const {
    // Counted from the end: the log may let its oldest entries go.
    const auto& log = host_.key_events();
    std::size_t n = 0;
    // The newest entries are at the back, so the count ends at the first one from another frame:
    // with entries from frames 7, 8, 8 and frame 8 running, it gives 2.
    for (auto it = log.rbegin(); it != log.rend() && it->frame == host_.frame_number(); ++it) ++n;
    return n;
}

// Returns the timeline text and reports through applied and sender. Those are written only in some
// outcomes, so the caller must start them as true and "scenario".
std::string ScenarioRunner::apply_click(const ScenarioStep& step, const ClickStep& click, bool& applied, std::string& sender) {
    GaugeInstance* inst = nullptr;
    ClickStep clicked = click;
    for (const auto& [module, gauge] : click.targets) {
        inst = find_instance(module, gauge);
        if (inst == nullptr) continue;
        // The timeline names the one gauge clicked.
        clicked.targets = {{module, gauge}};
        break;
    }
    ScenarioStep shown = step;
    shown.action = clicked;
    std::string text = shown.describe();
    if (inst == nullptr) {
        if (click.fallback) {
            sender = "scenario";
            // The key event takes the place of the missing switch, so the step still counts as
            // applied.
            host_.trigger_key_event(click.fallback->id, click.fallback->value);
            return (step.note.empty() ? "" : step.note + " ") + "(key event " + hex(click.fallback->id) +
                   ": no such switch on this panel)";
        }
        // With no fallback, a missing gauge is recorded in the timeline and the run goes on.
        applied = false;
        return text + ": not on this panel";
    }
    int x = click.x, y = click.y;
    if (click.area >= 0) {
        int n = 0;
        bool found = false;
        for (const MouseArea& area : inst->mouse_areas()) {
            // Only child rectangles are numbered, so area 1 is the second of them, whatever other
            // records lie between. When none matches, n holds their full count for the message
            // below.
            if (area.record->rect_type != MOUSE_RECT_CHILD) continue;
            if (n++ == click.area) {
                // Clicks the middle of the rectangle: x 10 with width 21 gives 10 + 10 = 20.
                x = area.record->x + area.record->width / 2;
                y = area.record->y + area.record->height / 2;
                found = true;
                break;
            }
        }
        // A scenario that names an area the gauge lacks is wrong, not a
        // click that missed.
        if (!found)
            throw ScenarioError(scenario_.source + ": " + step.where + ": " +
                                printable_text(clicked.targets.front().first + "!" + clicked.targets.front().second) +
                                " has " + std::to_string(n) + " mouse area" + (n == 1 ? "" : "s") + " (0 to " +
                                std::to_string(n - 1) + "); there is no area " + std::to_string(click.area));
    }
    sender = clicked.targets.front().first + "!" + clicked.targets.front().second;
    const auto result = host_.click(*inst, x, y, click.right_button ? MouseButton::right : MouseButton::left);
    // A click that hits no area still counts as applied; only the text says so.
    if (!result) text += ": no mouse area takes it";
    return text;
}

// Carries out one step and always adds one timeline entry unless it throws. Unlike describe(),
// this chain compiles without a branch for a new action type, which would then be logged but have
// no effect.
void ScenarioRunner::apply(const ScenarioStep& step) {
    SimulatedAircraft& a = host_.aircraft();
    bool applied = true;
    std::string text, sender = "scenario";
    // Counted before and after the action, so the difference is the key events logged by this step
    // and not by earlier ones in the same frame.
    const std::size_t keys_before = keys_logged_this_frame();
    if (const auto* set = std::get_if<SetStep>(&step.action)) {
        set_variable(a, set->rows, set->value);
    } else if (const auto* ramp = std::get_if<RampStep>(&step.action)) {
        // A new ramp of a variable replaces the one running.
        ramps_.erase(std::remove_if(ramps_.begin(), ramps_.end(),
                                    [&](const Ramp& r) { return r.rows.front().id == ramp->rows.front().id; }),
                     ramps_.end());
        // The ramp starts from the variable's present value but counts from the scheduled time. A
        // step picked up a little late, between frames, therefore still ends its ramp on schedule.
        ramps_.push_back({ramp->rows, get_variable(a, ramp->rows.front()), ramp->value, step.at_s, ramp->over_s});
    } else if (const auto* key = std::get_if<KeyStep>(&step.action)) {
        host_.trigger_key_event(key->id, key->value);
    } else if (const auto* click = std::get_if<ClickStep>(&step.action)) {
        text = apply_click(step, *click, applied, sender);
    } else if (const auto* failure = std::get_if<FailureStep>(&step.action)) {
        a.set_failure(failure->failure, failure->active);
    } else if (const auto* window = std::get_if<WindowStep>(&step.action)) {
        host_.set_window_visible(window->ident, window->visible);
    }
    // Only a click has set the text by now, since its wording depends on the outcome.
    if (text.empty()) text = step.describe();
    timeline_.push_back({time_s(), host_.frame_number(), text, applied, sender, keys_logged_this_frame() - keys_before});
}

void ScenarioRunner::apply_ramps() {
    const double t = time_s();
    for (auto it = ramps_.begin(); it != ramps_.end();) {
        // From 1000 to 3000 over 10 s, 2.5 s in, f is 0.25 and the value 1500. The cap at 1 stops
        // a frame that falls after the end from overshooting the target.
        const double f = std::min(1.0, (t - it->start_s) / it->over_s);
        set_variable(host_.aircraft(), it->rows, it->from + (it->to - it->from) * f);
        // The target has been written once by now, so the ramp can go. erase() returns the next
        // entry, which is why only the other branch advances.
        if (f >= 1.0) it = ramps_.erase(it);
        else ++it;
    }
}

// Can be called again with later times: the step index and the running ramps carry over. A time
// beyond the scenario is cut to its duration, and one already reached runs no frame.
void ScenarioRunner::run_until(double t_s, const std::function<void()>& after_frame) {
    const double end = std::min(t_s, scenario_.duration_s);
    // A hair under a whole frame keeps t = n/18 from taking an extra frame.
    while (time_s() < end - 1e-9) {
        // A step between two frames waits for the next: with frames 1/18 s apart, one at 0.10 s is
        // applied at 0.111 s. The small margin keeps rounding from delaying a step by a whole
        // frame.
        while (next_step_ < scenario_.steps.size() && scenario_.steps[next_step_].at_s <= time_s() + 1e-9)
            apply(scenario_.steps[next_step_++]);
        // Comes after the due steps, so a new ramp moves in the frame that starts it, and before
        // the model, which then sees the ramped values.
        apply_ramps();
        step_world(model_, host_, after_model_, time_s());
        ++frames_;
        if (after_frame) after_frame();
    }
    // Steps due exactly at the end still happen.
    while (next_step_ < scenario_.steps.size() && scenario_.steps[next_step_].at_s <= end + 1e-9 && end >= scenario_.duration_s)
        apply(scenario_.steps[next_step_++]);
}

}  // namespace bench
