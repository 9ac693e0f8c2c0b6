// The writer and the reader are closed under each other: whatever the library holds is written,
// read back into a fresh container without error, and found equal field by field (NaN equal to
// NaN, -0 kept apart from 0). Random containers from a seeded generator over every field, kind
// and edge; a failure shows the seed and the document.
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
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "KRTestText.h"

namespace {

// These constants are constexpr, so they already hold their values when the registrars below use
// them during static initialization.
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Two registered system kinds, at the ends of int32 and with definitions of their own edges.
constexpr auto kSysvLow = static_cast<Stv::ETypeSysv>(kMin32);
constexpr auto kSysvHigh = static_cast<Stv::ETypeSysv>(kMax32);
// The bounds are taken as given, with no ordering or NaN check, so a caller can build a definition
// whose range is inverted or has no usable end.
Stv::Properties SystemProperties(const wchar_t* name, double lo, double hi) {
    Stv::Properties p(name, L"", static_cast<Stv::EScope>(1), Stv::eVtDouble, true, true);
    p.m_range = Stv::Range(lo, hi);
    return p;
}
// Both registrars are namespace-scope objects, so their constructors run before main starts the
// tests that create system variables by these types. The definitions given here are what such a
// variable is compared with: -inf to NaN for the low type, and the inverted 5 to -5 for the high
// one.
const KRStvSystemVariableRegistrar s_low(
    KRStvSystemVariableCreator(kSysvLow, SystemProperties(L"sysLow", -kInf, kNaN), true));
const KRStvSystemVariableRegistrar s_high(
    KRStvSystemVariableCreator(kSysvHigh, SystemProperties(L"sysHigh", 5, -5), true));

// The seed of the first case; KRSTV_CLOSURE_SEED=N runs the cases from N instead.
std::uint64_t FirstSeed() {
    const char* env = std::getenv("KRSTV_CLOSURE_SEED");
    // strtoull yields 0 for a text without leading digits, so a mistyped variable still runs the
    // tests, from seed 0. The default is fixed, so runs without the variable draw the same seeds.
    return env != nullptr ? std::strtoull(env, nullptr, 10) : 20270103;
}
// Each random loop runs this many consecutive seeds: from the default 20270103 the last one is
// 20270402.
constexpr int kCases = 300;

// ---------------------------------------------------------------------------------------------
// Equality, field by field

bool SameDouble(double a, double b) {
    // The operator == would call -0.0 and 0.0 equal and NaN unequal to itself. Comparing the bytes
    // keeps the sign bit of zero, and the isnan test in front lets any two NaNs match whatever
    // their payload bits.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Text for failure messages; SameDouble alone decides equality. Zero is handled apart so that its
// sign shows: -0.0 gives "-0", 0.0 gives "0", and other values go through std::to_string.
std::string ShowDouble(double d) {
    std::ostringstream s;
    s << (std::signbit(d) && d == 0 ? "-0" : "") << (d == 0 ? "" : std::to_string(d));
    if (d == 0 && !std::signbit(d)) {
        s << "0";
    }
    return s.str();
}

// The first difference of two definitions, or the empty text.
std::string Difference(const Stv::Properties& a, const Stv::Properties& b) {
    // Each differing field appends its own "field: old became new; " clause, so a failing variable
    // shows all its differences in one message. Callers treat an empty result as equality. A field
    // added to Stv::Properties goes unchecked until it gets a line here.
    std::ostringstream d;
    auto text = [&](const char* field, const std::wstring& x, const std::wstring& y) {
        if (x != y) {
            d << field << ": " << KRTest::Show(x) << " became " << KRTest::Show(y) << "; ";
        }
    };
    // Enumerations, flags and list sizes all widen to 64 bits here, so one helper compares them
    // without narrowing: an int32 minimum and a bool both fit.
    auto number = [&](const char* field, std::int64_t x, std::int64_t y) {
        if (x != y) {
            d << field << ": " << x << " became " << y << "; ";
        }
    };
    auto real = [&](const char* field, double x, double y) {
        if (!SameDouble(x, y)) {
            d << field << ": " << ShowDouble(x) << " became " << ShowDouble(y) << "; ";
        }
    };
    text("name", a.m_strName, b.m_strName);
    text("description", a.m_strDescription, b.m_strDescription);
    number("scope", a.m_eScope, b.m_eScope);
    number("valueType", a.m_eValueType, b.m_eValueType);
    text("unit", a.m_strValueUnit, b.m_strValueUnit);
    number("update", a.m_eValueUpdate, b.m_eValueUpdate);
    number("predefType", a.m_ePredefType, b.m_ePredefType);
    number("predefinedStrings size", static_cast<std::int64_t>(a.m_vecPredefinedString.size()),
           static_cast<std::int64_t>(b.m_vecPredefinedString.size()));
    // The sizes were compared just above, so a shortened list is already reported. Stopping at the
    // smaller size keeps both index accesses in bounds: with sizes 4 and 3, elements 0 to 2 are
    // still compared.
    for (std::size_t i = 0;
         i < std::min(a.m_vecPredefinedString.size(), b.m_vecPredefinedString.size()); ++i) {
        text("predefinedStrings[i]", a.m_vecPredefinedString[i], b.m_vecPredefinedString[i]);
    }
    number("predefinedNumbers size", static_cast<std::int64_t>(a.m_vecPredefinedDouble.size()),
           static_cast<std::int64_t>(b.m_vecPredefinedDouble.size()));
    for (std::size_t i = 0;
         i < std::min(a.m_vecPredefinedDouble.size(), b.m_vecPredefinedDouble.size()); ++i) {
        real("predefinedNumbers[i]", a.m_vecPredefinedDouble[i], b.m_vecPredefinedDouble[i]);
    }
    // The bounds go through the bitwise comparison, so a range of -0 to 0 that comes back as 0 to
    // 0 counts as a change.
    real("range.min", a.m_range.m_dMin, b.m_range.m_dMin);
    real("range.max", a.m_range.m_dMax, b.m_range.m_dMax);
    number("otherValuesAllowed", a.m_bOtherValueAllowed, b.m_bOtherValueAllowed);
    number("precision", a.m_notation.m_lPrecision, b.m_notation.m_lPrecision);
    number("scientific", a.m_notation.m_bScientific, b.m_notation.m_bScientific);
    text("mask", a.m_notation.m_strFormat, b.m_notation.m_strFormat);
    number("editable", a.m_bEditable, b.m_bEditable);
    return d.str();
}

// The first difference of two variables (kind, what the kind adds, definition), or "".
std::string Difference(const KRStvStorageVariable& a, const KRStvStorageVariable& b) {
    // Accept makes each variable record itself in its visitor's m_types, and the pointers that are
    // set there tell the kind. This finds the concrete kind without a cast per class.
    KRStvStorageVariableTypesConstVisitor va(true);
    KRStvStorageVariableTypesConstVisitor vb(true);
    const_cast<KRStvStorageVariable&>(a).Accept(&va);  // Accept is not const; it only reads
    const_cast<KRStvStorageVariable&>(b).Accept(&vb);
    const KRStvStorageVariableTypesConst& ta = va.m_types;
    const KRStvStorageVariableTypesConst& tb = vb.m_types;
    // This must come before the comparisons below. They test only the pointer of a and then
    // dereference the same pointer of b, which holds up because both are known here to be null or
    // set together.
    if ((ta.m_pUdv == nullptr) != (tb.m_pUdv == nullptr) ||
        (ta.m_pSysv == nullptr) != (tb.m_pSysv == nullptr) ||
        (ta.m_pStrv == nullptr) != (tb.m_pStrv == nullptr) ||
        (ta.m_pPhysStrv == nullptr) != (tb.m_pPhysStrv == nullptr)) {
        return "the kind changed; ";
    }
    std::ostringstream d;
    if (ta.m_pSysv != nullptr && ta.m_pSysv->GetTypeSysv() != tb.m_pSysv->GetTypeSysv()) {
        d << "system type " << ta.m_pSysv->GetTypeSysv() << " became " << tb.m_pSysv->GetTypeSysv()
          << "; ";
    }
    // The kind checks are separate ifs, not a chain, so a variable with more than one of these
    // pointers set has each of its parts compared.
    if (ta.m_pStrv != nullptr && ta.m_pStrv->GetStrvType() != tb.m_pStrv->GetStrvType()) {
        d << "stream type " << ta.m_pStrv->GetStrvType() << " became " << tb.m_pStrv->GetStrvType()
          << "; ";
    }
    if (ta.m_pPhysStrv != nullptr) {
        if (ta.m_pPhysStrv->GetPhysType() != tb.m_pPhysStrv->GetPhysType()) {
            d << "physType " << KRTest::Show(ta.m_pPhysStrv->GetPhysType()) << " became "
              << KRTest::Show(tb.m_pPhysStrv->GetPhysType()) << "; ";
        }
        if (ta.m_pPhysStrv->GetPhysUnit() != tb.m_pPhysStrv->GetPhysUnit()) {
            d << "physUnit " << KRTest::Show(ta.m_pPhysStrv->GetPhysUnit()) << " became "
              << KRTest::Show(tb.m_pPhysStrv->GetPhysUnit()) << "; ";
        }
    }
    // What the kind adds comes first in the message, then the definition shared by all kinds. Both
    // parts are empty when the variables are equal.
    return d.str() + Difference(a.GetProperties(), b.GetProperties());
}

std::string ShowProblems(const std::vector<KRStvJsonProblem>& problems) {
    std::string out;
    // Eight problems are enough to see the cause; a broken long document could report thousands.
    // Each starts with a newline, so the list stands below the message it is appended to.
    for (std::size_t i = 0; i < problems.size() && i < 8; ++i) {
        out += "\n  " + KRTest::Show(problems[i].ToString(), 300);
    }
    return out;
}

// The document, cut where it would flood the log.
std::string ShowDocument(const std::string& document) {
    // The byte count after the cut is that of the whole document, so the log still shows how large
    // the failing case was.
    constexpr std::size_t kMax = 6000;
    return document.size() <= kMax
               ? document
               : document.substr(0, kMax) + "\n... (" + std::to_string(document.size()) + " bytes)";
}

// Writes `stvs`, reads the document into a fresh container and compares; a failure names
// `what`, the problems and the document.
void ExpectDefinitionsClosed(const KRStvStorageVariableContainer& stvs, const std::string& what) {
    // The ASSERT macros return from this function only, not from the test that called it. A caller
    // that loops has to look at HasFatalFailure itself if it wants to stop at the first failure.
    const std::string document = KRStvJsonWriter::WriteDefinitions(stvs);
    KRStvStorageVariableContainer back;
    std::vector<KRStvJsonProblem> problems;
    const bool ok = KRStvJsonReader::ReadDefinitions(document, &back, &problems);
    bool error = false;
    // The reader's return value and the severities of its problems are checked separately, so a
    // read that reports success while listing an error still fails. Problems of another severity
    // are accepted here.
    for (const KRStvJsonProblem& p : problems) {
        error = error || p.m_eSeverity == Stv::eJsonError;
    }
    ASSERT_TRUE(ok && !error) << what << ": the written document does not read back:"
                              << ShowProblems(problems) << "\n"
                              << ShowDocument(document);
    // Variables are paired by position, not by handle number: the fresh container issues its own
    // handles, which differ from the originals once a variable has been deleted. The size check
    // has to come first, because the loop indexes backHandles with the positions of handles.
    const std::vector<std::int32_t> handles = stvs.GetStvHandles();
    const std::vector<std::int32_t> backHandles = back.GetStvHandles();
    ASSERT_EQ(backHandles.size(), handles.size()) << what << "\n" << ShowDocument(document);
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const std::string difference =
            Difference(*stvs.GetStv(handles[i]), *back.GetStv(backHandles[i]));
        ASSERT_EQ(difference, "") << what << ": variable " << i << "\n" << ShowDocument(document);
    }
}

// ---------------------------------------------------------------------------------------------
// The generator

class Generator {
public:
    // The seed fixes the whole case, because every draw comes from this one engine in sequence.
    // Adding, removing or reordering a draw anywhere changes what the later draws give, so a seed
    // noted from an earlier failure then produces another container. The standard leaves the
    // distribution's algorithm to the library, so a seed may also give different cases on
    // different platforms.
    explicit Generator(std::uint64_t seed) : m_random(seed) {}

    // Both ends are included, and lo must not exceed hi. Callers that index a list therefore pass
    // size - 1 and must make sure that the list is not empty.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }
    // Int gives 0 to 99, so Chance(0) is never true, Chance(100) always is, and Chance(30) holds
    // for the 30 values 0 to 29.
    bool Chance(int percent) { return Int(0, 99) < percent; }

    std::int32_t Int32() {
        static constexpr std::int32_t kEdges[] = {kMin32, kMin32 + 1, -1, 0, 1, 2, 3, 5, kMax32};
        // Uniform draws would hardly ever hit the ends of the range or the small values, so 60
        // percent come from the list of edges.
        if (Chance(60)) {
            return kEdges[Int(0, std::size(kEdges) - 1)];
        }
        // Keeps the low 32 bits of a 64-bit draw and reads them as signed, so the whole int32
        // range can occur: 0xFFFFFFFF becomes -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(m_random()));
    }

    double Double() {
        // Besides the special values, the list has numbers where a detour through another type
        // would show: 2147483648.0 is one past int32, and the literal 9007199254740993.0, being
        // 2^53 + 1, is itself rounded to the nearest double.
        static constexpr double kEdges[] = {kNaN,
                                            kInf,
                                            -kInf,
                                            -0.0,
                                            0.0,
                                            1.0,
                                            -1.5,
                                            0.1,
                                            1e21,
                                            9007199254740993.0,
                                            std::numeric_limits<double>::max(),
                                            -std::numeric_limits<double>::max(),
                                            std::numeric_limits<double>::min(),
                                            std::numeric_limits<double>::denorm_min(),
                                            -std::numeric_limits<double>::denorm_min(),
                                            2147483647.0,
                                            -2147483648.0,
                                            2147483648.0};
        if (Chance(70)) {
            return kEdges[Int(0, std::size(kEdges) - 1)];
        }
        // Takes 64 random bits as a double, which spreads the values over all magnitudes,
        // subnormals included. NaN patterns are drawn again, so the one NaN this function returns
        // is kNaN from the list. About one pattern in 2048 is a NaN, so the loop nearly always
        // ends in its first pass.
        for (;;) {
            const std::uint64_t bits = m_random();
            double d = 0;
            // Copying the bytes is the defined way to reinterpret them; reading the integer
            // through a double pointer would break the aliasing rules.
            std::memcpy(&d, &bits, sizeof d);
            if (!std::isnan(d)) {
                return d;
            }
        }
    }

    // A text of code units: ASCII with its escapes and controls, beyond ASCII, the ends of the
    // code space, lone surrogates (and, where wchar_t holds code points, a high one before a
    // low one, which is no pair there).
    std::wstring Text(int maxLength = 8) {
        static constexpr std::uint32_t kUnits[] = {
            'a',    'Z',    '0',    ' ',    '"',    '\\',   '/',     '\n',    '\r',    '\t',
            '\b',   '\f',   0x00,   0x01,   0x1F,   0x7F,   0x80,    0xE9,    0x7FF,   0x800,
            0x20AC, 0xFEFF, 0xFFFD, 0xFFFE, 0xFFFF, 0xD800, 0xDBFF,  0xDC00,  0xDFFF,  '{',
            '}',    '[',    ']',    ',',    ':',    'u',    0x1F600, 0x10000, 0x10FFFF};
        std::wstring text;
        // This counts draws, not resulting units. A skipped surrogate makes the text shorter than
        // length, and where wchar_t has two bytes a unit from 0x10000 up adds two elements.
        const int length = Int(0, maxLength);
        for (int i = 0; i < length; ++i) {
            const std::uint32_t unit = kUnits[Int(0, std::size(kUnits) - 1)];
            // A lone high surrogate right before a lone low one is written as a pair's escapes
            // (ALoneHighSurrogateBeforeALoneLowOneReadsBackAsThePair); left out here.
            if (sizeof(wchar_t) == 4 && unit >= 0xDC00 && unit <= 0xDFFF && !text.empty() &&
                text.back() >= 0xD800 && text.back() <= 0xDBFF) {
                continue;
            }
            AppendUnit(&text, unit);
        }
        return text;
    }

    // The fields are drawn independently of each other, so combinations that make no sense
    // together do occur: a range type with lists, labels and numbers of different counts, an
    // inverted range. The reader has to return them unchanged all the same.
    Stv::Properties Properties() {
        Stv::Properties p;
        p.m_strName = Text();
        p.m_strDescription = Chance(50) ? Text(20) : L"";
        p.m_eScope = static_cast<Stv::EScope>(Int32());
        // The bounds -1 to 7 are the same nine value types that FillValueVariables walks through.
        p.m_eValueType = static_cast<Stv::EValueType>(Int(-1, 7));
        p.m_strValueUnit = Chance(50) ? Text() : L"";
        static constexpr std::int32_t kUpdates[] = {0, 3, 4, 5};
        // Four in five draws take a listed value; the others can be any int32. The index bound 3
        // is written out, so it has to change together with the length of kUpdates, and likewise
        // for kPredefs below.
        p.m_eValueUpdate =
            static_cast<Stv::EValueUpdate>(Chance(80) ? kUpdates[Int(0, 3)] : Int32());
        static constexpr std::int32_t kPredefs[] = {-1, 0, 2, 3};
        p.m_ePredefType = static_cast<Stv::EPredefType>(Chance(80) ? kPredefs[Int(0, 3)] : Int32());
        // Three percent of the definitions get a very long list, here and for the numbers below.
        // That keeps large documents in the test without slowing down most cases.
        const int strings = Chance(3) ? 2000 : Int(0, 4);
        for (int i = 0; i < strings; ++i) {
            p.m_vecPredefinedString.push_back(Text());
        }
        const int numbers = Chance(3) ? 20000 : Int(0, 4);
        for (int i = 0; i < numbers; ++i) {
            p.m_vecPredefinedDouble.push_back(Double());
        }
        // In the remaining 30 percent the range stays as the default constructor left it, so a
        // definition whose range was never set is covered too.
        if (Chance(70)) {
            p.m_range = Stv::Range(Double(), Double());
        }
        p.m_bOtherValueAllowed = Chance(50);
        // The nested choices give -1 in 30 percent of the cases, -1 to 99 in 56 percent (80
        // percent of the remaining 70), and any int32 in 14 percent.
        p.m_notation.m_lPrecision = Chance(30) ? -1 : (Chance(80) ? Int(-1, 99) : Int32());
        p.m_notation.m_bScientific = Chance(50);
        p.m_notation.m_strFormat =
            Chance(30) ? L"yyyy-MM-dd HH:mm:ss" : (Chance(50) ? Text() : L"");
        p.m_bEditable = Chance(50);
        return p;
    }

    // A container of 0 to 12 variables of every kind, some of them named alike.
    void Fill(KRStvStorageVariableContainer* pStvs) {
        // Collects the drawn names so that a later variable can repeat one. The list is empty for
        // the first variable, which is why its emptiness is tested before an index is drawn.
        std::vector<std::wstring> names;
        const int count = Int(0, 12);
        for (int i = 0; i < count; ++i) {
            Stv::Properties p = Properties();
            if (!names.empty() && Chance(20)) {
                p.m_strName = names[Int(0, static_cast<int>(names.size()) - 1)];
            }
            names.push_back(p.m_strName);
            // User-defined variables take the values 3 to 5 through the default label and so make
            // up half of the draws; the other three kinds get a sixth each.
            switch (Int(0, 5)) {
                case 0:
                    // The drawn definition is not used here: a system variable is created from its
                    // type alone. The draws for it were still made, and its name stays in the list
                    // for later variables to repeat.
                    pStvs->AddStv(KRStvStorageVariablesFactory::CreateSystemVariable(
                        Chance(50) ? kSysvLow : kSysvHigh));
                    break;
                case 1:
                    pStvs->AddStv(KRStvStorageVariablesFactory::CreateStreamVariable(
                        static_cast<Stv::EStrvType>(Int32()), p));
                    break;
                case 2:
                    pStvs->AddStv(
                        KRStvStorageVariablesFactory::CreatePhysStreamVariable(Text(), Text(), p));
                    break;
                default:
                    pStvs->AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(p));
            }
        }
        // A gap in the handles now and then: the read gives new ones, in the same order.
        if (Chance(20) && !pStvs->GetStvHandles().empty()) {
            pStvs->DeleteStv(pStvs->GetStvHandles().front());
        }
    }

    // A text that `type` reads, of every edge its canonical form has (the value's constructor
    // makes it canonical).
    std::wstring ValueText(Stv::EValueType type) {
        switch (type) {
            case Stv::eVtBool: {
                // The bound 4 matches the five texts and has to grow with them; the other lists in
                // this function derive their bound from the array.
                static const wchar_t* const kTexts[] = {L"true", L"false", L"1", L"0", L"TRUE"};
                return kTexts[Int(0, 4)];
            }
            case Stv::eVtInt:
                return std::to_wstring(Int32());
            case Stv::eVtDouble: {
                static const wchar_t* const kTexts[] = {
                    L"nan",    L"inf",  L"-inf",  L"-0",           L"0", L"0.1", L"1e308",
                    L"5e-324", L"-2.5", L"1e+21", L"123456789.125"};
                return kTexts[Int(0, std::size(kTexts) - 1)];
            }
            case Stv::eVtTime: {
                // The texts starting with @ include both ends of int64, and the one with +01:00
                // tests an offset that is not UTC. The empty text stands for no value, as it does
                // in the list of durations.
                static const wchar_t* const kTexts[] = {
                    L"1970-01-01T00:00:00Z",         L"0001-01-01T00:00:00Z",
                    L"9999-12-31T23:59:59.9999999Z", L"2026-12-22T16:58:01.25+01:00",
                    L"@-900000000000000000",         L"@9223372036854775807",
                    L"@-9223372036854775808",        L""};
                return kTexts[Int(0, std::size(kTexts) - 1)];
            }
            case Stv::eVtDuration: {
                // The two long texts are the ends of int64 counted in steps of 100 ns:
                // 9223372036854775807 steps are 922337203685.4775807 seconds, which is 10675199
                // days and 02:48:05.4775807. The negative end reaches one step further.
                static const wchar_t* const kTexts[] = {L"00:00:00",
                                                        L"-2.03:04:05.5",
                                                        L"-10675199.02:48:05.4775808",
                                                        L"10675199.02:48:05.4775807",
                                                        L"99:59:59",
                                                        L""};
                return kTexts[Int(0, std::size(kTexts) - 1)];
            }
            case Stv::eVtIntOrNone:
                return Chance(30) ? L"" : std::to_wstring(Int32());
            default:
                // The types without a case of their own take arbitrary text, including lone
                // surrogates and control characters.
                return Text();
        }
    }

private:
    static void AppendUnit(std::wstring* text, std::uint32_t unit) {
        // Where wchar_t has two bytes, a code point beyond 0xFFFF is split into a surrogate pair.
        // For 0x1F600 the rest is 0xF600; its upper bits give 0xD83D and its lower ten bits
        // 0xDE00. A wider wchar_t takes the code point as it is.
        if (sizeof(wchar_t) == 2 && unit >= 0x10000) {
            unit -= 0x10000;
            text->push_back(static_cast<wchar_t>(0xD800 + (unit >> 10)));
            text->push_back(static_cast<wchar_t>(0xDC00 + (unit & 0x3FF)));
        } else {
            text->push_back(static_cast<wchar_t>(unit));
        }
    }

    std::mt19937_64 m_random;
};

// ---------------------------------------------------------------------------------------------
// Definitions

// One edge at a time, each in a variable of its own, so that a failure names the edge.
TEST(KRStvJsonClosureTest, EveryEdgeOfADefinitionReadsBack) {
    using Edit = std::function<void(Stv::Properties*)>;
    // A case is a label for the failure message and an edit applied to a fresh plain definition,
    // so cases cannot influence each other.
    struct Case {
        const char* m_name;
        Edit m_edit;
    };
    // The inner lambda captures a copy, because the outer parameter is gone by the time the edit
    // runs. Each number gets a label, so both lists have the same length.
    auto list = [](std::vector<double> numbers) {
        return [numbers](Stv::Properties* p) {
            p->m_ePredefType = Stv::ePredefTypeList;
            p->m_vecPredefinedDouble = numbers;
            p->m_vecPredefinedString.assign(numbers.size(), L"label");
        };
    };
    auto range = [](double lo, double hi) {
        return [lo, hi](Stv::Properties* p) {
            p->m_ePredefType = Stv::ePredefTypeRange;
            p->m_range = Stv::Range(lo, hi);
        };
    };
    auto name = [](std::wstring text) {
        return [text](Stv::Properties* p) { p->m_strName = text; };
    };
    const Case cases[] = {
        {"plain", [](Stv::Properties*) {}},
        {"range with infinite ends", range(-kInf, kInf)},
        {"range of -0 and 0", range(-0.0, 0.0)},
        {"range of 0 and -0", range(0.0, -0.0)},
        {"inverted range", range(125, -40)},
        {"NaN lower bound", range(kNaN, 1)},
        {"NaN upper bound", range(1, kNaN)},
        {"range of the largest doubles", range(-std::numeric_limits<double>::max(),
                                               std::numeric_limits<double>::max())},
        {"range of the smallest subnormals", range(-std::numeric_limits<double>::denorm_min(),
                                                   std::numeric_limits<double>::denorm_min())},
        {"list with NaN", list({1, kNaN, 2})},
        {"list with infinities and -0", list({-kInf, -0.0, kInf})},
        {"list of integral doubles beyond int32", list({2147483648.0, -2147483649.0, 1e300})},
        {"list of 10^4 NaN", list(std::vector<double>(10000, kNaN))},
        {"scope 0", [](Stv::Properties* p) { p->m_eScope = Stv::eScopeUndefined; }},
        {"scope int32 min", [](Stv::Properties* p) { p->m_eScope = static_cast<Stv::EScope>(kMin32); }},
        {"scope int32 max", [](Stv::Properties* p) { p->m_eScope = static_cast<Stv::EScope>(kMax32); }},
        {"value type invalid", [](Stv::Properties* p) { p->m_eValueType = Stv::eVtInvalid; }},
        {"value type int-or-none", [](Stv::Properties* p) { p->m_eValueType = Stv::eVtIntOrNone; }},
        {"update mode 0", [](Stv::Properties* p) { p->m_eValueUpdate = Stv::eValueUpdateUndefined; }},
        {"update mode int32 min",
         [](Stv::Properties* p) { p->m_eValueUpdate = static_cast<Stv::EValueUpdate>(kMin32); }},
        {"predefinition type invalid",
         [](Stv::Properties* p) { p->m_ePredefType = Stv::ePredefTypeInvalid; }},
        {"predefinition type int32 max",
         [](Stv::Properties* p) { p->m_ePredefType = static_cast<Stv::EPredefType>(kMax32); }},
        {"predefinition type range without a range", range(0, 0)},
        {"precision 99, scientific", [](Stv::Properties* p) {
             p->m_notation.m_lPrecision = 99;
             p->m_notation.m_bScientific = true;
         }},
        {"empty name", name(L"")},
        {"lone high surrogate", name(std::wstring(1, static_cast<wchar_t>(0xD800)))},
        {"lone low surrogate", name(std::wstring(1, static_cast<wchar_t>(0xDFFF)))},
        {"low surrogate before high", name(std::wstring{static_cast<wchar_t>(0xDC00),
                                                        static_cast<wchar_t>(0xD800)})},
        {"controls and quotes", name(std::wstring{L'\0', L'\x1F', L'"', L'\\', L'\x7F', L'/'})},
        {"U+FFFF and U+FFFE", name(std::wstring{static_cast<wchar_t>(0xFFFF),
                                                static_cast<wchar_t>(0xFFFE)})},
        {"a mask the formatter refuses", [](Stv::Properties* p) {
             p->m_eValueType = Stv::eVtTime;
             p->m_notation.m_strFormat = L"qqq";
         }},
        {"flags all false", [](Stv::Properties* p) {
             p->m_bEditable = false;
             p->m_bOtherValueAllowed = false;
         }},
        {"2000 predefined strings", [](Stv::Properties* p) {
             // Only the labels grow here; no numbers are added to match them, so the two lists are
             // not of equal length.
             p->m_vecPredefinedString.assign(2000, L"s");
         }},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that no edit carries over into the next one.
        Stv::Properties p(L"v", L"d", static_cast<Stv::EScope>(1), Stv::eVtDouble, true, true);
        c.m_edit(&p);
        KRStvStorageVariableContainer stvs;
        stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(p));
        p.m_strName += L"s";  // names of their own: duplicates are a case of their own
        // The same edited definition is tried in the other kinds as well, here with the lowest
        // possible stream type. When the edge is in the name, the first variable has it exactly
        // and the other two have it followed by a suffix: the empty name becomes "s" and then
        // "sp".
        stvs.AddStv(KRStvStorageVariablesFactory::CreateStreamVariable(
            static_cast<Stv::EStrvType>(kMin32), p));
        p.m_strName += L"p";
        // The two texts that this kind adds get edges of their own: an empty one and a lone high
        // surrogate.
        stvs.AddStv(KRStvStorageVariablesFactory::CreatePhysStreamVariable(L"", L"\xD800", p));
        // The trace names the case in any failure raised below it. A fatal failure ends only the
        // helper, so the remaining cases still run and one run shows all the edges that break.
        SCOPED_TRACE(c.m_name);
        ExpectDefinitionsClosed(stvs, c.m_name);
    }
}

// The one text JSON cannot hold: where wchar_t holds code points, U+DBFF then U+DC00 are two
// lone surrogates, which the writer writes as two escapes, and JSON reads those as the pair's one
// character U+10FC00 (where wchar_t is UTF-16 the two units are that character already). Every
// other text reads back unchanged.
TEST(KRStvJsonClosureTest, ALoneHighSurrogateBeforeALoneLowOneReadsBackAsThePair) {
    // The expected character follows from the pair formula: 0xDBFF contributes 0x3FF shifted left
    // by ten, 0xDC00 contributes 0, and adding 0x10000 gives 0x10FC00. In UTF-8 that is F4 8F B0
    // 80, the bytes looked for below.
    const std::wstring lone{static_cast<wchar_t>(0xDBFF), static_cast<wchar_t>(0xDC00)};
    KRStvStorageVariableContainer stvs;
    stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(
        Stv::Properties(lone, L"", static_cast<Stv::EScope>(1), Stv::eVtInt, true, true)));
    const std::string document = KRStvJsonWriter::WriteDefinitions(stvs);
    // Escaped as two lone surrogates where wchar_t holds code points, written as the character
    // itself (UTF-8) where the two units are a pair.
    const char* const written =
        sizeof(wchar_t) == 4 ? "\"name\": \"\\uDBFF\\uDC00\"" : "\"name\": \"\xF4\x8F\xB0\x80\"";
    // The search text also fixes the layout of the output, with one space after the colon, and the
    // escapes in upper-case hex. The check is not fatal, so the reading below is still tested when
    // the text differs.
    EXPECT_NE(document.find(written), std::string::npos) << ShowDocument(document);
    KRStvStorageVariableContainer back;
    std::vector<KRStvJsonProblem> problems;
    ASSERT_TRUE(KRStvJsonReader::ReadDefinitions(document, &back, &problems))
        << ShowProblems(problems);
    // Stricter than ExpectDefinitionsClosed: the reader may not report a problem of any severity
    // here, since joining the two escapes is ordinary JSON.
    EXPECT_TRUE(problems.empty()) << ShowProblems(problems);
    const std::vector<std::int32_t> handles = back.GetStvHandles();
    ASSERT_EQ(handles.size(), 1u);
    const std::wstring expected =
        sizeof(wchar_t) == 4 ? std::wstring(1, static_cast<wchar_t>(0x10FC00)) : lone;
    // Comparing inside EXPECT_TRUE keeps GoogleTest from having to print wide strings that may
    // hold surrogates.
    EXPECT_TRUE(back.GetStv(handles[0])->GetName() == expected);
}

TEST(KRStvJsonClosureTest, DuplicateNamesReadBackAmongEveryKind) {
    KRStvStorageVariableContainer stvs;
    // The name is that of the low system type, so five of the six variables below share it across
    // all four kinds, one system type appearing twice. The value type differs from the system
    // definition's double, so a mix-up between the two would show as a difference.
    const Stv::Properties p(L"sysLow", L"", static_cast<Stv::EScope>(1), Stv::eVtInt, true, true);
    stvs.AddStv(KRStvStorageVariablesFactory::CreateSystemVariable(kSysvLow));
    stvs.AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(p));
    stvs.AddStv(KRStvStorageVariablesFactory::CreateStreamVariable(Stv::eStrvTypePhys, p));
    stvs.AddStv(KRStvStorageVariablesFactory::CreatePhysStreamVariable(L"t", L"u", p));
    stvs.AddStv(KRStvStorageVariablesFactory::CreateSystemVariable(kSysvLow));
    stvs.AddStv(KRStvStorageVariablesFactory::CreateSystemVariable(kSysvHigh));
    ExpectDefinitionsClosed(stvs, "duplicate names");
}

TEST(KRStvJsonClosureTest, RandomContainersReadBack) {
    const std::uint64_t first = FirstSeed();
    for (int i = 0; i < kCases; ++i) {
        // Each case has its own seed and its own generator, so case i does not depend on the cases
        // before it. Setting KRSTV_CLOSURE_SEED to the printed number makes the failing case the
        // first one.
        const std::uint64_t seed = first + static_cast<std::uint64_t>(i);
        Generator gen(seed);
        KRStvStorageVariableContainer stvs;
        gen.Fill(&stvs);
        ExpectDefinitionsClosed(stvs, "seed " + std::to_string(seed) +
                                          " (KRSTV_CLOSURE_SEED=" + std::to_string(seed) + ")");
        // Stops at the first failing seed; otherwise one defect could print a document for each of
        // the 300 cases.
        if (HasFatalFailure()) {
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Values

// Variables of every value type that accept every text of it, each name taken twice (the second
// of a name with another value type where there is one), and one named only once.
void FillValueVariables(KRStvStorageVariableContainer* pStvs) {
    // The order of creation is a contract with the tests below, which pick variables by position:
    // 0 to 8 are the first round, 9 to 17 the second and 18 the single extra one. Within a round,
    // type t stands at position t + 1, so "v2" is at 3 and at 12.
    for (int round = 0; round < 2; ++round) {
        for (int type = -1; type <= 7; ++type) {
            // The second round moves each type on by one and wraps at the end: -1 becomes 0, 2
            // becomes 3, and 7 becomes (7 + 2) % 9 - 1 = -1. Two variables of one name therefore
            // never have the same value type.
            const auto vt = static_cast<Stv::EValueType>(round == 0 ? type : (type + 2) % 9 - 1);
            Stv::Properties p(L"v" + std::to_wstring(type), L"", static_cast<Stv::EScope>(1), vt,
                              true, true);
            p.m_notation.m_strFormat.clear();
            pStvs->AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(p));
        }
    }
    // The name is a lone low surrogate and a quote, so finding the variable again depends on the
    // name surviving its escapes.
    pStvs->AddStv(KRStvStorageVariablesFactory::CreateUserDefinedVariable(
        Stv::Properties(std::wstring{static_cast<wchar_t>(0xDFFF), L'"'}, L"",
                        static_cast<Stv::EScope>(1), Stv::eVtString, true, true)));
}

std::string ShowValue(const KRStvJsonValue& v) {
    return "{hstv " + std::to_string(v.m_hstv) + ", key " + std::to_string(v.m_lKey) + ", type " +
           std::to_string(v.m_value.GetType()) + ", " + KRTest::Show(v.m_value.GetAsString()) + "}";
}

// The document is read against the same container it was written from, so variable handles must
// match exactly here, unlike in ExpectDefinitionsClosed. The order counts too, and entries that
// repeat a variable and key must all come back.
void ExpectValuesClosed(const KRStvStorageVariableContainer& stvs,
                        const std::vector<KRStvJsonValue>& values, const std::string& what) {
    const std::string document = KRStvJsonWriter::WriteValues(stvs, values);
    std::vector<KRStvJsonValue> back;
    std::vector<KRStvJsonProblem> problems;
    const bool ok = KRStvJsonReader::ReadValues(document, stvs, &back, &problems);
    ASSERT_TRUE(ok) << what
                    << ": the written document does not read back:" << ShowProblems(problems)
                    << "\n"
                    << ShowDocument(document);
    ASSERT_EQ(back.size(), values.size()) << what << "\n" << ShowDocument(document);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Values are compared by type and text rather than as numbers, so a NaN matches itself and
        // a zero that loses its sign in the text does not pass.
        const bool same = back[i].m_hstv == values[i].m_hstv &&
                          back[i].m_lKey == values[i].m_lKey &&
                          back[i].m_value.GetType() == values[i].m_value.GetType() &&
                          back[i].m_value.GetAsString() == values[i].m_value.GetAsString();
        ASSERT_TRUE(same) << what << ": entry " << i << " " << ShowValue(values[i]) << " became "
                          << ShowValue(back[i]) << "\n"
                          << ShowDocument(document);
    }
}

// Checks the second form, where the mapping leads from a variable and key to a handle in the value
// container. Entries are looked up by that pair, not by position, so the order in which GetEntries
// lists them does not matter.
void ExpectMappingClosed(const KRStvStorageVariableContainer& stvs,
                         const KRStvValueContainer& values, const KRStvKeyMapping& mapping,
                         const std::string& what) {
    const std::string document = KRStvJsonWriter::WriteValues(stvs, values, mapping);
    KRStvValueContainer backValues;
    KRStvKeyMapping backMapping;
    std::vector<KRStvJsonProblem> problems;
    const bool ok =
        KRStvJsonReader::ReadValues(document, stvs, &backValues, &backMapping, &problems);
    ASSERT_TRUE(ok) << what
                    << ": the written document does not read back:" << ShowProblems(problems)
                    << "\n"
                    << ShowDocument(document);
    const std::vector<KRStvKeyMappingEntry> entries = mapping.GetEntries();
    ASSERT_EQ(backMapping.GetEntries().size(), entries.size()) << what << "\n"
                                                               << ShowDocument(document);
    // Values handed out from 0, one per entry, come back under the same handles: the document
    // holds them in value-handle order, and the read issues handles in document order.
    std::vector<std::int32_t> used;
    for (const KRStvKeyMappingEntry& e : entries) {
        used.push_back(e.m_hstvValue);
    }
    std::sort(used.begin(), used.end());
    // Handles can be compared only if the sorted ones are exactly 0 to n - 1 and cover the
    // container. Handles 0, 1, 2 with three values qualify. Handles 0, 0, 1 with two values do
    // not, since one is shared, nor do 0 and 2 with three values, since value 1 has no entry.
    bool dense = used.size() == values.GetSize();
    for (std::size_t i = 0; i < used.size() && dense; ++i) {
        dense = used[i] == static_cast<std::int32_t>(i);
    }
    for (const KRStvKeyMappingEntry& e : entries) {
        const std::int32_t h = backMapping.Get(e.m_hstv, e.m_hstvValueKey);
        KRStvValueData was;
        KRStvValueData now;
        ASSERT_TRUE(values.Get(e.m_hstvValue, &was));
        ASSERT_TRUE(backValues.Get(h, &now))
            << what << ": no value for variable " << e.m_hstv << " key " << e.m_hstvValueKey << "\n"
            << ShowDocument(document);
        ASSERT_EQ(KRTest::Show(now.m_str), KRTest::Show(was.m_str))
            << what << ": variable " << e.m_hstv << " key " << e.m_hstvValueKey << "\n"
            << ShowDocument(document);
        // With a shared or unmapped value the numbering may differ after reading, so in that case
        // only the text is required to match.
        if (dense) {
            ASSERT_EQ(h, e.m_hstvValue)
                << what << ": variable " << e.m_hstv << " key " << e.m_hstvValueKey << "\n"
                << ShowDocument(document);
        }
    }
}

// Random entries for the variables of `handles`, in both forms.
void ExpectRandomValuesClosed(const KRStvStorageVariableContainer& stvs,
                              const std::vector<std::int32_t>& handles) {
    // One series of draws feeds both forms: the list receives each entry, while the mapping leaves
    // out the ones it cannot hold. The caller must pass at least one handle, since an index into
    // the list is drawn.
    const std::uint64_t first = FirstSeed();
    for (int i = 0; i < kCases; ++i) {
        const std::uint64_t seed = first + static_cast<std::uint64_t>(i);
        Generator gen(seed);
        std::vector<KRStvJsonValue> values;
        KRStvValueContainer kept;
        KRStvKeyMapping mapping;
        const int count = gen.Chance(2) ? 3000 : gen.Int(0, 12);
        std::vector<std::int32_t> shared;
        for (int k = 0; k < count; ++k) {
            const std::int32_t hstv = handles[gen.Int(0, static_cast<int>(handles.size()) - 1)];
            const Stv::EValueType type = stvs.GetStv(hstv)->GetValueType();
            // The key -1 comes up far more often than a uniform draw would give it, and the edges
            // in Int32 can add to it.
            const std::int32_t key = gen.Chance(30) ? -1 : gen.Int32();
            const KRStvValue value(type, gen.ValueText(type));
            values.push_back({hstv, key, value});
            // The mapping holds one value per variable and key, so a repeated pair goes into the
            // list only. This test stands before the value is added, so the repetition leaves no
            // unused value behind in kept.
            if (mapping.Has(hstv, key)) {
                continue;
            }
            // Now and then two pairs share one value, where it is canonical for both.
            const std::int32_t h = !shared.empty() && gen.Chance(15)
                                       ? shared[gen.Int(0, static_cast<int>(shared.size()) - 1)]
                                       : kept.Add(KRStvValueData(value.GetAsString()));
            KRStvValueData data;
            kept.Get(h, &data);
            // (An empty double is a case of its own: EmptyValuesReadBack.)
            if (KRStvValue(type, data.m_str).GetAsString() == data.m_str &&
                !(data.m_str.empty() && type == Stv::eVtDouble)) {
                mapping.Add(hstv, key, h);
                shared.push_back(h);
            }
        }
        const std::string what =
            "seed " + std::to_string(seed) + " (KRSTV_CLOSURE_SEED=" + std::to_string(seed) + ")";
        ExpectValuesClosed(stvs, values, what);
        ExpectMappingClosed(stvs, kept, mapping, what);
        // Qualified because this is a free function; inside a TEST body the same check is an
        // inherited member. Both forms run before the check, so a failing seed reports on each of
        // them.
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

TEST(KRStvJsonClosureTest, ValuesOfEveryTypeReadBack) {
    KRStvStorageVariableContainer stvs;
    FillValueVariables(&stvs);
    std::vector<std::int32_t> handles = stvs.GetStvHandles();
    // Removes positions 9 to 17 and keeps 0 to 8 and the last one, so ten of the 19 handles
    // remain. This relies on the handles being listed in the order in which FillValueVariables
    // created the variables.
    handles.erase(handles.begin() + 9, handles.end() - 1);  // the first of each name
    ExpectRandomValuesClosed(stvs, handles);
}

// The empty value (no value) of every value type, in both forms.
TEST(KRStvJsonClosureTest, EmptyValuesReadBack) {
    KRStvStorageVariableContainer stvs;
    FillValueVariables(&stvs);
    const std::vector<std::int32_t> all = stvs.GetStvHandles();
    // The first nine positions cover each value type once, so the second round would add nothing
    // here.
    for (int i = 0; i < 9; ++i) {
        const Stv::EValueType type = stvs.GetStv(all[i])->GetValueType();
        const std::string what = "the empty value of type " + std::to_string(type);
        ExpectValuesClosed(stvs, {{all[i], -1, KRStvValue(type, L"")}}, what);
        KRStvValueContainer values;
        KRStvKeyMapping mapping;
        // The key 3 differs from the -1 in the list form above, so the empty value is tried both
        // with that key and with an ordinary one.
        mapping.Add(all[i], 3, values.Add(KRStvValueData()));
        ExpectMappingClosed(stvs, values, mapping, what);
    }
}

TEST(KRStvJsonClosureTest, ValuesOfTheSecondOfTwoNamesReadBack) {
    KRStvStorageVariableContainer stvs;
    FillValueVariables(&stvs);
    const std::vector<std::int32_t> all = stvs.GetStvHandles();
    // The second of the two named "v2" (a string variable), then the first (a double).
    const std::vector<KRStvJsonValue> two = {
        {all[9 + 3], -1, KRStvValue(Stv::eVtString, L"x")},
        {all[3], 7, KRStvValue(Stv::eVtDouble, L"-0")},
    };
    ExpectValuesClosed(stvs, two, "the second of two names");
    // First the second-round variables alone, so that each entry belongs to the later of two equal
    // names, then all 19 mixed, where both variables of a name can occur in one document.
    ExpectRandomValuesClosed(stvs, std::vector<std::int32_t>(all.begin() + 9, all.end() - 1));
    ExpectRandomValuesClosed(stvs, all);
}

}  // namespace
