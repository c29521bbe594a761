/*
 * Turns timed sounds into one continuous encoded stream. add first mixes the earlier sounds up to
 * the new one's start, then makes it live; finish mixes the tail and closes the encoder. written_
 * counts the samples already encoded and only moves forward, which is why sounds must arrive in
 * time order.
 */
#include "sound_mix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bench/riff.h"

using bench::read_le16;

namespace gaugebench {

void SoundMix::add(PlayedSound sound) {
    if (!sound.playable()) return;
    encoder_.start();
    // Encoded samples can't be changed, so a late sound starts at written_ instead. At 2.0 s the
    // start is sample 44100.
    const auto start = std::max<std::uint64_t>(written_, static_cast<std::uint64_t>(std::max(0.0, sound.at_s) * rate));
    mix_until(start);
    end_s_ = std::max(end_s_, sound.at_s + sound.length_s() + 0.5);
    ++played_;
    live_.push_back({std::move(sound), start});
}

void SoundMix::mix_until(std::uint64_t sample) {
    constexpr std::size_t chunk = FlacWriter::block;
    std::int16_t out[chunk];
    while (written_ < sample) {
        if (live_.empty()) {
            // Nothing plays until the next sound starts.
            encoder_.silence(static_cast<std::size_t>(sample - written_));
            written_ = sample;
            break;
        }
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, sample - written_));
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t t = written_ + i;
            double v = 0;
            for (const Live& l : live_) {
                const PlayedSound& s = l.sound;
                const std::size_t frame_bytes = static_cast<std::size_t>(s.channels) * s.bits / 8;
                // Takes the source frame at or before this moment, without interpolation: 5 mix
                // samples into an 11025 Hz sound gives 2.5, so frame 2.
                const auto source = static_cast<std::size_t>(static_cast<double>(t - l.start) * s.sample_rate / rate);
                if (t < l.start || (source + 1) * frame_bytes > s.samples.size()) continue;
                double sum = 0;
                for (int c = 0; c < s.channels; ++c) {
                    const unsigned char* p = s.samples.data() + source * frame_bytes + static_cast<std::size_t>(c) * s.bits / 8;
                    // 8-bit samples are unsigned around 128, so 192 becomes 0.5; 16-bit ones are
                    // signed.
                    sum += s.bits == 8 ? (p[0] - 128) / 128.0 : static_cast<std::int16_t>(read_le16(p)) / 32768.0;
                }
                v += sum / s.channels;
            }
            out[i] = static_cast<std::int16_t>(std::clamp(v, -1.0, 1.0) * 32767);
        }
        encoder_.write(out, n);
        written_ += n;
        // Sounds that have ended are let go.
        live_.erase(std::remove_if(live_.begin(), live_.end(),
                                   [&](const Live& l) {
                                       // The extra sample makes up for the fraction lost in the
                                       // cast.
                                       return l.start + static_cast<std::uint64_t>(l.sound.length_s() * rate) + 1 < written_;
                                   }),
                    live_.end());
    }
}

bool SoundMix::finish(double duration_s) {
    if (!encoder_.started()) return false;
    // With a 10 s run and a last sound ending at 3 s, end_s is 3.5, giving 77176 samples.
    const double end_s = std::min(end_s_, std::max(0.5, duration_s));
    mix_until(std::max<std::uint64_t>(written_, static_cast<std::uint64_t>(end_s * rate) + 1));
    live_.clear();
    encoder_.finish();
    return true;
}

}  // namespace gaugebench
