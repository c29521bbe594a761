/*
 * Reads PCM out of RIFF WAVE bytes and mixes timed sounds into one mono file while the run goes
 * on. SoundMix::add() first writes the mix up to the new sound's start, then keeps the sound in
 * live_ until the mix has passed its end. written_ counts the mix samples already in the file and
 * only grows, which is why sounds must come in time order. finish() writes the tail and then the
 * header, whose sizes are not known before.
 */
#include "sound_mix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bench/format.h"

using bench::put_le16;
using bench::put_le32;
using bench::read_le16;
using bench::read_le32;

namespace gaugebench {

double PlayedSound::length_s() const {
    // Bytes for one sample of all channels: 16-bit stereo gives 2 * 16 / 8 = 4. An incomplete last
    // frame does not count towards the length.
    const std::size_t frame_bytes = static_cast<std::size_t>(channels) * bits / 8;
    if (frame_bytes == 0 || sample_rate == 0) return 0;
    return static_cast<double>(samples.size() / frame_bytes) / sample_rate;
}

// Walks the chunks in file order and needs the format before the samples. On false, the format
// fields of out may already have been changed.
bool parse_wave(const unsigned char* data, std::size_t size, PlayedSound& out) {
    if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;
    bool have_format = false;
    std::size_t at = 12;
    while (at + 8 <= size) {
        const std::uint32_t length = read_le32(data + at + 4);
        const std::size_t body = at + 8;
        // The loop condition keeps body within size, so this subtraction cannot wrap, whereas body
        // + length might.
        if (length > size - body) return false;
        if (std::memcmp(data + at, "fmt ", 4) == 0 && length >= 16) {
            const std::uint16_t tag = read_le16(data + body);
            out.channels = read_le16(data + body + 2);
            out.sample_rate = read_le32(data + body + 4);
            out.bits = read_le16(data + body + 14);
            if (tag != 1 || out.channels < 1 || out.channels > 2 || out.sample_rate < 1000 || out.sample_rate > 192000 ||
                (out.bits != 8 && out.bits != 16))
                return false;
            have_format = true;
        } else if (std::memcmp(data + at, "data", 4) == 0 && have_format) {
            out.samples.assign(data + body, data + body + length);
            return true;
        }
        // RIFF chunks are padded to an even length: one of 5 bytes moves on by 6.
        at = body + length + (length & 1);
    }
    return false;
}

void SoundMix::add(PlayedSound sound) {
    if (sound.channels < 1 || (sound.bits != 8 && sound.bits != 16) || sound.sample_rate == 0) return;
    if (!file_) {
        file_ = std::make_unique<OutputFile>(path_);
        const unsigned char header[44] = {};  // filled in by finish()
        file_->write(header, sizeof header);
    }
    // A sound at 2 s starts at sample 44100, or at the first unwritten sample if the mix is
    // already past that.
    const auto start = std::max<std::uint64_t>(written_, static_cast<std::uint64_t>(std::max(0.0, sound.at_s) * rate));
    mix_until(start);
    end_s_ = std::max(end_s_, sound.at_s + sound.length_s() + 0.5);
    ++played_;
    live_.push_back({std::move(sound), start});
}

void SoundMix::mix_until(std::uint64_t sample) {
    constexpr std::size_t chunk = 4096;
    unsigned char out[chunk * 2];
    while (written_ < sample) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, sample - written_));
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t t = written_ + i;
            double v = 0;
            for (const Live& l : live_) {
                const PlayedSound& s = l.sound;
                const std::size_t frame_bytes = static_cast<std::size_t>(s.channels) * s.bits / 8;
                // The nearest earlier frame is taken, without interpolation: 3 samples in, a 44100
                // Hz sound is at frame 6 and an 11025 Hz one at frame 1.
                const auto source = static_cast<std::size_t>(static_cast<double>(t - l.start) * s.sample_rate / rate);
                if (t < l.start || (source + 1) * frame_bytes > s.samples.size()) continue;
                double sum = 0;
                for (int c = 0; c < s.channels; ++c) {
                    const unsigned char* p = s.samples.data() + source * frame_bytes + static_cast<std::size_t>(c) * s.bits / 8;
                    sum += s.bits == 8 ? (p[0] - 128) / 128.0 : static_cast<std::int16_t>(read_le16(p)) / 32768.0;
                }
                v += sum / s.channels;
            }
            // Overlapping sounds add up, so two at 0.8 give 1.6; the clamp makes that 32767
            // instead of letting it wrap.
            put_le16(out + 2 * i, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(v, -1.0, 1.0) * 32767)));
        }
        file_->write(out, n * 2);
        written_ += n;
        // Sounds that have ended are let go.
        live_.erase(std::remove_if(live_.begin(), live_.end(),
                                   [&](const Live& l) {
                                       return l.start + static_cast<std::uint64_t>(l.sound.length_s() * rate) + 1 < written_;
                                   }),
                    live_.end());
    }
}

bool SoundMix::finish(double duration_s) {
    if (!file_) return false;
    // With end_s_ at 3.5 and a run of 3 s, the file ends at about 3 s.
    const double end_s = std::min(end_s_, std::max(0.5, duration_s));
    mix_until(std::max<std::uint64_t>(written_, static_cast<std::uint64_t>(end_s * rate) + 1));
    live_.clear();
    const auto data_bytes = static_cast<std::uint32_t>(written_ * 2);
    unsigned char h[44];
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    put_le32(h + 4, 36 + data_bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put_le32(h + 16, 16);
    put_le16(h + 20, 1);
    put_le16(h + 22, 1);
    put_le32(h + 24, rate);
    put_le32(h + 28, rate * 2);
    put_le16(h + 32, 2);
    put_le16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put_le32(h + 40, data_bytes);
    file_->write_at(0, h, sizeof h);
    file_->commit();
    file_.reset();
    return true;
}

}  // namespace gaugebench
