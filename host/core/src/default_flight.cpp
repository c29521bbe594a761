// The bench's built-in flights. Signs are the simulator's: bank positive
// with the left wing down (a right bank is negative), pitch positive with
// the nose down (a climb attitude is negative), headings clockwise from
// north, vertical speed positive climbing.
#include "bench/default_flight.h"

#include <algorithm>

namespace bench {

namespace {

// The flights are JSON files (host/core/flights/), embedded at build time:
// the helicopter's from cold and dark on the pad to shutdown (start,
// hover, transition, cruise, turns both ways, each failure its instruments
// know, descent, landing); the four-engine jet's from start to landing;
// the twin's, with its fuel panel and navigation set, from power on
// through each failure of the navigation set to landing.
const char* const helicopter_flight =
#include "flights/helicopter.inc"
    ;
const char* const jet_flight =
#include "flights/jet.inc"
    ;
const char* const twin_flight =
#include "flights/twin.inc"
    ;

// One row ties an aircraft to the panels that fly its built-in scenario. The members are plain
// pointers to string literals and to the arrays below, which last as long as the program, so a row
// owns nothing, has nothing to free, and the whole table is set up from constants before any code
// runs.
struct AircraftFlight {
    // The name flight_of compares with and aircraft_of_panel hands back; it also ends up in the
    // source text that default_flight_for builds. It must not be null, because comparing a
    // std::string with a null pointer is undefined.
    const char* aircraft;
    // Points at the first entry of a separate array, so rows can have lists of different lengths.
    // No count is stored: the closing null is the one thing that ends the loop in flight_of, and a
    // list without it would be read past its end.
    const char* const* panels;  // null-terminated
    const char* json;
};

// Two panels share the helicopter flight, so its steps name gauges of both. The battery step at 5
// s, for example, lists powerplant!Battery_Switch first and veska_mainpanel!Acumulator_Switch
// second, with key event 0x102C1 to fall back on. The entries here are panel names, not the module
// names used in those clicks: "veska" is found, "veska_mainpanel" is not.
const char* const helicopter_panels[] = {"toral", "veska", nullptr};
// The one panel has the same name as its aircraft, so a search for "jet" already succeeds on the
// aircraft name and does not reach this list. Searches for names further down the table, such as
// "fuel", do walk through it and rely on its null to move on to the next row.
const char* const jet_panels[] = {"jet", nullptr};
const char* const twin_panels[] = {"fuel", "navigation", nullptr};

// The order of the rows matters. default_flight_json turns a row's position into an index into its
// own list of texts, and position 0 is also what an unknown name falls back to, so the helicopter
// has to stay first. A new flight needs a row here, a text at the same position in that list, and
// its name in default_flight_aircraft; a fourth row alone would give index 3 into a list of three.
const AircraftFlight flights[] = {
    {"helicopter", helicopter_panels, helicopter_flight},
    {"jet", jet_panels, jet_flight},
    {"twin", twin_panels, twin_flight},
};

// Finds the row for either kind of name by going through the table in order, trying the row's
// aircraft first and then its panels. Matching is exact, with case and the full length counting,
// so "Jet" finds nothing. "navigation" fails against the helicopter and jet rows, then against
// "twin" and "fuel", and matches the last entry of the third row. The pointer returned refers to
// the table itself and stays valid for the whole run.
const AircraftFlight* flight_of(const std::string& name) {
    // The loop variable has to be a reference. The function returns its address, and
    // default_flight_json subtracts the start of the table from that address; with a copy, the
    // pointer would refer to a local that is gone after the return.
    for (const AircraftFlight& f : flights) {
        // Because name is a std::string, this compares characters rather than addresses. Testing
        // the aircraft before the panels means an aircraft's own name is accepted wherever a panel
        // name is, which default_flight_json() relies on when it passes "helicopter".
        if (name == f.aircraft) return &f;
        // The null test comes before the body uses *p, so the end marker itself is not compared
        // with the name. For the helicopter row p stops at "toral", then "veska", then leaves the
        // loop at the null, and the search goes on with the jet row.
        for (const char* const* p = f.panels; *p != nullptr; ++p)
            if (name == *p) return &f;
    }
    // Unknown names, the empty string among them, end up here. The search leaves it to its callers
    // to decide what that means: aircraft_of_panel answers with an empty string, while
    // default_flight_json picks the helicopter's text.
    return nullptr;
}

}  // namespace

// The aircraft names that have a built-in flight, in the order of the flights table. The list is
// written out by hand, so it has to be kept in step with the table: each name here is expected to
// come back unchanged from aircraft_of_panel, as "twin" does.
const std::vector<std::string>& default_flight_aircraft() {
    // Built on the first call and kept from then on, with the language making sure that concurrent
    // first calls build it once. That is why a reference can be returned: callers may hold on to
    // it, and later calls give the same vector without allocating.
    static const std::vector<std::string> names = {"helicopter", "jet", "twin"};
    return names;
}

// Maps a panel to the aircraft it belongs to: "veska" gives "helicopter" and "fuel" gives "twin".
// An aircraft's own name maps to itself, so callers need not know which kind they hold. An unknown
// name gives an empty string instead of the helicopter, which lets a caller tell a real match from
// the fallback that default_flight_json applies.
std::string aircraft_of_panel(const std::string& panel_or_aircraft) {
    const AircraftFlight* f = flight_of(panel_or_aircraft);
    // The null test has to come before f->aircraft is read. An empty result cannot be mistaken for
    // a match, because no row has an empty aircraft name. The literal is copied into the returned
    // string, so the caller owns the result.
    return f == nullptr ? std::string() : f->aircraft;
}

// Gives the scenario text for an aircraft or one of its panels, and the helicopter's for a name
// that is not in the table, so there is a text to return for any input. The caller gets a
// reference to a string kept for the rest of the run and pays for no copy of the long JSON.
const std::string& default_flight_json(const std::string& panel_or_aircraft) {
    // The literals are copied once into strings because the function returns a reference to a
    // std::string; converting a literal at each return would leave that reference pointing at a
    // destroyed temporary. The order must be that of the rows in flights, since the index used
    // below is a row's position there.
    static const std::vector<std::string> texts = {helicopter_flight, jet_flight, twin_flight};
    const AircraftFlight* f = flight_of(panel_or_aircraft);
    // Subtracting the start of the table turns the row pointer into its position, which works
    // because flight_of returns addresses inside that same array. For "navigation" the row is the
    // third, so the difference is 2 and the twin's text is returned; "jet" gives 1. A null f must
    // not reach the subtraction, so it is replaced by 0, the helicopter. The difference is signed
    // but cannot be negative here, so the cast keeps its value.
    return texts[f == nullptr ? 0 : static_cast<std::size_t>(f - flights)];
}

// Parses the chosen text anew on each call and returns a Scenario of the caller's own, which can
// be changed without touching the built-in one. A ScenarioRunner keeps a reference to its
// scenario, not a copy, so store the result in a variable that outlives the runner instead of
// passing the call straight to its constructor.
Scenario default_flight_for(const std::string& panel_or_aircraft) {
    // This second lookup exists for the label, since the text alone does not say which aircraft it
    // was chosen for. Both lookups go through flight_of, so they agree on the row. Empty here
    // means the name is unknown, the same case in which default_flight_json returns the
    // helicopter's text.
    const std::string aircraft = aircraft_of_panel(panel_or_aircraft);
    // The second argument becomes the scenario's source, so "fuel" is reported as "default flight
    // (twin)" and an unknown name as "default flight (helicopter)", matching the text really used.
    // The parentheses around the conditional are needed: + binds tighter than ?:, so without them
    // the literal plus the bool would become the condition, a pointer that is not null, and the
    // label would be plain "helicopter" for every aircraft.
    return parse_scenario(default_flight_json(panel_or_aircraft),
                          "default flight (" + (aircraft.empty() ? std::string("helicopter") : aircraft) + ")");
}

// The flight a scenario-less command flies when no panel says otherwise.
const std::string& default_flight_json() { return default_flight_json("helicopter"); }

}  // namespace bench
