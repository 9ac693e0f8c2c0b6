// Replays fuzz inputs through one fuzz target under the ordinary test builds: every file of the
// directories named on the command line (the target's committed corpus first, then the inputs
// the fuzzers found) is passed to LLVMFuzzerTestOneInput. A failed check aborts with the name of
// the input; the corpus directory must hold at least one input. Other directories may be
// missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KRFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path>& Directories() {
    static std::vector<fs::path> s_dirs;
    return s_dirs;
}

// The inputs of a directory in name order; hidden files (.gitkeep) are not inputs.
std::vector<fs::path> InputsOf(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_regular_file() && entry.path().filename().string().front() != '.') {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

TEST(FuzzReplay, CorpusIsThere) {
    ASSERT_FALSE(Directories().empty()) << "usage: replay <corpus dir> [<dir>...]";
    EXPECT_FALSE(InputsOf(Directories().front()).empty())
        << "no inputs in " << Directories().front();
}

TEST(FuzzReplay, EveryInputRunsClean) {
    std::size_t count = 0;
    for (const fs::path& dir : Directories()) {
        for (const fs::path& file : InputsOf(dir)) {
            const std::vector<std::uint8_t> data = ReadFile(file);
            KRFuzz::CurrentInput() = file.string();
            LLVMFuzzerTestOneInput(data.data(), data.size());
            ++count;
        }
    }
    KRFuzz::CurrentInput().clear();
    std::printf("replayed %zu inputs\n", count);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);  // leaves the arguments that are not its own
    for (int i = 1; i < argc; ++i) {
        Directories().emplace_back(argv[i]);
    }
    return RUN_ALL_TESTS();
}
