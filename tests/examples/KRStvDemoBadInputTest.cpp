// The example program under bad input: each case writes an input file byte for byte, runs the
// program on it and checks its exit status, its standard error, that every good line is still
// a row of the values table, and that nothing from the input reaches the terminal raw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLineLimit = 64 * 1024;  // the program's line limit, in bytes

// A line that must be in the values table: its number, variable, input echo and result.
struct GoodLine {
    int number;
    std::string variable;
    std::string input;
    std::string result;
};

struct Case {
    const char* name;
    std::string bytes;
    int exitStatus;
    std::string stderrText;  // exactly
    std::vector<GoodLine> table;
};

struct DemoRun {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#if defined(_WIN32)
// Under Wine the build's paths are not Windows paths: the program is beside this test, and the
// test runs in its build directory.
fs::path Demo() {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(std::wstring(self, n)).parent_path() / "krstv_demo.exe";
}

fs::path WorkDir() {
    const fs::path dir = fs::current_path() / "bad_input";
#else
fs::path Demo() {
    return fs::path(KRSTV_DEMO);
}

fs::path WorkDir() {
    const fs::path dir = fs::path(KRSTV_DEMO_WORK_DIR) / "bad_input";
#endif
    fs::create_directories(dir);
    return dir;
}

DemoRun RunDemo(const fs::path& input) {
    const fs::path dir = WorkDir();
    const fs::path out = dir / "out.txt";
    const fs::path err = dir / "err.txt";
    std::string command = "\"" + Demo().string() + "\" \"" + input.string() + "\" >\"" +
                          out.string() + "\" 2>\"" + err.string() + "\"";
#if defined(_WIN32)
    // cmd takes the outer quotes off a command line that begins with one.
    command = "\"" + command + "\"";
#endif
    const int status = std::system(command.c_str());
    DemoRun run;
#if defined(_WIN32)
    run.exitStatus = status;
#else
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
}

DemoRun RunDemoOn(const std::string& bytes) {
    const fs::path input = WorkDir() / "input.txt";
    std::ofstream(input, std::ios::binary | std::ios::trunc) << bytes;
    return RunDemo(input);
}

// The rows of the values table by line number, split into their cells (two or more blanks
// apart; the inputs of the cases hold no two blanks in a row).
std::map<int, std::vector<std::string>> ValueRows(const std::string& out) {
    std::map<int, std::vector<std::string>> rows;
    std::istringstream lines(out.substr(std::min(out.find("\nValues\n"), out.size())));
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::size_t i = 0;
        while (i < line.size()) {
            std::size_t end = line.find("  ", i);
            if (end == std::string::npos) {
                end = line.size();
            }
            cells.push_back(line.substr(i, end - i));
            i = line.find_first_not_of(' ', end);
            if (i == std::string::npos) {
                break;
            }
        }
        if (cells.size() >= 7 && !cells[0].empty() &&
            cells[0].find_first_not_of("0123456789") == std::string::npos) {
            rows[std::atoi(cells[0].c_str())] = cells;
        }
    }
    return rows;
}

// Nothing of the input reaches the terminal raw: no control byte but the line end.
void ExpectNoRawControls(const std::string& text, const char* stream, const char* name) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) {
            ADD_FAILURE() << name << ": raw byte " << int(c) << " at " << i << " of " << stream;
            return;
        }
    }
}

void Check(const Case& c, const DemoRun& run) {
    EXPECT_EQ(run.exitStatus, c.exitStatus) << c.name;
    EXPECT_EQ(run.err, c.stderrText) << c.name;
    const auto rows = ValueRows(run.out);
    for (const GoodLine& good : c.table) {
        const auto row = rows.find(good.number);
        ASSERT_NE(row, rows.end()) << c.name << ": no row for line " << good.number;
        EXPECT_EQ(row->second[1], good.variable) << c.name << ", line " << good.number;
        EXPECT_EQ(row->second[4], good.input) << c.name << ", line " << good.number;
        EXPECT_EQ(row->second[6], good.result) << c.name << ", line " << good.number;
    }
    EXPECT_EQ(rows.size(), c.table.size()) << c.name << ": rows of lines that are not good";
    ExpectNoRawControls(run.out, "standard output", c.name);
    ExpectNoRawControls(run.err, "standard error", c.name);
}

std::string Unread(int lines) {
    return "krstv_demo: " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
           " could not be read\n";
}

const std::string kBom = "\xEF\xBB\xBF";

TEST(KRStvDemoBadInputTest, LinesThatAreReadAndLinesThatAreNot) {
    const std::string nul("Note=a\0b\nNa\0me=1\n", 17);
    const std::string atLimit = "Note=" + std::string(kLineLimit - 5, 'x');
    const std::string cut = "\"" + std::string(32, 'x') + "\"\xE2\x80\xA6(+" +
                            std::to_string(kLineLimit - 5 - 32) + ")";
    const Case cases[] = {
        {"empty file", "", 0, "", {}},
        {"byte-order mark alone", kBom, 0, "", {}},
        {"byte-order mark", kBom + "Heater=1\n", 0, "", {{1, "Heater", "\"1\"", "accepted"}}},
        {"byte-order mark not at the start",
         "Heater=1\n" + kBom + "Mode=Auto\n",
         0,
         "line 2: skipped: unknown variable \"\\u{feff}Mode\"\n",
         {{1, "Heater", "\"1\"", "accepted"}}},
        {"CRLF line ends",
         "Heater=1\r\nMode=Auto\r\n\r\n# comment\r\nNote=x\r\n",
         0,
         "",
         {{1, "Heater", "\"1\"", "accepted"},
          {2, "Mode", "\"Auto\"", "accepted"},
          {5, "Note", "\"x\"", "accepted"}}},
        {"no line end at the end", "Heater=1", 0, "", {{1, "Heater", "\"1\"", "accepted"}}},
        {"a carriage return inside a line",
         "Mode=Au\rto\n",
         0,
         "",
         {{1, "Mode", "\"Au\\rto\"", "refused: not allowed"}}},
        {"invalid UTF-8",
         "Note=ok\nNote=bad\xC3(\nNote=\xED\xA0\x80\nNote=\xC0\xAF\nHeater=0\nNote=\xF0\x9F\x98\n",
         2,
         "line 2: cannot read: not UTF-8 (byte 9)\n"
         "line 3: cannot read: not UTF-8 (byte 6)\n"
         "line 4: cannot read: not UTF-8 (byte 6)\n"
         "line 6: cannot read: not UTF-8 (byte 6)\n" +
             Unread(4),
         {{1, "Note", "\"ok\"", "accepted"}, {5, "Heater", "\"0\"", "accepted"}}},
        // A single unreadable line is enough for the exit status and the summary.
        {"one line not UTF-8",
         "Heater=1\nNote=\xFF\nMode=Auto\n",
         2,
         "line 2: cannot read: not UTF-8 (byte 6)\n" + Unread(1),
         {{1, "Heater", "\"1\"", "accepted"}, {3, "Mode", "\"Auto\"", "accepted"}}},
        {"one line over the limit",
         atLimit + "x\nHeater=1\n",
         2,
         "line 1: cannot read: longer than 65536 bytes\n" + Unread(1),
         {{2, "Heater", "\"1\"", "accepted"}}},
        {"NUL bytes",
         nul,
         0,
         "line 2: skipped: unknown variable \"Na\\0me\"\n",
         {{1, "Note", "\"a\\0b\"", "accepted"}}},
        {"control and escape characters",
         "Note=\x1b[2J\x07\tend\x7f\\\nNote=\xC2\x85\xE2\x80\xAE!\n",
         0,
         "",
         {{1, "Note", "\"\\x1b[2J\\x07\\tend\\x7f\\\\\"", "accepted"},
          {2, "Note", "\"\\x85\\u{202e}!\"", "accepted"}}},
        {"a line at the limit",
         "Heater=1\n" + atLimit + "\n" + atLimit + "\r\nMode=Auto\n",
         0,
         "",
         {{1, "Heater", "\"1\"", "accepted"},
          {2, "Note", cut, "accepted"},
          {3, "Note", cut, "accepted"},
          {4, "Mode", "\"Auto\"", "accepted"}}},
        {"lines over the limit",
         "Heater=1\n" + atLimit + "x\n" + atLimit +
             "xx\r\nMode=Auto\nNote=" + std::string(3 * kLineLimit, '=') + "\nHeater=0",
         2,
         "line 2: cannot read: longer than 65536 bytes\n"
         "line 3: cannot read: longer than 65536 bytes\n"
         "line 5: cannot read: longer than 65536 bytes\n" +
             Unread(3),
         {{1, "Heater", "\"1\"", "accepted"},
          {4, "Mode", "\"Auto\"", "accepted"},
          {6, "Heater", "\"0\"", "accepted"}}},
        {"= alone",
         "=\nHeater=1\n",
         0,
         "line 1: skipped: unknown variable \"\"\n",
         {{2, "Heater", "\"1\"", "accepted"}}},
        {"refused values are results",
         "Temperature=warm\nMode=auto\nTemperature=\n",
         0,
         "",
         {{1, "Temperature", "\"warm\"", "refused: unreadable"},
          {2, "Mode", "\"auto\"", "refused: not allowed"},
          {3, "Temperature", "\"\"", "refused: not allowed"}}},
    };
    for (const Case& c : cases) {
        Check(c, RunDemoOn(c.bytes));
    }
}

TEST(KRStvDemoBadInputTest, RandomBinaryBytesLoseNoGoodLine) {
    std::mt19937 rng(20261223);
    std::string noise;
    for (int i = 0; i < 4096; ++i) {
        noise += static_cast<char>(rng() & 0xFF);
    }
    const int noiseLines = 1 + static_cast<int>(std::count(noise.begin(), noise.end(), '\n'));
    const DemoRun run = RunDemoOn("Heater=1\n" + noise + "\nMode=Auto\n");
    EXPECT_EQ(run.exitStatus, 2);
    const auto rows = ValueRows(run.out);
    ASSERT_TRUE(rows.count(1) == 1 && rows.count(1 + noiseLines + 1) == 1) << run.out;
    EXPECT_EQ(rows.at(1)[1], "Heater");
    EXPECT_EQ(rows.at(1 + noiseLines + 1)[1], "Mode");
    // Every message names its line, and the summary comes last.
    std::istringstream messages(run.err);
    std::string message;
    std::vector<std::string> all;
    while (std::getline(messages, message)) {
        all.push_back(message);
    }
    ASSERT_FALSE(all.empty());
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        EXPECT_EQ(all[i].rfind("line ", 0), 0u) << all[i];
    }
    EXPECT_NE(all.back().find("could not be read"), std::string::npos) << all.back();
    ExpectNoRawControls(run.out, "standard output", "random bytes");
    ExpectNoRawControls(run.err, "standard error", "random bytes");
}

TEST(KRStvDemoBadInputTest, InputThatCannotBeOpenedGivesTheSystemsReason) {
    const fs::path missing = WorkDir() / "no such file.txt";
    fs::remove(missing);
    const DemoRun absent = RunDemo(missing);
    EXPECT_EQ(absent.exitStatus, 1);
    EXPECT_EQ(absent.err,
              "krstv_demo: cannot open " + missing.string() + ": " + std::strerror(ENOENT) + "\n");
    EXPECT_EQ(absent.out, "");

    const DemoRun directory = RunDemo(WorkDir());
    EXPECT_EQ(directory.exitStatus, 1);
    EXPECT_EQ(directory.err, "krstv_demo: cannot open " + WorkDir().string() + ": " +
                                 std::strerror(EISDIR) + "\n");
}

}  // namespace
