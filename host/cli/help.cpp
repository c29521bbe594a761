/*
 * Holds the command line's usage texts as constants, with nothing computed at run time. help.h has
 * to come before the definitions: a const pointer at namespace scope is private to its source file
 * unless an earlier declaration makes it extern, and without that the commands would not link. The
 * pointers are constant-initialised, so an object built at program start, such as the registration
 * in inspect.cpp, can take its text whatever order the source files are initialised in. Adjacent
 * literals are joined with nothing between them, so a printed line needs its own \n.
 */
#include "help.h"

namespace gaugebench::help {

// The summaries start in the thirteenth column: two spaces, then the command's name padded to ten
// characters, so "inspect" takes three spaces after it and "run" seven. A name of ten characters
// or more would need the whole table shifted. The summary of inspect is also written out in its
// registration in inspect.cpp, so a change of wording belongs in both places.
const char* const general =
    "usage: gaugebench COMMAND [ARGS]   (gaugebench COMMAND --help for each)\n"
    "  list      the gauge modules of this build and their gauges\n"
    "  inspect   one gauge's element tree, mouse areas and tooltip\n"
    "  render    one PNG per window of a panel.cfg at a moment of a scenario, or one gauge alone\n"
    "  run       a scenario over panels: snapshots, videos, key events, sounds and an HTML report\n"
    "  serve     the live viewer: panels in a web browser with the mouse, time, variables and a layout editor\n"
    "The bench runs native builds (.so) of the same module sources the .gau files are built from.\n"
    "Modules are read from this build's folder of native builds; --modules DIR (or GAUGEBENCH_MODULES)\n"
    "names another folder of modules: native builds, or the shipped .gau files (dist/gauges), which\n"
    "then run in the gauge runner under Wine (dist/runner, made by make win32).\n";

// The square brackets mark what may be left out and the dots what may be repeated, so plain
// "gaugebench list" is a full command; the text then has to say what the default is, here the
// native builds in the modules folder.
const char* const list =
    "usage: gaugebench list [MODULE_FILE...] [--modules DIR]\n"
    "  Lists each module (default: every native module build in the modules folder)\n"
    "  with its gauges, their default widths, header versions and gauge callbacks.\n";

// The description follows the order in which inspect_command prints: the file's version, the
// gauge's header line, the elements, the mouse areas and the tooltip. The single MODULE!GAUGE in
// the usage line is a hard rule there, as no argument or a second one raises a usage error. When
// output is added or moved in that function, this text has to follow by hand.
const char* const inspect =
    "usage: gaugebench inspect MODULE!GAUGE [--modules DIR]\n"
    "  Prints the module file's version (a .gau's version resource; a native build\n"
    "  has none), then the gauge's elements in drawing order (kind, bitmap,\n"
    "  position, offset, flags, sources, callbacks, failures), its mouse areas and\n"
    "  its tooltip as the host shows it after one frame of an aircraft at rest.\n";

// Two usage lines because there are two ways to call it: a panel flown to a moment of a scenario,
// or one gauge alone with variables set by hand. The description keeps them apart under "Panel:"
// and "Gauge:", and what follows --areas holds for both. As an example of the file names, --gauge
// fuel!flow --night gives fuel-flow-day.png and fuel-flow-night.png. The rule for a DIR that is
// not empty is told again in the text of run, so a change to it touches both.
const char* const render =
    "usage: gaugebench render PANEL.cfg [--at SECONDS] [--scenario FILE] [--night] [--areas] [--strict] [--out DIR] [--force]\n"
    "       gaugebench render --gauge MODULE!GAUGE [--set VARIABLE=VALUE]... [--size WxH] [--night] [--areas]\n"
    "                         [--out DIR] [--force]\n"
    "  Panel: runs the scenario (default: the built-in default flight) to the given\n"
    "  moment (default 0) and writes one PNG per window of the panel:\n"
    "  PANEL-WINDOW-day.png, and -night.png with --night, the windows in their\n"
    "  zorder. The panel is read as the simulator reads it: a gauge whose module or\n"
    "  name this folder lacks is drawn as a labelled placeholder box, a missing\n"
    "  background as the window's background colour, each with a warning; keys the\n"
    "  bench does not use are noted once. --strict makes every warning an error.\n"
    "  Gauge: installs the one gauge on an aircraft at rest, sets the variables\n"
    "  (gaugebench run --variables lists them; token:N sets a raw token variable),\n"
    "  runs one frame and writes MODULE-GAUGE-day.png (and -night.png), at the\n"
    "  gauge's own size or scaled to WxH.\n"
    "  --areas  draws every mouse area over the picture: its rectangle, event flags,\n"
    "           cursor and tooltip, so you see where clicks land.\n"
    "  DIR defaults to out/render. A DIR that holds an earlier render or run is\n"
    "  replaced as a whole; any other non-empty DIR is refused unless --force, which\n"
    "  writes the pictures among what is there.\n"
    "  --modules DIR  a folder of module builds, native or .gau (default: this build's native ones)\n";

const char* const serve =
    "usage: gaugebench serve [PANEL.cfg...] [--flight | --scenario FILE] [--listen ADDR:PORT | --port N]\n"
    "                        [--flightgear [ADDR:]PORT] [--allow-host NAME]... [--modules DIR] [--strict]\n"
    "  Serves the panels (default: every panel of the project) at\n"
    "  http://127.0.0.1:8018/ as the simulated aircraft runs\n"
    "  at 18 frames a second: every window live and scalable, the mouse as the\n"
    "  simulator gives it (tooltips, clicks, held buttons, drags), time (pause,\n"
    "  step, speed, restart), variables, failures, windows, the key-event log,\n"
    "  the modules' sounds, night lighting and a layout editor that saves the\n"
    "  panel.cfg. --flight runs the default flight, --scenario a scenario file;\n"
    "  otherwise the aircraft sits cold and dark. The editor saves to the panel\n"
    "  file, or to a NAME.cfg beside it (a relative path is taken from the\n"
    "  panel's folder), changing only the lines of gauges\n"
    "  moved, resized, added or deleted. Gauges this build lacks show as\n"
    "  placeholders; --strict makes every warning about a panel file an error.\n"
    "  --listen ADDR:PORT  listen elsewhere than 127.0.0.1:8018 (port 0: any free\n"
    "                      one); an address beyond this machine is warned about\n"
    "  --port N            the port on 127.0.0.1\n"
    "  --save-dir DIR      the layout editor may also save NAME.cfg files in DIR\n"
    "  --allow-host NAME   answer pages that reach the viewer by this host name\n"
    "                      (NAME or NAME:PORT); beside it only the listen address,\n"
    "                      loopback's names and, listening on every address, this\n"
    "                      machine's addresses by number are answered, so that no\n"
    "                      other site's page can reach it through a name of its own\n"
    "  --flightgear [ADDR:]PORT  fly with FlightGear: listen (on 127.0.0.1 unless an\n"
    "                      address is given) for the stream FlightGear sends through\n"
    "                      panels/flightgear/gaugebench.xml; the status line says\n"
    "                      whether it is live, stopped, jumped or garbage\n"
    "  Stop it with Ctrl-C.\n";

// The second usage line lists the forms that print something and fly nothing. The video default is
// explained by its fraction: 3 of 18 frames a second is one frame in six, so "a sixth" has to
// change along with the 3. The scenario at the end is a sketch of the format, with s, n, text and
// bool standing for values, and its quotes are escaped so that they print as JSON needs them. The
// key is a quoted string because JSON has no hexadecimal numbers.
const char* const run =
    "usage: gaugebench run [SCENARIO.json | --flightgear-log FILE] [--panel PANEL.cfg]... [--out DIR] [--force]\n"
    "                      [--video-fps N] [--modules DIR] [--strict]\n"
    "       gaugebench run --print-default [AIRCRAFT|PANEL] | --variables | --keys\n"
    "  Runs the scenario (default: each panel's aircraft's built-in flight) faster than real\n"
    "  time over each panel, each in a simulated aircraft of its own, and writes\n"
    "  into DIR (default out/run): PNG snapshots by day and night at the\n"
    "  scenario's moments, a strip of each gauge through those moments, a video of\n"
    "  each panel over the whole flight (day, N frames per second, default 3: a\n"
    "  sixth of the simulator's 18; 0 leaves the videos out), every key event as\n"
    "  JSON lines, a WAV of the sounds played at their moments, and index.html.\n"
    "  A DIR that holds an earlier run is replaced as a whole; any other non-empty\n"
    "  DIR is refused unless --force, which writes the report among what is there.\n"
    "  Without --panel it runs over every panel in the project's panels/ folder,\n"
    "  or over each --panel; a gauge of a module this build lacks is a placeholder,\n"
    "  with a warning, and a panel of no gauge of this build is left out (--strict:\n"
    "  every warning about a panel file is an error).\n"
    "  --flightgear-log FILE  fly a recording FlightGear wrote through\n"
    "                   panels/flightgear/gaugebench.xml instead of a scenario: FlightGear\n"
    "                   gives the attitude, speeds, heights, engine and radios (converted to\n"
    "                   the classic simulator's units and signs), the bench's model the rest\n"
    "  --print-default  the default flight of an aircraft (helicopter, jet, twin)\n"
    "                   or of a panel's aircraft (toral, veska, jet, fuel, navigation)\n"
    "                   as a scenario file\n"
    "  --variables      the variables a scenario may set and ramp\n"
    "  --keys           the key events the simulated aircraft acts on\n"
    "Scenario: {\"name\", \"description\", \"duration\": s, \"clock\": \"HH:MM:SS\",\n"
    "  \"snapshots\": [{\"at\": s, \"label\": text}], \"events\": [{\"at\": s, and one of\n"
    "  \"set\": {variable: value}, \"ramp\": {variable: value} with \"over\": s,\n"
    "  \"key\": \"0x102C1\" with \"value\", \"click\": \"module!gauge\" with \"area\": n or \"x\", \"y\",\n"
    "  \"failure\": key with \"active\": bool, \"window\": ident with \"visible\": bool;\n"
    "  any event may carry a \"note\"}]}\n";

}  // namespace gaugebench::help
