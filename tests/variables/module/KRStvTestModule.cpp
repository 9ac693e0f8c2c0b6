// A module that contributes system variable kinds through static registrars, as a module of
// the application suite does: loading it registers them, unloading it removes them.
#include "KRStvTestModule.h"

#include "KRStvStorageVariablesFactory.h"

namespace {

// Makes its variables invisible whatever it was built with, to show that its Create runs.
class HiddenCreator : public KRStvSystemVariableCreator {
public:
    using KRStvSystemVariableCreator::KRStvSystemVariableCreator;

protected:
    KRStvSystemVariable* Create(const Stv::Properties& properties) const override {
        return new KRStvSystemVariable(m_eTypeSysv, properties, false);
    }
};

const KRStvSystemVariableRegistrar s_plainRegistrar(
    KRStvSystemVariableCreator(static_cast<Stv::ETypeSysv>(TestModule::kPlainType),
                               TestModule::kNameTextId, TestModule::kDescriptionTextId,
                               static_cast<Stv::EScope>(1), Stv::eVtDouble, false, false, true));

const KRStvSystemVariableRegistrar s_derivedRegistrar(
    HiddenCreator(static_cast<Stv::ETypeSysv>(TestModule::kDerivedType), TestModule::kNameTextId, 0,
                  static_cast<Stv::EScope>(1), Stv::eVtInt, true, true, true));

}  // namespace
