/// @file
/// Umbrella header of the storage variable library: every public header.
#ifndef KRSTV_H_
#define KRSTV_H_

#include "KRGenFactory.h"
#include "KRGenHandleMap.h"
#include "KRStvExport.h"
#include "KRStvFwd.h"
#include "KRStvKeyMapping.h"
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvStorageVariableContainer.h"
#include "KRStvStorageVariableInfo.h"
#include "KRStvStorageVariablesFactory.h"
#include "KRStvValue.h"
#include "KRStvValueChecker.h"
#include "KRStvValueContainer.h"
#include "KRStvValueFormatter.h"
#include "KRStvVersion.h"
#include "KRStvVisitor.h"

#endif  // KRSTV_H_
