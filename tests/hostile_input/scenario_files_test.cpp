// Scenario files whose numbers no double holds.
#include <string>

#include "bench/scenario.h"
#include "bench_test.h"

namespace bench::testing {
namespace {

// The number's place is named as line and column, as any other fault of
// the text is.
TEST(HostileScenarios, ANumberTooLargeForADoubleIsNamedByFileAndLine) {
    for (const char* number : {"1e400", "-1e400"}) {
        SCOPED_TRACE(number);
        const std::string text = std::string("{\n  \"name\": \"x\",\n  \"duration\": ") + number + "\n}\n";
        try {
            parse_scenario(text, "huge.json");
            ADD_FAILURE() << "read";
        } catch (const ScenarioError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("huge.json:3:15: ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(number), std::string::npos) << e.what();
        }
    }
    // A number inside a string is text, not the one that overflows.
    try {
        parse_scenario("{\"name\": \"1e999\",\n \"duration\": 2e400}", "huge.json");
        ADD_FAILURE() << "read";
    } catch (const ScenarioError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("huge.json:2:14: ", 0), 0u) << e.what();
    }
}

}  // namespace
}  // namespace bench::testing
