/*
 * Emits the container's handle map, constructor and destructor here.
 */
#include "KRStvValueContainer.h"

// The std::map keeps entries in ascending key order.
template class KRGenHmHandleMap<
    std::int32_t, KRStvValueData, std::map<std::int32_t, KRStvValueData>,
    KRGenHmDelete<KRStvValueData>, KRGenHmHandleGeneratorTidy<std::int32_t>>;

KRStvValueContainer::KRStvValueContainer() : KRStvValueMap(-1, 0, KRStvValueData()) {}

KRStvValueContainer::~KRStvValueContainer() = default;
