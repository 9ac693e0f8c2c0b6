// What differs between Windows and the rest: the command line, file names, standard streams.
// clang-format off
#include "TextIo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <streambuf>
#include <system_error>

#include "KRStvUtf8.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>  // before shellapi.h, which needs its declarations
#include <shellapi.h>
#endif
// clang-format on

namespace TextIo {

#if defined(_WIN32)

namespace {

// Writes UTF-8 to a console as UTF-16 through WriteConsoleW, whatever its code page. Bytes are
// kept until a line ends or the stream is flushed, and a character cut at the end of what is
// written waits for its remaining bytes.
class ConsoleBuf : public std::streambuf {
public:
    explicit ConsoleBuf(HANDLE console) : m_console(console) {}
    ~ConsoleBuf() override { Flush(); }

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) {
            m_bytes.push_back(static_cast<char>(c));
            if (c == '\n') {
                Flush();
            }
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        m_bytes.append(s, static_cast<std::size_t>(n));
        if (m_bytes.find('\n') != std::string::npos) {
            Flush();
        }
        return n;
    }
    int sync() override {
        Flush();
        return 0;
    }

private:
    void Flush() {
        // Up to the last whole character: a lead byte without all its continuation bytes stays.
        std::size_t end = m_bytes.size();
        std::size_t back = 0;
        while (back < 4 && back < end &&
               (static_cast<unsigned char>(m_bytes[end - back - 1]) & 0xC0) == 0x80) {
            ++back;
        }
        if (back < end) {
            const auto lead = static_cast<unsigned char>(m_bytes[end - back - 1]);
            const std::size_t need = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
            if (need > back) {
                end -= back + 1;
            }
        }
        std::wstring wide;
        std::size_t bad = 0;
        std::string_view part(m_bytes.data(), end);
        while (!Stv::detail::FromUtf8(part, &wide, &bad) && bad > 0) {
            // Not UTF-8 (never written by the tool): shown as U+FFFD.
            std::wstring before = wide;
            Stv::detail::AppendWide(&before, 0xFFFD);
            WriteWide(before);
            part.remove_prefix(bad);
        }
        WriteWide(wide);
        m_bytes.erase(0, end);
    }
    void WriteWide(const std::wstring& text) {
        DWORD written = 0;
        if (!text.empty()) {
            WriteConsoleW(m_console, text.data(), static_cast<DWORD>(text.size()), &written,
                          nullptr);
        }
    }

    HANDLE m_console;
    std::string m_bytes;
};

// A stream to the console or, redirected, as bytes.
void SetUpStream(std::ostream& stream, FILE* file, DWORD handle) {
    HANDLE h = GetStdHandle(handle);
    DWORD mode = 0;
    if (h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode) != 0) {
        static ConsoleBuf* bufs[2] = {};
        ConsoleBuf*& buf = bufs[handle == STD_OUTPUT_HANDLE ? 0 : 1];
        if (buf == nullptr) {
            std::fflush(file);
            buf = new ConsoleBuf(h);  // for the process's lifetime: streams write until exit
            stream.rdbuf(buf);
        }
    } else {
        std::fflush(file);
        _setmode(_fileno(file), _O_BINARY);
    }
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (wide == nullptr) {
        args.assign(argv, argv + argc);
        return args;
    }
    for (int i = 0; i < count; ++i) {
        args.push_back(Stv::detail::ToUtf8(wide[i]));
    }
    LocalFree(wide);
    return args;
}

std::filesystem::path PathOf(const std::string& name) {
    std::wstring wide;
    std::size_t bad = 0;
    if (!Stv::detail::FromUtf8(name, &wide, &bad)) {
        wide.clear();  // a name Arguments never gives: no file
    }
    return std::filesystem::path(wide);
}

void SetUpOutput() {
    SetUpStream(std::cout, stdout, STD_OUTPUT_HANDLE);
    SetUpStream(std::cerr, stderr, STD_ERROR_HANDLE);
}

void SetUp() {
    _putenv_s("TZ", "UTC");
    _tzset();
    SetUpOutput();
}

namespace {

std::FILE* OpenFile(const std::string& name) {
    return _wfopen(PathOf(name).c_str(), L"rb");
}

void BinaryStdin() {
    _setmode(_fileno(stdin), _O_BINARY);  // line ends and bytes as they come
}

}  // namespace

#else

std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

std::filesystem::path PathOf(const std::string& name) {
    return std::filesystem::path(name);
}

void SetUpOutput() {}

void SetUp() {
    setenv("TZ", "UTC", 1);
    tzset();
    SetUpOutput();
}

namespace {

std::FILE* OpenFile(const std::string& name) {
    return std::fopen(name.c_str(), "rb");
}

void BinaryStdin() {}

}  // namespace

#endif

std::FILE* OpenInput(const char* program, const std::string& name) {
    if (name == "-") {
        BinaryStdin();
        return stdin;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(PathOf(name), ec)) {
        std::cerr << program << ": cannot open " << name << ": " << std::strerror(EISDIR) << '\n';
        return nullptr;
    }
    std::FILE* file = OpenFile(name);
    if (file == nullptr) {
        std::cerr << program << ": cannot open " << name << ": " << std::strerror(errno) << '\n';
    }
    return file;
}

void CloseInput(std::FILE* file) {
    if (file != stdin) {
        std::fclose(file);
    }
}

}  // namespace TextIo
