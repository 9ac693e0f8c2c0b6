// Rows of the JSON documents: reading 10^5 definitions, writing them, and reading 10^5 values,
// each beside what RapidJSON itself costs for the same document (and, for reading, the factory
// making the same variables, or the checker checking the same texts: each measured alone, the
// limit their sum); and the peak memory of reading the definitions beside the container built.
#include "KRStvBench.h"
#include "KRStvJson.h"
#include "KRStvKeyMapping.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvStorageVariableContainer.h"
#include "KRStvStorageVariablesFactory.h"
#include "KRStvValueChecker.h"
#include "KRStvValueContainer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <malloc.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <sys/wait.h>
#include <unistd.h>

namespace krbench {

namespace {

// Times reading and writing JSON documents of variable definitions and values beside RapidJSON's
// parsing or printing of the same documents, and measures the memory that reading takes.
// TheDefinitions and TheValues build their inputs once, from fixed seeds, through the library's
// factory, checker and writer, so the documents read are ones that the writer produced.
// RegisterJson sets up the rows, where a limit is either one case or the sum of parts timed alone.
// MeasureJsonMemory reads the definitions once in this process for the container's heap size and
// once in a forked child for the peak. The cases fetch these inputs before their timing loops,
// because the first call builds them.
constexpr std::size_t kDefinitions = 100'000;
constexpr std::size_t kValues = 100'000;
constexpr auto kScope = static_cast<Stv::EScope>(1);
// Shared by the DOM parses below, so RapidJSON also checks the encoding and reads doubles at full
// precision, and the limit includes both.
constexpr unsigned kParseFlags =
    rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag;

// A plant's definitions: doubles with unit, precision and range, booleans with labels, texts
// from a list, times with a mask, ints; dotted names with shared prefixes.
Stv::Properties Definition(std::size_t i, std::mt19937_64& rng) {
    // The names are unique because Signal carries the whole i, while the prefixes repeat: i = 45
    // gives Line3.Station5.Signal45.
    const std::wstring name = L"Line" + std::to_wstring(i % 7) + L".Station" +
                              std::to_wstring(i % 40) + L".Signal" + std::to_wstring(i);
    // The kind comes from the generator and not from i, and the range case draws a second number.
    // The same set therefore results only from the same seed and the same order of calls.
    switch (rng() % 5) {
        case 0: {
            Stv::Properties p(name, L"Boiler switch", kScope, Stv::eVtBool, true, false);
            p.m_vecPredefinedString = {L"off", L"on"};
            return p;
        }
        case 1: {
            Stv::Properties p(name, L"Operating mode", kScope, Stv::eVtString, true, false);
            p.m_ePredefType = Stv::ePredefTypeList;
            p.m_vecPredefinedString = {L"Auto", L"Manual", L"Service"};
            return p;
        }
        case 2:
            return Stv::Properties(name, L"Start of the run", kScope, Stv::eVtTime,
                                   Stv::g_ValueUnitInvalid, Stv::Notation(L"yyyy-MM-dd HH:mm"),
                                   true, true);
        case 3:
            return Stv::Properties(name, L"Pumps running", kScope, Stv::eVtInt, true, true);
        default: {
            Stv::Properties p(name, L"Water temperature", kScope, Stv::eVtDouble, L"°C",
                              Stv::Notation(1, false), true, false);
            p.m_ePredefType = Stv::ePredefTypeRange;
            // The lower bound runs from -40.0 to -35.25, as 19 * 0.25 = 4.75 is the largest step.
            // Quarters are exact in binary, so these bounds carry no rounding error.
            p.m_range = Stv::Range(-40.0 + static_cast<double>(rng() % 20) * 0.25, 125.5);
            return p;
        }
    }
}

// The same definitions in two forms: the properties feed the factory cases, the document feeds the
// readers and the DOM.
struct Definitions {
    std::vector<Stv::Properties> properties;
    std::string document;
};

const Definitions& TheDefinitions() {
    // The object is built on the first call and deliberately not destroyed, so references into it
    // hold until the process ends and no time goes into freeing it at exit.
    static const Definitions* const d = [] {
        auto* out = new Definitions();
        std::mt19937_64 rng(31);
        KRStvStorageVariableContainer stvs;
        for (std::size_t i = 0; i < kDefinitions; ++i) {
            out->properties.push_back(Definition(i, rng));
            // The container serves only to write the document and is freed when the builder
            // returns; the properties and the text are what stays.
            stvs.AddStv(
                KRStvStorageVariablesFactory::CreateUserDefinedVariable(out->properties.back()));
        }
        out->document = KRStvJsonWriter::WriteDefinitions(stvs);
        return out;
    }();
    return *d;
}

// Ten variables of five types and 10^5 values for them, each keyed by its line.
struct Values {
    // Kept with the document because the values are read and checked against these very variables.
    KRStvStorageVariableContainer stvs;
    // handles and texts run in parallel and in the order of the document's entries, so the check
    // part can repeat the checks without any JSON.
    std::vector<std::int32_t> handles;  // the variable of each value
    std::vector<std::wstring> texts;    // the text of each value
    std::vector<std::string> names;     // the UTF-8 name of each variable, by handle
    std::string document;
};

const Values& TheValues() {
    static const Values* const v = [] {
        auto* out = new Values();
        std::mt19937_64 rng(37);
        for (std::size_t i = 0; i < 10; ++i) {
            const Stv::Properties p = Definition(i, rng);
            out->stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(p));
            std::string utf8;
            for (const wchar_t ch : p.m_strName) {
                utf8 += static_cast<char>(ch);  // the names are ASCII
            }
            out->names.push_back(utf8);
        }
        const std::vector<std::wstring>* corpus[] = {&ReadingTexts(), &IntTexts(), &TimeTexts()};
        std::vector<KRStvJsonValue> entries;
        const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
        // Runs until enough texts have been accepted, not for a fixed number of i, so a refused
        // text is made up for by a later one and the document holds exactly kValues entries.
        for (std::size_t i = 0; entries.size() < kValues; ++i) {
            // Spreads the entries over the ten variables in turn, using handles 0 to 9 for the
            // order in which they were added.
            const auto h = static_cast<std::int32_t>(i % 10);
            KRStvStorageVariable* stv = out->stvs.GetStv(h);
            std::wstring text;
            switch (stv->GetValueType()) {
                case Stv::eVtBool:
                    text = i % 2 ? L"1" : L"0";
                    break;
                case Stv::eVtString:
                    // Both words are entries of the list that Definition gives its text variables;
                    // every third i takes Manual, the others Auto.
                    text = i % 3 ? L"Auto" : L"Manual";
                    break;
                case Stv::eVtTime:
                    text = (*corpus[2])[i & kMask];
                    break;
                case Stv::eVtInt:
                    text = (*corpus[1])[i & kMask];
                    break;
                default:
                    text = (*corpus[0])[i & kMask];
            }
            KRStvJsonValue entry;
            entry.m_hstv = h;
            // Keys stay unique but can have gaps: if the text at i = 12 is refused, key 13 follows
            // key 11.
            entry.m_lKey = static_cast<std::int32_t>(i);
            if (checkers->CheckText(stv, text, &entry.m_value) != Stv::eCheckAccepted) {
                continue;  // only what the reader accepts
            }
            out->handles.push_back(h);
            // Records the text that the checked value reports, not the corpus text. It has to be
            // taken before the next line moves the entry away.
            out->texts.push_back(entry.m_value.GetAsString());
            entries.push_back(std::move(entry));
        }
        out->document = KRStvJsonWriter::WriteValues(out->stvs, entries);
        return out;
    }();
    return *v;
}

// Heap bytes in use (glibc).
std::size_t HeapInUse() {
    // glibc counts large blocks that it maps directly in hblkhd and not in uordblks, so the sum is
    // needed to see big vectors and strings.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A field of /proc/self/status in kilobytes ("VmHWM", "VmRSS"); -1 when it cannot be read.
double StatusKilobytes(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) {
        return -1;
    }
    char line[256];
    double kb = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f) != nullptr) {
        // The colon must follow directly, so a longer field name with the same beginning does not
        // match. The number starts behind it; atof skips the blanks and stops before the unit, so
        // "VmHWM:   5120 kB" gives 5120.
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            kb = std::atof(line + n + 1);
            break;
        }
    }
    std::fclose(f);
    return kb;
}

// The peak resident growth of reading the definitions, in kilobytes, measured in a child
// process so that the peak is the read's own: its high-water mark, reset at its start (after
// handing the free heap back), over what it had resident then.
double PeakKilobytesOfReading() {
    // Fetched before the fork, so the child inherits the finished document and building it is not
    // part of what the child measures.
    const std::string& document = TheDefinitions().document;
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The parent's free heap would otherwise serve the read from pages already resident.
        malloc_trim(0);
        if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);  // resets the high-water mark to the resident size
            std::fclose(f);
        }
        // Taken after the trim and the reset, because the result is the growth over this figure.
        // Taken earlier, it would still include the heap that was just handed back.
        const double start = StatusKilobytes("VmRSS");
        {
            KRStvStorageVariableContainer stvs;
            std::vector<KRStvJsonProblem> problems;
            KRStvJsonReader::ReadDefinitions(document, &stvs, &problems);
            benchmark::DoNotOptimize(stvs);
        }
        // Read after the container is gone, which does no harm: the high-water mark is a maximum
        // and does not fall when memory is freed.
        const double peak = StatusKilobytes("VmHWM");
        // A start of 300,000 and a peak of 420,000 give 120,000. If either field could not be
        // read, its -1 fails one of the two tests and the result is -1.
        const double kb = start >= 0 && peak >= start ? peak - start : -1;
        const ssize_t written = write(fds[1], &kb, sizeof kb);
        // _exit skips the exit handlers and the flushing of stdio buffers inherited from the
        // parent, which could otherwise print pending output twice.
        _exit(written == sizeof kb ? 0 : 1);
    }
    // The parent must give up its own write end before reading; otherwise a child that died
    // without writing would leave the read waiting for an end of file that cannot come.
    close(fds[1]);
    double kb = -1;
    // A failed fork and a short or failed read both end in -1, the value that MeasureJsonMemory
    // treats as no measurement.
    if (pid < 0 || read(fds[0], &kb, sizeof kb) != sizeof kb) {
        kb = -1;
    }
    close(fds[0]);
    if (pid > 0) {
        // Collects the finished child, which would otherwise stay behind as a zombie. A failed
        // fork has left nothing to wait for.
        waitpid(pid, nullptr, 0);
    }
    return kb;
}

// A definitions document of one double whose list holds 10^5 NaN, and a file replaced with a
// document of 1 MB beside the same bytes written in place without a sync (what replacing a
// file atomically adds: a temporary file, two syncs and a rename).
void RegisterJsonNanListAndFile() {
    constexpr std::size_t kNaNs = 100'000;
    static const std::string nanList = [] {
        KRStvStorageVariableContainer stvs;
        Stv::Properties p(L"Level", L"", kScope, Stv::eVtDouble, true, true);
        p.m_ePredefType = Stv::ePredefTypeList;
        // Numbers and labels get the same count, and the cases pass that count as ops, so the
        // table shows the time per NaN.
        p.m_vecPredefinedDouble.assign(kNaNs, std::numeric_limits<double>::quiet_NaN());
        p.m_vecPredefinedString.assign(kNaNs, L"n");
        stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(p));
        return KRStvJsonWriter::WriteDefinitions(stvs);
    }();
    AddRow(Row("json_read_nan_list",
               "ReadDefinitions of a double with 10⁵ NaN in its list (per NaN)",
               "RapidJSON parsing the same document into its DOM", "", 3, 0, "≤ 3× limit"));
    AddCase("json_read_nan_list", ECase::eOurs, "", kNaNs, [](benchmark::State& state) {
        for (auto _ : state) {
            KRStvStorageVariableContainer stvs;
            std::vector<KRStvJsonProblem> problems;
            benchmark::DoNotOptimize(KRStvJsonReader::ReadDefinitions(nanList, &stvs, &problems));
        }
    });
    AddCase("json_read_nan_list", ECase::eLimit, "", kNaNs, [](benchmark::State& state) {
        for (auto _ : state) {
            rapidjson::Document dom;
            // This Parse copies what it needs and leaves its input unchanged, so the same static
            // text serves all iterations.
            dom.Parse<kParseFlags>(nanList.data(), nanList.size());
            benchmark::DoNotOptimize(dom.HasParseError());
        }
    });

    // The blanks are legal JSON whitespace, so this is still a valid document, of 1,048,576 + 3 =
    // 1,048,579 bytes.
    static const std::string megabyte = std::string(1 << 20, ' ') + "{}\n";
    // The process id keeps two benchmark runs at the same time from replacing or removing each
    // other's file.
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("krstv-bench-" + std::to_string(::getpid()) + ".json");
    // Both bounds are 0 and the goal is empty, so the row shows its times without judging them.
    AddRow(Row("json_write_file", "WriteFile of a 1 MB document, replacing the file",
               "open, write and close of the same bytes in place, without a sync", "", 0, 0, "", "",
               "a torn or lost file is no longer possible; the syncs are the cost"));
    AddCase("json_write_file", ECase::eOurs, "", 1, [](benchmark::State& state) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(KRStvJsonWriter::WriteFile(file, megabyte));
        }
        // Each of the two cases removes the file when done, so the next one starts without it;
        // within a case, the iterations after the first meet an existing file.
        std::filesystem::remove(file);
    });
    AddCase("json_write_file", ECase::eLimit, "", 1, [](benchmark::State& state) {
        for (auto _ : state) {
            std::FILE* f = std::fopen(file.c_str(), "wb");
            benchmark::DoNotOptimize(std::fwrite(megabyte.data(), 1, megabyte.size(), f));
            std::fclose(f);
        }
        std::filesystem::remove(file);
    });
}

}  // namespace

void RegisterJson() {
    Row read("json_read_definitions",
             "ReadDefinitions of 10⁵ user-defined variables (per definition)",
             "RapidJSON parsing the same document into its DOM, plus the factory making the same "
             "variables into a container, each measured alone",
             "", 1.5, 0, "≤ 1.5× limit", "", "the parse {parse}, the factory {create}");
    // The row's limit is the sum of these two: 400 ns for parse and 600 ns for create make 1000
    // ns, and ours may take 1500 ns. The names must equal those of the part cases below, and the
    // info text quotes them as well.
    read.limitParts = {"parse", "create"};
    AddRow(read);
    AddCase("json_read_definitions", ECase::eOurs, "", kDefinitions, [](benchmark::State& state) {
        const std::string& document = TheDefinitions().document;
        for (auto _ : state) {
            // Each read starts with an empty container, and destroying it at the end of the
            // iteration is timed too. The parse and create parts free their DOM and container
            // inside the loop in the same way.
            KRStvStorageVariableContainer stvs;
            std::vector<KRStvJsonProblem> problems;
            benchmark::DoNotOptimize(KRStvJsonReader::ReadDefinitions(document, &stvs, &problems));
        }
    });
    AddCase("json_read_definitions", ECase::ePart, "parse", kDefinitions,
            [](benchmark::State& state) {
                const std::string& document = TheDefinitions().document;
                for (auto _ : state) {
                    rapidjson::Document dom;
                    dom.Parse<kParseFlags>(document.data(), document.size());
                    benchmark::DoNotOptimize(dom.HasParseError());
                }
            });
    AddCase("json_read_definitions", ECase::ePart, "create", kDefinitions,
            [](benchmark::State& state) {
                const std::vector<Stv::Properties>& properties = TheDefinitions().properties;
                for (auto _ : state) {
                    KRStvStorageVariableContainer stvs;
                    for (const Stv::Properties& p : properties) {
                        stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(p));
                    }
                    benchmark::DoNotOptimize(stvs);
                }
            });

    AddRow({"json_write_definitions",
            "WriteDefinitions of 10⁵ user-defined variables (per definition)",
            "RapidJSON's PrettyWriter serialising the same content from its DOM", "", 1.5, 0,
            "≤ 1.5× limit"});
    AddCase("json_write_definitions", ECase::eOurs, "", kDefinitions, [](benchmark::State& state) {
        // Filled before the timing loop, so the case measures writing alone.
        KRStvStorageVariableContainer stvs;
        for (const Stv::Properties& p : TheDefinitions().properties) {
            stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(p));
        }
        for (auto _ : state) {
            std::string document = KRStvJsonWriter::WriteDefinitions(stvs);
            benchmark::DoNotOptimize(document);
        }
    });
    AddCase("json_write_definitions", ECase::eLimit, "", kDefinitions, [](benchmark::State& state) {
        const std::string& document = TheDefinitions().document;
        rapidjson::Document dom;
        // Parsed once up front; the loop then only walks the DOM and prints it, with no parsing in
        // the limit.
        dom.Parse<kParseFlags>(document.data(), document.size());
        for (auto _ : state) {
            rapidjson::StringBuffer buffer;
            rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
            // RapidJSON's default indent is four spaces; two make the limit's output smaller, and
            // so its work.
            writer.SetIndent(' ', 2);
            dom.Accept(writer);
            benchmark::DoNotOptimize(buffer.GetString());
        }
    });

    Row values("json_read_values", "ReadValues of 10⁵ values (per value)",
               "RapidJSON parsing the same document into its DOM, plus CheckText of the same "
               "texts by their variables, each measured alone",
               "", 1.5, 0, "≤ 1.5× limit", "",
               "the parse {parse}, the checks {check}; kept in a value container and a key "
               "mapping as well (the road's form) {kept}");
    // The kept case is left out here, so it is quoted in the info text but does not raise the
    // limit.
    values.limitParts = {"parse", "check"};
    AddRow(values);
    AddCase("json_read_values", ECase::eOurs, "", kValues, [](benchmark::State& state) {
        const Values& v = TheValues();
        for (auto _ : state) {
            std::vector<KRStvJsonValue> read;
            std::vector<KRStvJsonProblem> problems;
            benchmark::DoNotOptimize(
                KRStvJsonReader::ReadValues(v.document, v.stvs, &read, &problems));
        }
    });
    // The road's form, which also keeps each value in a value container under a key.
    AddCase("json_read_values", ECase::ePart, "kept", kValues, [](benchmark::State& state) {
        const Values& v = TheValues();
        for (auto _ : state) {
            KRStvValueContainer kept;
            KRStvKeyMapping mapping;
            std::vector<KRStvJsonProblem> problems;
            benchmark::DoNotOptimize(
                KRStvJsonReader::ReadValues(v.document, v.stvs, &kept, &mapping, &problems));
        }
    });
    AddCase("json_read_values", ECase::ePart, "parse", kValues, [](benchmark::State& state) {
        const std::string& document = TheValues().document;
        for (auto _ : state) {
            rapidjson::Document dom;
            dom.Parse<kParseFlags>(document.data(), document.size());
            benchmark::DoNotOptimize(dom.HasParseError());
        }
    });
    AddCase("json_read_values", ECase::ePart, "check", kValues, [](benchmark::State& state) {
        const Values& v = TheValues();
        const KRStvValueCheckerContainer* checkers = KRStvValueCheckerContainer::Instance();
        for (auto _ : state) {
            for (std::size_t i = 0; i < v.texts.size(); ++i) {
                // A new value for each check, so building and destroying it belongs to the part's
                // cost.
                KRStvValue value;
                benchmark::DoNotOptimize(
                    checkers->CheckText(v.stvs.GetStv(v.handles[i]), v.texts[i], &value));
            }
        }
    });
    RegisterJsonNanListAndFile();
}

std::vector<MemoryFigure> MeasureJsonMemory() {
    const Definitions& d = TheDefinitions();
    // Taken after TheDefinitions() has returned, so the properties and the document are already
    // counted and drop out of the difference.
    const std::size_t before = HeapInUse();
    double containerBytes = 0;
    {
        KRStvStorageVariableContainer stvs;
        std::vector<KRStvJsonProblem> problems;
        KRStvJsonReader::ReadDefinitions(d.document, &stvs, &problems);
        // Has to be taken inside the block, while the container is still alive. The list of
        // problems is alive as well, so any entries in it would count too.
        containerBytes = static_cast<double>(HeapInUse() - before);
    }
    // A failed measurement arrives as -1 and becomes -1024, which is still negative, so the test
    // on peak below turns it back into -1.
    const double peak = PeakKilobytesOfReading() * 1024.0;
    char note[160];
    std::snprintf(note, sizeof note,
                  "peak resident growth of the read, per definition; the document is %.1f MB, "
                  "the container %.1f MB",
                  static_cast<double>(d.document.size()) / 1e6, containerBytes / 1e6);
    // Both figures are bytes per definition: a peak of 120,000 kB is 122,880,000 bytes, which over
    // 100,000 definitions gives 1228.8.
    return {{"ReadDefinitions of 10⁵ definitions: peak per definition",
             peak > 0 ? peak / kDefinitions : -1, containerBytes / kDefinitions,
             "the container it builds (heap bytes per variable)", note}};
}

}  // namespace krbench
