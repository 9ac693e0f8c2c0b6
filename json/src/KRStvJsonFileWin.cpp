// Windows: a temporary file created exclusively beside the target (wide paths throughout),
// written in full, flushed, and moved over the target with write-through.
#include "KRStvJsonFile.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <windows.h>

namespace {

// How many temporary names are tried before giving up.
constexpr int kMaxNames = 16;
// The attributes of a replaced file that its replacement takes over.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The file that `*pTarget` names once its links are followed, and its attributes; false when
// it exists but cannot be replaced (a folder, a read-only file) or cannot be examined.
bool Examine(std::wstring* pTarget, DWORD* pAttributes) {
    *pAttributes = INVALID_FILE_ATTRIBUTES;
    const HANDLE h =
        ::CreateFileW(pTarget->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    bool ok = ::GetFileInformationByHandle(h, &info) != 0;
    if (ok) {
        *pAttributes = info.dwFileAttributes;
        std::vector<wchar_t> name(32768);
        const DWORD n = ::GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n > 0 && n < name.size()) {
            pTarget->assign(name.data(), n);
        }
    }
    ::CloseHandle(h);
    return ok &&
           (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

bool WriteAll(HANDLE h, std::string_view document) {
    constexpr std::size_t kChunk = std::size_t{1} << 30;
    while (!document.empty()) {
        DWORD written = 0;
        const auto n = static_cast<DWORD>(std::min(document.size(), kChunk));
        if (::WriteFile(h, document.data(), n, &written, nullptr) == 0 || written == 0) {
            return false;
        }
        document.remove_prefix(written);
    }
    return true;
}

}  // namespace

bool Stv::detail::ReplaceFileAtomically(const std::filesystem::path& path,
                                        std::string_view document) {
    std::wstring target = path.wstring();
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    if (target.empty() || !Examine(&target, &attributes)) {
        return false;
    }
    const std::size_t slash = target.find_last_of(L"\\/");
    if (slash + 1 == target.size()) {
        return false;  // names a folder
    }
    const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    const DWORD kept = attributes == INVALID_FILE_ATTRIBUTES ? 0 : (attributes & kKeptAttributes);

    std::wstring temp;
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int i = 0; i < kMaxNames && h == INVALID_HANDLE_VALUE; ++i) {
        const std::string name = TemporaryFileName();
        temp = folder + std::wstring(name.begin(), name.end());
        h = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) {
            return false;
        }
    }
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool ok = WriteAll(h, document) && ::FlushFileBuffers(h) != 0;
    ok = ::CloseHandle(h) != 0 && ok;
    ok = ok && ::MoveFileExW(temp.c_str(), target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) {
        ::DeleteFileW(temp.c_str());
    }
    return ok;
}
