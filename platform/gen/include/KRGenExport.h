// Export macro of the general support library: visible while the library is built and for
// its users alike on ELF platforms, dllexport/dllimport on Windows.
#ifndef KRGEN_EXPORT_H_
#define KRGEN_EXPORT_H_

#if defined(_WIN32)
#if defined(KRGEN_BUILDING)
#define KRGEN_API __declspec(dllexport)
#else
#define KRGEN_API __declspec(dllimport)
#endif
#else
#define KRGEN_API __attribute__((visibility("default")))
#endif

#endif  // KRGEN_EXPORT_H_
