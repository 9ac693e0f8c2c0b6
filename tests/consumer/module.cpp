// A contributing module: registers one system variable kind while it is loaded.
#include <KRStvStorageVariablesFactory.h>

namespace {

const KRStvSystemVariableRegistrar s_kind(
    KRStvSystemVariableCreator(static_cast<Stv::ETypeSysv>(901), 0, 0, static_cast<Stv::EScope>(1),
                               Stv::eVtInt, true, true, true));

}  // namespace
