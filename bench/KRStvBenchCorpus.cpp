// The input texts of the benchmarks: realistic mixes, built once from fixed seeds.
#include "KRStvBench.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace krbench {

namespace {

// Each generator below builds its text as narrow characters in a fixed buffer and passes it
// through here. The cast widens one char at a time with no decoding, which is enough because the
// formats write only ASCII: digits, signs, letters and punctuation.
std::wstring Widen(const char* s) {
    std::wstring w;
    for (; *s != '\0'; ++s) {
        w += static_cast<wchar_t>(*s);
    }
    return w;
}

// Draws a kind per text: 20% whole, 30% fixed, 20% exponent, 10% full precision, 10% bare point,
// 10% mixed. All draws advance one generator, so adding, removing or moving a draw changes the
// texts that follow it.
std::vector<std::wstring> MakeDoubleTexts() {
    std::mt19937_64 rng(0x5eed0001);
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::wstring> texts;
    char buf[64];
    while (texts.size() < kCorpus) {
        const int kind = pick(rng);
        // The second draw happens only when the first gave no minus: 35% are negative and 5% of
        // the remaining 65%, about 3%, carry a plus.
        const char* sign = pick(rng) < 35 ? "-" : (pick(rng) < 5 ? "+" : "");
        // Uniform in the exponent, so each power of ten is equally likely: a unit of 0.5 gives
        // 10^1.5, about 31.6.
        const double magnitude = std::pow(10.0, unit(rng) * 9 - 3);  // 1e-3 .. 1e6
        if (kind < 20) {                                             // whole numbers: 42, -17, +300
            // The floor keeps %.0f from rounding up: 2.7 becomes "2", not "3". Magnitudes below 1
            // give "0", or "-0" with a minus.
            std::snprintf(buf, sizeof buf, "%s%.0f", sign, std::floor(magnitude));
        } else if (kind < 50) {  // fixed decimals: 3.14159, -0.004
            std::snprintf(buf, sizeof buf, "%s%.*f", sign, 1 + pick(rng) % 6, magnitude);
        } else if (kind < 70) {                        // exponents: 6.02E23, 1e-7, -2.5e+10
            const int exponent = pick(rng) % 25 - 12;  // measured values: 1e-12 .. 1e12
            const char* e = pick(rng) < 30 ? "E" : "e";
            // %d writes the minus of a negative exponent itself, so the explicit plus is drawn
            // only for zero and above.
            const char* esign = exponent >= 0 && pick(rng) < 50 ? "+" : "";
            // The mantissa lies between 1 and 9, so even rounded it keeps one digit before the
            // point. With zero decimals the point is missing too, as in "6e-7".
            std::snprintf(buf, sizeof buf, "%s%.*f%s%s%d", sign, pick(rng) % 9, 1 + unit(rng) * 8,
                          e, esign, exponent);
        } else if (kind < 80) {  // full precision: 0.30000000000000004
            // Seventeen significant digits are enough to get the same double back from the text.
            std::snprintf(buf, sizeof buf, "%s%.17g", sign, magnitude);
        } else if (kind < 90) {  // .5 and 2.
            if (pick(rng) < 50) {
                // No zero padding: a draw of 2 gives ".74", and 30 gives 1110 % 1000, so ".110".
                std::snprintf(buf, sizeof buf, "%s.%d", sign, pick(rng) * 37 % 1000);
            } else {
                std::snprintf(buf, sizeof buf, "%s%d.", sign, pick(rng) * 13);
            }
        } else {  // anything between
            // %g changes to an exponent when the precision is too small for the magnitude: 52341.7
            // with two digits is "5.2e+04".
            std::snprintf(buf, sizeof buf, "%s%.*g", sign, 1 + pick(rng) % 12, magnitude);
        }
        texts.push_back(Widen(buf));
    }
    return texts;
}

// Picks the number of digits first, so short numbers are as common as long ones. Leading zeros
// drop out because the digits are gathered in a number: 0, 0, 7 gives "7".
std::vector<std::wstring> MakeIntTexts() {
    std::mt19937_64 rng(0x5eed0002);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<std::wstring> texts;
    char buf[32];
    while (texts.size() < kCorpus) {
        const int digits = 1 + pick(rng) % 10;
        // Ten digits can reach 9,999,999,999, which needs more than 32 bits until the clamp below.
        std::int64_t v = 0;
        for (int d = 0; d < digits; ++d) {
            v = v * 10 + pick(rng) % 10;
        }
        // Larger values collapse to the 32-bit maximum, so that text repeats. The sign is added
        // afterwards, which makes -2147483647 the lowest value; -2147483648 does not occur.
        v = std::min<std::int64_t>(v, 2147483647);
        const int s = pick(rng);
        std::snprintf(buf, sizeof buf, "%s%lld", s < 30 ? "-" : (s < 35 ? "+" : ""),
                      static_cast<long long>(v));
        texts.push_back(Widen(buf));
    }
    return texts;
}

// Parallel vectors: formats[i] is the parse format of texts[i], so both must grow together. The
// pointers refer to string literals and stay valid for the whole run.
struct TimeCorpus {
    std::vector<std::wstring> texts;
    std::vector<const wchar_t*> formats;
};

// Three forms: "...Z" with or without fraction, "YYYY-MM-DD hh:mm:ss" (UTC), and an offset.
const TimeCorpus& Times() {
    static const TimeCorpus corpus = [] {
        TimeCorpus c;
        std::mt19937_64 rng(0x5eed0003);
        std::uniform_int_distribution<int> pick(0, 99);
        std::uniform_int_distribution<std::int64_t> seconds(0, 4'102'444'800LL);  // 1970-2100
        char buf[64];
        while (c.texts.size() < kCorpus) {
            const std::int64_t s = seconds(rng);
            // s is not negative, so division and remainder split it cleanly: 90061 is day 1
            // (1970-01-02) with 3661 seconds left, 01:01:01.
            const auto day = std::chrono::sys_days{} + std::chrono::days{s / 86'400};
            const std::chrono::year_month_day ymd{day};
            const int rest = static_cast<int>(s % 86'400);
            // n is the length so far; each later piece is written at buf + n, over the previous
            // terminator.
            int n =
                std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                              static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
            const int form = pick(rng);
            // form decides the layout: below 60 is "Z", 60 to 84 has a space and no zone, 85 and
            // above has an offset.
            const char sep = form < 60 || form >= 85 ? 'T' : ' ';
            n += std::snprintf(buf + n, sizeof buf - n, "%c%02d:%02d:%02d", sep, rest / 3600,
                               rest / 60 % 60, rest % 60);
            // Both conditions together leave only the "Z" form, half of which gets a fraction.
            if (form < 85 && sep == 'T' && pick(rng) < 50) {
                const int digits = 1 + pick(rng) % 7;
                n += std::snprintf(buf + n, sizeof buf - n, ".");
                for (int d = 0; d < digits; ++d) {
                    // Digits run from 1 to 9, so a fraction has no trailing zero.
                    n += std::snprintf(buf + n, sizeof buf - n, "%d", 1 + pick(rng) % 9);
                }
            }
            if (form < 60) {
                std::snprintf(buf + n, sizeof buf - n, "Z");
                c.formats.push_back(L"%FT%TZ");
            } else if (form < 85) {
                c.formats.push_back(L"%F %T");
            } else {
                // Offsets reach 12 hours, with 0 or 30 minutes. The clock fields written above are
                // not adjusted for them.
                std::snprintf(buf + n, sizeof buf - n, "%c%02d:%02d", pick(rng) < 50 ? '+' : '-',
                              pick(rng) % 13, pick(rng) < 80 ? 0 : 30);
                c.formats.push_back(L"%FT%T%Ez");
            }
            c.texts.push_back(Widen(buf));
        }
        return c;
    }();
    return corpus;
}

// Hours stay below 24 and one leading minus covers the whole value. Unlike the times above,
// fraction digits may be 0, so "00:05:09.50" can occur.
std::vector<std::wstring> MakeDurationTexts() {
    std::mt19937_64 rng(0x5eed0004);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<std::wstring> texts;
    char buf[64];
    while (texts.size() < kCorpus) {
        int n = std::snprintf(buf, sizeof buf, "%s%02d:%02d:%02d", pick(rng) < 20 ? "-" : "",
                              pick(rng) % 24, pick(rng) % 60, pick(rng) % 60);
        if (pick(rng) < 40) {
            const int digits = 1 + pick(rng) % 7;
            n += std::snprintf(buf + n, sizeof buf - n, ".");
            for (int d = 0; d < digits; ++d) {
                n += std::snprintf(buf + n, sizeof buf - n, "%d", pick(rng) % 10);
            }
        }
        texts.push_back(Widen(buf));
    }
    return texts;
}

// Readings as a temperature sensor gives them, -40 to 120 with one or two decimals ("21.5",
// "-3.25"), and one in eight at full precision, as a computed mean is.
std::vector<std::wstring> MakeReadingTexts() {
    std::mt19937_64 rng(0x5eed0007);
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_real_distribution<double> reading(-40.0, 120.0);
    std::vector<std::wstring> texts;
    char buf[64];
    while (texts.size() < kCorpus) {
        const int kind = pick(rng);
        // 17 marks the full-precision case and is then a count of significant digits, not of
        // decimals.
        const int decimals = kind < 60 ? 1 : (kind < 87 ? 2 : 17);
        if (decimals == 17) {
            std::snprintf(buf, sizeof buf, "%.17g", reading(rng));
        } else {
            std::snprintf(buf, sizeof buf, "%.*f", decimals, reading(rng));
        }
        texts.push_back(Widen(buf));
    }
    return texts;
}

// Names as a plant model gives them: dotted paths with shared prefixes, so that comparisons
// run over common beginnings of varying length.
std::vector<std::wstring> MakeNameTexts() {
    // "Temperature" and "temperature" differ only in the case of the first letter, so some pairs
    // of paths differ in nothing else.
    static const char* const kAreas[] = {"Line1", "Line2", "Press", "Oven", "Packaging"};
    static const char* const kUnits[] = {"Axis", "Station", "Motor", "Valve", "Sensor"};
    static const char* const kSignals[] = {"Temperature", "Torque",   "Speed",  "Position",
                                           "Counter",     "Pressure", "Status", "temperature"};
    std::mt19937_64 rng(0x5eed0005);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<std::wstring> texts;
    char buf[96];
    while (texts.size() < kCorpus) {
        std::snprintf(buf, sizeof buf, "%s.%s%d.%s", kAreas[pick(rng) % 5], kUnits[pick(rng) % 5],
                      pick(rng) % 20, kSignals[pick(rng) % 8]);
        texts.push_back(Widen(buf));
    }
    return texts;
}

}  // namespace

// The first call builds the corpus and pays for it; later calls return the same vector, whose
// reference stays valid until the program ends. The other accessors work the same way.
const std::vector<std::wstring>& DoubleTexts() {
    static const std::vector<std::wstring> texts = MakeDoubleTexts();
    return texts;
}

const std::vector<std::wstring>& IntTexts() {
    static const std::vector<std::wstring> texts = MakeIntTexts();
    return texts;
}

// Shares one corpus with TimeParseFormats, so the indexes of the two match whichever is called
// first.
const std::vector<std::wstring>& TimeTexts() {
    return Times().texts;
}

const std::vector<const wchar_t*>& TimeParseFormats() {
    return Times().formats;
}

const std::vector<std::wstring>& DurationTexts() {
    static const std::vector<std::wstring> texts = MakeDurationTexts();
    return texts;
}

const std::vector<std::wstring>& ReadingTexts() {
    static const std::vector<std::wstring> texts = MakeReadingTexts();
    return texts;
}

const std::vector<std::wstring>& NameTexts() {
    static const std::vector<std::wstring> texts = MakeNameTexts();
    return texts;
}

}  // namespace krbench
