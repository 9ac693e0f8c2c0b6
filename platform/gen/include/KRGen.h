/// @file
/// Umbrella header of the general support library stand-in.
#ifndef KRGEN_H_
#define KRGEN_H_

#include "KRGenConvert.h"
#include "KRGenExport.h"
#include "KRGenOsInfo.h"
#include "KRGenStringDefines.h"
#include "KRGenStringFormatter.h"
#include "KRGenTime.h"
#include "KRGenTimeStringFormatter.h"

#endif  // KRGEN_H_
