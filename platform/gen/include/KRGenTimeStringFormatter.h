/// @file
/// Time formatter of the general support library: points in time and durations written by a
/// mask of Unicode date-pattern letters, with month and weekday names from the locale's ICU
/// data (looked up once per locale and cached process-wide). A formatter keeps its mask
/// between calls and is not safe for concurrent use; distinct formatters are.
#ifndef KRGEN_TIMESTRINGFORMATTER_H_
#define KRGEN_TIMESTRINGFORMATTER_H_

#include "KRGenExport.h"
#include "KRGenTime.h"

#include <cstdint>
#include <string>

namespace Gen {

/// How the fields of a duration mask take the duration.
enum ELeadType : std::int32_t {
    eLeadTypeWrap = 0,   ///< every field wraps within its unit (hours 0-23)
    eLeadTypeTotal = 1,  ///< the largest field of the mask carries the whole rest
};

}  // namespace Gen

/// Writes points in time and durations by a mask.
class KRGEN_API KRGenTimeStringFormatter {
public:
    /// A formatter without a mask; cheap: no ICU call, no allocation. Until a mask is set, points
    /// in time are written by the en-US default pattern and durations by "HH:mm:ss" with
    /// eLeadTypeTotal.
    KRGenTimeStringFormatter();
    /// Frees nothing of the process-wide locale cache.
    ~KRGenTimeStringFormatter();
    KRGenTimeStringFormatter(const KRGenTimeStringFormatter&) = delete;
    KRGenTimeStringFormatter& operator=(const KRGenTimeStringFormatter&) = delete;

    /// Sets a mask for points in time (Unicode date-pattern letters): y full year, yy its two low
    /// digits; M MM month number, MMM abbreviated, MMMM wide, MMMMM+ narrow name; E..EEE
    /// abbreviated, EEEE wide, EEEEE narrow, EEEEEE+ shortest weekday; a (and B) the AM/PM
    /// marker; d, h (1-12), H (0-23), m, s; S..SSSSSSS fraction digits, cut not rounded, zeros
    /// beyond seven. A numeric field is zero-padded to its letter count ("yyyyy" is "02026").
    /// 'quoted' text is literal ('' is one apostrophe, inside quotes too); every other
    /// character but an ASCII letter is literal. An empty mask stands for
    /// GetDefaultDateTimeFormat(locale, true, true). Returns false when the mask holds an
    /// unknown unquoted ASCII letter, which is then written as itself, or an unterminated quote,
    /// whose text then runs to the end. An unknown locale gets en-US names.
    bool SetAbsoluteMask(const std::wstring& mask, unsigned long locale);

    /// Sets a mask for durations: d days, H hours, m minutes, s seconds (each zero-padded to its
    /// letter count), S..SSSSSSS fraction, quoting as above. An empty mask stands for
    /// GetDefaultDurationFormat(locale, true). Returns false on an unknown unquoted letter or a
    /// lead type other than the two defined (then read as eLeadTypeWrap).
    bool SetDurationMask(const std::wstring& mask, Gen::ELeadType lead, unsigned long locale);

    /// The time under the absolute mask (the default pattern when the last mask set was a
    /// duration mask), in the local time zone of TZ (`localTime` true; the C library rereads
    /// TZ on tzset()) or in UTC. A point outside the years 0001-9999 of the chosen zone is
    /// written as its canonical tick text "@ticks" whatever the mask. Output grows linearly with
    /// the mask.
    std::wstring Format2String(const KRGenTime& t, bool localTime) const;

    /// The duration under the duration mask ("HH:mm:ss" with eLeadTypeTotal when the last mask
    /// set was an absolute one); with `sign` a negative duration gets a leading '-', without it
    /// only its magnitude is written. eLeadTypeTotal: the largest of d, H, m, s in the mask
    /// carries the whole rest; the fraction always stays within its second.
    std::wstring Format2String(const KRGenTimeDiff& d, bool sign) const;

    /// The locale's medium date pattern, medium time pattern, or both combined as ICU combines
    /// them ("MMM d, y, h:mm:ss a" for en-US, "dd.MM.y, HH:mm:ss" for de-DE); the empty text
    /// when neither is asked for. U+202F and U+00A0 of the locale data are given as a blank.
    static std::wstring GetDefaultDateTimeFormat(unsigned long locale, bool date, bool time);

    /// "HH:mm:ss" with seconds, "HH:mm" without, for every locale.
    static std::wstring GetDefaultDurationFormat(unsigned long locale, bool seconds);

private:
    // Private state is the implementation's own; it must stay free of ICU types.
    enum class EMode { eNone, eAbsolute, eDuration };

    std::wstring m_strMask;  // as set; empty: the default pattern of the mode
    unsigned long m_ulLocale = 0x0409;
    EMode m_eMode = EMode::eNone;
    Gen::ELeadType m_eLead = Gen::eLeadTypeWrap;
    int m_iLeadUnit = 0;                  // duration masks: the largest unit the mask holds
    const void* m_pLocaleData = nullptr;  // cached per-locale data, owned by the process-wide cache
};

#endif  // KRGEN_TIMESTRINGFORMATTER_H_
