/// @file
/// Export macro of the storage variable library: visible while the library is built and for
/// its users alike on ELF platforms, dllexport/dllimport on Windows.
#ifndef KRSTV_EXPORT_H_
#define KRSTV_EXPORT_H_

#if defined(_WIN32)
#if defined(KRSTV_BUILDING)
#define KRSTV_API __declspec(dllexport)
#else
#define KRSTV_API __declspec(dllimport)
#endif
#else
/// Marks the exported interface of the library (its classes, functions and objects).
#define KRSTV_API __attribute__((visibility("default")))
#endif

#endif  // KRSTV_EXPORT_H_
