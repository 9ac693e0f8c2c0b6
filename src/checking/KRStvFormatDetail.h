// Internals of the checking family: the display text of a value that has been read, shared by
// the formatters (which read the payload first) and the checker container's CheckText (which has
// read it already). Not exported.
#ifndef KRSTV_FORMAT_DETAIL_H_
#define KRSTV_FORMAT_DETAIL_H_

#include "KRGenTime.h"
#include "KRStvFwd.h"
#include "KRStvValue.h"

#include <string>

namespace Stv::detail {

// What the boolean, double, time and duration formatters show for a value that read as the
// native given, for a variable that is not null.
std::wstring FormatBoolean(const KRStvStorageVariable& variable, bool flag);
std::wstring FormatDouble(const KRStvStorageVariable& variable, double number);
std::wstring FormatTime(const KRStvStorageVariable& variable, const KRGenTime& time);
std::wstring FormatDuration(const KRStvStorageVariable& variable, const KRGenTimeDiff& duration);

// Whether values of `type` are formatted with a mask (times and durations).
bool HasMask(EValueType type) noexcept;

// Whether the time formatter takes `mask` for a time (time) or a duration (!time), under the
// default locale as Format sets it.
bool IsMaskValid(bool time, const std::wstring& mask);

}  // namespace Stv::detail

#endif  // KRSTV_FORMAT_DETAIL_H_
