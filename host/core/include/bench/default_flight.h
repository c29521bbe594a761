// The bench's built-in flights, one per kind of aircraft: each drives its
// systems through the same key events and clicks the cockpit's switches
// send, and takes a snapshot at every phase and while each failure its
// instruments know is active.
#pragma once

#include <string>
#include <vector>

#include "bench/scenario.h"

namespace bench {

// The kinds of aircraft with a flight of their own.
const std::vector<std::string>& default_flight_aircraft();  // "helicopter", "jet", "twin"

// The aircraft a panel belongs to, by the panel's name (its folder, as the
// report names it) or an aircraft name; empty when the name is neither.
std::string aircraft_of_panel(const std::string& panel_or_aircraft);

// The default flight's scenario text and scenario for an aircraft or panel
// name; an unknown name gets the helicopter's flight.
const std::string& default_flight_json(const std::string& panel_or_aircraft);
Scenario default_flight_for(const std::string& panel_or_aircraft);

}  // namespace bench
