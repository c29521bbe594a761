// FlightGear's lines of any bytes, as the stream or a recording brings
// them: each line offered to the live flight at a rising bench time, the
// aircraft driven from what was taken, and the same bytes read as a
// recording and played. A line is taken or refused and counted; the
// status stays one line a person can read; any exception but a recording's
// "FILE: why" is a finding.
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/aircraft.h"
#include "bench/flightgear.h"

namespace {

namespace fs = std::filesystem;

// A folder of this process's own for the recordings it writes.
const fs::path& scratch() {
    static const fs::path folder = [] {
        std::string name = (fs::temp_directory_path() / "flightgear-fuzz-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) __builtin_trap();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(scratch(), ec);
        });
        return fs::path(name);
    }();
    return folder;
}

void check_status(const bench::flightgear::LinkStatus& status) {
    for (unsigned char c : status.message)
        if (c < 0x20 || c == 0x7F) __builtin_trap();  // raw control bytes on a person's screen
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bench::SimulatedAircraft aircraft;
    bench::flightgear::ExternalFlight flight;
    double t = 0;
    for (std::size_t from = 0; from <= text.size();) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        flight.offer_line(text.substr(from, end - from), t);
        flight.apply(aircraft, t);
        check_status(flight.status());
        t += 0.05;
        from = end + 1;
    }
    flight.end_of_stream();
    flight.apply(aircraft, t + 5);
    check_status(flight.status());

    const fs::path file = scratch() / "recording.csv";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    try {
        const bench::flightgear::Recording recording = bench::flightgear::read_recording(file.string());
        if (recording.samples.empty()) __builtin_trap();  // no sample is an error, not an empty recording
        bench::SimulatedAircraft replayed;
        bench::flightgear::RecordingPlayer player(recording);
        const double length = std::min(recording.duration_s(), 60.0);
        for (double at = 0; at <= length; at += 0.5) player(replayed, at);
        check_status(player.status());
        (void)recording.at(length / 2);
    } catch (const std::runtime_error&) {
        // "FILE: why": the file is not a recording.
    }
    return 0;
}
