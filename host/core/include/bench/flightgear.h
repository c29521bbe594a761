// FlightGear as the bench's aircraft: FlightGear sends its properties over
// its generic protocol (panels/flightgear/gaugebench.xml: one line a sample,
// fields separated by commas), live over UDP or into a file, and the bench
// turns each field into the classic simulator's variable, unit and sign.
// Whatever FlightGear does not send is left to the bench's own model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/flight.h"
#include "bench/scenario.h"

namespace bench::flightgear {

// The first word of the protocol's first line, and its version.
inline constexpr const char* stream_magic = "gaugebench-flightgear 1";

// One conversion: the bench variable `variable` (in its own unit and the
// classic simulator's sign) is `scale` times FlightGear's field plus
// `offset`.
struct Conversion {
    const char* field;     // the protocol's chunk name
    const char* variable;  // the bench variable (see `run --variables`)
    double scale;
    double offset;
    const char* how;       // what the conversion does, for people
};

// Every field the protocol sends, in the order it sends them.
const std::vector<std::string>& protocol_fields();
// The one table of conversions, applied in this order.
const std::vector<Conversion>& conversions();

// One sample of FlightGear's flight: its clock and every field's value.
struct Sample {
    double time_s = 0;
    std::vector<double> values;  // by protocol field index; NaN: not given (held)
};

// The engine speed FlightGear's aircraft counts as 100 % unless told
// otherwise: the c172p's red line.
inline constexpr double default_full_rpm = 2700;
// The value of --flightgear-rpm: a whole engine speed of 100 to 100000
// rpm; anything else throws std::invalid_argument saying so.
double full_rpm_of(const std::string& text);

// Reads the protocol's lines. A line that is not a whole sample is refused
// with the reason; a sample with a reading out of its sane range is taken
// with that reading not given (NaN, `why` names it), so the rest of the
// line still drives. The header line (a recording's first) is recognised
// and passed over. Recordings of the protocol's first layout, which ends
// before the indicated altitude, read with that field not given.
class LineReader {
public:
    LineReader();
    enum class Kind { sample, header, refused };
    // A sample's line is some 600 bytes; a longer one is refused unread.
    static constexpr std::size_t longest_line = 4096;
    Kind read(const std::string& line, Sample& out, std::string& why) const;

private:
    std::size_t time_index_ = 0;
    std::vector<std::pair<double, double>> limits_;  // sane range per field
};

// How the stream stands, for the viewer's status line and the report.
enum class LinkState { waiting, live, stale, jumped, bad_data, ended };
const char* link_state_name(LinkState s);

struct LinkStatus {
    LinkState state = LinkState::waiting;
    std::string message;        // one line a person reads
    std::uint64_t samples = 0;  // accepted
    std::uint64_t refused = 0;  // lines refused as garbage
    std::uint64_t dropped = 0;  // lines a flood sent beyond what a frame reads
};

// Drives the simulated aircraft from FlightGear's samples. Call `offer`
// with each sample as it arrives (stamped with the bench's own time), and
// `apply` once a frame after the bench's model has stepped: it writes the
// converted values of the newest sample. When the stream stops, jumps or
// carries garbage, the status says so at once (the viewer shows it in its
// status line, a run in its timeline), so a held reading is never taken
// for a live one.
class ExternalFlight {
public:
    // `full_rpm`: the engine speed shown as 100 % (the aircraft's red line).
    explicit ExternalFlight(double stale_after_s = 1.0, double full_rpm = default_full_rpm);

    void offer_line(const std::string& line, double bench_time_s);
    void offer(const Sample& sample, double bench_time_s);
    void end_of_stream();
    // Lines a flood sent that no frame read.
    void dropped(std::uint64_t lines) { status_.dropped += lines; }
    void apply(SimulatedAircraft& aircraft, double bench_time_s);
    const LinkStatus& status() const { return status_; }
    // The last accepted sample's converted value of a bench variable.
    std::optional<double> value(const std::string& variable) const;

private:
    struct Resolved {
        std::size_t field;
        std::vector<SimVariable> rows;
        double scale, offset;
        std::string variable;
    };
    LineReader reader_;
    std::vector<Resolved> resolved_;
    double stale_after_s_;
    std::optional<Sample> last_;
    double last_arrival_s_ = 0;
    double jumped_at_s_ = -1;
    bool ended_ = false;
    std::string last_refusal_;
    std::string held_;  // the last sample's readings out of range
    std::uint64_t refused_in_a_row_ = 0;
    std::size_t altitude_field_, indicated_altitude_field_, setting_field_;
    LinkStatus status_;
};

// A recording FlightGear wrote with the protocol: every sample, in order.
struct Recording {
    std::string source;
    std::vector<Sample> samples;
    std::uint64_t refused = 0;
    std::string first_refusal;  // "FILE:LINE: why", empty when none was refused
    double start_s() const { return samples.empty() ? 0 : samples.front().time_s; }
    double duration_s() const { return samples.empty() ? 0 : samples.back().time_s - samples.front().time_s; }
    // The sample at `t_s` after the start, interpolated between the two
    // around it (headings and bearings the short way round).
    Sample at(double t_s) const;
};

// Reads a recording; a file that cannot be read, is larger than
// `largest_recording` bytes, or holds no sample, is an error "FILE: why"
// (refused lines are counted, not fatal). A reading out of range is held
// at the sample before.
inline constexpr std::uint64_t largest_recording = 256ull << 20;  // about six hours at 20 samples a second
Recording read_recording(const std::string& path);

// Plays a recording into the aircraft as FlightGear sent it: a source for
// ScenarioRunner::drive_after_model. Its status changes (the stream
// starting, stopping, jumping) are kept for the run's report.
class RecordingPlayer {
public:
    explicit RecordingPlayer(const Recording& recording, double full_rpm = default_full_rpm)
        : recording_(recording), flight_(1.0, full_rpm) {}
    void operator()(SimulatedAircraft& aircraft, double time_s);
    const LinkStatus& status() const { return flight_.status(); }
    // "12.5 s: live: FlightGear at 40.2 s", one line per change of state.
    const std::vector<std::string>& status_changes() const { return changes_; }

private:
    const Recording& recording_;
    ExternalFlight flight_;
    LinkState last_ = LinkState::waiting;
    bool started_ = false;
    std::vector<std::string> changes_;
};

// The scenario a recording is flown by: as long as the recording, the
// aircraft powered up and running (the stream gives its attitude, speeds,
// engine and radios), a snapshot every half minute.
Scenario replay_scenario(const Recording& recording);

// A live UDP receiver bound to ADDR:PORT (loopback by default). `poll`
// hands the lines that have arrived to the flight, without waiting; a
// frame reads a bounded number of datagrams and lines (the newest), and a
// flood's others are counted as dropped.
class UdpReceiver {
public:
    explicit UdpReceiver(const std::string& address_port);
    ~UdpReceiver();
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;
    void poll(ExternalFlight& flight, double bench_time_s);
    const std::string& where() const { return where_; }
    bool loopback() const { return loopback_; }

private:
    int fd_ = -1;
    std::string where_;
    bool loopback_ = true;
};

}  // namespace bench::flightgear
