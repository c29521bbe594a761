// The records of every built module through the gauge runner's wire form:
// each gauge header and element record written as the runner writes it,
// read back as the bench's mirror reads it, and written again, gives the
// same bytes (a field one side leaves out, or reads as another sort,
// shifts everything after it); and an icon of the older 0x2bc header is
// visited as the record of its own.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "bench/records.h"
#include "bench/remote_protocol.h"
#include "bench_test.h"

namespace bench::testing {
namespace {

using remote::Reader;
using remote::Writer;

// The module's records, numbered as the runner numbers them.
struct Numbering {
    std::map<const ELEMENT_HEADER*, std::uint32_t> elements;
    std::map<const GAUGEHDR*, std::uint32_t> gauges;
    std::uint32_t index_of(const ELEMENT_HEADER* e) const {
        auto it = elements.find(e);
        return it == elements.end() ? remote::no_index : it->second;
    }
    std::uint32_t gauge_index(const GAUGEHDR* g) const {
        auto it = gauges.find(g);
        return it == gauges.end() ? remote::no_index : it->second;
    }
};

template <typename Record>
FLOAT64 FSAPI some_update(Record*) {
    return 0;
}
void FSAPI some_gauge_callback(GAUGEHDR*, std::int32_t, std::uint32_t) {}
FLOAT64 FSAPI some_tooltip(FLOAT64, std::uint32_t, const char*, MODULE_VAR*, GAUGEHDR*) { return 0; }
std::int32_t FSAPI some_mouse(PIXPOINT*, std::uint32_t) { return 0; }

// Where the copies' records point, kept for the test.
struct Keeper : remote::RecordStore {
    std::vector<GAUGEHDR*> gauges;
    std::deque<MOUSE_TOOLTIP_ARGS> tooltips;
    GAUGEHDR* gauge(std::uint32_t index) { return index < gauges.size() ? gauges[index] : nullptr; }
    void child_indices(std::vector<std::uint32_t>) {}
    void root(std::uint32_t) {}
    void at_area(std::uint32_t) {}
    MOUSE_FUNCTION mouse_routine() { return some_mouse; }
    MOUSE_TOOLTIP_ARGS* tooltip_args() { return &tooltips.emplace_back(); }
    template <typename Record, records::Slot S>
    auto routine(FLOAT64(FSAPI*)(Record*), records::SlotTag<S>) {
        return &some_update<Record>;
    }
    GAUGE_CALLBACK routine(GAUGE_CALLBACK, records::GaugeCallback) { return some_gauge_callback; }
    MOUSE_TOOLTIP_CALLBACK routine(MOUSE_TOOLTIP_CALLBACK, records::TooltipCallback) { return some_tooltip; }
};

template <typename Record>
std::vector<unsigned char> described(Record& r, Numbering& numbering, std::uint32_t version) {
    Writer w(remote::Kind::description);
    remote::DescriptionWriter<Numbering> write{w, numbering};
    if constexpr (std::is_same_v<Record, ELEMENT_HEADER>) {
        records::fields(r, write);
        records::element_fields(&r, version, write);
    } else {
        records::fields(r, write);
    }
    return w.data();
}

void collect(ELEMENT_HEADER* e, Numbering& numbering, std::vector<ELEMENT_HEADER*>& order, std::uint32_t gauge) {
    if (e == nullptr || numbering.elements.count(e) != 0) return;
    numbering.elements[e] = static_cast<std::uint32_t>(order.size());
    order.push_back(e);
    numbering.gauges.try_emplace(e->gauge_header, gauge);
    for (ELEMENT_HEADER** c = e->next_element; c != nullptr && *c != nullptr; ++c) collect(*c, numbering, order, gauge);
}

TEST(RecordWireForm, EveryRecordOfEveryModuleReadsBackAsItWasWritten) {
    for (const std::string& name : built_modules()) {
        SCOPED_TRACE(name);
        Host host;
        LoadedModule& module = host.load(module_path(name));
        Numbering numbering;
        std::vector<ELEMENT_HEADER*> elements;
        Keeper keeper;
        const std::vector<GAUGEHDR*> gauges = module.gauges();
        for (std::uint32_t g = 0; g < gauges.size(); ++g) numbering.gauges[gauges[g]] = g;
        for (std::uint32_t g = 0; g < gauges.size(); ++g)
            if (gauges[g]->elements_list != nullptr) collect(gauges[g]->elements_list[0], numbering, elements, g);
        keeper.gauges = gauges;

        for (GAUGEHDR* g : gauges) {
            SCOPED_TRACE(g->gauge_name);
            const std::vector<unsigned char> bytes = described(*g, numbering, 0);
            GAUGEHDR copy{};
            Reader r(bytes.data(), bytes.size());
            r.kind();
            remote::DescriptionReader<Keeper> read{r, keeper};
            records::fields(copy, read);
            copy.elements_list = g->elements_list;  // linked by the mirror once all elements are there
            EXPECT_EQ(described(copy, numbering, 0), bytes);
        }
        for (ELEMENT_HEADER* e : elements) {
            const std::uint32_t version = gauges[numbering.gauge_index(e->gauge_header)]->gauge_header_version;
            SCOPED_TRACE("element " + std::to_string(numbering.index_of(e)) + " of kind " + std::to_string(e->element_type));
            const std::vector<unsigned char> bytes = described(*e, numbering, version);
            records::AnyRecord copy{};
            Reader r(bytes.data(), bytes.size());
            r.kind();
            remote::DescriptionReader<Keeper> read{r, keeper};
            records::fields(copy.header, read);
            records::element_fields(&copy.header, version, read);
            copy.header.next_element = e->next_element;  // linked by the mirror once all elements are there
            EXPECT_EQ(described(copy.header, numbering, version), bytes);

            if (e->element_type == ELEMENT_ICON) {
                const bool older = version == GAUGE_HEADER_VERSION_700;
                EXPECT_EQ(records::record_of<ELEMENT_ICON_2BC_RECORD>(e) != nullptr, older);
                EXPECT_EQ(records::record_of<ELEMENT_ICON_RECORD>(e) != nullptr, !older);
            }
        }
    }
}

}  // namespace
}  // namespace bench::testing
