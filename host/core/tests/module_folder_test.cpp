// Which modules a folder offers: a build's manifest names them, and a
// module file it does not name (left by an earlier build) is not offered;
// a folder without a manifest offers every module file in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/module.h"
#include "bench/module_folder.h"
#include "bench/panel_config.h"
#include "bench_test.h"

namespace bench::testing {
namespace {

namespace fs = std::filesystem;

class ModuleFolder : public ::testing::Test {
protected:
    ModuleFolder() {
        dir = fs::temp_directory_path() / ("module-folder-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    ~ModuleFolder() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void put(const std::string& name, const std::string& text = "") {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::vector<std::string> offered() const { return modules_in_folder(dir.string()); }

    fs::path dir;
};

struct FolderCase {
    const char* what;
    std::vector<std::string> files;
    std::optional<std::string> manifest;
    std::vector<std::string> offered;
};

const std::string so = module_file_name("x").substr(1);  // ".so" natively, ".gau" on win32

const FolderCase folder_cases[] = {
    {"no manifest: every module file", {"b" + so, "a" + so, "notes.txt", "c.gau"}, std::nullopt, {"a", "b", "c"}},
    {"a stale file the manifest leaves out", {"a" + so, "old" + so}, "a\n", {"a"}},
    {"comments, blanks, CRLF, repeats", {"a" + so, "b" + so}, "# made by a build\r\n\r\nb\r\n  a  \nb\n", {"a", "b"}},
    {"an empty manifest offers nothing", {"a" + so}, "# no module built\n", {}},
    {"a listed module whose file is missing is still offered", {}, "a\n", {"a"}},
};

TEST_F(ModuleFolder, OffersTheModulesItsManifestNamesOrElseEveryModuleFile) {
    for (const FolderCase& c : folder_cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const std::string& f : c.files) put(f);
        if (c.manifest) put(module_manifest_name, *c.manifest);
        EXPECT_EQ(offered(), c.offered);
        for (const std::string& f : c.files) {
            const std::string stem = fs::path(f).stem().string();
            const bool listed = std::find(c.offered.begin(), c.offered.end(), stem) != c.offered.end();
            EXPECT_EQ(folder_offers(dir.string(), stem), listed) << f;
        }
    }
}

TEST_F(ModuleFolder, AManifestLineThatIsNoModuleNameIsAnErrorAtItsLine) {
    for (const char* bad : {"../escape", "a b", "dir/a", "a.so"}) {
        SCOPED_TRACE(bad);
        put(module_manifest_name, std::string("a\n") + bad + "\n");
        try {
            read_module_manifest((dir / module_manifest_name).string());
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(":2: "), std::string::npos) << e.what();
        }
    }
}

// A panel naming a module whose file an earlier build left beside the
// listed ones: the module is missing, as in a fresh tree.
TEST_F(ModuleFolder, APanelDoesNotLoadAModuleTheManifestLeavesOut) {
    if (built_modules().empty()) GTEST_SKIP() << "needs a module, none built";
    const std::string module = built_modules().front();
    fs::copy_file(module_path(module), dir / module_file_name(module));
    put(module_manifest_name, "some_other_module\n");
    Host host;
    PanelLoader loader(host, dir.string());
    EXPECT_EQ(loader.module(module), nullptr);
    put(module_manifest_name, module + "\n");
    PanelLoader listed(host, dir.string());
    EXPECT_NE(listed.module(module), nullptr);
}

}  // namespace
}  // namespace bench::testing
