/// @file
/// Export macro of the text-resource library.
#ifndef TXTS_EXPORT_H_
#define TXTS_EXPORT_H_

#if defined(_WIN32)
#if defined(KRTXTS_BUILDING)
#define KRTXTS_API __declspec(dllexport)
#else
#define KRTXTS_API __declspec(dllimport)
#endif
#else
/// Marks the exported interface of the library (its functions).
#define KRTXTS_API __attribute__((visibility("default")))
#endif

#endif  // TXTS_EXPORT_H_
