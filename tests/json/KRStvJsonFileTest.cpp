// Replacing a document file: atomically or not at all, whatever cuts the write short.
#include "KRStvJson.h"
#include "KRStvStorageVariableContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <csignal>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so a line end converted on Windows would show up in a comparison. A file
// that cannot be opened gives the empty string, the same as an empty file.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes straight to the path without WriteFile, so a test's starting state does not rest on the
// code it tests. The temporary stream is flushed and closed at the end of the statement.
void Put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A document of about `size` bytes whose every line says which one it is, so that a torn mix
// of two of them equals neither.
std::string Document(char tag, std::size_t size) {
    std::string text = "{\n  \"format\": \"krstv-definitions\",\n  \"pad\": [";
    // The head has 45 bytes, each pass adds 9 and the tail adds 17. For size 1000, 106 passes give
    // 999 bytes and the result has 1016. Adding 8 on the left, rather than subtracting it from
    // `size`, keeps a small unsigned size from wrapping; such a size just gets no pad lines.
    while (text.size() + 8 < size) {
        text += "\n    \"";
        text.push_back(tag);
        text += "\",";
    }
    text += "\n    \"end\"\n  ]\n}\n";
    return text;
}

// The names in `dir` besides `keep`.
std::vector<std::string> Others(const fs::path& dir, const std::string& keep) {
    std::vector<std::string> names;
    // The iterator promises no order, so a test that expects more than one name sorts the result
    // first. An empty `keep` matches no entry and lists them all.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name != keep) {
            names.push_back(name);
        }
    }
    return names;
}

// A fresh folder of its own per test.
class KRStvJsonFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() / (std::string("krstv-file-") + info->name() + "-" +
                                             std::to_string(std::random_device()()));
        fs::remove_all(m_dir);
        // create_directories returns false for a folder that exists already, so this also proves
        // that the test starts in an empty folder made just now.
        ASSERT_TRUE(fs::create_directories(m_dir));
    }
    void TearDown() override {
        std::error_code ec;
        // Owner rights come back first, because a folder without them cannot be emptied. The
        // error_code overloads keep a failed cleanup from throwing out of TearDown.
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }
    fs::path m_dir;
};

TEST_F(KRStvJsonFileTest, ANewFileIsWrittenAndAnOldOneReplacedWithNothingLeftBeside) {
    const fs::path file = m_dir / "definitions.json";
    KRStvStorageVariableContainer stvs;
    const std::string empty = KRStvJsonWriter::WriteDefinitions(stvs);
    ASSERT_TRUE(KRStvJsonWriter::WriteFile(file, empty));
    EXPECT_EQ(Slurp(file), empty);
    // Shorter than the first text and not JSON: the bytes go out as given, and a rest of the old
    // content would show behind them.
    ASSERT_TRUE(KRStvJsonWriter::WriteFile(file, "second"));
    EXPECT_EQ(Slurp(file), "second");
    ASSERT_TRUE(KRStvJsonWriter::WriteFile(file, ""));
    // The size is asked from the file system because Slurp also gives "" for a file that is not
    // there.
    EXPECT_EQ(fs::file_size(file), 0U);
    EXPECT_EQ(Others(m_dir, "definitions.json"), std::vector<std::string>());
}

TEST_F(KRStvJsonFileTest, WhatCannotBeReplacedIsRefusedAndLeftAlone) {
    Put(m_dir / "old.json", "old");
    fs::create_directory(m_dir / "folder.json");
    // The refused targets are a path in a missing folder, a folder, a path below a plain file, and
    // the empty path. The checks after them show that no folder was created on the way and no
    // temporary file stayed behind, neither in m_dir nor inside folder.json.
    EXPECT_FALSE(KRStvJsonWriter::WriteFile(m_dir / "no" / "such" / "folder.json", "new"));
    EXPECT_FALSE(KRStvJsonWriter::WriteFile(m_dir / "folder.json", "new"));
    EXPECT_TRUE(fs::is_directory(m_dir / "folder.json"));
    EXPECT_TRUE(fs::is_empty(m_dir / "folder.json"));
    EXPECT_FALSE(KRStvJsonWriter::WriteFile(m_dir / "old.json" / "under-a-file.json", "new"));
    EXPECT_FALSE(KRStvJsonWriter::WriteFile(fs::path(), "new"));
    EXPECT_EQ(Slurp(m_dir / "old.json"), "old");
    EXPECT_FALSE(fs::exists(m_dir / "no"));
    std::vector<std::string> names = Others(m_dir, "old.json");
    EXPECT_EQ(names, std::vector<std::string>({"folder.json"}));
}

#if defined(_WIN32)

// Names outside the ANSI code page go through the wide functions: written, replaced twice, and
// read back under the same name.
TEST_F(KRStvJsonFileTest, NamesOutsideTheAnsiCodePageAreReplacedTwice) {
    KRStvStorageVariableContainer stvs;
    const std::string document = KRStvJsonWriter::WriteDefinitions(stvs);
    for (const wchar_t* name : {L"\u30C7\u30FC\u30BF.json", L"\u00DCberlauf.json"}) {
        const fs::path file = m_dir / name;
        ASSERT_TRUE(KRStvJsonWriter::WriteFile(file, Document('a', 100000))) << file.string();
        ASSERT_TRUE(KRStvJsonWriter::WriteFile(file, "second"));
        ASSERT_TRUE(KRStvJsonWriter::WriteFile(file, document));
        KRStvStorageVariableContainer back;
        std::vector<KRStvJsonProblem> problems;
        EXPECT_TRUE(KRStvJsonReader::ReadDefinitionsFile(file, &back, &problems));
        EXPECT_EQ(Slurp(file), document);
    }
    std::vector<std::wstring> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_dir)) {
        names.push_back(entry.path().filename().wstring());
    }
    // Sorting by code unit puts U+00DC before U+30C7, which is the order of the expected list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              std::vector<std::wstring>({L"\u00DCberlauf.json", L"\u30C7\u30FC\u30BF.json"}));
}

TEST_F(KRStvJsonFileTest, AReadOnlyFileIsNotReplaced) {
    const fs::path file = m_dir / "old.json";
    Put(file, "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(KRStvJsonWriter::WriteFile(file, "new"));
    EXPECT_EQ(Slurp(file), "old");
    EXPECT_EQ(Others(m_dir, "old.json"), std::vector<std::string>());
    // Write permission returns so that TearDown can delete the file where a read-only file cannot
    // be removed.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
}

#else

// Runs `body` in a forked child; its exit status, or 128 + the signal that ended it.
template <class F>
int InChild(F body) {
    // Limits, signal handling, umask and user changes made by `body` end with the child. _exit
    // skips the parent's exit handlers and buffered output, which the fork copied. GoogleTest
    // failures recorded in the child would be lost, so `body` reports through its return value, of
    // which the low 8 bits arrive.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by SIGKILL, signal 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(KRStvJsonFileTest, AWriteCutByTheFileSizeLimitLeavesTheOldFile) {
    const fs::path file = m_dir / "definitions.json";
    const std::string old = Document('o', 1000);
    ASSERT_TRUE(KRStvJsonWriter::WriteFile(file, old));
    const int status = InChild([&] {
        // By default SIGXFSZ would end the child at the limit. Ignored, it lets the write call
        // fail with an error instead, which is the path WriteFile has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        // 4096 bytes hold the old document of 1016 bytes but not the new one of about 100000, so
        // the write is cut partway.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return KRStvJsonWriter::WriteFile(file, Document('n', 100000)) ? 1 : 0;
    });
    EXPECT_EQ(status, 0) << "the cut write was reported as a success";
    EXPECT_EQ(Slurp(file), old);
    EXPECT_EQ(Others(m_dir, "definitions.json"), std::vector<std::string>());
}

TEST_F(KRStvJsonFileTest, PermissionBitsAreKeptAndANewFileGetsTheUmask) {
    struct Case {
        mode_t m_old;  // 0: no file before
        mode_t m_umask;
        mode_t m_expected;
    };
    // An existing file keeps its bits whatever the umask: 0604 stays 0604 under 077, and 06755
    // keeps set-user-ID and set-group-ID. A new file gets 0666 without the umask's bits, so 027
    // leaves 0640.
    const Case cases[] = {
        {0640, 022, 0640}, {0604, 077, 0604}, {06755, 0, 06755},
        {0, 022, 0644},    {0, 027, 0640},    {0, 0, 0666},
    };
    for (const Case& c : cases) {
        const fs::path file = m_dir / "f.json";
        // Without this the file of the row before would count as an old file in the rows that need
        // none.
        fs::remove(file);
        if (c.m_old != 0) {
            Put(file, "old");
            // Put creates the file under the process's umask, so the wanted mode is set
            // explicitly.
            ASSERT_EQ(::chmod(file.c_str(), c.m_old), 0);
        }
        // The umask belongs to the whole process. It is put back before the next assertion, which
        // may leave the test early.
        const mode_t saved = ::umask(c.m_umask);
        const bool ok = KRStvJsonWriter::WriteFile(file, "new");
        ::umask(saved);
        ASSERT_TRUE(ok) << std::oct << c.m_old;
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.m_expected) << std::oct << c.m_old << " " << c.m_umask;
        EXPECT_EQ(Slurp(file), "new");
    }
}

// As an unprivileged user (root may write anywhere): a read-only folder, a read-only file in a
// writable folder, and another user's file in a sticky folder are refused and left as they were.
TEST_F(KRStvJsonFileTest, AReadOnlyFolderOrFileIsRefused) {
    Put(m_dir / "old.json", "old");
    fs::create_directory(m_dir / "ro");
    Put(m_dir / "ro" / "old.json", "old");
    // Everyone may write in m_dir, so a refusal for old.json comes from the file's own mode 0444.
    // In "ro" it is the reverse: the file is writable and the folder is not. The folder's mode is
    // set last, since afterwards its owner could not create the file in it.
    ASSERT_EQ(::chmod(m_dir.c_str(), 0777), 0);
    ASSERT_EQ(::chmod((m_dir / "old.json").c_str(), 0444), 0);
    ASSERT_EQ(::chmod((m_dir / "ro" / "old.json").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((m_dir / "ro").c_str(), 0555), 0);
    // A shared folder (sticky, as /tmp) where the file is another user's: the rename is refused.
    fs::create_directory(m_dir / "sticky");
    Put(m_dir / "sticky" / "old.json", "old");
    ASSERT_EQ(::chmod((m_dir / "sticky" / "old.json").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((m_dir / "sticky").c_str(), 01777), 0);
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t owner = ::geteuid();
    const int status = InChild([&] {
        // Root has to become another user, as permission bits do not stop it. The group changes
        // first, because after setuid the process has no right to do it.
        if (::geteuid() == 0 &&
            (nobody == nullptr || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)) {
            // 77 cannot be a sum of the bits below, which reach 15 at most.
            return 77;
        }
        // Each target has its own bit, so a status of 5 says that the first and the third write
        // went through.
        int faults = 0;
        faults += KRStvJsonWriter::WriteFile(m_dir / "ro" / "old.json", "new") ? 1 : 0;
        faults += KRStvJsonWriter::WriteFile(m_dir / "ro" / "new.json", "new") ? 2 : 0;
        faults += KRStvJsonWriter::WriteFile(m_dir / "old.json", "new") ? 4 : 0;
        // A sticky folder lets a file's owner rename over it, so this case means something only
        // when the child has become another user.
        if (::geteuid() != owner) {
            faults += KRStvJsonWriter::WriteFile(m_dir / "sticky" / "old.json", "new") ? 8 : 0;
        }
        return faults;
    });
    if (status == 77) {
        GTEST_SKIP() << "no unprivileged user to run as";
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Slurp(m_dir / "ro" / "old.json"), "old");
    EXPECT_EQ(Slurp(m_dir / "old.json"), "old");
    EXPECT_EQ(Others(m_dir / "ro", "old.json"), std::vector<std::string>());
    EXPECT_EQ(Slurp(m_dir / "sticky" / "old.json"), "old");
    EXPECT_EQ(Others(m_dir / "sticky", "old.json"), std::vector<std::string>());
    std::vector<std::string> names = Others(m_dir, "old.json");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, std::vector<std::string>({"ro", "sticky"}));
}

// A link is followed to the file it names, which is replaced in its own folder; the link stays.
TEST_F(KRStvJsonFileTest, ASymbolicLinkIsFollowedAndKept) {
    fs::create_directory(m_dir / "real");
    Put(m_dir / "real" / "doc.json", "old");
    // A relative target counts from the link's folder, not from the working folder. chained.json
    // needs two steps, dangling.json names a file that WriteFile must create, and loop.json names
    // itself and leads nowhere.
    fs::create_symlink("real/doc.json", m_dir / "relative.json");
    fs::create_symlink(m_dir / "relative.json", m_dir / "chained.json");
    fs::create_symlink("real/absent.json", m_dir / "dangling.json");
    fs::create_symlink("loop.json", m_dir / "loop.json");
    ASSERT_TRUE(KRStvJsonWriter::WriteFile(m_dir / "relative.json", "first"));
    EXPECT_EQ(Slurp(m_dir / "real" / "doc.json"), "first");
    ASSERT_TRUE(KRStvJsonWriter::WriteFile(m_dir / "chained.json", "second"));
    EXPECT_EQ(Slurp(m_dir / "real" / "doc.json"), "second");
    ASSERT_TRUE(KRStvJsonWriter::WriteFile(m_dir / "dangling.json", "third"));
    EXPECT_EQ(Slurp(m_dir / "real" / "absent.json"), "third");
    EXPECT_FALSE(KRStvJsonWriter::WriteFile(m_dir / "loop.json", "fourth"));
    for (const char* link : {"relative.json", "chained.json", "dangling.json", "loop.json"}) {
        // is_symlink looks at the link itself, so it also holds for the loop, which has no target
        // to look at.
        EXPECT_TRUE(fs::is_symlink(m_dir / link)) << link;
    }
    std::vector<std::string> names = Others(m_dir / "real", "");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, std::vector<std::string>({"absent.json", "doc.json"}));
}

// The temporary file goes beside the target, not in the working folder: on another file
// system than the working folder (where the machine has one) the rename must still work.
TEST(KRStvJsonFileOtherFileSystemTest, TheTemporaryFileIsInTheTargetsFolder) {
    struct stat here {};
    struct stat shm {};
    // On one device a rename from the working folder would succeed too, and the test would prove
    // nothing.
    if (::stat(".", &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev) {
        GTEST_SKIP() << "no second file system at /dev/shm";
    }
    const fs::path dir = "/dev/shm/krstv-file-" + std::to_string(std::random_device()());
    ASSERT_TRUE(fs::create_directory(dir));
    EXPECT_TRUE(KRStvJsonWriter::WriteFile(dir / "f.json", "new"));
    EXPECT_EQ(Slurp(dir / "f.json"), "new");
    EXPECT_EQ(Others(dir, "f.json"), std::vector<std::string>());
    fs::remove_all(dir);
}

TEST_F(KRStvJsonFileTest, AFifoIsRefusedWithoutBlocking) {
    ASSERT_EQ(::mkfifo((m_dir / "fifo.json").c_str(), 0644), 0);
    // Opening a FIFO for writing normally waits for a reader. There is none here, so such an open
    // would hang the test.
    EXPECT_FALSE(KRStvJsonWriter::WriteFile(m_dir / "fifo.json", "new"));
    EXPECT_EQ(Others(m_dir, "fifo.json"), std::vector<std::string>());
}

// A writer killed at random moments leaves the old document or the new one, whole, and at most
// the one temporary file it was writing.
TEST_F(KRStvJsonFileTest, AWriterKilledAtRandomMomentsLeavesAWholeDocument) {
    const fs::path file = m_dir / "definitions.json";
    // The two lengths differ, and megabytes give the kill time to land within a write.
    const std::string a = Document('a', 3 << 20);
    const std::string b = Document('b', 2 << 20);
    ASSERT_TRUE(KRStvJsonWriter::WriteFile(file, a));
    // Seeded by GoogleTest rather than by random_device, so the same seed draws the same waits.
    std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
    int leftovers = 0;
    int seenB = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (;;) {
                KRStvJsonWriter::WriteFile(file, b);
                KRStvJsonWriter::WriteFile(file, a);
            }
        }
        ::usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(random));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // waitpid has returned by now, so no writer is left and the file cannot change while it is
        // read.
        const std::string now = Slurp(file);
        ASSERT_TRUE(now == a || now == b)
            << "round " << round << ": a torn file of " << now.size() << " bytes";
        seenB += now == b ? 1 : 0;
        const std::vector<std::string> others = Others(m_dir, "definitions.json");
        // Leftovers are removed in each round, so the limit of one applies to a single killed
        // writer.
        ASSERT_LE(others.size(), 1U) << "round " << round;
        for (const std::string& name : others) {
            EXPECT_EQ(name.rfind(".krstv-", 0), 0U) << name;
            fs::remove(m_dir / name);
            ++leftovers;
        }
    }
    // The counts depend on timing, so they are printed and not checked.
    std::cout << "[          ] " << seenB << " of 40 rounds ended on the second document, "
              << leftovers << " left a temporary file\n";
}

#endif

}  // namespace
