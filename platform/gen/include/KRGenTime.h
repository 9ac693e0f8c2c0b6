/// @file
/// Time types of the general support library: a point on the UTC time line and a signed
/// duration, both counted in 100 ns ticks. Plain copyable values; no operation fails.
#ifndef KRGEN_TIME_H_
#define KRGEN_TIME_H_

#include "KRGenExport.h"

#include <cstdint>

/// A point in time: signed 100 ns ticks since 1970-01-01T00:00:00Z.
class KRGenTime {
public:
    /// How a time is first set: eInitNull the epoch, eInitNow the current system time.
    enum EInit { eInitNull = 0, eInitNow = 1 };

    /// eInitNull is the epoch itself (usable in constant expressions); eInitNow the current
    /// system time.
    constexpr explicit KRGenTime(EInit init) noexcept
        : m_iTicks(init == eInitNow ? NowTicks() : 0) {}

    /// The time `ticks` 100 ns ticks after the epoch (before it when negative).
    static constexpr KRGenTime FromTicks(std::int64_t ticks) noexcept {
        KRGenTime t(eInitNull);
        t.m_iTicks = ticks;
        return t;
    }

    /// The ticks since the epoch.
    constexpr std::int64_t GetTicks() const noexcept { return m_iTicks; }

    /// Strict order of the ticks.
    constexpr bool Less(const KRGenTime& other) const noexcept { return m_iTicks < other.m_iTicks; }

private:
    KRGEN_API static std::int64_t NowTicks() noexcept;

    std::int64_t m_iTicks;
};

/// A signed duration in 100 ns ticks; default-constructed it is zero.
class KRGenTimeDiff {
public:
    /// The zero duration.
    constexpr KRGenTimeDiff() noexcept = default;

    /// The duration of `ticks` 100 ns ticks.
    static constexpr KRGenTimeDiff FromTicks(std::int64_t ticks) noexcept {
        KRGenTimeDiff d;
        d.m_iTicks = ticks;
        return d;
    }

    /// The ticks of the duration.
    constexpr std::int64_t GetTimeDiff() const noexcept { return m_iTicks; }

private:
    std::int64_t m_iTicks = 0;
};

#endif  // KRGEN_TIME_H_
