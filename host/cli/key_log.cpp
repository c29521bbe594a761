/*
 * Turns the host's key event log into JSON lines and folded timeline rows. collect() picks out the
 * events it has not handled yet, pairs them with senders queued from the scenario's timeline,
 * writes a line for each and hands a row to the folder. It keeps its place in both lists between
 * calls, so it needs the same host and a timeline that only grows. finish() comes last and puts
 * the file in place.
 */
#include "key_log.h"

#include <algorithm>

#include "bench/format.h"
#include "common.h"

using namespace bench;

namespace gaugebench {

void TimelineFolder::add(TimelineRow row, double gap_s) {
    // Searches backwards from the newest row, stepping over other keys of the same sender: A = 1,
    // B = 1, A = 1 gives two rows, but A = 1, A = 2, A = 1 gives three.
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
        if (it->kind != row.kind || it->sender != row.sender) continue;
        // The gap counts from the end of the run, so with 0.5 s the times 0.0, 0.4 and 0.8 still
        // fold.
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

std::vector<TimelineRow> TimelineFolder::rows() const {
    std::vector<TimelineRow> out = rows_;
    std::stable_sort(out.begin(), out.end(), [](const TimelineRow& a, const TimelineRow& b) { return a.from_s < b.from_s; });
    return out;
}

KeyLog::KeyLog(std::filesystem::path path) : file_(std::make_unique<OutputFile>(std::move(path))) {}

void KeyLog::collect(const Host& host, const std::vector<TimelineEntry>& timeline, TimelineFolder& rows) {
    for (; timeline_seen_ < timeline.size(); ++timeline_seen_)
        for (std::size_t i = 0; i < timeline[timeline_seen_].keys_sent; ++i)
            pending_senders_.push_back(timeline[timeline_seen_].sender);
    // The new events, counted from the end: the host may let the oldest go.
    const auto& log = host.key_events();
    std::size_t first = log.size();
    while (first > 0 && log[first - 1].frame >= last_frame_) --first;
    // Several events can share a frame, so the frame number alone does not mark the place. With
    // last_frame_ 10 and two seen, frames 9, 10, 10, 10, 11 yield the third 10 and the 11.
    std::size_t skip = seen_in_last_frame_;
    for (std::size_t i = first; i < log.size(); ++i) {
        const KeyEvent& k = log[i];
        if (k.frame == last_frame_ && skip > 0) {
            --skip;
            continue;
        }
        if (k.frame != last_frame_) {
            last_frame_ = k.frame;
            seen_in_last_frame_ = 0;
        }
        ++seen_in_last_frame_;
        // Steps send their events before the frame that follows them runs;
        // the gauges' own updates send theirs during it.
        std::string sender = "gauge updates";
        if (!pending_senders_.empty() && k.frame + 1 == host.frame_number()) {
            sender = pending_senders_.front();
            pending_senders_.erase(pending_senders_.begin());
        }
        const double t = static_cast<double>(k.frame) / ticks_per_second;
        const std::string name = key_name(k.id);
        file_->write("{\"t\": " + fixed_text(t, 2) + ", \"frame\": " + std::to_string(k.frame) + ", \"id\": \"" + hex(k.id) +
                     "\", \"name\": \"" + json_escape(name) + "\", \"value\": " + std::to_string(k.value) +
                     ", \"sender\": \"" + json_escape(sender) + "\"}\n");
        ++count_;
        rows.add({TimelineRow::Kind::key, t, t, sender,
                  (name.empty() ? hex(k.id) : name + " (" + hex(k.id) + ")") + " = " + std::to_string(k.value)});
    }
    // Names left unmatched must not pass to events of a later frame.
    pending_senders_.clear();
}

// Without this the file's destructor removes the partial file.
void KeyLog::finish() { file_->commit(); }

}  // namespace gaugebench
