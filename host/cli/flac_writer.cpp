#include "flac_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace fs = std::filesystem;

namespace gaugebench {

namespace {

// The stream header: "fLaC", then the one metadata block (STREAMINFO),
// marked last. Its sizes are written again when the stream ends.
constexpr std::size_t header_bytes = 4 + 4 + 34;
// Each residual partition's Rice parameter is 4 bits; 15 is reserved.
constexpr unsigned max_rice = 14;
constexpr unsigned max_partition_order = 6;
constexpr unsigned max_fixed_order = 4;

constexpr std::array<std::uint8_t, 256> crc8_table = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i;
        for (int b = 0; b < 8; ++b) c = (c & 0x80) ? ((c << 1) ^ 0x07) : (c << 1);
        t[i] = static_cast<std::uint8_t>(c);
    }
    return t;
}();

constexpr std::array<std::uint16_t, 256> crc16_table = [] {
    std::array<std::uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i << 8;
        for (int b = 0; b < 8; ++b) c = (c & 0x8000) ? ((c << 1) ^ 0x8005) : (c << 1);
        t[i] = static_cast<std::uint16_t>(c);
    }
    return t;
}();

std::uint8_t crc8(const std::uint8_t* p, std::size_t n) {
    std::uint8_t c = 0;
    while (n-- > 0) c = crc8_table[c ^ *p++];
    return c;
}

std::uint16_t crc16(const std::uint8_t* p, std::size_t n) {
    std::uint16_t c = 0;
    while (n-- > 0) c = static_cast<std::uint16_t>((c << 8) ^ crc16_table[(c >> 8) ^ *p++]);
    return c;
}

// Bits, most significant first, onto the end of a byte vector.
class Bits {
public:
    explicit Bits(std::vector<std::uint8_t>& out) : out_(out) {}
    void put(std::uint32_t value, unsigned count) {
        if (count == 0) return;
        acc_ = (acc_ << count) | (value & (count == 32 ? 0xffffffffu : ((1u << count) - 1)));
        used_ += count;
        while (used_ >= 8) {
            used_ -= 8;
            out_.push_back(static_cast<std::uint8_t>(acc_ >> used_));
        }
    }
    void zeros(std::uint32_t count) {
        while (count >= 32) {
            put(0, 32);
            count -= 32;
        }
        put(0, count);
    }
    // To the next byte, with zero bits.
    void align() {
        if (used_ > 0) put(0, 8 - used_);
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t acc_ = 0;
    unsigned used_ = 0;
};

std::uint32_t zigzag(std::int32_t r) {
    return (static_cast<std::uint32_t>(r) << 1) ^ static_cast<std::uint32_t>(r >> 31);
}

// The fixed predictors' residual of sample i (i >= order).
std::int32_t fixed_residual(const std::int16_t* s, std::size_t i, unsigned order) {
    switch (order) {
    case 0:
        return s[i];
    case 1:
        return s[i] - s[i - 1];
    case 2:
        return s[i] - 2 * s[i - 1] + s[i - 2];
    case 3:
        return s[i] - 3 * s[i - 1] + 3 * s[i - 2] - s[i - 3];
    default:
        return s[i] - 4 * s[i - 1] + 6 * s[i - 2] - 4 * s[i - 3] + s[i - 4];
    }
}

// Rice coding `count` values summing to `sum`: the parameter and about
// how many bits it takes.
std::pair<unsigned, std::uint64_t> best_rice(std::uint64_t sum, std::uint64_t count) {
    unsigned best_k = 0;
    std::uint64_t best_bits = ~std::uint64_t{0};
    for (unsigned k = 0; k <= max_rice; ++k) {
        const std::uint64_t bits = count * (k + 1) + (sum >> k);
        if (bits < best_bits) {
            best_bits = bits;
            best_k = k;
        }
        if ((sum >> k) < count) break;
    }
    return {best_k, best_bits};
}

}  // namespace

FlacWriter::FlacWriter(fs::path path, std::uint32_t sample_rate)
    : path_(std::move(path)),
      partial_(path_.parent_path() /
               (path_.stem().string() + ".partial-" + std::to_string(::getpid()) + path_.extension().string())),
      rate_(sample_rate) {}

FlacWriter::~FlacWriter() {
    if (fd_ >= 0) {
        ::close(fd_);
        std::error_code ec;
        fs::remove(partial_, ec);
    }
}

void FlacWriter::fail(const std::string& what) {
    const int error = errno;
    if (fd_ >= 0) {
        ::close(fd_);
        // Only a file this writer made is removed, never one it found.
        std::error_code ec;
        fs::remove(partial_, ec);
    }
    fd_ = -1;
    throw std::runtime_error("cannot write " + path_.string() + ": " + what +
                             (error != 0 ? std::string(" (") + std::strerror(error) + ")" : ""));
}

void FlacWriter::start() {
    if (fd_ >= 0 || finished_) return;
    errno = 0;
    fd_ = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) fail("cannot create " + partial_.filename().string());
    // Room for the stream header, written when the sizes are known.
    out_.assign(header_bytes, 0);
    written_ = 0;
}

void FlacWriter::write(const std::int16_t* samples, std::size_t count) {
    start();
    while (count > 0) {
        const std::size_t n = std::min(count, block - pending_.size());
        pending_.insert(pending_.end(), samples, samples + n);
        samples += n;
        count -= n;
        if (pending_.size() == block) flush_block();
    }
}

void FlacWriter::silence(std::size_t count) {
    start();
    static const std::vector<std::int16_t> zero(longest, 0);
    if (!pending_.empty()) {
        // The sound before it ends its block, no shorter than the format allows.
        const std::size_t n = std::min(count, pending_.size() < shortest ? shortest - pending_.size() : 0);
        pending_.insert(pending_.end(), n, 0);
        count -= n;
        if (pending_.size() < shortest) return;
        flush_block();
    }
    while (count >= shortest) {
        std::size_t n = std::min(count, longest);
        // What is left is a block of its own, or nothing.
        if (count - n > 0 && count - n < shortest) n -= shortest;
        encode_frame(zero.data(), n);
        count -= n;
    }
    pending_.insert(pending_.end(), count, 0);
}

void FlacWriter::flush_block() {
    encode_frame(pending_.data(), pending_.size());
    pending_.clear();
}

void FlacWriter::encode_frame(const std::int16_t* s, std::size_t n) {
    frame_.clear();
    Bits bits(frame_);
    // Frame header: sync code, blocks of varying size; the block size by
    // its code (4096) or in the header's tail; the rate and sample size as
    // the stream header says; one channel.
    bits.put(0x3ffe, 14);
    bits.put(0, 1);
    bits.put(1, 1);
    const unsigned size_code = n == block ? 12 : (n <= 256 ? 6 : 7);
    bits.put(size_code, 4);
    bits.put(0, 4);  // sample rate: from the stream header
    bits.put(0, 4);  // one channel
    bits.put(4, 3);  // 16 bits a sample
    bits.put(0, 1);
    // The number of the block's first sample, coded as UTF-8 codes a
    // character.
    const std::uint64_t number = samples_;
    if (number < 0x80) {
        bits.put(static_cast<std::uint32_t>(number), 8);
    } else {
        unsigned extra = 1;
        while (extra < 6 && number >= (std::uint64_t{1} << (6 + 5 * extra))) ++extra;
        const unsigned lead_bits = 6 - extra;
        // As many leading ones as the code has bytes, then a zero.
        bits.put(((1u << (extra + 1)) - 1) << 1, extra + 2);
        bits.put(static_cast<std::uint32_t>(number >> (6 * extra)), lead_bits);
        for (unsigned i = extra; i-- > 0;) bits.put(0x80 | ((number >> (6 * i)) & 0x3f), 8);
    }
    if (size_code == 6) bits.put(static_cast<std::uint32_t>(n - 1), 8);
    if (size_code == 7) bits.put(static_cast<std::uint32_t>(n - 1), 16);
    bits.put(crc8(frame_.data(), frame_.size()), 8);

    // The one subframe.
    const bool constant = std::all_of(s + 1, s + n, [&](std::int16_t v) { return v == s[0]; });
    if (constant) {
        bits.put(0x00, 8);
        bits.put(static_cast<std::uint16_t>(s[0]), 16);
    } else {
        // The fixed predictor whose residual is smallest.
        unsigned order = 0;
        std::uint64_t least = ~std::uint64_t{0};
        for (unsigned o = 0; o <= std::min<std::size_t>(max_fixed_order, n - 1); ++o) {
            std::uint64_t sum = 0;
            for (std::size_t i = o; i < n; ++i) sum += zigzag(fixed_residual(s, i, o));
            if (sum < least) {
                least = sum;
                order = o;
            }
        }
        residual_.resize(n);
        for (std::size_t i = order; i < n; ++i) residual_[i] = fixed_residual(s, i, order);
        // The partition order that codes shortest: sums over the finest
        // partitions, merged pairwise for each coarser order.
        unsigned finest = 0;
        while (finest < max_partition_order && n % (std::size_t{2} << finest) == 0 && (n >> (finest + 1)) > order)
            ++finest;
        std::vector<std::uint64_t> sums(std::size_t{1} << finest, 0);
        const std::size_t part = n >> finest;
        for (std::size_t i = order; i < n; ++i) sums[i / part] += zigzag(residual_[i]);
        unsigned best_order = finest;
        std::uint64_t best_bits = ~std::uint64_t{0};
        std::vector<std::uint64_t> level = sums;
        for (unsigned p = finest + 1; p-- > 0;) {
            std::uint64_t total = 0;
            const std::size_t length = n >> p;
            for (std::size_t j = 0; j < level.size(); ++j)
                total += 4 + best_rice(level[j], length - (j == 0 ? order : 0)).second;
            if (total <= best_bits) {
                best_bits = total;
                best_order = p;
            }
            if (p > 0) {
                std::vector<std::uint64_t> up(level.size() / 2);
                for (std::size_t j = 0; j < up.size(); ++j) up[j] = level[2 * j] + level[2 * j + 1];
                level = std::move(up);
            }
        }
        if (best_bits + 16 * order + 6 >= 16 * n) {
            // Nothing codes it shorter than the samples themselves.
            bits.put(0x02, 8);
            for (std::size_t i = 0; i < n; ++i) bits.put(static_cast<std::uint16_t>(s[i]), 16);
        } else {
            bits.put((0x08 | order) << 1, 8);
            for (unsigned i = 0; i < order; ++i) bits.put(static_cast<std::uint16_t>(s[i]), 16);
            bits.put(0, 2);  // Rice coding, 4-bit parameters
            bits.put(best_order, 4);
            const std::size_t length = n >> best_order;
            for (std::size_t j = 0; j < (std::size_t{1} << best_order); ++j) {
                const std::size_t from = j == 0 ? order : j * length, to = (j + 1) * length;
                std::uint64_t sum = 0;
                for (std::size_t i = from; i < to; ++i) sum += zigzag(residual_[i]);
                const unsigned k = best_rice(sum, to - from).first;
                bits.put(k, 4);
                for (std::size_t i = from; i < to; ++i) {
                    const std::uint32_t u = zigzag(residual_[i]);
                    bits.zeros(u >> k);
                    bits.put(1, 1);
                    bits.put(u, k);
                }
            }
        }
    }
    bits.align();
    const std::uint16_t crc = crc16(frame_.data(), frame_.size());
    frame_.push_back(static_cast<std::uint8_t>(crc >> 8));
    frame_.push_back(static_cast<std::uint8_t>(crc & 0xff));

    const auto size = static_cast<std::uint32_t>(frame_.size());
    min_frame_ = frames_ == 0 ? size : std::min(min_frame_, size);
    max_frame_ = std::max(max_frame_, size);
    if (frames_ > 0) {
        min_block_ = frames_ == 1 ? last_block_ : std::min(min_block_, last_block_);
        max_block_ = std::max(max_block_, last_block_);
    }
    last_block_ = static_cast<std::uint32_t>(n);
    ++frames_;
    samples_ += n;
    out_.insert(out_.end(), frame_.begin(), frame_.end());
    if (out_.size() >= (1u << 16)) {
        put(out_, written_);
        written_ += out_.size();
        out_.clear();
    }
}

void FlacWriter::put(const std::vector<std::uint8_t>& bytes, std::uint64_t at) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail("a full disk?");
        done += static_cast<std::size_t>(n);
    }
}

void FlacWriter::finish() {
    if (fd_ < 0) return;
    if (!pending_.empty()) flush_block();
    put(out_, written_);
    out_.clear();

    std::vector<std::uint8_t> header;
    header.reserve(header_bytes);
    Bits bits(header);
    for (char c : std::string("fLaC")) bits.put(static_cast<std::uint8_t>(c), 8);
    bits.put(1, 1);  // the last metadata block
    bits.put(0, 7);  // STREAMINFO
    bits.put(34, 24);
    // The bounds of the block sizes; the last block counts for the
    // longest, and for the shortest only when it is the only one.
    const std::uint32_t min_block = frames_ > 1 ? min_block_ : std::max<std::uint32_t>(last_block_, shortest);
    const std::uint32_t max_block = std::max({max_block_, last_block_, min_block});
    bits.put(min_block, 16);
    bits.put(max_block, 16);
    bits.put(min_frame_, 24);
    bits.put(max_frame_, 24);
    bits.put(rate_, 20);
    bits.put(0, 3);   // one channel
    bits.put(15, 5);  // 16 bits a sample
    bits.put(static_cast<std::uint32_t>(samples_ >> 32), 4);
    bits.put(static_cast<std::uint32_t>(samples_), 32);
    // No MD5 of the samples (zero: not computed).
    for (int i = 0; i < 16; ++i) bits.put(0, 8);
    put(header, 0);

    errno = 0;
    if (::close(fd_) != 0) {
        fd_ = -1;
        fail("a full disk?");
    }
    fd_ = -1;
    finished_ = true;
    std::error_code ec;
    fs::rename(partial_, path_, ec);
    if (ec) {
        fs::remove(partial_, ec);
        throw std::runtime_error("cannot write " + path_.string() + ": " + ec.message());
    }
}

}  // namespace gaugebench
