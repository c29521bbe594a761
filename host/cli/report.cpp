/*
 * Builds the report page as one string, from panel reports that are already filled in; it reads
 * and writes no files, so the paths it is given must already be relative to the page. report_html
 * writes the head, the index and a section per panel, and hands the section's stream to media and
 * then to timeline, which append their parts in place. The style sheet and the two scripts find
 * their elements by class names and data attributes that these functions write, so a name has to
 * change on both sides at once. Within a section the timeline rows, the videos and the sound
 * player work together through the page's events. Names, titles and notes pass through
 * html_escape, while numbers are formatted and written directly.
 */
#include "report.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "bench/format.h"

using bench::html_escape;
using bench::number_text;

namespace gaugebench {

namespace {

// One decimal is for reading: 12.34 shows as 12.3. Where a script needs the moment, timeline and
// media write two decimals instead.
std::string seconds(double t) { return bench::fixed_text(t, 1); }

// Two digits a field, zero-filled: 9, 5 and 0 give 09:05:00. That is eight characters and the
// terminator, within the sixteen of the buffer; snprintf would cut a longer text, not overrun.
std::string clock_text(const bench::Scenario& s) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", s.clock_hour, s.clock_minute, s.clock_second);
    return b;
}

// The class names here are those the functions below write. The timeline table has a fixed layout,
// so its widths come from the two col classes and not from the cells: one very long text wraps
// instead of pushing the table over the moments beside it. The sticky timeline scrolls by itself
// while the moments pass.
const char* const style =
    "body{font-family:sans-serif;background:#1b1d21;color:#ddd;margin:1.5em;max-width:1800px}\n"
    "a{color:#9cf} h2{border-bottom:1px solid #555;padding-bottom:.2em;margin-top:2.5em}\n"
    "nav ul{columns:2;list-style:none;padding:0} nav li{margin:.2em 0}\n"
    ".media{display:flex;gap:1em 2em;align-items:flex-start;flex-wrap:wrap;margin-bottom:1em}\n"
    ".media video{max-width:100%;border:1px solid #444;background:#000;display:block}\n"
    ".media figure{margin:0;max-width:100%}\n"
    ".media figcaption,.sound p{margin:.2em 0;color:#bbb}\n"
    ".body{display:flex;gap:1.5em;align-items:flex-start}\n"
    ".moments{flex:3;min-width:0}\n"
    ".timeline{flex:2;min-width:0;position:sticky;top:0;max-height:95vh;overflow-y:auto;font-size:88%}\n"
    ".moment{margin-bottom:1.5em} .moment h3{margin:.3em 0}\n"
    ".pair{display:flex;gap:.5em;margin-bottom:.4em} .pair figure{margin:0;flex:1;min-width:0}\n"
    ".pair img{width:100%;border:1px solid #444;background:#000}\n"
    "figcaption{font-size:80%;color:#aaa}\n"
    "table{border-collapse:collapse} td,th{padding:1px 6px;text-align:left;vertical-align:top}\n"
    ".timeline table{table-layout:fixed;width:100%} .timeline td{overflow-wrap:anywhere}\n"
    ".timeline td:first-child{white-space:nowrap} .timeline td:nth-child(2){color:#8ab}\n"
    ".timeline col.t{width:7.5em} .timeline col.who{width:9em}\n"
    ".readings td{font-size:85%;color:#bbb;vertical-align:top} .readings .wired{font-size:85%;color:#889}\n"
    "tr.key td{color:#fc9} tr.sound td{color:#9f9}\n"
    "tr.missing td{color:#888;font-style:italic}\n"
    "table.seek tr[data-t]{cursor:pointer} table.seek tr[data-t]:hover td{background:#2a3038}\n"
    ".strip{display:flex;gap:4px;align-items:flex-start;margin-bottom:.6em;overflow-x:auto}\n"
    ".strip figure{margin:0;text-align:center;max-width:10em}\n"
    ".strip img{height:110px;border:1px solid #333;background:#000}\n"
    ".strip .name{min-width:16em;max-width:16em;align-self:center;font-size:85%;overflow-wrap:anywhere}\n"
    ".note{color:#fa7}\n";

// A click on a timeline row takes the panel's videos and its sounds to
// its moment.
const char* const seek_script = R"(
document.addEventListener('click', e => {
  const r = e.target.closest('tr[data-t]');
  if (!r) return;
  const section = r.closest('section');
  for (const v of section.querySelectorAll('video')) { v.currentTime = +r.dataset.t; v.pause(); }
  const at = section.querySelector('.sound input');
  if (at) { at.value = r.dataset.t; at.dispatchEvent(new Event('input')); }
});
)";

// Each panel's sounds at their moments, as the simulator plays them: a
// clip starts when the panel's playing video reaches its moment, or the
// player's own clock from its position does. Plays before the position
// a clock starts from stay silent; a late timer plays late, not never.
const char* const sound_script = R"(
for (const s of document.querySelectorAll('.sound[data-plays]')) {
  const plays = JSON.parse(s.dataset.plays), clips = [...s.querySelectorAll('a.clip')].map(a => a.href);
  const button = s.querySelector('button'), at = s.querySelector('input'), shown = s.querySelector('output');
  let clock = null, next = 0, timer = 0;
  const show = t => { at.value = t; shown.value = (+at.value).toFixed(1) + ' s'; };
  const stop = () => { clearInterval(timer); timer = 0; clock = null; button.textContent = 'Play the sounds'; };
  const tick = () => {
    const t = clock();
    show(t);
    for (; next < plays.length && plays[next][0] <= t; ++next) {
      const [, clip, volume] = plays[next];
      const a = new Audio(clips[clip]);
      a.volume = Math.min(1, Math.pow(10, volume / 2000));
      a.play().catch(() => {});
    }
    if (t >= +at.max) stop();
  };
  const start = c => {
    stop();
    clock = c;
    const t = clock();
    next = plays.findIndex(p => p[0] >= t);
    if (next < 0) next = plays.length;
    timer = setInterval(tick, 20);
    tick();
  };
  button.addEventListener('click', () => {
    if (timer) return stop();
    const from = +at.value >= +at.max ? 0 : +at.value, t0 = performance.now();
    start(() => from + (performance.now() - t0) / 1000);
    if (timer) button.textContent = 'Stop';
  });
  at.addEventListener('input', () => { stop(); show(+at.value); });
  for (const v of s.closest('section').querySelectorAll('video')) {
    v.addEventListener('play', () => start(() => v.currentTime));
    v.addEventListener('seeking', stop);
    v.addEventListener('seeked', () => { if (!v.paused) start(() => v.currentTime); });
    v.addEventListener('pause', () => { if (clock) stop(); });
  }
}
)";

// "toral_mainpanel!Prekidac_Startera_Motora" as the gauge's name alone,
// free to break after its underscores.
std::string short_sender(const std::string& sender) {
    // Without a '!' find gives npos, and npos + 1 wraps to 0, so a plain sender such as "scenario"
    // comes through whole.
    const std::string gauge = sender.substr(sender.find('!') + 1);
    std::string out;
    // Escaping goes character by character so that the break tags, added between the characters,
    // are not escaped themselves. "Startera_Motora" may then break after "Startera_" and nowhere
    // else by these tags.
    for (char c : gauge) {
        out += html_escape(std::string(1, c));
        if (c == '_') out += "<wbr>";
    }
    return out;
}

// A row a line, short: an hour of flight is thousands of them. Steps are
// the plain rows; the time and sender columns are styled by position.
void timeline(std::ostream& out, const PanelReport& p) {
    // Rows can be clicked only when the panel has something to move. seek decides the hint, the
    // table's class and the data-t of each row together, so a panel without videos and sounds gets
    // a plain table.
    const bool videos = !p.videos.empty(), sounds = !p.sound_plays.empty(), seek = videos || sounds;
    out << "<div class=\"timeline\"><h3>Timeline</h3>";
    if (seek)
        out << "<p>A row takes the " << (videos && sounds ? "videos and the sounds" : videos ? "videos" : "sounds")
            << " to its moment.</p>";
    out << "<table" << (seek ? " class=\"seek\"" : "")
        << "><colgroup><col class=\"t\"><col class=\"who\"><col></colgroup>"
        << "<tr><th>t, s</th><th>from</th><th>what</th></tr>\n";
    for (const TimelineRow& r : p.timeline) {
        // A step falls through to null and gets no class attribute.
        const char* css = r.kind == TimelineRow::Kind::key       ? "key"
                          : r.kind == TimelineRow::Kind::sound   ? "sound"
                          : r.kind == TimelineRow::Kind::missing ? "missing"
                                                                 : nullptr;
        out << "<tr";
        if (css != nullptr) out << " class=\"" << css << "\"";
        // Two decimals, finer than the cell shows: a row at 12.34 s reads 12.3 but takes the
        // videos to 12.34.
        if (seek) out << " data-t=\"" << bench::fixed_text(r.from_s, 2) << "\"";
        out << "><td>" << seconds(r.from_s);
        // A folded row stands for several events and shows its span, as 12.0 to 15.5; a single one
        // shows its start only.
        if (r.count > 1) out << "&ndash;" << seconds(r.to_s);
        out << "</td><td";
        // A gauge's row shows the gauge's name; its module is in the tooltip.
        if (r.sender.find('!') != std::string::npos) out << " title=\"" << html_escape(r.sender) << "\"";
        out << ">" << short_sender(r.sender) << "</td><td>" << html_escape(r.text);
        // A run of key events says its own count and span.
        if (r.count > 1 && (r.kind != TimelineRow::Kind::key || r.text.find(", sent every ") == std::string::npos))
            out << " <b>&times;" << r.count << "</b>";
        else if (r.count > 1)
            out << " <b>(" << r.count << ")</b>";
        out << "</td></tr>\n";
    }
    out << "</table></div>\n";
}

// Writes the videos, the sound player and the link to the key events. The link stands inside the
// sound block but after the branch, so a silent panel has it too.
void media(std::ostream& out, const PanelReport& p) {
    out << "<div class=\"media\">";
    for (const PanelReport::Video& v : p.videos)
        out << "<figure><figcaption>" << html_escape(v.title) << ": the whole flight by day, " << number_text(p.video_fps)
            << " frames a second (the simulator runs 18)</figcaption><video controls preload=\"metadata\" style=\"width:"
            << number_text(v.width) << "px\" src=\"" << html_escape(v.file) << "\"></video></figure>";
    // The tag is left open here: a panel with sounds still adds data-plays to it, and one without
    // closes it at once. The sound script selects on that attribute and so passes over silent
    // panels.
    out << "<div class=\"sound\"";
    if (p.sound_plays.empty()) {
        out << "><p>No sounds played.</p>";
    } else {
        // [moment, clip, volume] a play, for the page's player.
        out << " data-plays=\"[";
        // The list is JSON inside a quoted attribute; it holds only numbers, commas and brackets,
        // so it needs no escaping. The plays must be in time order, because the player stops at
        // the first one still to come. A play of clip 0 at 3.5 s with volume -600 becomes
        // [3.50,0,-600], and the script turns that volume into 10^(-600/2000), about 0.5.
        for (std::size_t i = 0; i < p.sound_plays.size(); ++i) {
            const SoundPlay& s = p.sound_plays[i];
            out << (i ? ",[" : "[") << bench::fixed_text(s.at_s, 2) << ',' << s.clip << ',' << s.volume << ']';
        }
        out << "]\"><p>" << p.sound_plays.size() << " sounds at their moments: ";
        // The links must keep the order of sound_clips: the script collects them into an array and
        // a play's clip number is an index into it. Leaving one out or sorting them would play the
        // wrong sounds.
        for (std::size_t i = 0; i < p.sound_clips.size(); ++i)
            out << (i ? ", " : "") << "<a class=\"clip\" href=\"" << html_escape(p.sound_clips[i].file) << "\">"
                << html_escape(p.sound_clips[i].name) << "</a>";
        // The slider's max is also where the player stops its clock, and pressing the button with
        // the slider at max starts again from 0.
        out << "</p><p><button type=\"button\">Play the sounds</button> <input type=\"range\" min=\"0\" max=\""
            << bench::fixed_text(p.duration_s, 1) << "\" step=\"0.1\" value=\"0\" aria-label=\"where the sounds play from\"> "
            << "<output>0.0 s</output></p>";
        if (!p.videos.empty()) out << "<p>They play with the videos too.</p>";
    }
    out << "<p><a href=\"" << html_escape(p.events_file) << "\">every key event (" << p.key_events
        << ", JSON lines, a line a run)</a></p></div></div>\n";
}

}  // namespace

// Panels appear in the order given, in the index and in the sections alike. Each id must be unique
// in the page, since it is the anchor the index links to; run_command adds "-2" and so on to
// repeated names for this.
std::string report_html(const bench::Scenario& scenario, const std::vector<PanelReport>& panels,
                        const std::vector<std::string>& notes) {
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>gaugebench: "
        << html_escape(scenario.name) << "</title>\n<style>\n" << style << "</style></head><body>\n";
    out << "<h1>" << html_escape(scenario.name) << "</h1>\n<p>" << html_escape(scenario.description) << "</p>\n";
    out << "<p>Scenario: " << html_escape(scenario.source) << ", " << number_text(scenario.duration_s) << " s from "
        << clock_text(scenario) << ".</p>\n";
    // These notes belong to the page as a whole. run_command fills them from panels that had no
    // gauge to fly and so have no section of their own.
    for (const std::string& n : notes) out << "<p class=\"note\">" << html_escape(n) << "</p>\n";
    out << "<nav><h2 style=\"margin-top:1em\">Panels</h2><ul>\n";
    for (const PanelReport& p : panels)
        out << "<li><a href=\"#" << html_escape(p.id) << "\">" << html_escape(p.name) << "</a> &middot; "
            << p.snapshots.size() << " moments, " << p.strips.size() << " gauges, " << p.key_events << " key events, "
            << p.sound_plays.size() << " sounds</li>\n";
    out << "</ul></nav>\n";

    // Both scripts look for their partners with closest('section'), so a panel's videos, player
    // and timeline must stay inside this one element, and two panels must not share it.
    for (const PanelReport& p : panels) {
        // The index link scrolls by script and returns false, which keeps the browser from
        // following the href and changing the address.
        out << "<section id=\"" << html_escape(p.id) << "\"><h2>" << html_escape(p.name) << "</h2>\n<p>"
            << html_escape(p.path) << " &middot; " << html_escape(p.flight) << ", " << number_text(p.duration_s)
            << " s &middot; <a href=\"#top\" onclick=\"scrollTo(0,0);return false\">index</a></p>\n";
        for (const std::string& n : p.notes) out << "<p class=\"note\">" << html_escape(n) << "</p>\n";
        media(out, p);
        out << "<div class=\"body\"><div class=\"moments\">\n";
        if (p.snapshots.empty()) out << "<p>The scenario names no moments to take snapshots at.</p>\n";
        for (const SnapshotReport& s : p.snapshots) {
            out << "<div class=\"moment\"><h3>" << html_escape(s.label) << " &middot; t = " << seconds(s.at_s) << " s</h3>\n";
            for (const auto& w : s.windows) {
                out << "<div class=\"pair\">";
                // The day and night pictures share one body. The pairs hold copies of the file
                // names, and the list lives until the loop ends.
                for (const auto& [png, light] : {std::pair{w.day_png, "day"}, std::pair{w.night_png, "night"}})
                    out << "<figure><a href=\"" << html_escape(png) << "\"><img loading=\"lazy\" src=\"" << html_escape(png)
                        << "\" alt=\"" << html_escape(w.title) << ", " << light << "\"></a><figcaption>"
                        << html_escape(w.title) << ", " << light << "</figcaption></figure>";
                out << "</div>\n";
            }
            out << "<table class=\"readings\"><tr>";
            int column = 0;
            for (const Reading& r : s.readings) {
                // Four readings to a table row. The test sees the count before the increment and
                // the second half sees it after: the first reading has 0 and then 1, so no break;
                // the fifth has 4 and then 5, so a new row starts. Nineteen readings make four
                // full rows and one of three.
                if (column++ % 4 == 0 && column > 1) out << "</tr><tr>";
                out << "<td>" << html_escape(r.what) << "</td><td>" << html_escape(r.value);
                if (!r.wired.empty()) out << "<div class=\"wired\">" << html_escape(r.wired) << "</div>";
                out << "</td>";
            }
            out << "</tr></table></div>\n";
        }
        out << "</div>\n";
        // The timeline goes inside the body block, after the moments are closed, so that the two
        // stand side by side.
        timeline(out, p);
        out << "</div>\n";
        if (!p.strips.empty()) {
            out << "<h3>Each gauge through the moments (day)</h3>\n";
            for (const GaugeStrip& g : p.strips) {
                out << "<div class=\"strip\"><div class=\"name\">" << html_escape(g.name) << "</div>";
                // A gauge that never changed is one picture.
                if (!g.pngs.empty() && std::all_of(g.pngs.begin(), g.pngs.end(), [&](const std::string& f) { return f == g.pngs[0]; })) {
                    // The test compares file names, not pixels: run_panel repeats the previous
                    // file name while a gauge shows the same thing. The check for an empty list
                    // comes first because all_of is true of no elements, and pngs[0] would then be
                    // read from nothing. A single snapshot also ends up here.
                    out << "<figure><img loading=\"lazy\" src=\"" << html_escape(g.pngs[0]) << "\" alt=\""
                        << html_escape(g.name) << "\"><figcaption>the same at every moment</figcaption></figure></div>\n";
                    // The strip's block is already closed above, so the loop and the closing tag
                    // below must be skipped.
                    continue;
                }
                // Picture i belongs to snapshot i, whose label it takes, so the loop stops at the
                // shorter of the two lists. A gauge with no pictures leaves its name alone in the
                // strip.
                for (std::size_t i = 0; i < g.pngs.size() && i < p.snapshots.size(); ++i)
                    out << "<figure><img loading=\"lazy\" src=\"" << html_escape(g.pngs[i]) << "\" alt=\""
                        << html_escape(g.name + ", " + p.snapshots[i].label) << "\"><figcaption>"
                        << html_escape(p.snapshots[i].label) << "</figcaption></figure>";
                out << "</div>\n";
            }
        }
        out << "</section>\n";
    }
    // The scripts come last because the sound script looks up its players as it runs, and the
    // sections must exist by then. They meet through the slider: a click on a row sets its value
    // and sends it an input event, and the sound script's handler then stops the player and shows
    // the new time.
    out << "<script>" << seek_script << sound_script << "</script>\n</body></html>\n";
    return out.str();
}

}  // namespace gaugebench
