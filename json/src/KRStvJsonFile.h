// Replacing a file atomically, one implementation per platform (KRStvJsonFilePosix.cpp,
// KRStvJsonFileWin.cpp) behind KRStvJsonWriter::WriteFile.
#ifndef KRSTVJSON_FILE_H_
#define KRSTVJSON_FILE_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace Stv::detail {

// A file name for a temporary file, ".krstv-<16 hex digits>.tmp", random on every call; the
// file is created exclusively, so that a name another writer holds is simply tried again.
std::string TemporaryFileName();

// Writes `document` to a new temporary file beside the file that `path` names, syncs it and
// renames it over that file; the contract is WriteFile's.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view document);

}  // namespace Stv::detail

#endif  // KRSTVJSON_FILE_H_
