/// @file
/// Export macro of the JSON document library: visible while the library is built and for its
/// users alike on ELF platforms, dllexport/dllimport on Windows.
#ifndef KRSTVJSON_EXPORT_H_
#define KRSTVJSON_EXPORT_H_

#if defined(_WIN32)
#if defined(KRSTVJSON_BUILDING)
#define KRSTVJSON_API __declspec(dllexport)
#else
#define KRSTVJSON_API __declspec(dllimport)
#endif
#else
/// Marks the exported interface of the JSON document library.
#define KRSTVJSON_API __attribute__((visibility("default")))
#endif

#endif  // KRSTVJSON_EXPORT_H_
