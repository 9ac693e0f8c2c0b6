// The default locale: the environment's locale for time formatting, the C-locale fallback and
// the override.
#include "KRGenOsInfo.h"

#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

#if defined(_WIN32)

// The environment variables are where Linux keeps the default locale; Windows has the user's.
TEST(KRGenOsInfoEnvironment, FollowsTheEnvironmentsTimeLocale) {
    GTEST_SKIP() << "LC_ALL, LC_TIME and LANG choose the default locale on Linux only";
}

TEST(KRGenOsInfo, FollowsTheUserLocale) {
    const LCID user = GetUserDefaultLCID();
    // The user's locale identifier is expected unchanged, 0x0407 staying 0x0407, but 0 and the
    // invariant locale both have to come out as 0x0409.
    const unsigned long expected = user == 0 || user == LOCALE_INVARIANT ? 0x0409 : user;
    EXPECT_EQ(KRGenOsInfo::GetDefaultLocale(), expected);
}

#else

// Each case runs in a freshly started copy of this program ("threadsafe" death tests
// re-execute it), because the environment is read once, on the first use.
class KRGenOsInfoEnvironment : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

using Environment = std::vector<std::pair<const char*, const char*> >;

// Runs in the child process of a death test: sets up the variables, asks for the locale once and
// exits, so it never returns to the loop over the cases. The answer goes to stderr because that is
// the stream EXPECT_EXIT matches.
[[noreturn]] void ReportLocaleUnder(const Environment& environment) {
    // Whatever the machine has set must go first. An inherited LC_ALL, for one, would win over a
    // row that sets only LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_TIME", "LC_CTYPE", "LANG"}) {
        unsetenv(name);
    }
    for (const auto& [name, value] : environment) {
        // An empty value is still set here, which differs from a variable that is absent; the rows
        // with "" depend on that.
        setenv(name, value, 1);
    }
    // The width of six counts the 0x, so 0x409 is printed as 0x0409, the form the expected texts
    // have.
    std::fprintf(stderr, "lcid=%#06lx\n", KRGenOsInfo::GetDefaultLocale());
    std::exit(0);
}

TEST_F(KRGenOsInfoEnvironment, FollowsTheEnvironmentsTimeLocale) {
    const std::vector<std::pair<Environment, std::string> > cases = {
        {{}, "lcid=0x0409"},
        {{{"LC_ALL", "C"}}, "lcid=0x0409"},
        {{{"LC_ALL", "POSIX"}}, "lcid=0x0409"},
        {{{"LANG", "C.UTF-8"}}, "lcid=0x0409"},
        {{{"LC_ALL", ""}}, "lcid=0x0409"},
        {{{"LC_ALL", "xx_YY"}}, "lcid=0x0409"},
        {{{"LC_ALL", "@"}}, "lcid=0x0409"},
        {{{"LANG", "de_DE.UTF-8"}}, "lcid=0x0407"},
        {{{"LANG", "de_DE.UTF-8@euro"}}, "lcid=0x0407"},
        {{{"LANG", "zh_CN.GB18030"}}, "lcid=0x0804"},
        {{{"LC_ALL", "fr_FR.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "lcid=0x040c"},
        {{{"LC_ALL", "fr_FR"}, {"LC_TIME", "it_IT"}, {"LANG", "de_DE"}}, "lcid=0x040c"},
        // LC_TIME comes before LANG; an empty variable counts as not set.
        {{{"LC_TIME", "fr_FR"}, {"LANG", "de_CH"}}, "lcid=0x040c"},
        {{{"LC_ALL", ""}, {"LC_TIME", "fr_FR"}, {"LANG", "de_CH"}}, "lcid=0x040c"},
        {{{"LC_TIME", ""}, {"LANG", "de_CH"}}, "lcid=0x0807"},
        {{{"LC_TIME", "C"}, {"LANG", "de_CH"}}, "lcid=0x0409"},
        // Neither the messages locale nor the character type is the time locale.
        {{{"LC_MESSAGES", "it_IT"}, {"LANG", "de_DE"}}, "lcid=0x0407"},
        {{{"LC_CTYPE", "it_IT"}}, "lcid=0x0409"},
        // A name longer than any locale name is not read.
        {{{"LANG",
           "de_DE_XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
           "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
           "XXXXXXXXXXXXXXXXXXXXXXXX"}},
         "lcid=0x0409"},
    };
    for (const auto& [environment, expected] : cases) {
        // The expected text is a pattern searched for in the child's stderr, and the exit code
        // must be 0 as well. Each row gets its own child, so no row sees a locale fixed by an
        // earlier one.
        EXPECT_EXIT(ReportLocaleUnder(environment), ::testing::ExitedWithCode(0), expected)
            << expected;
    }
}

[[noreturn]] void ReportLocaleBeforeAndAfterAChange() {
    unsetenv("LC_ALL");
    unsetenv("LC_TIME");
    setenv("LANG", "de_DE", 1);
    const unsigned long before = KRGenOsInfo::GetDefaultLocale();
    setenv("LANG", "fr_FR", 1);
    // The second call is made under fr_FR (0x040c), yet has to repeat 0x0407, the answer for
    // de_DE, from the first.
    std::fprintf(stderr, "before=%#06lx after=%#06lx\n", before, KRGenOsInfo::GetDefaultLocale());
    std::exit(0);
}

TEST_F(KRGenOsInfoEnvironment, IsFixedAtItsFirstUse) {
    EXPECT_EXIT(ReportLocaleBeforeAndAfterAChange(), ::testing::ExitedWithCode(0),
                "before=0x0407 after=0x0407");
}

#endif

TEST(KRGenOsInfo, OverrideTakesPrecedenceUntilRemoved) {
    const unsigned long system = KRGenOsInfo::GetDefaultLocale();
    EXPECT_NE(system, 0u);
    KRGenOsInfo::SetDefaultLocale(0x0407);
    EXPECT_EQ(KRGenOsInfo::GetDefaultLocale(), 0x0407u);
    KRGenOsInfo::SetDefaultLocale(0x0411);
    EXPECT_EQ(KRGenOsInfo::GetDefaultLocale(), 0x0411u);
    // Zero is no locale but removes the override. The setting is process-wide, so the removal also
    // keeps it from leaking into later tests.
    KRGenOsInfo::SetDefaultLocale(0);
    EXPECT_EQ(KRGenOsInfo::GetDefaultLocale(), system);
}

TEST(KRGenOsInfo, ConcurrentReadersSeeAWholeSetting) {
    const unsigned long system = KRGenOsInfo::GetDefaultLocale();
    std::atomic<bool> torn{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&torn, system] {
            for (int k = 0; k < 20000; ++k) {
                const unsigned long lcid = KRGenOsInfo::GetDefaultLocale();
                // Just the three values that are ever in force may appear: the system's locale
                // while the override is 0, or one of the two overrides.
                if (lcid != system && lcid != 0x0407 && lcid != 0x040c) {
                    torn = true;
                }
            }
        });
    }
    for (int k = 0; k < 20000; ++k) {
        KRGenOsInfo::SetDefaultLocale(k % 3 == 0 ? 0 : (k % 3 == 1 ? 0x0407 : 0x040c));
    }
    for (auto& reader : readers) {
        reader.join();
    }
    // The last round has k = 19999, and 19999 % 3 is 1, which leaves 0x0407 in force until this
    // reset.
    KRGenOsInfo::SetDefaultLocale(0);
    EXPECT_FALSE(torn);
}

}  // namespace
