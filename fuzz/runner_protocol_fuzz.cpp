// The gauge runner's description of a module, of any bytes, read as the
// bench's mirror reads it: the linkage, the gauge headers and every
// element record, field by field. A message that ends early, or counts
// more than it holds, is refused before any room is made for it; nothing
// is read past its end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/records.h"
#include "bench/remote_protocol.h"

namespace {

// Where the read records point, as the mirror keeps them; routines are
// left out (no module runs here).
struct Side : bench::remote::RecordStore {
    std::deque<GAUGEHDR>* gauges = nullptr;
    std::deque<MOUSE_TOOLTIP_ARGS> tooltips;
    GAUGEHDR* gauge(std::uint32_t index) { return index < gauges->size() ? &(*gauges)[index] : nullptr; }
    void child_indices(std::vector<std::uint32_t>) {}
    void root(std::uint32_t) {}
    void at_area(std::uint32_t) {}
    MOUSE_FUNCTION mouse_routine() { return nullptr; }
    MOUSE_TOOLTIP_ARGS* tooltip_args() { return &tooltips.emplace_back(); }
    template <typename F, typename Tag>
    F routine(F, Tag) {
        return nullptr;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bench::remote::Reader r(data, size);
    std::deque<GAUGEHDR> gauges;
    Side side;
    side.gauges = &gauges;
    bench::remote::DescriptionReader<Side> read{r, side};
    try {
        GAUGESLINKAGE linkage{};
        bench::records::fields(linkage, read);
        const std::uint32_t gauge_count = r.count_of(sizeof(std::uint32_t));
        for (std::uint32_t g = 0; g < gauge_count; ++g) {
            GAUGEHDR& h = gauges.emplace_back();
            std::memset(&h, 0, sizeof h);
            bench::records::fields(h, read);
        }
        const std::uint32_t element_count = r.count_of(sizeof(std::uint32_t));
        std::vector<bench::records::AnyRecord> elements(element_count);
        for (bench::records::AnyRecord& record : elements) {
            std::memset(&record, 0, sizeof record);
            ELEMENT_HEADER& e = record.header;
            bench::records::fields(e, read);
            bench::records::element_fields(&e, bench::records::header_version_of(&e), read);
        }
    } catch (const std::runtime_error&) {
        // The message ends early: the mirror refuses the runner.
    }
    return 0;
}
