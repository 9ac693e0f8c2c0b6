// Test support: the POSIX environment calls that tests use to set TZ and locale variables,
// supplied where the C library lacks them (Windows; its tzset reads TZ as well).
#ifndef KRTEST_ENV_H_
#define KRTEST_ENV_H_

#include <cstdlib>
#include <ctime>

#if defined(_WIN32)
// An empty value removes the variable on Windows, as unsetenv does.
inline int setenv(const char* name, const char* value, int overwrite) {
    if (overwrite == 0 && std::getenv(name) != nullptr) {
        return 0;
    }
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name) {
    return _putenv_s(name, "") == 0 ? 0 : -1;
}
#endif

#endif  // KRTEST_ENV_H_
