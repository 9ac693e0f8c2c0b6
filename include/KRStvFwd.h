/// @file
/// Forward declarations of the types that are passed around everywhere in the storage
/// variable library. Handles, key-mapping numbers and value keys are std::int32_t.
#ifndef KRSTV_FWD_H_
#define KRSTV_FWD_H_

#include <cstdint>

/// Definitions of storage variables: the records and enumerations of a variable's definition,
/// the value types and the "not set" texts.
namespace Stv {

enum EValueType : std::int32_t;
enum EScope : std::int32_t;
enum EValueUpdate : std::int32_t;
enum EPredefType : std::int32_t;
enum ETypeSysv : std::int32_t;
enum EStrvType : std::int32_t;

struct Notation;
struct Range;
struct Properties;

}  // namespace Stv

struct KRStvValueData;
class KRStvValue;
class KRStvValueConst;

class KRStvStorageVariable;
class KRStvUserDefinedVariable;
class KRStvSystemVariable;
class KRStvStreamVariable;
class KRStvPhysStreamVariable;
class KRStvVisitor;

#endif  // KRSTV_FWD_H_
