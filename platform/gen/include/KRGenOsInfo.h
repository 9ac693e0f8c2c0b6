// The process's default locale as a Windows-style locale identifier (LCID). Both operations
// are safe to call from several threads.
#ifndef KRGEN_OSINFO_H_
#define KRGEN_OSINFO_H_

#include "KRGenExport.h"

class KRGEN_API KRGenOsInfo {
public:
    // The LCID of the process's default locale as ICU determines it on its first use: the
    // program's LC_MESSAGES locale when it set one with setlocale, else the first of the
    // environment variables LC_ALL, LC_MESSAGES, LANG that is set. The C and POSIX locales,
    // and names without an LCID, count as en-US (0x0409). An override set with
    // SetDefaultLocale takes precedence.
    static unsigned long GetDefaultLocale();

    // Overrides the default locale for the whole process; 0 removes the override.
    static void SetDefaultLocale(unsigned long locale);
};

#endif  // KRGEN_OSINFO_H_
