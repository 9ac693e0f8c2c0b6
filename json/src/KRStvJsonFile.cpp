/*
 * Makes random names for temporary files and passes a writer's document on to the platform's
 * atomic file replacement.
 */
#include "KRStvJsonFile.h"

#include "KRStvJson.h"

#include <cstdint>
#include <random>

std::string Stv::detail::TemporaryFileName() {
    std::random_device device;
    const std::uint64_t bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name = ".krstv-";
    // The shifts 60, 56 and so on to 0 give 16 digits, highest first.
    for (int shift = 60; shift >= 0; shift -= 4) {
        name.push_back(kHex[(bits >> shift) & 0xF]);
    }
    name += ".tmp";
    return name;
}

bool KRStvJsonWriter::WriteFile(const std::filesystem::path& path, std::string_view document) {
    return Stv::detail::ReplaceFileAtomically(path, document);
}
