/*
 * Instantiates the vector of KRStvStorageVariableInfo explicitly, so its members are emitted here.
 */
#include "KRStvStorageVariableInfo.h"

template class std::vector<KRStvStorageVariableInfo>;
