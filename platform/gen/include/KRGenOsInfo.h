/// @file
/// The process's default locale as a Windows-style locale identifier (LCID). Both operations
/// are safe to call from several threads.
#ifndef KRGEN_OSINFO_H_
#define KRGEN_OSINFO_H_

#include "KRGenExport.h"

/// The default locale of the process, which the formatters use.
class KRGEN_API KRGenOsInfo {
public:
    /// The LCID of the process's default locale. On Linux, without an override, it is the locale
    /// that the environment names for time formatting: the first of LC_ALL, LC_TIME and LANG that
    /// is set and not empty, mapped through ICU's locale names ("de_DE.UTF-8" is 0x0407). The C and
    /// POSIX locales, no name at all, and names without an LCID count as en-US (0x0409). The
    /// environment is read once, on the first call that needs it: later changes of these
    /// variables are not seen (call SetDefaultLocale instead), and a program that changes them
    /// does so before the first call, as getenv races with setenv on another thread. The
    /// program's own setlocale plays no part, nor does ICU's default locale. On Windows it is the
    /// user's default locale (GetUserDefaultLCID), the invariant locale counting as en-US.
    static unsigned long GetDefaultLocale();

    /// Overrides the default locale for the whole process; 0 removes the override.
    static void SetDefaultLocale(unsigned long locale);
};

#endif  // KRGEN_OSINFO_H_
