/// @file
/// Number formatter of the general support library: display texts of doubles with a
/// precision and notation. Stateless; may be used on several threads at once.
#ifndef KRGEN_STRINGFORMATTER_H_
#define KRGEN_STRINGFORMATTER_H_

#include "KRGenExport.h"

#include <boost/logic/tribool.hpp>

#include <string>

/// Writes doubles for display.
class KRGEN_API KRGenStringFormatter {
public:
    /// A formatter; it keeps no state.
    KRGenStringFormatter() = default;

    /// `scientific` false: fixed notation with `precision` decimals ("3.14"); true: scientific
    /// with `precision` mantissa decimals ("3.14e+00"); indeterminate: the canonical shortest
    /// text. The precision is clamped to 0..99; the decimal mark is always '.'; non-finite
    /// values are "nan", "inf", "-inf".
    std::wstring Format2String(double value, int precision, boost::logic::tribool scientific) const;
};

#endif  // KRGEN_STRINGFORMATTER_H_
