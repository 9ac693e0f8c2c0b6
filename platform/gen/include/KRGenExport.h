/// @file
/// Export macro of the general support library: visible while the library is built and for
/// its users alike on ELF platforms, dllexport/dllimport on Windows.
#ifndef KRGEN_EXPORT_H_
#define KRGEN_EXPORT_H_

#if defined(_WIN32)
#if defined(KRGEN_BUILDING)
#define KRGEN_API __declspec(dllexport)
#else
#define KRGEN_API __declspec(dllimport)
#endif
#else
/// Marks the exported interface of the library (its classes and functions).
#define KRGEN_API __attribute__((visibility("default")))
#endif

/// Constant initialisation of static texts. clang before 15 cannot evaluate libstdc++'s
/// std::wstring in a constant initializer; there the texts are still initialised before any
/// dynamic initialisation runs in practice (empty and one-character texts), but without the
/// compile-time guarantee.
#if defined(__clang__) && __clang_major__ < 15
#define KRGEN_CONSTINIT_TEXT
#else
#define KRGEN_CONSTINIT_TEXT constinit
#endif

#endif  // KRGEN_EXPORT_H_
