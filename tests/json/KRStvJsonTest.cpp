/*
 * Tests the JSON writer and reader for variable definitions and for values, against literal texts
 * and against each other. Small builders paste together a document, ReadDefs reads it into a new
 * container, and Shown turns the problems into text, so a test can compare positions, pointers,
 * messages and their order in one step. Round trips start from variables made by the factory,
 * write them, read the text back, compare field by field and write again to compare bytes. Values
 * name variables, so their tests fill a container first. Two system variable kinds are registered
 * by static objects before the tests run and are shared by them all; the table tests take their
 * cases from a file whose path is set at build time.
 */
#include "KRStvJson.h"
#include "KRStvKeyMapping.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvStorageVariableContainer.h"
#include "KRStvStorageVariablesFactory.h"
#include "KRStvValueContainer.h"
#include "KRStvVisitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "KRTestText.h"
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

// The documents below spell these numbers out as "scope": 1 and "type": 9001, so a change here has
// to be made there too.
constexpr auto kScope = static_cast<Stv::EScope>(1);
constexpr auto kSysvA = static_cast<Stv::ETypeSysv>(9001);
constexpr auto kSysvB = static_cast<Stv::ETypeSysv>(9002);
// NaN equals nothing, itself included, so doubles that may be NaN are compared with SameDouble.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Two system kinds for the whole test program, with fixed names.
Stv::Properties SystemProperties(const wchar_t* name) {
    Stv::Properties p(name, L"a system variable", kScope, Stv::eVtDouble, true, true);
    p.m_strValueUnit = L"K";
    return p;
}
// Registration happens in the constructors of these two objects, during static initialization, so
// the factory and the reader know both types in every test. The names and the unit live in the
// registered properties: a document carries just the type number.
const KRStvSystemVariableRegistrar s_sysvA(KRStvSystemVariableCreator(kSysvA,
                                                                      SystemProperties(L"sysA"),
                                                                      true));
const KRStvSystemVariableRegistrar s_sysvB(KRStvSystemVariableCreator(kSysvB,
                                                                      SystemProperties(L"sysB"),
                                                                      false));

std::string Narrow(const std::wstring& text) {
    return KRTest::Show(text, 400);
}

// Every problem as ToString shows it.
std::vector<std::wstring> Shown(const std::vector<KRStvJsonProblem>& problems) {
    std::vector<std::wstring> shown;
    for (const KRStvJsonProblem& problem : problems) {
        shown.push_back(problem.ToString());
    }
    return shown;
}

// For failure messages: each text goes on an indented line of its own, so a long list of problems
// stays readable.
std::string ShowAll(const std::vector<std::wstring>& texts) {
    std::string out;
    for (const std::wstring& text : texts) {
        out += "\n  " + Narrow(text);
    }
    return out;
}

// A definitions document: the head on line 1, `variables` from line 2 on.
std::string Defs(const std::string& variables) {
    return "{\"format\": \"krstv-definitions\", \"version\": 1, \"variables\": [\n" + variables +
           "\n]}\n";
}

// A user variable's minimal fields followed by `more` (which starts with a comma).
std::string User(const std::string& more = "", const std::string& name = "v") {
    // With a one-character name the fixed part fills 63 columns, so the first key in `more` starts
    // in column 66, and the value of a "precision" there in column 79. Many expected columns below
    // follow from this. The name is pasted in as it stands, without escaping, which lets tests
    // pass JSON escapes through it.
    return R"({"kind": "user", "name": ")" + name + R"(", "scope": 1, "valueType": "double")" +
           more + "}";
}

// The kind of a variable and its kind's own fields, as one text.
std::wstring KindOf(KRStvStorageVariable* stv) {
    KRStvStorageVariableTypesConstVisitor visitor(true);
    // The visitor leaves a pointer for the kind it met. The pointers are asked in a fixed order,
    // physical stream before stream, so a variable that sets both would show as "phys". The text
    // also carries the type number, or the physical type and unit, which are not part of
    // Properties and would otherwise go uncompared.
    stv->Accept(&visitor);
    const KRStvStorageVariableTypesConst& t = visitor.m_types;
    if (t.m_pSysv != nullptr) {
        return L"system " + std::to_wstring(t.m_pSysv->GetTypeSysv());
    }
    if (t.m_pPhysStrv != nullptr) {
        return L"phys " + t.m_pPhysStrv->GetPhysType() + L"|" + t.m_pPhysStrv->GetPhysUnit();
    }
    if (t.m_pStrv != nullptr) {
        return L"stream " + std::to_wstring(t.m_pStrv->GetStrvType());
    }
    return L"user";
}

bool SameDouble(double a, double b) {
    // Comparing with == would take -0.0 for 0.0 and would find NaN unequal to NaN. The bytes tell
    // the two zeros apart. NaNs are matched by kind and not by bits, because a document writes
    // each of them as "NaN" and their payload bits are not kept.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Field by field, doubles bit for bit (any NaN equals any NaN).
void ExpectSame(const Stv::Properties& a, const Stv::Properties& b, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(a.m_strName, b.m_strName) << Narrow(a.m_strName) << " vs " << Narrow(b.m_strName);
    EXPECT_EQ(a.m_strDescription, b.m_strDescription);
    EXPECT_EQ(a.m_eScope, b.m_eScope);
    EXPECT_EQ(a.m_eValueType, b.m_eValueType);
    EXPECT_EQ(a.m_strValueUnit, b.m_strValueUnit);
    EXPECT_EQ(a.m_eValueUpdate, b.m_eValueUpdate);
    EXPECT_EQ(a.m_ePredefType, b.m_ePredefType);
    EXPECT_EQ(a.m_vecPredefinedString, b.m_vecPredefinedString);
    // The loop below indexes both vectors by the size of the first, so unequal sizes have to end
    // the comparison here. An ASSERT in a helper leaves just the helper; the calling test goes on.
    ASSERT_EQ(a.m_vecPredefinedDouble.size(), b.m_vecPredefinedDouble.size());
    for (std::size_t i = 0; i < a.m_vecPredefinedDouble.size(); ++i) {
        EXPECT_TRUE(SameDouble(a.m_vecPredefinedDouble[i], b.m_vecPredefinedDouble[i])) << i;
    }
    EXPECT_TRUE(SameDouble(a.m_range.m_dMin, b.m_range.m_dMin)) << a.m_range.m_dMin;
    EXPECT_TRUE(SameDouble(a.m_range.m_dMax, b.m_range.m_dMax)) << a.m_range.m_dMax;
    EXPECT_EQ(a.m_bOtherValueAllowed, b.m_bOtherValueAllowed);
    EXPECT_EQ(a.m_notation.m_lPrecision, b.m_notation.m_lPrecision);
    EXPECT_EQ(a.m_notation.m_bScientific, b.m_notation.m_bScientific);
    EXPECT_EQ(a.m_notation.m_strFormat, b.m_notation.m_strFormat);
    EXPECT_EQ(a.m_bEditable, b.m_bEditable);
}

void ExpectSameContainers(const KRStvStorageVariableContainer& a,
                          const KRStvStorageVariableContainer& b) {
    // Variables are paired by their place in the handle lists and not by handle number, so two
    // containers match when they hold the same variables in the same order, even if their handles
    // differ.
    const std::vector<std::int32_t> ha = a.GetStvHandles();
    const std::vector<std::int32_t> hb = b.GetStvHandles();
    ASSERT_EQ(ha.size(), hb.size());
    for (std::size_t i = 0; i < ha.size(); ++i) {
        KRStvStorageVariable* va = a.GetStv(ha[i]);
        KRStvStorageVariable* vb = b.GetStv(hb[i]);
        EXPECT_EQ(KindOf(va), KindOf(vb)) << i;
        ExpectSame(va->GetProperties(), vb->GetProperties(), "variable " + std::to_string(i));
    }
}

// Reads `document` into a new container: the result, the problems and the container.
struct DefinitionsRead {
    bool m_bOk = false;
    std::vector<KRStvJsonProblem> m_problems;
    // Held by pointer, so the struct can be returned and reassigned without the container itself
    // having to be copied or moved.
    std::unique_ptr<KRStvStorageVariableContainer> m_stvs =
        std::make_unique<KRStvStorageVariableContainer>();
};
DefinitionsRead ReadDefs(const std::string& document) {
    DefinitionsRead read;
    // The container starts empty. After a failed read, tests can therefore take any handle in it
    // as proof that a part of the document was added.
    read.m_bOk = KRStvJsonReader::ReadDefinitions(document, read.m_stvs.get(), &read.m_problems);
    return read;
}

// ---------------------------------------------------------------------------------------------
// Writing: the layout

TEST(KRStvJsonWriterTest, WritesEveryFieldInItsOrderWithTheDocumentsLayout) {
    KRStvStorageVariableContainer stvs;
    Stv::Properties p(L"t\u00e9mp", L"in \"K\"\n", kScope, Stv::eVtDouble, L"K",
                      Stv::Notation(2, true), false, false);
    // The first variable sets every optional field away from its default, so a field that was left
    // out or mixed up with another would change the text.
    p.m_ePredefType = Stv::ePredefTypeList;
    p.m_vecPredefinedString = {L"low", L"high"};
    // The doubles that need care in JSON: minus zero is written as -0, NaN and the infinities as
    // strings because JSON has no numbers for them, and 1e300 with a signed exponent.
    p.m_vecPredefinedDouble = {1.5, -0.0, kNaN, -kInf, 1e300};
    p.m_range = Stv::Range(-40, 125.5);
    // Update mode 1 has no name, so the expected text holds the number, while the stream variable
    // below shows the name "stream".
    p.m_eValueUpdate = static_cast<Stv::EValueUpdate>(1);
    stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(p));
    // A system variable is written as its kind and type alone. The rest comes from its
    // registration when the document is read.
    stvs.AddStv(KRStvStorageVariablesFactory::CreateSystemVariable(kSysvA));
    // Passed in as an int, this variable is expected as "string-free" with update mode "stream":
    // creating a physical stream variable settles both fields, whatever the properties say.
    stvs.AddStv(KRStvStorageVariablesFactory::CreatePhysStreamVariable(
        L"temperature", L"C",
        Stv::Properties(L"ps", L"", kScope, Stv::eVtInt, L"", Stv::Notation(), true, true)));
    // Compared byte for byte, so this literal fixes the field order, the two-space indent, arrays
    // of plain values on one line, objects over several lines and the line break at the end. A
    // deliberate change of the layout has to be repeated here.
    const std::string expected = R"({
  "$schema": "urn:krstv:schema:definitions:1",
  "format": "krstv-definitions",
  "version": 1,
  "variables": [
    {
      "kind": "user",
      "name": "témp",
      "description": "in \"K\"\n",
      "scope": 1,
      "valueType": "double",
      "unit": "K",
      "update": 1,
      "predefType": "list",
      "predefinedStrings": ["low", "high"],
      "predefinedNumbers": [1.5, -0, "NaN", "-Infinity", 1e+300],
      "range": {
        "min": -40,
        "max": 125.5
      },
      "otherValuesAllowed": false,
      "precision": 2,
      "scientific": true,
      "mask": "",
      "editable": false
    },
    {
      "kind": "system",
      "type": 9001
    },
    {
      "kind": "physStream",
      "physType": "temperature",
      "physUnit": "C",
      "name": "ps",
      "description": "",
      "scope": 1,
      "valueType": "string-free",
      "unit": "",
      "update": "stream",
      "predefType": "none",
      "predefinedStrings": [],
      "predefinedNumbers": [],
      "range": {
        "min": 0,
        "max": 0
      },
      "otherValuesAllowed": true,
      "precision": -1,
      "scientific": false,
      "mask": "",
      "editable": true
    }
  ]
}
)";
    EXPECT_EQ(KRStvJsonWriter::WriteDefinitions(stvs), expected);
}

TEST(KRStvJsonWriterTest, WritesAnEmptyArrayOnOneLine) {
    KRStvStorageVariableContainer stvs;
    EXPECT_EQ(KRStvJsonWriter::WriteDefinitions(stvs),
              "{\n  \"$schema\": \"urn:krstv:schema:definitions:1\",\n  \"format\": "
              "\"krstv-definitions\",\n  \"version\": 1,\n  \"variables\": []\n}\n");
    // With no values the container is not needed for any name, and the document is just its head
    // with an empty array.
    EXPECT_EQ(KRStvJsonWriter::WriteValues(stvs, std::vector<KRStvJsonValue>()),
              "{\n  \"$schema\": \"urn:krstv:schema:values:1\",\n  \"format\": "
              "\"krstv-values\",\n  \"version\": 1,\n  \"values\": []\n}\n");
}

// ---------------------------------------------------------------------------------------------
// Round trips

// A text of `n` code units of `units`, a non-BMP character counting once where wchar_t holds
// code points.
std::wstring Units(std::initializer_list<std::uint32_t> units) {
    std::wstring text;
    for (const std::uint32_t u : units) {
        // Where wchar_t has 16 bits, a character above U+FFFF becomes two units. For 0x1F600 the
        // offset is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give
        // 0xDE00. Where wchar_t is wider, the character stays one unit. A surrogate passed in by
        // itself is below 0x10000 and goes in unchanged on both.
        if (sizeof(wchar_t) == 2 && u >= 0x10000) {
            text += static_cast<wchar_t>(0xD800 + ((u - 0x10000) >> 10));
            text += static_cast<wchar_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
        } else {
            text += static_cast<wchar_t>(u);
        }
    }
    return text;
}

// The edge definitions: every kind, every enumeration (also numbers without a name), the odd
// doubles and texts.
std::vector<std::unique_ptr<KRStvStorageVariable>> EdgeVariables() {
    std::vector<std::unique_ptr<KRStvStorageVariable>> all;
    const auto user = [&](Stv::Properties p) {
        all.emplace_back(KRStvStorageVariablesFactory::CreateUserDefinedVariable(p));
    };
    // The lists mix values with and without names and reach the ends of a 32-bit integer. The
    // smallest is spelt as a difference because 2147483648 by itself does not fit a 32-bit int.
    const std::int32_t updates[] = {0, 1, 3, 4, 5, -7, 2147483647};
    const std::int32_t predefs[] = {-1, 0, 1, 2, 3, -2147483647 - 1};
    // Nine value types, from -1 to 7, walk through the two lists with remainders of different
    // length, so the combinations shift. Type -1 takes entry 0 of both; type 7 has index 8 and
    // takes entry 1 of the updates and entry 2 of the predefinition types.
    for (std::int32_t type = -1; type <= 7; ++type) {
        Stv::Properties p(L"type" + std::to_wstring(type), L"", kScope,
                          static_cast<Stv::EValueType>(type), true, true);
        p.m_eValueUpdate = static_cast<Stv::EValueUpdate>(updates[(type + 1) % 7]);
        p.m_ePredefType = static_cast<Stv::EPredefType>(predefs[(type + 1) % 6]);
        if (type == Stv::eVtBool) {
            p.m_vecPredefinedString = {L"off", L"on"};
        }
        user(p);
    }
    // Bounds that lose something in a careless conversion: infinities, zeros of either sign in
    // either order, subnormals down to 5e-324, the largest double, and 0.30000000000000004, which
    // needs all its 17 digits to come back as the same bits.
    const double bounds[][2] = {{-kInf, kInf},
                                {-0.0, 0.0},
                                {0.0, -0.0},
                                {5e-324, 1e-310},
                                {-1e308, 1.7976931348623157e308},
                                {0.1, 0.30000000000000004},
                                {5.0, 5.0},
                                {-0.0, -0.0}};
    int n = 0;
    for (const auto& b : bounds) {
        Stv::Properties p(L"range" + std::to_wstring(n++), L"", kScope, Stv::eVtDouble, L"m",
                          Stv::Notation(99, true), false, false);
        p.m_ePredefType = Stv::ePredefTypeRange;
        p.m_range = Stv::Range(b[0], b[1]);
        user(p);
    }
    Stv::Properties list(L"list", L"", kScope, Stv::eVtDouble, false, false);
    list.m_ePredefType = Stv::ePredefTypeList;
    // Seven labels for seven numbers, the first label empty: an empty string in the list must stay
    // an entry and not vanish.
    list.m_vecPredefinedString = {L"", L"a", L"b", L"c", L"d", L"e", L"f"};
    list.m_vecPredefinedDouble = {0.0, -0.0, 5e-324, -kInf, kInf, 1e-7, 123456789012345680.0};
    user(list);
    // Texts that an escaping step could damage. A low surrogate before a high one is no pair and
    // must stay two units. A NUL must not end the text. The six plain characters backslash, u, D,
    // 8, 0, 0 must come back as those six characters and not turn into a surrogate.
    const std::wstring texts[] = {
        L"",
        Units({0x1F600, 'x', 0x10FFFF}),
        Units({0xD800}),
        Units({0xDC00, 'a', 0xDBFF}),
        Units({0xDFFF, 0xD800}),
        Units({0}),
        Units({0, 0xD800, 0, 'u'}),
        Units({'\\', 'u', 'D', '8', '0', '0'}),
        Units({'"', '\\', '/', '\b', '\f', '\n', '\r', '\t', 1, 0x1F, 0x7F, 0x80, 0xFFFF, 0xFFFE}),
        Units({0xE9, 0x4E2D, 0x2028, 0x2029, 0xFEFF}),
    };
    n = 0;
    for (const std::wstring& text : texts) {
        // The same text goes into the name, description, unit, mask and predefined strings, so
        // every text field meets every odd character. The number after "#" keeps the names
        // distinct, even for the empty text.
        Stv::Properties p(text + L"#" + std::to_wstring(n++), text, kScope, Stv::eVtString, text,
                          Stv::Notation(text), true, false);
        p.m_vecPredefinedString = {text, text + L"|" + text};
        user(p);
    }
    Stv::Properties time(L"time", L"", kScope, Stv::eVtTime, L"", Stv::Notation(L"yyyy-MM-dd"),
                         true, true);
    user(time);
    Stv::Properties duration(L"duration", L"", static_cast<Stv::EScope>(-2147483647 - 1),
                             Stv::eVtDuration, true, true);
    user(duration);
    Stv::Properties stream(L"stream", L"d", static_cast<Stv::EScope>(2147483647), Stv::eVtInt, true,
                           true);
    // A stream type of -5, together with the largest scope here and the smallest one above, checks
    // that numbers of either sign pass through unchanged.
    all.emplace_back(KRStvStorageVariablesFactory::CreateStreamVariable(
        static_cast<Stv::EStrvType>(-5), stream));
    // Both are set after creation, so the variable carries these two values whatever the factory
    // chose for a stream variable.
    all.back()->SetValueType(Stv::eVtDouble);
    all.back()->SetValueUpdate(Stv::eValueUpdateDefault);
    stream.m_strName = L"stream3";
    // Made by the stream factory but with the type number for physical streams. After the round
    // trip KindOf must give the same text, so the reader may not turn it into another kind.
    all.emplace_back(
        KRStvStorageVariablesFactory::CreateStreamVariable(Stv::eStrvTypePhys, stream));
    stream.m_strName = L"phys";
    // An empty physical type is a value and not a missing field: it has to be written, and read
    // back as empty.
    all.emplace_back(
        KRStvStorageVariablesFactory::CreatePhysStreamVariable(L"", Units({0x1F600}), stream));
    all.emplace_back(KRStvStorageVariablesFactory::CreateSystemVariable(kSysvA));
    all.emplace_back(KRStvStorageVariablesFactory::CreateSystemVariable(kSysvB));
    return all;
}

TEST(KRStvJsonRoundTripTest, EdgeDefinitionsReadBackFieldByFieldAndWriteTheSameBytes) {
    KRStvStorageVariableContainer stvs;
    for (std::unique_ptr<KRStvStorageVariable>& stv : EdgeVariables()) {
        ASSERT_NE(stv, nullptr);
        // release() gives up the unique_ptr's hold, so the variable is handed over and not deleted
        // at the end of the loop.
        stvs.AddStv(stv.release());
    }
    const std::string written = KRStvJsonWriter::WriteDefinitions(stvs);
    DefinitionsRead read = ReadDefs(written);
    ASSERT_TRUE(read.m_bOk) << ShowAll(Shown(read.m_problems));
    ExpectSameContainers(stvs, *read.m_stvs);
    // The second write catches what a comparison of fields cannot see, such as a value read
    // correctly but spelt differently the next time.
    EXPECT_EQ(KRStvJsonWriter::WriteDefinitions(*read.m_stvs), written);
}

// Random definitions from a seeded generator: texts from a pool of awkward characters, doubles
// from random bits, every enumeration over numbers with and without names.
class RandomDefinitions {
public:
    explicit RandomDefinitions(std::uint32_t seed) : m_rng(seed) {}

    std::wstring Text() {
        // Quotes, the backslash and control characters need escapes, and surrogates may stand
        // alone. 'u' and '0' are in the pool so that a backslash followed by them can look like an
        // escape.
        static const std::uint32_t kPool[] = {
            'a',  'Z',    ' ',    '"',     '\\',     '/',    '\n',   0,      1,      0x1F, 0x7F,
            0xE9, 0x4E2D, 0xFFFF, 0x1F600, 0x10FFFF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 'u',  '0'};
        std::wstring text;
        const int n = Int(0, 6);
        // Remembers whether the last character added was a high surrogate. A low one right behind
        // it would be read back as a single character. With a 32-bit wchar_t that is one unit
        // where two were written, and the comparison would fail although reader and writer did
        // nothing wrong. The 'x' put in its place clears the flag again.
        bool high = false;
        for (int i = 0; i < n; ++i) {
            std::uint32_t u = kPool[Int(0, static_cast<int>(std::size(kPool)) - 1)];
            // A high surrogate right before a low one is a pair, one character.
            if (high && u >= 0xDC00 && u <= 0xDFFF) {
                u = 'x';
            }
            high = u >= 0xD800 && u <= 0xDBFF;
            text += Units({u});
        }
        return text;
    }
    double Double() {
        switch (Int(0, 3)) {
            case 0:
                // Eighths between -125 and 125 are exact in binary and have short decimal texts.
                return static_cast<double>(Int(-1000, 1000)) / 8;
            case 1: {
                // Two 32-bit draws fill the 64 bits, so every exponent can occur, subnormals among
                // them. A pattern that is NaN becomes infinity, so Double gives back no NaN.
                const std::uint64_t bits = m_rng() | (static_cast<std::uint64_t>(m_rng()) << 32);
                double d = 0.0;
                std::memcpy(&d, &bits, sizeof d);
                return std::isnan(d) ? kInf : d;
            }
            case 2:
                return Int(0, 1) != 0 ? -0.0 : 5e-324;
            default:
                return Int(0, 1) != 0 ? -kInf : kInf;
        }
    }
    // Both ends are included. The standard does not fix how the distribution turns generator
    // output into numbers, so the same seed may give other definitions with another standard
    // library.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    std::int32_t Any(std::initializer_list<std::int32_t> choices) {
        // The list must not be empty: the upper end of the draw would be -1.
        return *(choices.begin() + Int(0, static_cast<int>(choices.size()) - 1));
    }

    Stv::Properties Properties(int n) {
        Stv::Properties p;
        // The counter makes the name non-empty even when Text gives nothing, and it differs from
        // one iteration to the next.
        p.m_strName = Text() + L"#" + std::to_wstring(n);
        p.m_strDescription = Text();
        // Scope 0 is among the choices and draws a warning from the reader, which must not stop
        // the read.
        p.m_eScope = static_cast<Stv::EScope>(Any({0, 1, 2, -1, 2147483647}));
        p.m_eValueType = static_cast<Stv::EValueType>(Int(-1, 7));
        p.m_strValueUnit = Text();
        p.m_eValueUpdate = static_cast<Stv::EValueUpdate>(Any({0, 1, 2, 3, 4, 5, 6, -9}));
        p.m_ePredefType = static_cast<Stv::EPredefType>(Any({-1, 0, 1, 2, 3, 4}));
        for (int i = Int(0, 3); i > 0; --i) {
            p.m_vecPredefinedString.push_back(Text());
        }
        for (int i = Int(0, 3); i > 0; --i) {
            p.m_vecPredefinedDouble.push_back(Double());
        }
        if (Int(0, 1) != 0) {
            p.m_range = Stv::Range(Double(), Double());
        }
        p.m_bOtherValueAllowed = Int(0, 1) != 0;
        // Runs past the accepted -1 to 99 on both sides, so some definitions carry a precision
        // that the reader warns about.
        p.m_notation.m_lPrecision = Int(-2, 101);
        p.m_notation.m_bScientific = Int(0, 1) != 0;
        // One time in three the mask is a well-formed time mask, otherwise it is any text, which a
        // time or duration reads with a warning if it makes no valid mask.
        p.m_notation.m_strFormat = Int(0, 2) == 0 ? std::wstring(L"HH:mm") : Text();
        p.m_bEditable = Int(0, 1) != 0;
        return p;
    }

private:
    std::mt19937 m_rng;
};

bool HasError(const std::vector<KRStvJsonProblem>& problems) {
    // A list that holds nothing but warnings counts as free of errors, which is also the reader's
    // measure for success.
    return std::any_of(problems.begin(), problems.end(),
                       [](const KRStvJsonProblem& p) { return p.m_eSeverity == Stv::eJsonError; });
}

TEST(KRStvJsonRoundTripTest, RandomDefinitionsReadBackOrFailWithTheErrorsOfTheirMeaning) {
    // A fixed seed, so a failing iteration comes back in the next run, and its number is in the
    // trace.
    RandomDefinitions random(20270102);
    int readBack = 0;
    for (int iteration = 0; iteration < 2000; ++iteration) {
        SCOPED_TRACE("iteration " + std::to_string(iteration));
        const Stv::Properties p = random.Properties(iteration);
        KRStvStorageVariableContainer stvs;
        switch (random.Int(0, 2)) {
            case 0:
                stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(p));
                break;
            case 1: {
                KRStvStorageVariable* stv = KRStvStorageVariablesFactory::CreateStreamVariable(
                    static_cast<Stv::EStrvType>(random.Int(-3, 5)), p);
                // Applies the properties again, so that the definition under test is the random
                // one and not what the factory may have made of it. The physical stream case below
                // does the same.
                stv->SetProperties(p);
                stvs.AddStv(stv);
                break;
            }
            default: {
                KRStvStorageVariable* stv = KRStvStorageVariablesFactory::CreatePhysStreamVariable(
                    random.Text(), random.Text(), p);
                stv->SetProperties(p);
                stvs.AddStv(stv);
            }
        }
        const std::string written = KRStvJsonWriter::WriteDefinitions(stvs);
        DefinitionsRead read = ReadDefs(written);
        // CheckProperties judges the same properties without a document, so it says what the read
        // has to do: succeed exactly when it finds no error. Reader and checker cannot drift apart
        // unnoticed.
        const bool meaningless = HasError(KRStvJsonReader::CheckProperties(p));
        ASSERT_EQ(read.m_bOk, !meaningless) << written << ShowAll(Shown(read.m_problems));
        if (read.m_bOk) {
            ++readBack;
            ExpectSameContainers(stvs, *read.m_stvs);
            ASSERT_EQ(KRStvJsonWriter::WriteDefinitions(*read.m_stvs), written);
        } else {
            // A definition that is refused must leave nothing behind in the container.
            EXPECT_EQ(read.m_stvs->GetStvHandles().size(), 0U);
        }
    }
    // Every definition the library holds reads back: what will not do what it seems to is a
    // warning, not an error.
    EXPECT_EQ(readBack, 2000);
}

// ---------------------------------------------------------------------------------------------
// Reading: every problem with where and why

struct BadDocument {
    const char* m_name;
    // A std::string and not a plain pointer, because some rows hold NUL bytes, which a pointer's
    // text would end at.
    std::string m_document;
    std::vector<std::wstring> m_problems;  // as ToString shows them, in document order
};

void ExpectProblems(const BadDocument& row) {
    SCOPED_TRACE(row.m_name);
    DefinitionsRead read = ReadDefs(row.m_document);
    // The read has to fail, the container has to stay empty, and the list of problems has to match
    // in number, wording and order. A row thus also fails on a problem that is reported in
    // addition.
    EXPECT_FALSE(read.m_bOk);
    EXPECT_EQ(read.m_stvs->GetStvHandles().size(), 0U);
    const std::vector<std::wstring> shown = Shown(read.m_problems);
    EXPECT_EQ(shown, row.m_problems) << "got:" << ShowAll(shown);
}

TEST(KRStvJsonReaderTest, SyntaxErrorsStopTheReadAtTheirPosition) {
    const BadDocument rows[] = {
        {"empty text", "", {L"line 1, column 1: the document is empty"}},
        {"blanks only", " \n ", {L"line 2, column 2: the document is empty"}},
        {"a value after the object",
         "{}\n{}",
         {L"line 2, column 1: the document goes on after its object"}},
        {"truncated",
         Defs(User()).substr(0, 80),
         {L"line 2, column 20: the document ends before its object is complete"}},
        {"a missing comma",
         "{\"format\": \"krstv-definitions\"\n \"version\": 1}",
         {L"line 2, column 2: a ',' or '}' is expected"}},
        {"a bare word", "{\"format\": krstv}", {L"line 1, column 12: not a JSON value"}},
        {"invalid UTF-8 at its byte",
         "{\"format\": \"\xC3\xA9\xC3\xA9\xFF\"}",
         {L"line 1, column 15: invalid UTF-8"}},
        {"an overlong form", "{\n\"\xC0\xAF\": 1}", {L"line 2, column 2: invalid UTF-8"}},
        {"an encoded surrogate", "{\"\xED\xA0\x80\": 1}", {L"line 1, column 3: invalid UTF-8"}},
        {"a raw control character",
         "{\"a\tb\": 1}",
         {L"line 1, column 4: a control character in a string must be escaped"}},
        {"a NUL byte after the object",
         std::string("{}\0{", 4),
         {L"line 1, column 3: a NUL byte in the document"}},
        {"a NUL byte in a string",
         std::string("{\"a\0\": 1}", 9),
         {L"line 1, column 4: a NUL byte in the document"}},
        {"a byte order mark takes no column",
         "\xEF\xBB\xBF {}",
         {L"line 1, column 2: missing field \"format\"",
          L"line 1, column 2: missing field \"version\"",
          L"line 1, column 2: missing field \"variables\""}},
        {"a byte order mark and nothing else",
         "\xEF\xBB\xBF",
         {L"line 1, column 1: the document is empty"}},
        {"a bad escape", "{\"\\x\": 1}", {L"line 1, column 3: an unknown escape in a string"}},
        {"a short unicode escape",
         "{\"\\u12\": 1}",
         {L"line 1, column 3: a \\u escape needs four hexadecimal digits"}},
        {"a number without fraction digits",
         "{\"version\": 1.}",
         {L"line 1, column 15: digits are expected after the decimal point"}},
        {"a number beyond a double does not stop the read",
         "{\"version\": [1, -1e309]}",
         {L"line 1, column 1: missing field \"format\"",
          L"line 1, column 1: missing field \"variables\"",
          L"line 1, column 13, /version: expected an integer, found an array"}},
        {"NaN as a bare word", "{\"version\": NaN}", {L"line 1, column 13: not a JSON value"}},
        {"a trailing comma",
         "{\"version\": 1,}",
         {L"line 1, column 15: a field name in quotes is expected"}},
    };
    for (const BadDocument& row : rows) {
        ExpectProblems(row);
    }
}

TEST(KRStvJsonReaderTest, StructuralErrorsAreAllReportedAtTheirValueKeyOrObject) {
    // Here the read goes on after an error and collects the rest. A wrong value is reported where
    // it starts, an unknown or duplicate field at its key, and a missing field at the start of its
    // object. The problems come in document order, so the warning about a range precedes the
    // errors inside it. Pointers escape "~" as ~0 and "/" as ~1, which turns the key a/b~ into
    // /a~1b~0. The version 1.0 passes because its value is 1.
    const BadDocument rows[] = {
        {"not an object", "[1, 2]", {L"line 1, column 1: the document is an array, not an object"}},
        {"missing head fields",
         "\n {\n}",
         {L"line 2, column 2: missing field \"format\"",
          L"line 2, column 2: missing field \"version\"",
          L"line 2, column 2: missing field \"variables\""}},
        {"wrong format and version",
         "{\"format\": \"krstv-values\", \"version\": 2,\n \"variables\": [], \"$schema\": 5}",
         {L"line 1, column 12, /format: a document of format \"krstv-values\" where "
          L"\"krstv-definitions\" is expected",
          L"line 1, column 39, /version: version 2 is not known; this reader reads version 1",
          L"line 2, column 30, /$schema: expected a string, found a number"}},
        {"an unknown format, a version 1.0 that is 1",
         "{\"format\": \"krstv\", \"version\": 1.0, \"variables\": {}}",
         {L"line 1, column 12, /format: the format \"krstv\" is not known; expected "
          L"\"krstv-definitions\"",
          L"line 1, column 50, /variables: expected an array, found an object"}},
        {"unknown and duplicate top-level fields",
         "{\"format\": \"krstv-definitions\", \"version\": 1, \"variables\": [],\n"
         " \"values\": [{\"deep\": [1]}], \"version\": 1, \"a/b~\": 0}",
         {L"line 2, column 2, /values: unknown field \"values\"",
          L"line 2, column 29, /version: duplicate field \"version\"",
          L"line 2, column 43, /a~1b~0: unknown field \"a/b~\""}},
        {"a variable that is no object",
         Defs("[], \"user\""),
         {L"line 2, column 1, /variables/0: expected an object, found an array",
          L"line 2, column 5, /variables/1: expected an object, found a string"}},
        {"missing kind",
         Defs("{\"name\": \"v\"}"),
         {L"line 2, column 1, /variables/0: missing field \"kind\""}},
        {"unknown kind",
         Defs("{\"kind\": \"User\"}"),
         {L"line 2, column 10, /variables/0/kind: the kind \"User\" is not known (did you mean "
          L"\"user\"?); known are "
          L"\"user\", \"system\", \"stream\", \"physStream\""}},
        {"missing fields of a user variable",
         Defs("{\"kind\": \"user\"}"),
         {L"line 2, column 1, /variables/0: missing field \"name\"",
          L"line 2, column 1, /variables/0: missing field \"scope\"",
          L"line 2, column 1, /variables/0: missing field \"valueType\""}},
        {"missing fields of the stream kinds",
         Defs(R"({"kind": "stream", "name": "s", "scope": 1, "valueType": "int"},)"
              "\n"
              R"({"kind": "physStream", "name": "p", "scope": 1, "valueType": "int"},)"
              "\n"
              R"({"kind": "system"})"),
         {L"line 2, column 1, /variables/0: missing field \"streamType\"",
          L"line 3, column 1, /variables/1: missing field \"physType\"",
          L"line 3, column 1, /variables/1: missing field \"physUnit\"",
          L"line 4, column 1, /variables/2: missing field \"type\""}},
        {"fields of another kind",
         Defs(R"({"kind": "system", "type": 9001, "name": "x"},)"
              "\n" +
              User(R"(, "physType": "t", "streamType": 1, "type": 3)")),
         {L"line 2, column 34, /variables/0/name: the field \"name\" does not belong to a variable "
          L"of kind \"system\"",
          L"line 3, column 66, /variables/1/physType: the field \"physType\" does not belong to a "
          L"variable of kind \"user\"",
          L"line 3, column 83, /variables/1/streamType: the field \"streamType\" does not belong "
          L"to a variable of kind \"user\"",
          L"line 3, column 100, /variables/1/type: the field \"type\" does not belong to a "
          L"variable of kind \"user\""}},
        {"unknown and duplicate fields",
         Defs(User(
             R"(, "Name": "w", "scope": 2, "range": {"min": 1, "max": 2, "min": 0, "mid": 1})")),
         {L"line 2, column 66, /variables/0/Name: unknown field \"Name\" (did you mean \"name\"?)",
          L"line 2, column 79, /variables/0/scope: duplicate field \"scope\"",
          L"line 2, column 100, /variables/0/range: warning: the range is used only with "
          L"predefinition type \"range\"",
          L"line 2, column 121, /variables/0/range/min: duplicate field \"min\"",
          L"line 2, column 131, /variables/0/range/mid: unknown field \"mid\" (did you mean "
          L"\"min\"?)"}},
        {"wrong JSON types",
         Defs(
             R"({"kind": "user", "name": 1, "scope": "1", "valueType": 2, "description": null,)"
             "\n"
             R"( "editable": "true", "predefinedStrings": ["a", 1], "predefinedNumbers": [1, "2", true],)"
             "\n"
             R"( "range": [0, 1], "update": true, "mask": {}})"),
         {L"line 2, column 26, /variables/0/name: expected a string, found a number",
          L"line 2, column 38, /variables/0/scope: expected an integer, found a string",
          L"line 2, column 56, /variables/0/valueType: the value type 2 is written by its "
          L"name, \"double\"",
          L"line 2, column 74, /variables/0/description: expected a string, found null",
          L"line 3, column 14, /variables/0/editable: expected a boolean, found a string",
          L"line 3, column 49, /variables/0/predefinedStrings/1: expected a string, found a number",
          L"line 3, column 78, /variables/0/predefinedNumbers/1: expected a number, found the "
          L"string \"2\" (only \"NaN\", \"Infinity\" and \"-Infinity\" stand for numbers)",
          L"line 3, column 83, /variables/0/predefinedNumbers/2: expected a number, found a "
          L"boolean",
          L"line 4, column 11, /variables/0/range: expected an object, found an array",
          L"line 4, column 29, /variables/0/update: expected a name or an integer, found a boolean",
          L"line 4, column 43, /variables/0/mask: expected a string, found an object"}},
        {"numbers beyond their type",
         Defs(
             User(
                 R"(, "precision": 2147483648, "update": 1e3, "range": {"min": -1e308, "max": 1e-400})") +
             ",\n" +
             R"({"kind": "stream", "streamType": -2147483649, "name": "s", "scope": 1, "valueType": "int"})"),
         {L"line 2, column 79, /variables/0/precision: the number 2147483648 is beyond a 32-bit "
          L"integer",
          L"line 2, column 138, /variables/0/range/max: the number 1e-400 is too small for a "
          L"double: it is not zero, but would read as 0",
          L"line 3, column 34, /variables/1/streamType: the number -2147483649 is beyond a 32-bit "
          L"integer"}},
        {"a range without its bounds",
         Defs(User(R"(, "range": {})")),
         {L"line 2, column 75, /variables/0/range: missing field \"min\"",
          L"line 2, column 75, /variables/0/range: missing field \"max\""}},
        {"unknown names of enumerations",
         Defs(User(R"(, "update": "always", "predefType": "List")", "a") + ",\n" +
              R"({"kind": "user", "name": "b", "scope": 1, "valueType": "float"})"),
         {L"line 2, column 76, /variables/0/update: the update mode \"always\" is not known; known "
          L"are \"undefined\", \"default\", \"system\", \"stream\"",
          L"line 2, column 100, /variables/0/predefType: the predefinition type \"List\" is not "
          L"known (did you mean \"list\"?); known are \"invalid\", \"none\", \"list\", \"range\"",
          L"line 3, column 56, /variables/1/valueType: the value type \"float\" is not known; "
          L"known are \"invalid\", \"bool\", \"int\", \"double\", \"string\", \"time\", "
          L"\"duration\", \"string-free\", \"int-or-none\""}},
    };
    for (const BadDocument& row : rows) {
        ExpectProblems(row);
    }
}

TEST(KRStvJsonReaderTest, ErrorsOfMeaningAreReportedAtTheFieldTheyConcern) {
    // In the second row the variable "y" fails, yet it keeps its place, so the first "b" is
    // /variables/1. That one has name index 0, and the two after it get 1 and 2. The warnings
    // appear beside the error, but it is the error that makes the read fail.
    const BadDocument rows[] = {
        {"an unregistered system kind",  // 9001 and 9002 are the only kinds here
         Defs(R"({"kind": "system", "type": 9003})"),
         {L"line 2, column 28, /variables/0/type: no system variable of type 9003 is registered"}},
        {"a name taken after a variable with an error names the first by its pointer",
         Defs(R"({"kind": "user", "name": "y", "scope": "x", "valueType": "double"},)"
              "\n" +
              User("", "b") + ",\n" + User("", "b") + ",\n" + User("", "b")),
         {L"line 2, column 40, /variables/0/scope: expected an integer, found a string",
          L"line 4, column 26, /variables/2/name: warning: the name \"b\" is also the name of "
          L"/variables/1; a value names this variable with \"nameIndex\": 1",
          L"line 5, column 26, /variables/3/name: warning: the name \"b\" is also the name of "
          L"/variables/1; a value names this variable with \"nameIndex\": 2"}},
    };
    for (const BadDocument& row : rows) {
        ExpectProblems(row);
    }
}

// A definition the library holds but that will not do what it seems to: read, with a warning.
void ExpectWarnings(const BadDocument& row) {
    SCOPED_TRACE(row.m_name);
    DefinitionsRead read = ReadDefs(row.m_document);
    EXPECT_TRUE(read.m_bOk);
    // The counterpart of ExpectProblems for documents without an error: the same exact list, but
    // the read succeeds and the variables are in the container.
    EXPECT_GT(read.m_stvs->GetStvHandles().size(), 0U);
    const std::vector<std::wstring> shown = Shown(read.m_problems);
    EXPECT_EQ(shown, row.m_problems) << "got:" << ShowAll(shown);
}

TEST(KRStvJsonReaderTest, WhatWillNotDoWhatItSeemsToIsAWarningAtTheFieldItConcerns) {
    // Precisions 99 and -1 are the ends of the accepted range and give no warning, while 100 and
    // -2 do. In the last row "sysA" does not stand in the text of the system variable; the name
    // comes from its registration, so the warning points at the type field that brought it in.
    // Names are compared across all kinds.
    const BadDocument rows[] = {
        {"an inverted range and a NaN bound",
         Defs(User(R"(, "predefType": "range", "range": {"min": 125, "max": -40})", "a") + ",\n" +
              User(R"(, "predefType": "range", "range": {"min": 0, "max": "NaN"})", "b")),
         {L"line 2, column 98, /variables/0/range: warning: the lower bound 125 is above the upper "
          L"bound -40",
          L"line 3, column 98, /variables/1/range: warning: the upper bound is NaN"}},
        {"precisions outside what the number formatter takes",
         Defs(User(R"(, "precision": 100)", "a") + ",\n" + User(R"(, "precision": -2)", "b") +
              ",\n" + User(R"(, "precision": 99)", "c") + ",\n" +
              User(R"(, "precision": -1)", "d")),
         {L"line 2, column 79, /variables/0/precision: warning: the precision 100 is outside -1 "
          L"(not set) to 99",
          L"line 3, column 79, /variables/1/precision: warning: the precision -2 is outside -1 "
          L"(not set) to 99"}},
        {"NaN in a list of numbers",
         Defs(User(
             R"(, "predefType": "list", "predefinedStrings": ["a", "b"], "predefinedNumbers": [1, "NaN"])")),
         {L"line 2, column 146, /variables/0/predefinedNumbers/1: warning: NaN equals no number "
          L"and can never be chosen"}},
        {"duplicate names over all kinds",
         Defs(
             User("", "sysA") + ",\n" + User("", "x") + ",\n" +
             R"({"kind": "system", "type": 9001},)" + "\n" +
             R"({"kind": "stream", "streamType": 1, "name": "x", "scope": 1, "valueType": "int"})"),
         {L"line 4, column 28, /variables/2/type: warning: the name \"sysA\" is also the name of "
          L"/variables/0; a value names this variable with \"nameIndex\": 1",
          L"line 5, column 45, /variables/3/name: warning: the name \"x\" is also the name of "
          L"/variables/1; a value names this variable with \"nameIndex\": 1"}},
    };
    for (const BadDocument& row : rows) {
        ExpectWarnings(row);
    }
}

TEST(KRStvJsonReaderTest, CheckPropertiesGivesTheWarningsAndErrorsOfOneDefinition) {
    // CheckProperties sees no document, so the expected texts have no line or column, and the
    // pointers start at the definition itself, as in "/range".
    struct Row {
        const char* m_name;
        Stv::Properties m_properties;
        std::vector<std::wstring> m_problems;
    };
    const auto make = [](Stv::EValueType type, Stv::EPredefType predef) {
        Stv::Properties p(L"v", L"", kScope, type, true, false);
        p.m_ePredefType = predef;
        return p;
    };
    std::vector<Row> rows;
    rows.push_back({"a plain double", make(Stv::eVtDouble, Stv::ePredefTypeNone), {}});
    {
        // In these blocks one Properties is changed step by step and copied into a row each time,
        // so a row inherits what the rows before it set. The order of the statements therefore
        // matters.
        Stv::Properties p = make(Stv::eVtDouble, Stv::ePredefTypeList);
        p.m_vecPredefinedString = {L"one"};
        p.m_vecPredefinedDouble = {1.0};
        rows.push_back({"a double list with labels", p, {}});
        // Without labels the list no longer restricts anything, which is what the warning says.
        // They stay cleared for the next row, whose one warning is about the numbers.
        p.m_vecPredefinedString.clear();
        rows.push_back({"a double list without labels",
                        p,
                        {L"/predefinedStrings: warning: a list of numbers without labels "
                         L"(predefined strings) accepts every number"}});
        p.m_ePredefType = Stv::ePredefTypeRange;
        p.m_range = Stv::Range(0, 1);
        rows.push_back({"a double range with a list",
                        p,
                        {L"/predefinedNumbers: warning: the predefined numbers are used only with "
                         L"predefinition type \"list\""}});
    }
    {
        Stv::Properties p = make(Stv::eVtDouble, Stv::ePredefTypeRange);
        rows.push_back({"a double range without a range",
                        p,
                        {L"/range: warning: predefinition type \"range\" without a range accepts "
                         L"every number"}});
        // The two zeros compare equal to 0, so a range from -0.0 to 0.0 counts as not set, just
        // like the default one. With predefinition type none the same zeros are nothing to warn
        // about.
        p.m_range = Stv::Range(-0.0, 0.0);
        rows.push_back({"minus zero to zero is no range",
                        p,
                        {L"/range: warning: predefinition type \"range\" without a range accepts "
                         L"every number"}});
        p.m_range = Stv::Range(0.0, 0.0);
        p.m_ePredefType = Stv::ePredefTypeNone;
        rows.push_back({"no range, no warning", p, {}});
    }
    {
        Stv::Properties p = make(Stv::eVtString, Stv::ePredefTypeNone);
        // A string's predefined strings draw no warning even with predefinition type none, but its
        // numbers and its range do.
        p.m_vecPredefinedString = {L"a"};
        p.m_vecPredefinedDouble = {1.0};
        p.m_range = Stv::Range(1, 2);
        rows.push_back({"a string's numbers and range",
                        p,
                        {L"/predefinedNumbers: warning: the predefined numbers are not used by a "
                         L"value of type \"string\"",
                         L"/range: warning: the range is not used by a value of type \"string\""}});
    }
    {
        Stv::Properties p = make(Stv::eVtInt, Stv::ePredefTypeList);
        p.m_vecPredefinedString = {L"a"};
        rows.push_back({"an int's list, which no checker reads",
                        p,
                        {L"/predefinedStrings: warning: the predefined strings are not used by a "
                         L"value of type \"int\""}});
        // The list stays as it is and the value type alone changes, so each row shows that this
        // type ignores the list.
        p.m_eValueType = Stv::eVtTime;
        rows.push_back({"a time's list",
                        p,
                        {L"/predefinedStrings: warning: the predefined strings are not used by a "
                         L"value of type \"time\""}});
        p.m_eValueType = Stv::eVtStringFree;
        rows.push_back({"a free string's list",
                        p,
                        {L"/predefinedStrings: warning: the predefined strings are not used by a "
                         L"value of type \"string-free\""}});
    }
    {
        // A boolean wants exactly two labels: none gives a warning, two give none, and a third
        // draws a warning of its own.
        Stv::Properties p = make(Stv::eVtBool, Stv::ePredefTypeNone);
        rows.push_back({"a boolean without labels",
                        p,
                        {L"/predefinedStrings: warning: a boolean without its two labels "
                         L"(predefined strings) shows as the empty text"}});
        p.m_vecPredefinedString = {L"no", L"yes"};
        rows.push_back({"a boolean with its labels", p, {}});
        p.m_vecPredefinedString.push_back(L"maybe");
        rows.push_back({"a boolean with three labels",
                        p,
                        {L"/predefinedStrings: warning: a boolean shows only its first two labels "
                         L"(predefined strings)"}});
    }
    {
        // Three warnings in one definition fix their order: value type, scope, precision.
        Stv::Properties p = make(static_cast<Stv::EValueType>(8), Stv::ePredefTypeNone);
        p.m_eScope = Stv::eScopeUndefined;
        p.m_notation.m_lPrecision = 1000;
        rows.push_back(
            {"a value type without a name, scope 0, precision 1000",
             p,
             {L"/valueType: warning: the value type 8 has no name: no checker or formatter "
              L"reads its values",
              L"/scope: warning: scope 0 makes the definition invalid",
              L"/precision: warning: the precision 1000 is outside -1 (not set) to 99"}});
    }
    {
        Stv::Properties p = make(Stv::eVtDuration, Stv::ePredefTypeNone);
        p.m_notation.m_strFormat = L"HH:mm:ss";
        rows.push_back({"a valid duration mask", p, {}});
        // The quote opens a literal part and is not closed, so the mask is not valid. The empty
        // mask further down is a setting of its own and draws no warning.
        p.m_notation.m_strFormat = L"HH:mm:ss 'h";
        rows.push_back({"an unterminated quote in a duration mask",
                        p,
                        {L"/mask: warning: the mask \"HH:mm:ss 'h\" is not valid for a duration: "
                         L"the formatter writes it as it stands"}});
        p.m_notation.m_strFormat = L"";
        rows.push_back({"the empty mask is the locale's", p, {}});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_name);
        const std::vector<std::wstring> shown =
            Shown(KRStvJsonReader::CheckProperties(row.m_properties));
        EXPECT_EQ(shown, row.m_problems) << "got:" << ShowAll(shown);
    }
}

TEST(KRStvJsonReaderTest, WarningsLeaveTheReadSuccessfulAndComeWithTheirPositions) {
    const std::string document =
        Defs(R"({"kind": "user", "name": "b", "scope": 0, "valueType": "bool"})");
    // Two warnings and a successful read. The field "predefinedStrings" is not in the document, so
    // that warning has no value to point at: it stands at the variable's start, column 1, and
    // names the field in its text. This also puts it before the one about the scope in column 40.
    DefinitionsRead read = ReadDefs(document);
    EXPECT_TRUE(read.m_bOk);
    EXPECT_EQ(
        Shown(read.m_problems),
        (std::vector<std::wstring>{
            L"line 2, column 1, /variables/0: warning: (no field \"predefinedStrings\") a boolean "
            L"without its two labels (predefined strings) shows as the empty text",
            L"line 2, column 40, /variables/0/scope: warning: scope 0 "
            L"makes the definition invalid"}));
    ASSERT_EQ(read.m_stvs->GetStvHandles().size(), 1U);

    // A mask the formatter cannot read is kept, as the library keeps it.
    read = ReadDefs(
        Defs(R"({"kind": "user", "name": "t", "scope": 1, "valueType": "time", "mask": "'HH"})"));
    EXPECT_TRUE(read.m_bOk);
    EXPECT_EQ(Shown(read.m_problems),
              (std::vector<std::wstring>{
                  L"line 2, column 72, /variables/0/mask: warning: the mask \"'HH\" is not valid "
                  L"for a time: the formatter writes it as it stands"}));
    ASSERT_EQ(read.m_stvs->GetStvHandles().size(), 1U);
    EXPECT_EQ(read.m_stvs->GetStv(0)->GetFormat(), L"'HH");
}

TEST(KRStvJsonReaderTest, AReadWithAnErrorAddsNothingAndOneWithoutAddsAllInDocumentOrder) {
    KRStvStorageVariableContainer stvs;
    // Something is in the container beforehand, under handle 0, to show that a failed read leaves
    // it alone and that a good one adds after it.
    stvs.AddStv(KRStvStorageVariablesFactory::CreateSystemVariable(kSysvB));
    std::vector<KRStvJsonProblem> problems;
    const std::string good =
        Defs(User("", "a") + ",\n" + R"({"kind": "system", "type": 9001})" + ",\n" + User("", "c"));
    // The middle variable is the bad one, since 1.5 is no integer. The variable before it, which
    // is correct, must not be added either.
    const std::string bad =
        Defs(User("", "a") + ",\n" + User(", \"precision\": 1.5", "b") + ",\n" + User("", "c"));
    EXPECT_FALSE(KRStvJsonReader::ReadDefinitions(bad, &stvs, &problems));
    EXPECT_EQ(stvs.GetStvHandles(), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(problems.size(), 1U);
    // The problems are appended to what the vector held.
    EXPECT_TRUE(KRStvJsonReader::ReadDefinitions(good, &stvs, &problems));
    EXPECT_EQ(problems.size(), 1U);
    // Handles 1 to 3 follow the order in the document, with the system variable between the two
    // user variables.
    ASSERT_EQ(stvs.GetStvHandles(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(stvs.GetStv(1)->GetName(), L"a");
    EXPECT_EQ(stvs.GetStv(2)->GetName(), L"sysA");
    EXPECT_EQ(KindOf(stvs.GetStv(2)), L"system 9001");
    EXPECT_EQ(stvs.GetStv(3)->GetName(), L"c");
    // Without a container the document is only checked; without a problem list, only decided.
    EXPECT_TRUE(KRStvJsonReader::ReadDefinitions(good, nullptr, nullptr));
    EXPECT_FALSE(KRStvJsonReader::ReadDefinitions(bad, nullptr, nullptr));
    EXPECT_EQ(stvs.GetStvHandles().size(), 4U);
}

TEST(KRStvJsonReaderTest, AbsentFieldsTakeTheirDefaults) {
    DefinitionsRead read = ReadDefs(
        Defs(User() + ",\n" + R"({"kind": "user", "name": "t", "scope": 1, "valueType": "time"})"));
    ASSERT_TRUE(read.m_bOk) << ShowAll(Shown(read.m_problems));
    // The reference is built by the constructor with the fewest arguments, so the reader's
    // defaults are tied to the library's own: a change of either one shows here.
    ExpectSame(read.m_stvs->GetStv(0)->GetProperties(),
               Stv::Properties(L"v", L"", kScope, Stv::eVtDouble, true, true), "double");
    // The time mask of Properties' short constructor, the locale's.
    ExpectSame(read.m_stvs->GetStv(1)->GetProperties(),
               Stv::Properties(L"t", L"", kScope, Stv::eVtTime, true, true), "time");
}

// ---------------------------------------------------------------------------------------------
// Values

// Variables of every value type that a values document names: handle n holds the n-th.
class KRStvJsonValuesTest : public ::testing::Test {
protected:
    KRStvJsonValuesTest() {
        // The order of the calls to Add fixes the handles that the tests use as plain numbers: 0
        // number, 1 choice, 2 count, 3 when, 4 free, 5 maybe. A new variable belongs at the end.
        Stv::Properties number(L"number", L"", kScope, Stv::eVtDouble, true, true);
        number.m_ePredefType = Stv::ePredefTypeRange;
        // With this range -40 is still allowed and 126 is not; tests below use both.
        number.m_range = Stv::Range(-40, 125);
        Add(number);
        Stv::Properties choice(L"choice", L"", kScope, Stv::eVtString, true, false);
        choice.m_vecPredefinedString = {L"red", L"green"};
        Add(choice);
        Add(Stv::Properties(L"count", L"", kScope, Stv::eVtInt, true, true));
        Add(Stv::Properties(L"when", L"", kScope, Stv::eVtTime, true, true));
        Add(Stv::Properties(L"free", L"", kScope, Stv::eVtStringFree, true, true));
        Add(Stv::Properties(L"maybe", L"", kScope, Stv::eVtIntOrNone, true, true));
    }

    void Add(const Stv::Properties& p) {
        m_stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(p));
    }

    static std::string Values(const std::string& values) {
        return "{\"format\": \"krstv-values\", \"version\": 1, \"values\": [\n" + values + "\n]}";
    }

    std::vector<std::wstring> Problems(const std::string& document) {
        std::vector<KRStvJsonProblem> problems;
        std::vector<KRStvJsonValue> values;
        // For documents with at least one error: the read has to fail and the values that were
        // good must not be handed out. Warnings are in the returned list too.
        EXPECT_FALSE(KRStvJsonReader::ReadValues(document, m_stvs, &values, &problems));
        EXPECT_TRUE(values.empty());
        return Shown(problems);
    }

    KRStvStorageVariableContainer m_stvs;
};

TEST_F(KRStvJsonValuesTest, ValuesReadInTheirCanonicalTextAndWriteBackTheSameBytes) {
    const std::string document = R"({
  "$schema": "urn:krstv:schema:values:1",
  "format": "krstv-values",
  "version": 1,
  "values": [
    {
      "variable": "number",
      "value": "1.5"
    },
    {
      "variable": "number",
      "value": "-40",
      "key": 7
    },
    {
      "variable": "choice",
      "value": "red",
      "key": -2147483648
    },
    {
      "variable": "when",
      "value": "2026-12-22T16:30:00.25Z"
    },
    {
      "variable": "free",
      "value": "\uD800 \u0000 😀"
    },
    {
      "variable": "maybe",
      "value": ""
    }
  ]
}
)";
    std::vector<KRStvJsonValue> values;
    std::vector<KRStvJsonProblem> problems;
    ASSERT_TRUE(KRStvJsonReader::ReadValues(document, m_stvs, &values, &problems))
        << ShowAll(Shown(problems));
    ASSERT_EQ(values.size(), 6U);
    EXPECT_EQ(values[1].m_hstv, 0);
    EXPECT_EQ(values[1].m_lKey, 7);
    // An entry without "key" reads as key -1, and the writer leaves the field out again for -1.
    EXPECT_EQ(values[0].m_lKey, -1);
    EXPECT_EQ(values[1].m_value, KRStvValue(Stv::eVtDouble, L"-40"));
    EXPECT_EQ(values[2].m_hstv, 1);
    EXPECT_EQ(values[4].m_value.GetAsString(), Units({0xD800, ' ', 0, ' ', 0x1F600}));
    // For this type the empty text is a value, the "none", and is read without a problem.
    EXPECT_EQ(values[5].m_value, KRStvValue(Stv::eVtIntOrNone, L""));
    EXPECT_EQ(KRStvJsonWriter::WriteValues(m_stvs, values), document);

    // The road: values kept in a value container, the keys in a key mapping; the n-th value of
    // the document under handle n of an empty container.
    KRStvValueContainer kept;
    KRStvKeyMapping mapping;
    ASSERT_TRUE(KRStvJsonReader::ReadValues(document, m_stvs, &kept, &mapping, &problems));
    EXPECT_EQ(kept.GetHandles(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(kept.Get(3).m_str, L"2026-12-22T16:30:00.25Z");
    // The mapping leads from a variable's handle and a key to the handle of the value. The second
    // value of the document has variable 0 and key 7, so the answer is 1; the first has no key and
    // is found under -1.
    EXPECT_EQ(mapping.Get(0, 7), 1);
    EXPECT_EQ(mapping.Get(0, -1), 0);
    EXPECT_EQ(mapping.Get(1, -2147483647 - 1), 2);
    // The container and the mapping together hold all that the document said, so the same bytes
    // come out as from the plain list.
    EXPECT_EQ(KRStvJsonWriter::WriteValues(m_stvs, kept, mapping), document);
}

TEST_F(KRStvJsonValuesTest, TheWriterWritesTheCanonicalTextOfTheVariablesValueType) {
    // The first value was made as a string, but variable 2 is an int, so "+007" is written as "7".
    // Handle 99 names no variable, and its entry is left out without stopping the write. For the
    // double, 1e2 becomes "100".
    const std::vector<KRStvJsonValue> values = {
        {2, 3, KRStvValue(Stv::eVtString, L"+007")},
        {99, -1, KRStvValue(Stv::eVtString, L"left out: no such variable")},
        {0, -1, KRStvValue(Stv::eVtDouble, L"1e2")}};
    EXPECT_EQ(KRStvJsonWriter::WriteValues(m_stvs, values),
              "{\n  \"$schema\": \"urn:krstv:schema:values:1\",\n  \"format\": \"krstv-values\",\n"
              "  \"version\": 1,\n  \"values\": [\n    {\n      \"variable\": \"count\",\n"
              "      \"value\": \"7\",\n      \"key\": 3\n    },\n    {\n      \"variable\": "
              "\"number\",\n      \"value\": \"100\"\n    }\n  ]\n}\n");
}

// A text that does not read is an error; one that reads but that the variable would refuse as
// input is held as it stands (a value container holds it, and the writer writes it): a warning.
TEST_F(KRStvJsonValuesTest, ValuesThatTheVariablesRefuseAreErrorsAtTheirField) {
    EXPECT_EQ(
        Problems(Values(R"({"variable": "nobody", "value": "1"},)"
                        "\n"
                        R"({"variable": "count", "value": "1.5"},)"
                        "\n"
                        R"({"variable": "number", "value": "126"},)"
                        "\n"
                        R"({"variable": "choice", "value": "Red"},)"
                        "\n"
                        R"({"variable": "number", "value": ""},)"
                        "\n"
                        R"({"variable": "count", "value": 1, "key": "1", "Key": 1},)"
                        "\n"
                        R"({"value": "1"}, 5)")),
        (std::vector<std::wstring>{
            L"line 2, column 14, /values/0/variable: no variable is named \"nobody\"",
            L"line 3, column 32, /values/1/value: \"1.5\" does not read as \"int\"",
            L"line 4, column 33, /values/2/value: warning: \"126\" is not allowed for the "
            L"variable \"number\"; it is read as it stands",
            L"line 5, column 33, /values/3/value: warning: \"Red\" is not allowed for the "
            L"variable \"choice\"; it is read as it stands",
            L"line 6, column 33, /values/4/value: warning: \"\" is not allowed for the variable "
            L"\"number\"; it is read as it stands",
            L"line 7, column 32, /values/5/value: expected a string, found a number",
            L"line 7, column 42, /values/5/key: expected an integer, found a string",
            L"line 7, column 47, /values/5/Key: unknown field \"Key\" (did you mean \"key\"?)",
            L"line 8, column 1, /values/6: missing field \"variable\"",
            L"line 8, column 17, /values/7: expected an object, found a number"}));
    // A values document is not a definitions document.
    EXPECT_EQ(
        Problems(Defs("")),
        (std::vector<std::wstring>{L"line 1, column 1: missing field \"values\"",
                                   L"line 1, column 12, /format: a document of format "
                                   L"\"krstv-definitions\" where \"krstv-values\" is expected",
                                   L"line 1, column 47, /variables: unknown field \"variables\""}));
}

TEST_F(KRStvJsonValuesTest, TheRoadRefusesAPairOfVariableAndKeyTwiceAndChangesNothingOnAnError) {
    KRStvValueContainer kept;
    KRStvKeyMapping mapping;
    // The starting state: one value under handle 0, mapped from variable 2 with key 5.
    kept.Add(KRStvValueData(L"9"));
    mapping.Add(2, 5, 0);
    std::vector<KRStvJsonProblem> problems;
    // Of the five entries for one variable the first and the fourth are new pairs. The second
    // repeats the pair without a key, the third meets key 5 from the mapping, and the fifth
    // repeats key 6. A clash within the document names the earlier entry. Without a key in the
    // text the problem points at the entry itself.
    const std::string twice = Values(R"({"variable": "count", "value": "1"},)"
                                     "\n"
                                     R"({"variable": "count", "value": "2"},)"
                                     "\n"
                                     R"({"variable": "count", "value": "3", "key": 5},)"
                                     "\n"
                                     R"({"variable": "count", "value": "4", "key": 6},)"
                                     "\n"
                                     R"({"variable": "count", "value": "5", "key": 6})");
    EXPECT_FALSE(KRStvJsonReader::ReadValues(twice, m_stvs, &kept, &mapping, &problems));
    EXPECT_EQ(Shown(problems),
              (std::vector<std::wstring>{
                  L"line 3, column 1, /values/1: \"count\" has a value without a key already "
                  L"(/values/0)",
                  L"line 4, column 44, /values/2/key: \"count\" has a value with key 5 in the key "
                  L"mapping already",
                  L"line 6, column 44, /values/4/key: \"count\" has a value with key 6 already "
                  L"(/values/3)"}));
    // Neither good entry may be in the container or the mapping, which would otherwise hold half a
    // document.
    EXPECT_EQ(kept.GetHandles(), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(mapping.GetEntries().size(), 1U);
    // The plain form keeps them all.
    std::vector<KRStvJsonValue> values;
    // A plain list has no key lookup that two equal pairs could spoil, so this form reads the same
    // document without an error.
    EXPECT_TRUE(KRStvJsonReader::ReadValues(twice, m_stvs, &values, nullptr));
    EXPECT_EQ(values.size(), 5U);
    // Read into a container that holds values already, the new ones get the next handles.
    const std::string good = Values(R"({"variable": "count", "value": "3", "key": 4},)"
                                    "\n"
                                    R"({"variable": "count", "value": "+4"})");
    // The pair without a key is free, since the failed read before added nothing. The new values
    // get handles 1 and 2, and "+4" is kept in its normal form "4".
    ASSERT_TRUE(KRStvJsonReader::ReadValues(good, m_stvs, &kept, &mapping, &problems));
    EXPECT_EQ(kept.GetHandles(), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(kept.Get(2).m_str, L"4");
    EXPECT_EQ(mapping.Get(2, -1), 2);
    EXPECT_EQ(mapping.Get(2, 4), 1);
}

// ---------------------------------------------------------------------------------------------
// Texts: escapes, lone surrogates, positions in characters

// The name of the one variable of a document whose name is the JSON string `json` (with its
// quotes), or the problems.
std::wstring NameFrom(const std::string& json) {
    DefinitionsRead read = ReadDefs(
        Defs(R"({"kind": "user", "scope": 1, "valueType": "string", "name": )" + json + "}"));
    // The quoted text goes into the document untouched, so a test decides on every escape itself.
    // The name comes last to keep whatever it contains away from the other fields.
    if (!read.m_bOk) {
        return L"error: " + (read.m_problems.empty() ? L"" : read.m_problems[0].ToString());
    }
    return read.m_stvs->GetStv(0)->GetName();
}

TEST(KRStvJsonTextTest, SurrogateEscapesReadAsThePairOrTheLoneUnitTheyStandFor) {
    struct Row {
        const char* m_json;
        std::wstring m_text;
    };
    const Row rows[] = {
        {R"("\uD83D\uDE00")", Units({0x1F600})},
        {R"("\ud83d\ude00")", Units({0x1F600})},
        {R"("a\uD800")", Units({'a', 0xD800})},
        {R"("\uD800a")", Units({0xD800, 'a'})},
        {R"("\uDBFF\uDBFF\uDFFF")", Units({0xDBFF, 0x10FFFF})},
        {R"("\uDC00\uD800")", Units({0xDC00, 0xD800})},
        {R"("\uDC00")", Units({0xDC00})},
        {R"("\uD800\u0041")", Units({0xD800, 'A'})},
        {R"("\uD800\n\uDC00")", Units({0xD800, '\n', 0xDC00})},
        {R"("\\uD800")", Units({'\\', 'u', 'D', '8', '0', '0'})},
        {R"("\\\uD800")", Units({'\\', 0xD800})},
        {R"("\u0000\uD800\u0000")", Units({0, 0xD800, 0})},
        {R"("\u0000")", Units({0})},
        {R"("x\"\uDFFF")", Units({'x', '"', 0xDFFF})},
        {R"("\uD7FF\uE000")", Units({0xD7FF, 0xE000})},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(NameFrom(row.m_json), row.m_text) << row.m_json;
    }
    // Keys are strings too: a lone surrogate in an unknown field's name is shown as itself.
    DefinitionsRead read = ReadDefs(Defs(User(R"(, "\uD800\u0000": 1)")));
    // One problem means that the name was read whole. Had it been cut at the NUL, the pointer
    // below would be shorter.
    ASSERT_EQ(read.m_problems.size(), 1U);
    EXPECT_EQ(read.m_problems[0].m_strPointer, L"/variables/0/" + Units({0xD800, 0}));
}

TEST(KRStvJsonTextTest, TextsAreWrittenAsUtf8WithTheirEscapes) {
    struct Row {
        std::wstring m_text;
        const char* m_json;
    };
    // Characters outside ASCII are written as UTF-8 and lone surrogates, which have no UTF-8 form,
    // as escapes with capital digits. Control characters take the short escape where JSON has one.
    // The slash and U+007F need none and stay as they are.
    const Row rows[] = {
        {Units({0x1F600}), "\"\xF0\x9F\x98\x80\""},
        {Units({0xD800}), R"("\uD800")"},
        {Units({0xDFFF, 'a', 0xDBFF}), R"("\uDFFFa\uDBFF")"},
        {Units({0, 8, 9, 10, 12, 13, 0x1F, '"', '\\', '/'}), R"("\u0000\b\t\n\f\r\u001F\"\\/")"},
        {Units({0x7F, 0xE9, 0x2028}), "\"\x7F\xC3\xA9\xE2\x80\xA8\""},
    };
    for (const Row& row : rows) {
        KRStvStorageVariableContainer stvs;
        stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(
            Stv::Properties(row.m_text, L"", kScope, Stv::eVtString, true, true)));
        const std::string written = KRStvJsonWriter::WriteDefinitions(stvs);
        // The comma and the line break belong to the searched text, so the match covers the whole
        // value and not just its beginning.
        EXPECT_NE(written.find(std::string("\"name\": ") + row.m_json + ",\n"), std::string::npos)
            << row.m_json << "\n"
            << written;
        // The same row read the other way round, so writer and reader agree on each spelling.
        EXPECT_EQ(NameFrom(row.m_json), row.m_text) << row.m_json;
    }
}

TEST(KRStvJsonTextTest, ColumnsCountCharactersNotBytes) {
    // "é" is two bytes, "中" three, "😀" four: one character each.
    DefinitionsRead read = ReadDefs(
        "{\"format\": \"krstv-definitions\", \"version\": 1, \"variables\": [\n"
        "{\"kind\": \"user\", \"name\": \"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\", "
        "\"scope\": 1, \"valueType\": \"x\"}]}");
    ASSERT_EQ(read.m_problems.size(), 1U);
    EXPECT_EQ(read.m_problems[0].m_lLine, 2);
    // Up to the opening quote of the name there are 26 columns, the three characters fill 27 to
    // 29, and the bad value starts in column 58. Counted in bytes the name would take nine places
    // and the column would be 64.
    EXPECT_EQ(read.m_problems[0].m_lColumn, 58);
}

TEST(KRStvJsonTextTest, AProblemShowsWhatItKnows) {
    KRStvJsonProblem problem;
    problem.m_strMessage = L"m";
    // The parts are added one at a time. A part that is not set leaves no trace in the text, and
    // an error is not marked as such: only a warning gets a word of its own.
    EXPECT_EQ(problem.ToString(), L"m");
    problem.m_strPointer = L"/a";
    problem.m_eSeverity = Stv::eJsonWarning;
    EXPECT_EQ(problem.ToString(), L"/a: warning: m");
    problem.m_lLine = 14;
    problem.m_lColumn = 17;
    EXPECT_EQ(problem.ToString(), L"line 14, column 17, /a: warning: m");
    problem.m_strPointer.clear();
    problem.m_eSeverity = Stv::eJsonError;
    EXPECT_EQ(problem.ToString(), L"line 14, column 17: m");
}

// ---------------------------------------------------------------------------------------------
// Bad input: nothing crashes, hangs or overflows

TEST(KRStvJsonBadInputTest, DeepNestingIsAClearErrorAtTheLevelTooDeep) {
    // 100000 levels would exhaust the stack of a reader that recursed without a limit.
    const std::string deep =
        "{\"format\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    DefinitionsRead read = ReadDefs(deep);
    EXPECT_FALSE(read.m_bOk);
    // The 65th level at its pointer: the object's field, then 63 arrays' first entries.
    std::wstring zeros;
    // The object is level 1 and the first bracket level 2, so the 64th bracket opens level 65.
    // Below /format that is 63 steps of "/0". The first bracket stands in column 12, which puts
    // the 64th in column 75.
    for (int i = 0; i < 63; ++i) {
        zeros += L"/0";
    }
    EXPECT_EQ(
        Shown(read.m_problems),
        (std::vector<std::wstring>{L"line 1, column 12, /format: expected a string, found an array",
                                   L"line 1, column 75, /format" + zeros +
                                       L": the document nests deeper than 64 levels"}));
    // Within an element too, and for values; the 64th level is still read.
    const std::string element = Defs(std::string(70, '[') + std::string(70, ']'));
    EXPECT_EQ(
        Shown(ReadDefs(element).m_problems).back(),
        L"line 2, column 63, /variables" + zeros + L": the document nests deeper than 64 levels");
    // 62 brackets end exactly at level 64. The one problem left is the ordinary one, that a
    // variable has to be an object.
    const std::string level64 = Defs(std::string(62, '[') + std::string(62, ']'));
    EXPECT_EQ(Shown(ReadDefs(level64).m_problems),
              (std::vector<std::wstring>{L"line 2, column 1, /variables/0: expected an object, "
                                         L"found an array"}));
    KRStvStorageVariableContainer stvs;
    // Neither values nor problems are asked for, so the refusal has to come through the result
    // alone.
    EXPECT_FALSE(KRStvJsonReader::ReadValues(std::string(100000, '{'), stvs,
                                             static_cast<std::vector<KRStvJsonValue>*>(nullptr),
                                             nullptr));
}

TEST(KRStvJsonBadInputTest, LargeDocumentsAndManyProblemsOnOneLine) {
    // 50 MB in one description.
    const std::string big(50 * 1000 * 1000, 'x');
    DefinitionsRead read = ReadDefs(Defs(User(", \"description\": \"" + big + "\"")));
    ASSERT_TRUE(read.m_bOk) << ShowAll(Shown(read.m_problems));
    EXPECT_EQ(read.m_stvs->GetStv(0)->GetDescription().size(), big.size());
    // 100,000 unknown fields on one line, each reported with its column.
    std::string fields;
    for (int i = 0; i < 100000; ++i) {
        // Each field adds its own text to the same line, so finding a column by counting from the
        // line's start for every problem would take quadratic time here.
        fields += ", \"u" + std::to_string(i) + "\": 0";
    }
    read = ReadDefs(Defs(User(fields)));
    ASSERT_EQ(read.m_problems.size(), 100000U);
    EXPECT_EQ(read.m_problems.back().m_strPointer, L"/variables/0/u99999");
    // The first addition, `, "u0": 0`, has 9 characters, so the second key stands 9 columns after
    // the first.
    EXPECT_EQ(read.m_problems[1].m_lColumn - read.m_problems[0].m_lColumn, 9);
}

TEST(KRStvJsonBadInputTest, EveryPrefixOfADocumentIsRefusedWithoutACrash) {
    KRStvStorageVariableContainer stvs;
    stvs.AddStv(KRStvStorageVariablesFactory::CreateSystemVariable(kSysvA));
    // The name holds a lone surrogate and a NUL, so some of the prefixes end in the middle of an
    // escape.
    stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(
        Stv::Properties(Units({'n', 0xD800, 0}), L"\"", kScope, Stv::eVtDouble, true, true)));
    const std::string document = KRStvJsonWriter::WriteDefinitions(stvs);
    // Runs from the empty text up to the document without its last two bytes, so at least the
    // closing brace is missing each time.
    for (std::size_t n = 0; n + 1 < document.size(); ++n) {
        // The last byte is the final newline, without which the document is still whole.
        DefinitionsRead read = ReadDefs(document.substr(0, n));
        ASSERT_FALSE(read.m_bOk) << n;
        // A refusal has to come with a reason; a bare false would tell the user nothing.
        ASSERT_FALSE(read.m_problems.empty()) << n;
    }
}

// ---------------------------------------------------------------------------------------------
// Files

TEST(KRStvJsonFileTest, DocumentsGoToFilesAndComeBackAndAMissingFileIsOneProblem) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("krstv-json-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    KRStvStorageVariableContainer stvs;
    stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(
        Stv::Properties(Units({0x1F600}), L"", kScope, Stv::eVtInt, true, true)));
    const std::string definitions = KRStvJsonWriter::WriteDefinitions(stvs);
    ASSERT_TRUE(KRStvJsonWriter::WriteFile(dir / "definitions.json", definitions));
    KRStvStorageVariableContainer back;
    std::vector<KRStvJsonProblem> problems;
    ASSERT_TRUE(KRStvJsonReader::ReadDefinitionsFile(dir / "definitions.json", &back, &problems));
    EXPECT_EQ(KRStvJsonWriter::WriteDefinitions(back), definitions);

    // The values refer to `back`, the container just read from the file, in which the single
    // variable has handle 0.
    const std::vector<KRStvJsonValue> values = {{0, 4, KRStvValue(Stv::eVtInt, L"12")}};
    ASSERT_TRUE(KRStvJsonWriter::WriteFile(dir / "values.json",
                                           KRStvJsonWriter::WriteValues(back, values)));
    std::vector<KRStvJsonValue> read;
    ASSERT_TRUE(KRStvJsonReader::ReadValuesFile(dir / "values.json", back, &read, &problems));
    ASSERT_EQ(read.size(), 1U);
    EXPECT_EQ(read[0].m_value, values[0].m_value);
    KRStvValueContainer kept;
    KRStvKeyMapping mapping;
    ASSERT_TRUE(
        KRStvJsonReader::ReadValuesFile(dir / "values.json", back, &kept, &mapping, &problems));
    EXPECT_EQ(mapping.Get(0, 4), 0);
    // The same vector went through all three reads, so being empty here speaks for each of them.
    // The next check needs it empty too, as problems are appended.
    EXPECT_TRUE(problems.empty());

    EXPECT_FALSE(KRStvJsonReader::ReadDefinitionsFile(dir / "absent.json", &back, &problems));
    ASSERT_EQ(problems.size(), 1U);
    // A file that cannot be read has no position in a text, so the line stays 0, and the path is
    // in the message.
    EXPECT_EQ(problems[0].m_lLine, 0);
    EXPECT_EQ(problems[0].m_strMessage, L"cannot read " + (dir / "absent.json").wstring());
    EXPECT_FALSE(KRStvJsonWriter::WriteFile(dir / "no" / "such" / "dir.json", definitions));
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------------------------------------
// The table of documents shared with the tool's and the Python package's tests

rapidjson::Document TheTable() {
    // The macro gives the path of the table. If the file cannot be opened, the text is empty,
    // which is a parse error and fails the check below.
    std::ifstream in(KRSTV_INVALID_DOCUMENTS, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rapidjson::Document table;
    table.Parse(text.data(), text.size());
    // An ASSERT cannot be used in a function that returns a value. The tests therefore check
    // IsObject themselves before they index the table, as indexing anything else would stop the
    // program.
    EXPECT_FALSE(table.HasParseError()) << KRSTV_INVALID_DOCUMENTS;
    return table;
}

std::wstring Widen(const std::string& ascii) {
    // Copies byte by byte, which is right for ASCII. A UTF-8 sequence would come out as several
    // wrong characters.
    return std::wstring(ascii.begin(), ascii.end());
}

std::string TextOf(const rapidjson::Value& value) {
    // Takes the length from rapidjson, so a NUL inside a text does not cut it short. The value
    // must be a string.
    return std::string(value.GetString(), value.GetStringLength());
}

// A container with the variable that the table's values documents name.
void AddTableVariables(KRStvStorageVariableContainer* stvs) {
    stvs->AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(
        Stv::Properties(L"Temperature", L"", kScope, Stv::eVtDouble, true, true)));
}

TEST(KRStvJsonTableTest, EveryStructuralCaseIsAnErrorAtItsPointer) {
    const rapidjson::Document table = TheTable();
    ASSERT_TRUE(table.IsObject());
    KRStvStorageVariableContainer stvs;
    AddTableVariables(&stvs);
    int cases = 0;
    for (const rapidjson::Value& row : table["cases"].GetArray()) {
        SCOPED_TRACE(TextOf(row["rule"]));
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        // In this part of the table the document is a JSON value and not a text, so it is written
        // out anew here. Its original line breaks are gone, and for that reason these cases check
        // the pointer and not a line or column.
        row["document"].Accept(writer);
        const std::string document(text.GetString(), text.GetSize());
        std::vector<KRStvJsonProblem> problems;
        // Neither form stores anything: a null target makes the reader check the document and no
        // more. Values still need a container to look up their names in.
        const bool ok = TextOf(row["schema"]) == "definitions"
                            ? KRStvJsonReader::ReadDefinitions(document, nullptr, &problems)
                            : KRStvJsonReader::ReadValues(
                                  document, stvs,
                                  static_cast<std::vector<KRStvJsonValue>*>(nullptr), &problems);
        EXPECT_FALSE(ok);
        const std::wstring pointer = Widen(TextOf(row["pointer"]));
        // One error at the expected pointer is enough. A broken document may bring further
        // problems, and they do not fail the case.
        EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [&](const KRStvJsonProblem& p) {
            return p.m_eSeverity == Stv::eJsonError && p.m_strPointer == pointer;
        })) << ShowAll(Shown(problems));
        ++cases;
    }
    // A table that was emptied or has lost most of its rows would pass the loop without a check;
    // the lower limit catches that.
    EXPECT_GT(cases, 60);
}

TEST(KRStvJsonTableTest, EveryRuleAtItsLineColumnPointerAndSeverity) {
    const rapidjson::Document table = TheTable();
    ASSERT_TRUE(table.IsObject());
    int rows = 0;
    int warnings = 0;
    for (const rapidjson::Value& row : table["located"].GetArray()) {
        SCOPED_TRACE(TextOf(row["rule"]));
        // The "located" rows keep their document as a string, so its line breaks and blanks reach
        // the reader unchanged and exact positions can be checked.
        const std::string document = TextOf(row["text"]);
        std::vector<KRStvJsonProblem> problems;
        bool ok = false;
        if (TextOf(row["schema"]) == "definitions") {
            ok = KRStvJsonReader::ReadDefinitions(document, nullptr, &problems);
        } else {
            KRStvStorageVariableContainer stvs;
            // A values row brings along the definitions it refers to. They have to read without an
            // error, or the row itself is wrong.
            ASSERT_TRUE(
                KRStvJsonReader::ReadDefinitions(TextOf(row["definitions"]), &stvs, nullptr));
            std::vector<KRStvJsonValue> values;
            ok = KRStvJsonReader::ReadValues(document, stvs, &values, &problems);
        }
        std::vector<std::string> expected;
        bool error = false;
        for (const rapidjson::Value& p : row["problems"].GetArray()) {
            // Both sides are brought into one form, such as "2:10 /variables/0/kind error", so a
            // single comparison covers positions, pointers, severities and their order. The
            // wording of a message is not compared, just shown on a failure.
            expected.push_back(std::to_string(p["line"].GetInt()) + ":" +
                               std::to_string(p["column"].GetInt()) + " " + TextOf(p["pointer"]) +
                               " " + TextOf(p["severity"]));
            error = error || TextOf(p["severity"]) == "error";
            warnings += TextOf(p["severity"]) == "warning" ? 1 : 0;
        }
        std::vector<std::string> found;
        for (const KRStvJsonProblem& p : problems) {
            found.push_back(std::to_string(p.m_lLine) + ":" + std::to_string(p.m_lColumn) + " " +
                            std::string(p.m_strPointer.begin(), p.m_strPointer.end()) +
                            (p.m_eSeverity == Stv::eJsonError ? " error" : " warning"));
        }
        EXPECT_EQ(found, expected) << ShowAll(Shown(problems));
        // The result has to be false exactly when the row lists an error. Rows with nothing but
        // warnings have to succeed.
        EXPECT_EQ(ok, !error);
        ++rows;
    }
    EXPECT_GT(rows, 40);
    // Makes sure that enough of the rows exercise warnings too, and not errors alone.
    EXPECT_GT(warnings, 15);
}

// ---------------------------------------------------------------------------------------------
// Every spelling of an input

TEST(KRStvJsonSpellingTest, LfCrlfAndALoneCrEachEndALine) {
    const std::string lines[] = {"\n", "\r\n", "\r"};
    for (const std::string& end : lines) {
        SCOPED_TRACE(end == "\n" ? "LF" : end == "\r" ? "CR" : "CRLF");
        const std::string document = "{\"format\": \"krstv-definitions\"," + end +
                                     "\"version\": 1," + end + end + "\"variables\": [" + end +
                                     "  " + User(", \"scope\": 1") + "]}";
        EXPECT_EQ(Shown(ReadDefs(document).m_problems),
                  (std::vector<std::wstring>{L"line 5, column 68, /variables/0/scope: duplicate "
                                             L"field \"scope\""}));
    }
    // Mixed in one document, and a CR at the very end.
    EXPECT_EQ(Shown(ReadDefs("\r\n\n\r\r\n{}\r").m_problems),
              (std::vector<std::wstring>{L"line 5, column 1: missing field \"format\"",
                                         L"line 5, column 1: missing field \"version\"",
                                         L"line 5, column 1: missing field \"variables\""}));
}

TEST(KRStvJsonSpellingTest, IntegerFieldsTakeEveryNumberWhoseValueIsAnIntegerWithinInt32) {
    struct Row {
        const char* m_number;
        // Holds 0 in rows with an error, where it is not looked at.
        std::int32_t m_lValue;     // the precision read
        const wchar_t* m_problem;  // or the error
    };
    // What counts is the exact value of the digits and not the spelling. 21474836470e-1 is
    // 2147483647 and passes. 2 with a 1 in the 40th decimal place would round to 2 as a double,
    // and 1e-400 to 0, but neither is an integer. A zero stays zero under any exponent, even
    // 0e400.
    const Row rows[] = {
        {"2", 2, nullptr},
        {"2.0", 2, nullptr},
        {"2E0", 2, nullptr},
        {"2e0", 2, nullptr},
        {"0.2e1", 2, nullptr},
        {"0.2E+1", 2, nullptr},
        {"200e-2", 2, nullptr},
        {"-0", 0, nullptr},
        {"-0.0", 0, nullptr},
        {"0e400", 0, nullptr},
        {"0.000E-99999", 0, nullptr},
        {"2147483647", 2147483647, nullptr},
        {"2147483647.000", 2147483647, nullptr},
        {"21474836470e-1", 2147483647, nullptr},
        {"-2147483648", -2147483647 - 1, nullptr},
        {"-2.147483648e9", -2147483647 - 1, nullptr},
        {"2147483648", 0, L"the number 2147483648 is beyond a 32-bit integer"},
        {"-2147483649", 0, L"the number -2147483649 is beyond a 32-bit integer"},
        {"2.147483648E9", 0, L"the number 2.147483648E9 is beyond a 32-bit integer"},
        {"1e10", 0, L"the number 1e10 is beyond a 32-bit integer"},
        {"1e309", 0, L"the number 1e309 is beyond a 32-bit integer"},
        {"1.5", 0, L"the number 1.5 is not an integer"},
        {"2.0000000000000000000000000000000000000001", 0,
         L"the number 2.0000000000000000000000000000000000000001 is not an integer"},
        {"25e-1", 0, L"the number 25e-1 is not an integer"},
        {"1e-400", 0, L"the number 1e-400 is not an integer"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_number);
        DefinitionsRead read =
            ReadDefs(Defs(User(std::string(", \"precision\": ") + row.m_number)));
        if (row.m_problem == nullptr) {
            ASSERT_TRUE(read.m_bOk) << ShowAll(Shown(read.m_problems));
            EXPECT_EQ(read.m_stvs->GetStv(0)->GetProperties().m_notation.m_lPrecision,
                      row.m_lValue);
        } else {
            EXPECT_FALSE(read.m_bOk);
            // One problem and no more: the bad number must not draw a second complaint about the
            // precision it stands for.
            ASSERT_EQ(read.m_problems.size(), 1U) << ShowAll(Shown(read.m_problems));
            EXPECT_EQ(read.m_problems[0].m_strPointer, L"/variables/0/precision");
            EXPECT_EQ(read.m_problems[0].m_strMessage, row.m_problem);
        }
    }
    // Every integer field: the version, the scope, a stream type, a system type, a values key.
    DefinitionsRead read = ReadDefs(
        std::string("{\"format\": \"krstv-definitions\", \"version\": 1.0, \"variables\": [") +
        R"({"kind": "user", "name": "a", "scope": 1e0, "valueType": "double"}, )" +
        R"({"kind": "stream", "streamType": 3E0, "name": "s", "scope": 10E-1, "valueType": "int"}, )" +
        R"({"kind": "system", "type": 90.01e2}]})");
    // The spellings stand for plain integers: 10E-1 is 1, 3E0 is 3 and 90.01e2 is 9001, the
    // registered system type.
    ASSERT_TRUE(read.m_bOk) << ShowAll(Shown(read.m_problems));
    EXPECT_EQ(KindOf(read.m_stvs->GetStv(1)), L"stream 3");
    EXPECT_EQ(KindOf(read.m_stvs->GetStv(2)), L"system 9001");
    std::vector<KRStvJsonValue> values;
    // The variable "a" comes from the definitions read above, so its container goes in as it is.
    ASSERT_TRUE(KRStvJsonReader::ReadValues(
        R"({"format": "krstv-values", "version": 1e0, "values": [{"variable": "a", "value": "1", "key": 2.0}]})",
        *read.m_stvs, &values, nullptr));
    ASSERT_EQ(values.size(), 1U);
    EXPECT_EQ(values[0].m_lKey, 2);
}

TEST(KRStvJsonSpellingTest, DoubleFieldsTakeEveryDoubleAndTellTooLargeFromTooSmall) {
    struct Row {
        const char* m_number;
        double m_dValue;
        const wchar_t* m_problem;
    };
    // 4.9406564584124654e-324 is the smallest double above zero and still reads as itself.
    // Anything that would round to zero without being zero is refused, while 0e999 is zero and
    // passes. -0 keeps its sign.
    const Row rows[] = {
        {"1.5e2", 150.0, nullptr},
        {"1.5E2", 150.0, nullptr},
        {"-0", -0.0, nullptr},
        {"0e999", 0.0, nullptr},
        {"1.7976931348623157e308", 1.7976931348623157e308, nullptr},
        {"4.9406564584124654e-324", 4.9406564584124654e-324, nullptr},
        {"1e309", 0, L"the number 1e309 is beyond a double's range"},
        {"-1E309", 0, L"the number -1E309 is beyond a double's range"},
        {"1e-400", 0,
         L"the number 1e-400 is too small for a double: it is not zero, but would "
         L"read as 0"},
        {"-2E-999", 0,
         L"the number -2E-999 is too small for a double: it is not zero, but would "
         L"read as 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.m_number);
        // The lower bound of -1e308 is below every valid number in the rows, and the predefinition
        // type makes use of the range, so no warning about the range mixes with the one problem
        // that a bad row expects.
        DefinitionsRead read = ReadDefs(Defs(User(
            std::string(", \"predefType\": \"range\", \"range\": {\"min\": -1e308, \"max\": ") +
            row.m_number + "}")));
        if (row.m_problem == nullptr) {
            ASSERT_TRUE(read.m_bOk) << ShowAll(Shown(read.m_problems));
            const double max = read.m_stvs->GetStv(0)->GetProperties().m_range.m_dMax;
            // SameDouble and not ==, so that a lost sign of -0 is noticed.
            EXPECT_TRUE(SameDouble(max, row.m_dValue)) << max;
        } else {
            EXPECT_FALSE(read.m_bOk);
            ASSERT_EQ(read.m_problems.size(), 1U) << ShowAll(Shown(read.m_problems));
            EXPECT_EQ(read.m_problems[0].m_strPointer, L"/variables/0/range/max");
            EXPECT_EQ(read.m_problems[0].m_strMessage, row.m_problem);
        }
    }
    // A huge number at the start, in the middle and at the end of a document: each at its
    // pointer, the earlier errors kept, the numbers after it read.
    const std::string three = Defs(User(", \"precision\": 1e999", "a") + ",\n" +
                                   User(", \"editable\": 1, \"range\": {\"min\": 1e-999, \"max\": "
                                        "-0e999}",
                                        "b") +
                                   ",\n" + User(", \"precision\": 2.5, \"update\": 12e3456", "c"));
    EXPECT_EQ(Shown(ReadDefs(three).m_problems),
              (std::vector<std::wstring>{
                  L"line 2, column 79, /variables/0/precision: the number 1e999 is beyond a 32-bit "
                  L"integer",
                  L"line 3, column 78, /variables/1/editable: expected a boolean, found a number",
                  L"line 3, column 98, /variables/1/range/min: the number 1e-999 is too small for "
                  L"a double: it is not zero, but would read as 0",
                  L"line 4, column 79, /variables/2/precision: the number 2.5 is not an integer",
                  L"line 4, column 94, /variables/2/update: the number 12e3456 is beyond a 32-bit "
                  L"integer"}));
}

TEST(KRStvJsonSpellingTest, EscapesInEitherCaseAndSurrogatesRawOrEscapedReadTheSame) {
    // U+00E9 and U+1F600, each spelt four ways.
    const char* spellings[] = {"\xC3\xA9\xF0\x9F\x98\x80", "\\u00e9\\ud83d\\ude00",
                               "\\u00E9\\uD83D\\uDE00", "\\u00E9\\uD83d\\uDe00"};
    for (const char* spelling : spellings) {
        SCOPED_TRACE(spelling);
        // The spelling is pasted between the quotes of the name as it stands, whether raw bytes or
        // escapes.
        DefinitionsRead read = ReadDefs(Defs(User("", spelling)));
        ASSERT_TRUE(read.m_bOk) << ShowAll(Shown(read.m_problems));
        EXPECT_EQ(read.m_stvs->GetStv(0)->GetName(), Units({0xE9, 0x1F600}));
    }
    // A lone surrogate escape, high or low, in either case.
    const std::pair<const char*, std::uint32_t> lone[] = {
        {"\\ud800", 0xD800}, {"\\uD800", 0xD800}, {"\\udfff", 0xDFFF}, {"\\uDFFF", 0xDFFF}};
    for (const auto& [spelling, unit] : lone) {
        SCOPED_TRACE(spelling);
        DefinitionsRead read = ReadDefs(Defs(User("", std::string("a") + spelling + "b")));
        ASSERT_TRUE(read.m_bOk) << ShowAll(Shown(read.m_problems));
        EXPECT_EQ(read.m_stvs->GetStv(0)->GetName(), Units({'a', unit, 'b'}));
    }
    // A document larger than any buffer, with escapes on both sides of a 1 MB run and an error
    // after it: its column counts the characters of the line as it stands (an escape is six).
    const std::string run(1 << 20, 'x');
    DefinitionsRead read =
        ReadDefs(Defs(User(", \"unit\": \"\\u00e9" + run + "\\u00E9\", \"x\": 0")));
    ASSERT_EQ(Shown(read.m_problems),
              (std::vector<std::wstring>{L"line 2, column " + std::to_wstring(90 + (1 << 20)) +
                                         L", /variables/0/x: unknown field \"x\""}));
}

TEST(KRStvJsonSpellingTest, DidYouMeanIgnoresCaseAndToleratesSmallSlips) {
    // The slips are a different case, two letters swapped, and a letter left out. "zzz" is close
    // to no known name and gets no suggestion. The empty object under "rnage" is not judged as a
    // range, or its missing bounds would be in the list as well.
    const std::string document = Defs(
        R"({"kind": "USER", "name": "a", "scope": 1, "VALUETYPE": "double", "unti": "K", "rnage": {}, "zzz": 0},)"
        "\n" +
        User(R"(, "predefType": "rnage", "update": "sytem")", "b"));
    EXPECT_EQ(
        Shown(ReadDefs(document).m_problems),
        (std::vector<std::wstring>{
            L"line 2, column 10, /variables/0/kind: the kind \"USER\" is not known (did you mean "
            L"\"user\"?); known are \"user\", \"system\", \"stream\", \"physStream\"",
            L"line 2, column 43, /variables/0/VALUETYPE: unknown field \"VALUETYPE\" (did you mean "
            L"\"valueType\"?)",
            L"line 2, column 66, /variables/0/unti: unknown field \"unti\" (did you mean "
            L"\"unit\"?)",
            L"line 2, column 79, /variables/0/rnage: unknown field \"rnage\" (did you mean "
            L"\"range\"?)",
            L"line 2, column 92, /variables/0/zzz: unknown field \"zzz\"",
            L"line 3, column 80, /variables/1/predefType: the predefinition type \"rnage\" is "
            L"not known (did you mean \"range\"?); known are \"invalid\", \"none\", \"list\", "
            L"\"range\"",
            L"line 3, column 99, /variables/1/update: the update mode \"sytem\" is not known "
            L"(did you mean \"system\"?); known are \"undefined\", \"default\", \"system\", "
            L"\"stream\""}));
}

TEST(KRStvJsonReaderTest, AnUnknownKindDoesNotHideTheFieldsThatCanStillBeJudged) {
    // With a kind that is unknown or missing, the reader cannot say which fields are required or
    // out of place, so none of those messages is expected. The type of a value can be judged
    // without the kind: "type" has to be an integer and "name" a string wherever they appear. The
    // second variable shows the same for a missing kind.
    const std::string document = Defs(
        R"({"kind": "global", "type": "1", "name": 5, "scope": 1.5, "valueType": "float", "range": []},)"
        "\n"
        R"({"name": "b", "editable": 0})");
    EXPECT_EQ(
        Shown(ReadDefs(document).m_problems),
        (std::vector<std::wstring>{
            L"line 2, column 10, /variables/0/kind: the kind \"global\" is not known; known are "
            L"\"user\", \"system\", \"stream\", \"physStream\"",
            L"line 2, column 28, /variables/0/type: expected an integer, found a string",
            L"line 2, column 41, /variables/0/name: expected a string, found a number",
            L"line 2, column 53, /variables/0/scope: the number 1.5 is not an integer",
            L"line 2, column 71, /variables/0/valueType: the value type \"float\" is not known; "
            L"known are \"invalid\", \"bool\", \"int\", \"double\", \"string\", \"time\", "
            L"\"duration\", \"string-free\", \"int-or-none\"",
            L"line 2, column 89, /variables/0/range: expected an object, found an array",
            L"line 3, column 1, /variables/1: missing field \"kind\"",
            L"line 3, column 27, /variables/1/editable: expected a boolean, found a number"}));
}

TEST(KRStvJsonReaderTest, ALongListOfNaNsReadsWithAWarningEach) {
    // A valid number comes first, so the NaNs have the indexes 1 to 200000.
    std::string numbers = "1";
    for (int i = 0; i < 200000; ++i) {
        numbers += ", \"NaN\"";
    }
    DefinitionsRead read = ReadDefs(
        Defs(User(R"(, "predefType": "list", "predefinedStrings": ["a"], "predefinedNumbers": [)" +
                  numbers + "]")));
    ASSERT_TRUE(read.m_bOk);
    ASSERT_EQ(read.m_problems.size(), 200000U);
    EXPECT_EQ(read.m_problems.front().ToString(),
              L"line 2, column 141, /variables/0/predefinedNumbers/1: warning: NaN equals no "
              L"number and can never be chosen");
    EXPECT_EQ(read.m_problems.back().m_strPointer, L"/variables/0/predefinedNumbers/200000");
    // Each further entry, a comma, a blank and "NaN" in quotes, takes 7 columns, and 199999 of
    // them lie between the first NaN and the last.
    EXPECT_EQ(read.m_problems.back().m_lColumn, 141 + 199999 * 7);
}

TEST(KRStvJsonSharedNamesTest, NameIndexNamesEachVariableOfASharedNameAndSurvivesAFreshContainer) {
    KRStvStorageVariableContainer stvs;
    // The handles are 0 to 3 in this order. "x" is shared by 0, 2 and 3, whose name indexes are 0,
    // 1 and 2, and "y" stands alone at handle 1.
    for (const auto& [name, type] :
         {std::pair(L"x", Stv::eVtInt), std::pair(L"y", Stv::eVtInt), std::pair(L"x", Stv::eVtInt),
          std::pair(L"x", Stv::eVtDouble)}) {
        stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(
            Stv::Properties(name, L"", kScope, type, true, true)));
    }
    // Not in handle order, so the document shows that entries follow the list and not the
    // container.
    const std::vector<KRStvJsonValue> values = {{0, -1, KRStvValue(Stv::eVtInt, L"1")},
                                                {2, 5, KRStvValue(Stv::eVtInt, L"2")},
                                                {3, -1, KRStvValue(Stv::eVtDouble, L"3.5")},
                                                {1, -1, KRStvValue(Stv::eVtInt, L"4")}};
    // Only the entries of a shared name carry it, the first one too.
    const std::string written = KRStvJsonWriter::WriteValues(stvs, values);
    EXPECT_EQ(written, R"({
  "$schema": "urn:krstv:schema:values:1",
  "format": "krstv-values",
  "version": 1,
  "values": [
    {
      "variable": "x",
      "nameIndex": 0,
      "value": "1"
    },
    {
      "variable": "x",
      "nameIndex": 1,
      "value": "2",
      "key": 5
    },
    {
      "variable": "x",
      "nameIndex": 2,
      "value": "3.5"
    },
    {
      "variable": "y",
      "value": "4"
    }
  ]
}
)");
    // The definitions into a container that holds a variable already: other handles, the same
    // variables, and no warning about the values.
    KRStvStorageVariableContainer fresh;
    // "z" takes handle 0 and moves the others up by one: the three "x" are at 1, 3 and 4, and "y"
    // at 2. A name index counts within its name and is not affected.
    fresh.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(
        Stv::Properties(L"z", L"", kScope, Stv::eVtInt, true, true)));
    std::vector<KRStvJsonProblem> problems;
    ASSERT_TRUE(KRStvJsonReader::ReadDefinitions(KRStvJsonWriter::WriteDefinitions(stvs), &fresh,
                                                 &problems));
    EXPECT_EQ(problems.size(), 2U);  // the names taken
    problems.clear();
    std::vector<KRStvJsonValue> read;
    ASSERT_TRUE(KRStvJsonReader::ReadValues(written, fresh, &read, &problems));
    EXPECT_TRUE(problems.empty()) << ShowAll(Shown(problems));
    ASSERT_EQ(read.size(), 4U);
    EXPECT_EQ(read[0].m_hstv, 1);
    EXPECT_EQ(read[1].m_hstv, 3);
    EXPECT_EQ(read[1].m_lKey, 5);
    EXPECT_EQ(read[2].m_hstv, 4);
    EXPECT_EQ(read[2].m_value, KRStvValue(Stv::eVtDouble, L"3.5"));
    EXPECT_EQ(read[3].m_hstv, 2);
    // Other handles, the same bytes: nothing in the text depends on a handle.
    EXPECT_EQ(KRStvJsonWriter::WriteValues(fresh, read), written);

    // Without nameIndex the first of the name, with a warning; beyond the last, an error.
    const std::string plain =
        R"({"format": "krstv-values", "version": 1, "values": [{"variable": "x", "value": "7"},
{"variable": "x", "nameIndex": 3, "value": "7"}, {"variable": "y", "nameIndex": 1, "value": "7"}]})";
    // The first entry alone would be read with a warning. The other two are errors: three
    // variables named "x" allow 0 to 2, and "y" allows just 0. The whole read therefore fails.
    EXPECT_FALSE(KRStvJsonReader::ReadValues(plain, fresh, &read, &problems));
    EXPECT_EQ(Shown(problems),
              (std::vector<std::wstring>{
                  L"line 1, column 66, /values/0/variable: warning: 3 variables are named \"x\": "
                  L"the value goes to the first; \"nameIndex\" names another",
                  L"line 2, column 32, /values/1/nameIndex: 3 variables are named \"x\": "
                  L"\"nameIndex\" is 0 to 2",
                  L"line 2, column 81, /values/2/nameIndex: only one variable is named \"y\": "
                  L"\"nameIndex\" can only be 0"}));
    problems.clear();
    // `read` still holds entries from the earlier read, so it is emptied before the next result is
    // counted.
    read.clear();
    ASSERT_TRUE(KRStvJsonReader::ReadValues(
        R"({"format": "krstv-values", "version": 1, "values": [{"variable": "x", "value": "7"}]})",
        fresh, &read, &problems));
    ASSERT_EQ(read.size(), 1U);
    EXPECT_EQ(read[0].m_hstv, 1);
    EXPECT_EQ(problems.size(), 1U);

    // Many values of the same names, in every order: each back at its own variable.
    std::vector<KRStvJsonValue> many;
    for (std::int32_t i = 0; i < 300; ++i) {
        // Steps of 7 modulo 4 visit the variables in the order 0, 3, 2, 1 and start over, so
        // entries of the shared name keep alternating. The key `i` makes every entry distinct.
        const std::int32_t h = (i * 7) % 4;
        many.push_back({h, i, KRStvValue(h == 3 ? Stv::eVtDouble : Stv::eVtInt, L"1")});
    }
    const std::string manyWritten = KRStvJsonWriter::WriteValues(stvs, many);
    read.clear();
    problems.clear();
    ASSERT_TRUE(KRStvJsonReader::ReadValues(manyWritten, stvs, &read, &problems));
    EXPECT_TRUE(problems.empty()) << ShowAll(Shown(problems));
    ASSERT_EQ(read.size(), many.size());
    for (std::size_t i = 0; i < many.size(); ++i) {
        // The values are all "1", so the handle and the key have to show that each entry found its
        // own variable again.
        EXPECT_EQ(read[i].m_hstv, many[i].m_hstv) << i;
        EXPECT_EQ(read[i].m_lKey, many[i].m_lKey) << i;
    }
}

TEST(KRStvJsonRoundTripTest, AValueTypeWithoutANameIsWrittenAsItsNumberAndReadBackWithAWarning) {
    KRStvStorageVariableContainer stvs;
    stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(
        Stv::Properties(L"v", L"", kScope, static_cast<Stv::EValueType>(8), true, true)));
    const std::string written = KRStvJsonWriter::WriteDefinitions(stvs);
    EXPECT_NE(written.find("\"valueType\": 8,"), std::string::npos) << written;
    DefinitionsRead read = ReadDefs(written);
    ASSERT_TRUE(read.m_bOk) << ShowAll(Shown(read.m_problems));
    EXPECT_EQ(Shown(read.m_problems),
              (std::vector<std::wstring>{L"line 11, column 20, /variables/0/valueType: warning: "
                                         L"the value type 8 has no name: no checker or formatter "
                                         L"reads its values"}));
    ExpectSameContainers(stvs, *read.m_stvs);
    EXPECT_EQ(KRStvJsonWriter::WriteDefinitions(*read.m_stvs), written);
}

}  // namespace
