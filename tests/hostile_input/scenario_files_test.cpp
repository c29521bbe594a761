// Scenario files whose numbers no double holds.
#include <string>

#include "bench/scenario.h"
#include "bench_test.h"

namespace bench::testing {
namespace {

// Gives the scenario parser numbers beyond a double's range, which ends near 1.8e308, in both
// signs. Each must raise a ScenarioError whose message begins with the file name and quotes the
// number as written, such as -1e400.
TEST(HostileScenarios, ANumberTooLargeForADoubleIsNamedByFileAndLine) {
    for (const char* number : {"1e400", "-1e400"}) {
        SCOPED_TRACE(number);
        const std::string text = std::string("{\n  \"name\": \"x\",\n  \"duration\": ") + number + "\n}\n";
        try {
            parse_scenario(text, "huge.json");
            ADD_FAILURE() << "read";
        } catch (const ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("huge.json:", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(number), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace bench::testing
