/// @file
/// Value container: value payloads (KRStvValueData) held by value under handles issued from 0
/// upward, -1 being the invalid handle. Not safe for concurrent use, not even of const operations.
#ifndef KRSTV_VALUECONTAINER_H_
#define KRSTV_VALUECONTAINER_H_

#include "KRGenHandleMap.h"
#include "KRStvExport.h"
#include "KRStvValue.h"

#include <cstdint>
#include <map>

/// The value map: the handle map over payloads held by value in a std::map.
using KRStvValueMap =
    KRGenHmHandleMap<std::int32_t, KRStvValueData, std::map<std::int32_t, KRStvValueData>,
                     KRGenHmDelete<KRStvValueData>, KRGenHmHandleGeneratorTidy<std::int32_t>>;

/// @cond KRSTV_INSTANTIATIONS
// Built once, in the library.
extern template class KRSTV_API
    KRGenHmHandleMap<std::int32_t, KRStvValueData, std::map<std::int32_t, KRStvValueData>,
                     KRGenHmDelete<KRStvValueData>, KRGenHmHandleGeneratorTidy<std::int32_t>>;
/// @endcond

/// The value map with invalid handle -1, default handle 0 and the empty payload as default
/// element; handles once issued are not issued again.
class KRSTV_API KRStvValueContainer : public KRStvValueMap {
public:
    /// An empty container: handles from 0 upward, -1 invalid, the empty payload for absent
    /// handles.
    KRStvValueContainer();
    ~KRStvValueContainer() override;
};

#endif  // KRSTV_VALUECONTAINER_H_
