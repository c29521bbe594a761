/*
 * Prints the tables of the variables a scenario can set and of the keys the simulated aircraft
 * answers to. print_variables() gathers the entries that share a name into one row and has
 * split_meaning() divide each entry's text into what the quantity is and how it is carried.
 * print_keys() needs no grouping and prints its entries as they come. Both switch the stream to
 * left alignment and leave it so.
 */
#include "variables.h"

#include <iomanip>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "bench/aircraft.h"
#include "bench/flight.h"
#include "bench/format.h"
#include "common.h"

using namespace bench;

namespace gaugebench {

namespace {

// The variable table's meanings say both what a quantity is and how the
// simulator variable carries it ("vertical speed, 1/256 m/s, up
// positive"). A scenario writes the value in the unit column, so the
// description keeps what it is and the carrying goes beside the variable.
std::pair<std::string, std::string> split_meaning(const std::string& meaning) {
    static const std::regex raw(
        R"(^(\d+/\d+ .*|\d+ = .*|\d+ per .*|in (ft/s|degrees Rankine|radians|percent|metres).*|ft/s|metres north.*|US gallons|pounds per hour|tenths of a degree)$)");
    std::vector<std::string> clauses;
    std::size_t at = 0;
    while (true) {
        const auto comma = meaning.find(", ", at);
        clauses.push_back(meaning.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 2;
    }
    std::string what, carried;
    // "vertical speed, 1/256 m/s, up positive" becomes "vertical speed, up positive" and "1/256
    // m/s". The first clause stays in the description even if it looks like a unit.
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        std::string c = clauses[i];
        // "vertical speed in ft/s": the quantity, then how it is carried.
        static const std::regex in_unit(R"(^(.*) (in (ft/s|degrees Rankine|radians|percent))$)");
        std::smatch m;
        if (std::regex_match(c, m, in_unit)) {
            // m points into c, so the unit must be read before c is overwritten.
            carried += (carried.empty() ? "" : ", ") + m[2].str();
            c = m[1].str();
        } else if (i > 0 && std::regex_match(c, raw)) {
            carried += (carried.empty() ? "" : ", ") + c;
            continue;
        }
        what += (what.empty() ? "" : ", ") + c;
    }
    return {what, carried};
}

}  // namespace

void print_variables(std::ostream& out) {
    // The map sorts by name, so order remembers where each name first appeared. The rows hold
    // pointers to the table's entries, which must stay in place until printed.
    std::vector<std::string> order;
    std::map<std::string, std::vector<const SimVariable*>> rows;
    for (const SimVariable& v : sim_variables()) {
        if (rows[v.name].empty()) order.push_back(v.name);
        rows[v.name].push_back(&v);
    }
    out << std::left << std::setw(26) << "VARIABLE" << " " << std::setw(8) << "UNIT" << " " << std::setw(58)
        << "WHAT IT IS" << " SETS\n";
    for (const std::string& name : order) {
        const auto& vs = rows[name];
        std::string what, sets;
        for (const SimVariable* v : vs) {
            const auto [quantity, carried] = split_meaning(v->meaning);
            // The first description that is not empty serves the whole row; later entries add only
            // their targets.
            if (what.empty()) what = quantity;
            const std::string target = v->kind == SimVariable::Kind::aircraft ? "aircraft variable " + std::to_string(v->id)
                                       : v->id >= bench_token::first          ? std::string("a bench token")
                                                                              : "token " + std::to_string(v->id);
            sets += (sets.empty() ? "" : "; ") + target + (carried.empty() ? "" : " (" + carried + ")");
        }
        // An empty unit is shown as a dash, so that the column is not blank.
        out << std::setw(26) << name << " " << std::setw(8) << (*vs.front()->unit != '\0' ? vs.front()->unit : "-") << " "
            << std::setw(58) << what << " " << sets << "\n";
    }
    out << std::setw(26) << "token:N" << " " << std::setw(8) << "raw" << " " << std::setw(58)
        << "any token variable N, its raw value" << " token N\n";
}

void print_keys(std::ostream& out) {
    out << std::left << std::setw(9) << "KEY" << " WHAT THE SIMULATED AIRCRAFT DOES\n";
    for (const KeyEffect& k : key_effects()) {
        const std::string name = key_name(k.id);
        out << std::setw(9) << hex(k.id) << " " << k.name;
        // The second name is added only when it says something new.
        if (!name.empty() && name != k.name) out << " (" << name << ")";
        out << "\n";
    }
}

}  // namespace gaugebench
