/*
 * Exercises the process-wide registry that maps system variable types to creators, and the
 * functions that build the other kinds directly. A Registrar enters a copy of a creator when
 * constructed and removes its type when destroyed, so the lifetime of the registrars decides what
 * is registered. The factory's static functions list the types or turn the creators into new
 * objects owned by the caller, looking up texts through Txts at that moment. Registry and texts
 * outlive a single test, so the fixture demands an empty registry before and after and removes the
 * texts. Two tests go further: one loads a module with registrars of its own, another races the
 * first calls of Instance in a fresh process.
 */
#include "KRStvProperties.h"
#include "KRStvStorageVariable.h"
#include "KRStvStorageVariablesFactory.h"
#include "KRStvTestModule.h"
#include "Txts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using Factory = KRStvStorageVariablesFactory;
using Registrar = KRStvSystemVariableRegistrar;
using VariablePtr = std::unique_ptr<KRStvStorageVariable>;

static_assert(!std::is_copy_assignable_v<KRStvSystemVariableCreator>);
// Registering stores a copy of the creator, so creators have to be copyable.
static_assert(std::is_copy_constructible_v<KRStvSystemVariableCreator>);
// A registrar's destructor removes its type from the registry. A copied registrar would remove it
// as soon as the first of the two was destroyed.
static_assert(!std::is_copy_constructible_v<Registrar>);
static_assert(!std::is_copy_assignable_v<Registrar>);

// Lets the tests use arbitrary numbers as types, negative ones and the limits of int included.
Stv::ETypeSysv Type(std::int32_t value) {
    return static_cast<Stv::ETypeSysv>(value);
}

const Stv::EScope kScope = static_cast<Stv::EScope>(1);

// A complete definition named `name`, with update mode 3.
Stv::Properties Template(const std::wstring& name) {
    // This short constructor takes no unit or notation. The trailing flags are editable and other
    // value allowed.
    return Stv::Properties(name, name + L" described", kScope, Stv::eVtDouble, true, false);
}

// Without text identifiers the created variable takes name and description from the template, so a
// test can tell by name which creator served it. The final argument makes the variable visible.
KRStvSystemVariableCreator NamedCreator(std::int32_t type, const std::wstring& name) {
    return KRStvSystemVariableCreator(Type(type), Template(name), true);
}

// Owns what CreateAllSystemVariables returns.
std::vector<std::unique_ptr<KRStvSystemVariable>> CreateAll() {
    std::vector<std::unique_ptr<KRStvSystemVariable>> owned;
    for (KRStvSystemVariable* variable : Factory::CreateAllSystemVariables()) {
        // Wrapping the raw pointers lets a failed ASSERT leave the test early without leaking the
        // variables.
        owned.emplace_back(variable);
    }
    return owned;
}

std::unique_ptr<KRStvSystemVariable> CreateOne(std::int32_t type) {
    // A null result for an unregistered type becomes an empty pointer, which the tests compare
    // with nullptr.
    return std::unique_ptr<KRStvSystemVariable>(Factory::CreateSystemVariable(Type(type)));
}

// A system variable subclass that counts its live objects.
class CountedVariable : public KRStvSystemVariable {
public:
    CountedVariable(Stv::ETypeSysv type, const Stv::Properties& properties, bool visible)
        : KRStvSystemVariable(type, properties, visible) {
        ++ms_iLive;
    }
    // Copies must be counted too: the implicit copy constructor would not add one, yet the
    // destructor would still subtract it and the total would drift below zero.
    CountedVariable(const CountedVariable& other) : KRStvSystemVariable(other) { ++ms_iLive; }
    ~CountedVariable() override { --ms_iLive; }

    // Shared by all tests of the process, so a test that makes counted objects must bring the
    // number back to 0.
    static inline int ms_iLive = 0;
};

// A creator of its own class: makes CountedVariable objects.
class CountingCreator : public KRStvSystemVariableCreator {
public:
    using KRStvSystemVariableCreator::KRStvSystemVariableCreator;

protected:
    // The properties passed in already hold the final texts, while type and visibility come from
    // the creator's own members. The caller takes ownership of the new object.
    KRStvSystemVariable* Create(const Stv::Properties& properties) const override {
        return new CountedVariable(m_eTypeSysv, properties, m_bVisible);
    }
};

// A creator whose creations run out of memory.
class ExhaustedCreator : public KRStvSystemVariableCreator {
public:
    using KRStvSystemVariableCreator::KRStvSystemVariableCreator;

protected:
    KRStvSystemVariable* Create(const Stv::Properties&) const override { throw std::bad_alloc(); }
};

// A creator whose copies run out of memory once `*failing` is set.
class FragileCreator : public KRStvSystemVariableCreator {
public:
    // Holds a pointer and not a value, so that copies see the flag change later. The flag must
    // outlive the creator and its copies.
    FragileCreator(std::int32_t type, const bool* failing)
        : KRStvSystemVariableCreator(Type(type), Template(L"fragile"), true), m_failing(failing) {}
    FragileCreator(const FragileCreator& other)
        : KRStvSystemVariableCreator(other), m_failing(other.m_failing) {
        // Thrown once the base part exists, so the language destroys that part while unwinding; no
        // finished copy is left behind. The constructor above does not look at the flag, so
        // creators can always be built directly.
        if (*m_failing) {
            throw std::bad_alloc();
        }
    }

private:
    const bool* m_failing;
};

// The registry is process-wide: every test starts and must end with it empty. Text
// identifiers a test uses are removed again afterwards.
class KRStvStorageVariablesFactoryTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, so a test does not run against leftovers; TearDown
    // still runs.
    void SetUp() override { ASSERT_TRUE(Factory::GetAllIdentifiers().empty()); }

    void TearDown() override {
        // Registrars that are locals of the test body are already destroyed at this point, so
        // whatever is left was not cleaned up by its own test.
        const std::vector<Stv::ETypeSysv> left = Factory::GetAllIdentifiers();
        EXPECT_TRUE(left.empty()) << left.size() << " types left registered";
        for (const Stv::ETypeSysv type : left) {
            // Clearing the leftovers after reporting them keeps one failing test from failing the
            // ones that follow.
            Factory::Unregister(type);
        }
        for (const unsigned id : m_textIds) {
            // An identifier set twice is in the list twice, and a test may already have removed
            // its text, so this can run for a text that is gone.
            Txts::RemoveString(id);
        }
    }

    void SetText(unsigned id, const std::wstring& text) {
        // Recorded before the text is stored, so no text can exist without being on the clean-up
        // list.
        m_textIds.push_back(id);
        Txts::SetString(id, text);
    }

private:
    std::vector<unsigned> m_textIds;
};

TEST_F(KRStvStorageVariablesFactoryTest, EmptyRegistryCreatesNothing) {
    EXPECT_TRUE(Factory::GetAllIdentifiers().empty());
    EXPECT_TRUE(Factory::CreateAllSystemVariables().empty());
    // Covers both limits of the range and the values around zero. An unknown type is an ordinary
    // answer, null or false, and not an error.
    for (const std::int32_t type : {INT_MIN, -1, 0, 1, INT_MAX}) {
        EXPECT_EQ(Factory::CreateSystemVariable(Type(type)), nullptr) << "type " << type;
        EXPECT_FALSE(Factory::Unregister(Type(type))) << "type " << type;
    }
}

TEST_F(KRStvStorageVariablesFactoryTest, InstanceIsOneObject) {
    EXPECT_NE(Factory::Instance(), nullptr);
    EXPECT_EQ(Factory::Instance(), Factory::Instance());
}

TEST_F(KRStvStorageVariablesFactoryTest, TypesAreListedAndCreatedInSignedOrder) {
    // Registered as 5, -1, 2 and expected back as -1, 2, 5. Registration order would give a
    // different list, and an unsigned comparison would put -1 last.
    const Registrar five(NamedCreator(5, L"five"));
    const Registrar minusOne(NamedCreator(-1, L"minus one"));
    const Registrar two(NamedCreator(2, L"two"));
    EXPECT_EQ(five.GetTypeSysv(), Type(5));

    EXPECT_EQ(Factory::GetAllIdentifiers(), (std::vector{Type(-1), Type(2), Type(5)}));

    const auto all = CreateAll();
    const struct {
        std::int32_t type;
        const wchar_t* name;
    } expected[] = {{-1, L"minus one"}, {2, L"two"}, {5, L"five"}};
    // Has to stop the test on a mismatch, because the loop indexes expected by positions of all.
    ASSERT_EQ(all.size(), std::size(expected));
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_NE(all[i], nullptr) << "position " << i;
        EXPECT_EQ(all[i]->GetTypeSysv(), Type(expected[i].type)) << "position " << i;
        EXPECT_EQ(all[i]->GetName(), expected[i].name) << "position " << i;
    }

    // Type 0 lies between registered types without being one itself; the lookup must match exactly
    // and not settle for a neighbour.
    EXPECT_EQ(CreateOne(0), nullptr);
    EXPECT_EQ(CreateOne(2)->GetName(), L"two");
}

TEST_F(KRStvStorageVariablesFactoryTest, FirstRegistrarOfATypeServesAndSecondRemovesIt) {
    // An optional lets the test destroy a registrar at a chosen point instead of at the end of the
    // scope. It is built in place because registrars cannot be copied.
    std::optional<Registrar> first(std::in_place, NamedCreator(7, L"first"));
    const Registrar other(NamedCreator(8, L"other"));
    // Type 7 is taken, so this creator is not entered: type 7 is listed once and keeps producing
    // the name first.
    std::optional<Registrar> second(std::in_place, NamedCreator(7, L"second"));

    EXPECT_EQ(Factory::GetAllIdentifiers(), (std::vector{Type(7), Type(8)}));
    EXPECT_EQ(CreateOne(7)->GetName(), L"first");
    EXPECT_EQ(CreateOne(7)->GetName(), L"first");

    // The second registrar's creator was dropped, yet it takes the type's entry with it.
    second.reset();
    // Removal goes by type and not by creator, so of two registrars for one type the first to be
    // destroyed ends it for both.
    EXPECT_EQ(Factory::GetAllIdentifiers(), std::vector{Type(8)});
    EXPECT_EQ(CreateOne(7), nullptr);

    // Destroying the first removes nothing more.
    first.reset();
    EXPECT_EQ(Factory::GetAllIdentifiers(), std::vector{Type(8)});

    // The type is free to be registered again.
    const Registrar third(NamedCreator(7, L"third"));
    EXPECT_EQ(CreateOne(7)->GetName(), L"third");
}

TEST_F(KRStvStorageVariablesFactoryTest, UnregisterSucceedsOnce) {
    const Registrar registrar(NamedCreator(3, L"three"));
    // True means that an entry was removed. The second call finds none and returns false.
    EXPECT_TRUE(Factory::Unregister(Type(3)));
    EXPECT_FALSE(Factory::Unregister(Type(3)));
    EXPECT_EQ(CreateOne(3), nullptr);
}  // the registrar's destructor then finds nothing to remove

TEST_F(KRStvStorageVariablesFactoryTest, CreatedVariablesCarryTheCreatorsSettings) {
    // A scope other than kScope, so the checks show that the creator's own argument gets through.
    const Stv::EScope scope = static_cast<Stv::EScope>(2);
    // The two zeros are the identifiers for name and description. The closing flags are editable,
    // other value allowed and visible, so false, true, false yields a hidden, read-only variable
    // that accepts other values.
    const Registrar withNotation(KRStvSystemVariableCreator(
        Type(1), 0, 0, scope, Stv::eVtTime, L"s", Stv::Notation(L"HH:mm"), false, true, false));
    const Registrar plain(
        KRStvSystemVariableCreator(Type(2), 0, 0, scope, Stv::eVtDuration, true, false, true));
    // Predefinition type and range travel through a template, since neither constructor form used
    // above has a parameter for them.
    Stv::Properties hidden = Template(L"hidden");
    hidden.m_ePredefType = Stv::ePredefTypeRange;
    hidden.m_range = Stv::Range(1.0, 2.0);
    const Registrar fromTemplate(KRStvSystemVariableCreator(Type(3), hidden, false));

    const auto all = CreateAll();
    // The indexing below needs exactly three entries. Because they come in ascending type order,
    // all[0] is type 1, all[1] is type 2 and all[2] is type 3.
    ASSERT_EQ(all.size(), 3u);
    for (const auto& variable : all) {
        ASSERT_NE(variable, nullptr);
        // The template for type 3 was made with the default update mode, so the system mode has to
        // come from constructing the system variable.
        EXPECT_EQ(variable->GetValueUpdate(), Stv::eValueUpdateSystem)
            << "type " << variable->GetTypeSysv();
    }

    const KRStvSystemVariable& first = *all[0];
    EXPECT_EQ(first.GetTypeSysv(), Type(1));
    EXPECT_FALSE(first.IsVisible());
    EXPECT_EQ(first.GetScope(), scope);
    EXPECT_EQ(first.GetValueType(), Stv::eVtTime);
    EXPECT_EQ(first.GetValueUnit(), L"s");
    EXPECT_EQ(first.GetFormat(), L"HH:mm");
    EXPECT_FALSE(first.IsEditable());
    EXPECT_TRUE(first.IsOtherValueAllowed());
    EXPECT_EQ(first.GetPredefinitionType(), Stv::ePredefTypeNone);

    // The short form takes the unit and the format that the definition's own constructor
    // gives this value type.
    const Stv::Properties reference(L"", L"", scope, Stv::eVtDuration, true, false);
    const KRStvSystemVariable& second = *all[1];
    EXPECT_EQ(second.GetTypeSysv(), Type(2));
    EXPECT_TRUE(second.IsVisible());
    EXPECT_EQ(second.GetValueType(), Stv::eVtDuration);
    EXPECT_EQ(second.GetValueUnit(), L"");
    EXPECT_EQ(second.GetFormat(), reference.m_notation.m_strFormat);
    // Without a notation argument the precision of this value type is -1.
    EXPECT_EQ(second.GetPrecision(), -1);
    EXPECT_TRUE(second.IsEditable());
    EXPECT_FALSE(second.IsOtherValueAllowed());

    const KRStvSystemVariable& third = *all[2];
    EXPECT_EQ(third.GetTypeSysv(), Type(3));
    EXPECT_FALSE(third.IsVisible());
    EXPECT_EQ(third.GetPredefinitionType(), Stv::ePredefTypeRange);
    EXPECT_EQ(third.GetRange().m_dMax, 2.0);
}

TEST_F(KRStvStorageVariablesFactoryTest, TextIdentifierZeroKeepsTheTemplateTexts) {
    // A text stored under 0 would show up if identifier 0 were ever looked up.
    SetText(0, L"looked up");
    const Registrar fromTemplate(NamedCreator(1, L"template"));
    const Registrar longForm(KRStvSystemVariableCreator(Type(2), 0, 0, kScope, Stv::eVtString, L"",
                                                        Stv::Notation(), true, true, true));
    const Registrar shortForm(
        KRStvSystemVariableCreator(Type(3), 0, 0, kScope, Stv::eVtString, true, true, true));

    // Type 1 has a template whose texts survive. The creators of types 2 and 3 were given no texts
    // at all, so identifier 0 leaves theirs empty.
    const struct {
        std::int32_t type;
        const wchar_t* name;
        const wchar_t* description;
    } cases[] = {{1, L"template", L"template described"}, {2, L"", L""}, {3, L"", L""}};
    for (const auto& c : cases) {
        const auto variable = CreateOne(c.type);
        ASSERT_NE(variable, nullptr) << "type " << c.type;
        EXPECT_EQ(variable->GetName(), c.name) << "type " << c.type;
        EXPECT_EQ(variable->GetDescription(), c.description) << "type " << c.type;
    }
}

TEST_F(KRStvStorageVariablesFactoryTest, TextsAreLookedUpOnEveryCreation) {
    // Registered before any text exists: nothing is looked up at registration.
    const Registrar both(
        KRStvSystemVariableCreator(Type(1), 901, 902, kScope, Stv::eVtDouble, true, false, true));
    // Mixes both rules in one creator: the name is looked up under 901, while identifier 0 leaves
    // the description empty.
    const Registrar nameOnly(KRStvSystemVariableCreator(
        Type(2), 901, 0, kScope, Stv::eVtDouble, L"rpm", Stv::Notation(), true, false, true));
    SetText(901, L"Speed");
    SetText(902, L"Speed of the spindle");

    const auto before = CreateOne(1);
    EXPECT_EQ(before->GetName(), L"Speed");
    EXPECT_EQ(before->GetDescription(), L"Speed of the spindle");

    // The creator is not registered again. Only the stored texts change, and the next creation
    // must pick that up.
    SetText(901, L"Drehzahl");
    Txts::RemoveString(902);
    const auto after = CreateOne(1);
    EXPECT_EQ(after->GetName(), L"Drehzahl");
    EXPECT_EQ(after->GetDescription(), L"");  // the empty answer is used as it is

    EXPECT_NE(before.get(), after.get());
    // A variable keeps the texts it was created with; changing the table afterwards does not reach
    // it.
    EXPECT_EQ(before->GetName(), L"Speed");

    const auto mixed = CreateOne(2);
    EXPECT_EQ(mixed->GetName(), L"Drehzahl");
    EXPECT_EQ(mixed->GetDescription(), L"");
    EXPECT_EQ(mixed->GetValueUnit(), L"rpm");
}

TEST_F(KRStvStorageVariablesFactoryTest, EveryCreationIsANewObject) {
    const Registrar registrar(NamedCreator(4, L"four"));
    const auto a = CreateOne(4);
    const auto b = CreateOne(4);
    const auto all = CreateAll();
    ASSERT_EQ(all.size(), 1u);
    // All three objects are alive at the same time, so different addresses prove separate objects.
    // After a deletion an address could be reused.
    EXPECT_NE(a.get(), b.get());
    EXPECT_NE(a.get(), all[0].get());
    EXPECT_NE(b.get(), all[0].get());

    // Objects are independent of each other and of the template.
    a->SetName(L"changed");
    EXPECT_EQ(b->GetName(), L"four");
    // A fresh creation after the renaming shows that the template held by the registry did not
    // change either.
    EXPECT_EQ(CreateOne(4)->GetName(), L"four");
}

TEST_F(KRStvStorageVariablesFactoryTest, DerivedCreatorStaysInForceThroughTheRegistrar) {
    SetText(911, L"counted");
    {
        // The creator is a temporary that is gone after this statement, so the registry needs a
        // copy with its full class. A copy cut down to the base would produce a plain
        // KRStvSystemVariable and the cast below would give null.
        const Registrar registrar(
            CountingCreator(Type(6), 911, 0, kScope, Stv::eVtInt, true, false, false));
        const auto variable = CreateOne(6);
        ASSERT_NE(dynamic_cast<CountedVariable*>(variable.get()), nullptr);
        // Exactly one live object: creation left no second counted object behind.
        EXPECT_EQ(CountedVariable::ms_iLive, 1);
        EXPECT_EQ(variable->GetName(), L"counted");  // texts are filled in before Create
        EXPECT_EQ(variable->GetTypeSysv(), Type(6));
        EXPECT_FALSE(variable->IsVisible());
        EXPECT_EQ(variable->GetValueUpdate(), Stv::eValueUpdateSystem);
    }
    EXPECT_EQ(CountedVariable::ms_iLive, 0);
}

TEST_F(KRStvStorageVariablesFactoryTest, DirectCreatorsPassTheirArgumentsThrough) {
    // Built with editable false and other value allowed true, the opposite of Template, so swapped
    // or defaulted flags would be noticed.
    const Stv::Properties properties(L"level", L"fill level", kScope, Stv::eVtInt, false, true);

    const VariablePtr udv(Factory::CreateUserDefinedVariable(properties));
    ASSERT_NE(dynamic_cast<KRStvUserDefinedVariable*>(udv.get()), nullptr);
    EXPECT_EQ(udv->GetName(), L"level");
    EXPECT_EQ(udv->GetDescription(), L"fill level");
    EXPECT_EQ(udv->GetValueType(), Stv::eVtInt);
    EXPECT_EQ(udv->GetValueUpdate(), Stv::eValueUpdateDefault);
    EXPECT_FALSE(udv->IsEditable());
    EXPECT_TRUE(udv->IsOtherValueAllowed());

    const std::unique_ptr<KRStvStreamVariable> stream(
        Factory::CreateStreamVariable(static_cast<Stv::EStrvType>(7), properties));
    ASSERT_NE(stream, nullptr);
    // The number 7 is handed on unchecked, and the null cast below shows that the object is a
    // plain stream variable.
    EXPECT_EQ(stream->GetStrvType(), static_cast<Stv::EStrvType>(7));
    EXPECT_EQ(stream->GetName(), L"level");
    EXPECT_EQ(dynamic_cast<KRStvPhysStreamVariable*>(stream.get()), nullptr);

    const std::unique_ptr<KRStvPhysStreamVariable> phys(
        Factory::CreatePhysStreamVariable(L"pressure", L"bar", properties));
    ASSERT_NE(phys, nullptr);
    EXPECT_EQ(phys->GetPhysType(), L"pressure");
    EXPECT_EQ(phys->GetPhysUnit(), L"bar");
    EXPECT_EQ(phys->GetStrvType(), Stv::eStrvTypePhys);
    EXPECT_EQ(phys->GetDescription(), L"fill level");

    // Definitions are not validated.
    const VariablePtr invalid(Factory::CreateUserDefinedVariable(Stv::Properties()));
    // An invalid definition still yields an object, so callers who need a valid one have to ask
    // IsValid themselves.
    ASSERT_NE(invalid, nullptr);
    EXPECT_FALSE(invalid->IsValid());
    EXPECT_NE(invalid.get(), udv.get());
}

TEST_F(KRStvStorageVariablesFactoryTest, FailedCopyOfACreatorRegistersNothing) {
    bool failing = false;
    const Registrar kept(NamedCreator(1, L"kept"));
    // Both creators are built while the flag is off. It is switched on only for the registrars, so
    // the copying done there is what fails.
    const FragileCreator newType(2, &failing);
    const FragileCreator takenType(1, &failing);

    failing = true;
    EXPECT_THROW(Registrar registrar(newType), std::bad_alloc);
    // The throw shows that a copy is attempted even though type 1 is taken and the copy would have
    // been dropped.
    EXPECT_THROW(Registrar registrar(takenType), std::bad_alloc);
    failing = false;

    // No registrar came to be, so none removed the entry of type 1 either.
    EXPECT_EQ(Factory::GetAllIdentifiers(), std::vector{Type(1)});
    EXPECT_EQ(CreateOne(1)->GetName(), L"kept");
}

TEST_F(KRStvStorageVariablesFactoryTest, ExhaustedMemoryDuringCreateAllReleasesTheRest) {
    // The types are numbered so that, in ascending order, one creation succeeds before type 2
    // throws. That gives CreateAllSystemVariables an object it must release.
    const Registrar before(CountingCreator(Type(1), Template(L"before"), true));
    const Registrar failing(ExhaustedCreator(Type(2), Template(L"failing"), true));
    const Registrar after(CountingCreator(Type(3), Template(L"after"), true));

    EXPECT_THROW(Factory::CreateAllSystemVariables(), std::bad_alloc);
    // The caller receives no list when the call throws, so a count above 0 would mean an object
    // nobody can delete.
    EXPECT_EQ(CountedVariable::ms_iLive, 0);
    EXPECT_THROW(Factory::CreateSystemVariable(Type(2)), std::bad_alloc);
    // Failed creations leave the registry as it was, with all three types still in it.
    EXPECT_EQ(Factory::GetAllIdentifiers().size(), 3u);
}

TEST_F(KRStvStorageVariablesFactoryTest, CopiesTakeTheWholeRegistry) {
    const Registrar registrar(NamedCreator(1, L"one"));

    // The destructor is private; the copy lives in storage of its own and is emptied before
    // that storage goes, so that it holds nothing then.
    alignas(Factory) unsigned char storage[sizeof(Factory)];
    // A local Factory would not compile, as its destructor is not accessible here. Placement new
    // builds the copy in raw bytes, for which no destructor runs; alignas gives those bytes the
    // alignment the class needs.
    Factory* const copy = ::new (storage) Factory(*Factory::Instance());

    // With the entry removed from the instance, type 1 survives only in the copy. Assigning it
    // back must restore an entry that can still create variables.
    ASSERT_TRUE(Factory::Unregister(Type(1)));
    *Factory::Instance() = *copy;
    EXPECT_EQ(Factory::GetAllIdentifiers(), std::vector{Type(1)});
    EXPECT_EQ(CreateOne(1)->GetName(), L"one");

    Factory& self = *Factory::Instance();
    // Self-assignment has to keep the entries: clearing the target before copying would clear the
    // source as well.
    self = *Factory::Instance();
    EXPECT_EQ(Factory::GetAllIdentifiers(), std::vector{Type(1)});

    // Emptying the instance first lets the assignment below empty the copy in turn, which releases
    // what the copy held. The registrar then finds nothing to remove.
    ASSERT_TRUE(Factory::Unregister(Type(1)));
    *copy = *Factory::Instance();
}

// Loading a module runs its static registrars, unloading it runs their destructors.
TEST_F(KRStvStorageVariablesFactoryTest, ModuleContributesItsTypesWhileLoaded) {
    SetText(TestModule::kNameTextId, L"from the module");
    SetText(TestModule::kDescriptionTextId, L"module description");

#if defined(_WIN32)
    const HMODULE module = LoadLibraryW(KRSTV_TEST_MODULE_PATH);
    ASSERT_NE(module, nullptr) << "LoadLibraryW failed with error " << GetLastError();
#else
    // RTLD_NOW resolves symbols at load time, so a missing one is reported here and not at some
    // later call. RTLD_LOCAL keeps the module's symbols out of the lookup for libraries loaded
    // later.
    void* const module = dlopen(KRSTV_TEST_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
#endif
    // An exact list works because the registry was empty before loading. It also needs kPlainType
    // to be the smaller number, since types are listed in ascending order.
    EXPECT_EQ(Factory::GetAllIdentifiers(),
              (std::vector{Type(TestModule::kPlainType), Type(TestModule::kDerivedType)}));
    {
        // The variables live in an inner block so that they are destroyed before the module is
        // unloaded; code or type data they need may belong to the module.
        const auto plain = CreateOne(TestModule::kPlainType);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->GetName(), L"from the module");
        EXPECT_EQ(plain->GetDescription(), L"module description");
        EXPECT_TRUE(plain->IsVisible());

        // The module's own creator class decides visibility.
        const auto derived = CreateOne(TestModule::kDerivedType);
        ASSERT_NE(derived, nullptr);
        EXPECT_EQ(derived->GetName(), L"from the module");
        EXPECT_EQ(derived->GetDescription(), L"");
        EXPECT_FALSE(derived->IsVisible());
    }
#if defined(_WIN32)
    ASSERT_TRUE(FreeLibrary(module)) << "FreeLibrary failed with error " << GetLastError();
#else
    ASSERT_EQ(dlclose(module), 0) << dlerror();
#endif

    // Unloading must have run the destructors of the module's registrars. An entry left behind
    // would refer to a creator whose code is no longer mapped.
    EXPECT_TRUE(Factory::GetAllIdentifiers().empty());
    EXPECT_EQ(CreateOne(TestModule::kPlainType), nullptr);
}

// Runs in a fresh process, where Instance has not been called yet.
int RaceFirstCalls() {
    constexpr int kThreads = 8;
    std::atomic<bool> go{false};
    // Sized before the threads start and not resized afterwards, so each thread can write its own
    // element without a lock.
    std::vector<Factory*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop goes on changing t. The flag and the
        // vector are captured by reference and outlive the threads, which are joined below.
        threads.emplace_back([&go, &seen, t] {
            // Threads that start early wait here until all are running or about to run, so the
            // calls of Instance overlap as much as possible.
            while (!go.load()) {
                std::this_thread::yield();
            }
            seen[t] = Factory::Instance();
        });
    }
    go = true;
    for (std::thread& thread : threads) {
        // Joining makes the writes to seen visible to this thread, so the results may be read only
        // after this loop.
        thread.join();
    }
    for (Factory* const instance : seen) {
        // The result tells the failures apart: 1 for a null or differing pointer, 2 for a registry
        // that is not empty, 0 for success.
        if (instance == nullptr || instance != seen[0]) {
            return 1;
        }
    }
    return Factory::GetAllIdentifiers().empty() ? 0 : 2;
}

TEST(KRStvStorageVariablesFactoryDeathTest, ConcurrentFirstCallsOfInstanceMeetOneObject) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A child that runs the binary anew has not called Instance yet, whereas a plain fork could
    // inherit an instance from an earlier test. The result of the race becomes the exit code that
    // is checked.
    EXPECT_EXIT(std::exit(RaceFirstCalls()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
