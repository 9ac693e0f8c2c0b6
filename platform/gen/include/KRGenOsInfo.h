// The process's default locale as a Windows-style locale identifier (LCID). Both operations
// are safe to call from several threads.
#ifndef KRGEN_OSINFO_H_
#define KRGEN_OSINFO_H_

#include "KRGenExport.h"

class KRGEN_API KRGenOsInfo {
public:
    // The LCID of the process's default locale (from LC_ALL, LC_TIME, LANG as ICU reads them);
    // the C and POSIX locales count as en-US (0x0409). An override set with SetDefaultLocale
    // takes precedence.
    static unsigned long GetDefaultLocale();

    // Overrides the default locale for the whole process; 0 removes the override.
    static void SetDefaultLocale(unsigned long locale);
};

#endif  // KRGEN_OSINFO_H_
