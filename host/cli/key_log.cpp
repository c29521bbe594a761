/*
 * Turns recorded key events into JSON lines and timeline rows. Events are drained from the
 * recorder into runs, and a run that has ended is written to a text buffer and, through key_row,
 * to the TimelineFolder. Because a run is reported only when it ends, rows arrive out of time
 * order and are sorted when read. finish() has to come last: it closes the remaining runs, hands
 * over the buffered lines and commits the file.
 */
#include "key_log.h"

#include <algorithm>
#include <charconv>

#include "bench/format.h"

using namespace bench;

namespace gaugebench {

void TimelineFolder::add(TimelineRow row, double gap_s) {
    if (row.kind == TimelineRow::Kind::missing) {
        // rows_.size() is the index the new row gets from the push below, so nothing may be added
        // in between. An index stays good when the vector grows, where a pointer would not.
        const auto [at, first] = missing_.try_emplace(row.text, rows_.size());
        if (!first) {
            TimelineRow& folded = rows_[at->second];
            folded.to_s = row.to_s;
            folded.count += row.count;
            return;
        }
        rows_.push_back(std::move(row));
        return;
    }
    // Searches backwards, passing over other kinds and senders. Key events A = 1, B = 1, A = 1
    // from one sender within the gap extend the first row, as B is another event; A = 1, A = 2, A
    // = 1 make three rows.
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
        if (it->kind != row.kind || it->sender != row.sender) continue;
        if (row.from_s - it->to_s > gap_s) break;
        if (it->text == row.text) {
            it->to_s = row.to_s;
            it->count += row.count;
            return;
        }
        // The same event with another value ends the run.
        if (row.kind != TimelineRow::Kind::key || it->text.substr(0, it->text.find(" = ")) == row.text.substr(0, row.text.find(" = "))) break;
    }
    rows_.push_back(std::move(row));
}

// Sorts a copy, since missing_ holds indices into rows_ that sorting in place would break. Rows
// that start together keep the order they were added in.
std::vector<TimelineRow> TimelineFolder::rows() const {
    std::vector<TimelineRow> out = rows_;
    std::stable_sort(out.begin(), out.end(), [](const TimelineRow& a, const TimelineRow& b) { return a.from_s < b.from_s; });
    return out;
}

namespace {

double seconds_at(std::uint64_t frame) { return static_cast<double>(frame) / ticks_per_second; }

// A named string, because sender_of returns a reference and a temporary made from a literal would
// be gone by then.
const std::string scenario_sender = "scenario";
const std::string& sender_of(const RecordedKey& k) { return k.sender != nullptr ? *k.sender : scenario_sender; }

// Appends by std::to_chars: no locale, no stream, no allocation past the
// buffer's growth.
void put(std::string& out, std::uint64_t v) {
    // The largest 64-bit number has 20 digits. to_chars writes no terminating zero, so the end
    // pointer it returns marks the length.
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
}
void put_seconds(std::string& out, std::uint64_t frame) {
    char text[32];
    out.append(text, std::to_chars(text, text + sizeof text, seconds_at(frame), std::chars_format::fixed, 2).ptr);
}

}  // namespace

TimelineRow key_row(const KeyRun& run) {
    const RecordedKey& k = run.first;
    const std::string name = key_name(k.id);
    // TimelineFolder::add cuts the text at " = " to compare events without their values, so this
    // separator has to stay the same in both.
    std::string text = (name.empty() ? hex(k.id) : name + " (" + hex(k.id) + ")") + " = " + std::to_string(k.value);
    const std::string& sender = sender_of(k);
    const double from = seconds_at(k.frame), to = seconds_at(run.last_frame);
    if (run.count > 1) {
        const std::string span = " by " + sender + " from " + fixed_text(from, 2) + " to " + fixed_text(to, 2) + " s";
        text += run.every == 1 ? ", sent every frame" + span
                               : ", sent every " + std::to_string(run.every) + " frames" + span;
    } else if (k.mouse) {
        text += ", from a click";
    }
    return {TimelineRow::Kind::key, from, to, sender, std::move(text), static_cast<std::size_t>(run.count)};
}

KeyLog::KeyLog(std::filesystem::path path) : file_(std::make_unique<OutputFile>(std::move(path))) {}

// One line a run, in JSON:
//   {"t": 0.50, "frame": 9, "id": "0x102C1", "name": "TOGGLE_MASTER_BATTERY", "value": 1, "sender": "scenario"}
// and for a run of more than one event its count, its period in frames
// and its last event's frame:
//   ..., "count": 64800, "every": 1, "to_frame": 64801}
void KeyLog::write(const KeyRun& run, TimelineFolder& rows) {
    const RecordedKey& k = run.first;
    buffer_ += "{\"t\": ";
    put_seconds(buffer_, k.frame);
    buffer_ += ", \"frame\": ";
    put(buffer_, k.frame);
    buffer_ += ", \"id\": \"" + hex(k.id) + "\", \"name\": \"" + key_name(k.id) + "\", \"value\": ";
    put(buffer_, k.value);
    buffer_ += ", \"sender\": \"" + json_escape(sender_of(k)) + "\"";
    if (k.mouse) buffer_ += ", \"mouse\": true";
    if (run.count > 1) {
        buffer_ += ", \"count\": ";
        put(buffer_, run.count);
        buffer_ += ", \"every\": ";
        put(buffer_, run.every);
        buffer_ += ", \"to_frame\": ";
        put(buffer_, run.last_frame);
    }
    buffer_ += "}\n";
    // Lines are gathered until they pass 65536 bytes, which spares the file a write for each run.
    if (buffer_.size() > 1 << 16) {
        file_->write(buffer_);
        buffer_.clear();
    }
    // A single event folds with its neighbours in the timeline; a run is
    // its own row.
    rows.add(key_row(run), run.count > 1 ? -1 : 0.5);
}

void KeyLog::collect(Recorder& recorder, std::uint64_t frame, TimelineFolder& rows) {
    // The order matters: the events join their runs and are counted before the recorder is
    // cleared, and only then are ended runs closed, so that this frame's events can still extend
    // them.
    for (const RecordedKey& k : recorder.keys()) runs_.add(k);
    count_ += recorder.keys().size();
    recorder.clear_keys();
    runs_.close_after(frame, [&](const KeyRun& run) { write(run, rows); });
}

void KeyLog::finish(TimelineFolder& rows) {
    // Closing the runs adds lines to the buffer, so it comes before the last write, and the commit
    // follows once the file has them.
    runs_.close_all([&](const KeyRun& run) { write(run, rows); });
    file_->write(buffer_);
    buffer_.clear();
    file_->commit();
}

}  // namespace gaugebench
