// Time formatter of the general support library: points in time and durations written by a
// mask of Unicode date-pattern letters, with month and weekday names from the locale's ICU
// data (looked up once per locale and cached process-wide). A formatter keeps its mask
// between calls and is not safe for concurrent use; distinct formatters are.
#ifndef KRGEN_TIMESTRINGFORMATTER_H_
#define KRGEN_TIMESTRINGFORMATTER_H_

#include <string>

#include "KRGenExport.h"
#include "KRGenTime.h"

namespace Gen {

// How the fields of a duration mask take the duration.
enum ELeadType {
    eLeadTypeWrap = 0,   // every field wraps within its unit (hours 0-23)
    eLeadTypeTotal = 1,  // the largest field of the mask carries the whole rest
};

}  // namespace Gen

class KRGEN_API KRGenTimeStringFormatter {
public:
    KRGenTimeStringFormatter();
    ~KRGenTimeStringFormatter();
    KRGenTimeStringFormatter(const KRGenTimeStringFormatter&) = delete;
    KRGenTimeStringFormatter& operator=(const KRGenTimeStringFormatter&) = delete;

    // Sets a mask for points in time: y yy yyyy, M MM MMM MMMM, d dd, E..EEE EEEE, a, h hh,
    // H HH, m mm, s ss, S..SSSSSSS (fraction digits, cut), 'quoted' literals ('' is one
    // apostrophe), other non-letters literal. An empty mask stands for the locale's default
    // pattern. Returns false when the mask holds an unknown unquoted letter, which is then
    // written as itself.
    bool SetAbsoluteMask(const std::wstring& mask, unsigned long locale);

    // Sets a mask for durations: d, H HH, m mm, s ss, S..SSSSSSS, quoting as above. An empty
    // mask stands for GetDefaultDurationFormat(locale, true). Returns false on an unknown
    // unquoted letter.
    bool SetDurationMask(const std::wstring& mask, Gen::ELeadType lead, unsigned long locale);

    // The time under the absolute mask, in the local time zone (`localTime` true) or in UTC.
    std::wstring Format2String(const KRGenTime& t, bool localTime) const;

    // The duration under the duration mask; with `sign` a negative duration gets a leading '-',
    // without it only its magnitude is written.
    std::wstring Format2String(const KRGenTimeDiff& d, bool sign) const;

    // The locale's medium date pattern, medium time pattern, or both combined ("MMM d, y,
    // h:mm:ss a" for en-US, "dd.MM.y, HH:mm:ss" for de-DE).
    static std::wstring GetDefaultDateTimeFormat(unsigned long locale, bool date, bool time);

    // "HH:mm:ss" with seconds, "HH:mm" without, for every locale.
    static std::wstring GetDefaultDurationFormat(unsigned long locale, bool seconds);

private:
    // Private state is the implementation's own; it must stay free of ICU types.
    enum class EMode { eNone, eAbsolute, eDuration };

    std::wstring m_strMask;
    unsigned long m_ulLocale = 0x0409;
    EMode m_eMode = EMode::eNone;
    Gen::ELeadType m_eLead = Gen::eLeadTypeWrap;
    const void* m_pLocaleData = nullptr;  // cached per-locale data, owned by the process-wide cache
};

#endif  // KRGEN_TIMESTRINGFORMATTER_H_
