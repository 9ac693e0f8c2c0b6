/*
 * Pins down the contract of a factory template that maps keys to creator functions: Register adds
 * one, Create runs it with the creation arguments, Unregister removes it and GetIdentifiers lists
 * the keys in ascending order. Refusals show in return values: false for a duplicate key or an
 * empty creator, 0 for a key that is not there, a null pointer for an unknown key. Most cases use
 * a factory of raw int pointers, whose products belong to the caller and are freed by
 * CreatedValue. The last tests cover move-only types, copying, and a copy assignment that fails
 * halfway.
 */
#include "KRGenFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using IntFactory = KRGenFactory<int*, int>;

// Needed for deleting a class derived from the factory through a pointer to the factory.
static_assert(std::has_virtual_destructor_v<IntFactory>);
static_assert(std::is_same_v<IntFactory::Creator, std::function<int*()>>);

// A creator function that makes an int holding `value`.
IntFactory::Creator MakeInt(int value) {
    // The closure holds its own copy of the value, and each call allocates a new int for the
    // caller to delete.
    return [value] { return new int(value); };
}

// Runs the creator of `key` and returns what the product held (-1000 for a null product).
int CreatedValue(const IntFactory& factory, int key) {
    // Takes ownership, so the product is freed on return. No creator used with this function makes
    // -1000, so that result can only mean null.
    const std::unique_ptr<int> product(factory.Create(key));
    return product ? *product : -1000;
}

TEST(KRGenFactoryTest, EmptyFactoryCreatesNothing) {
    const IntFactory factory;
    EXPECT_TRUE(factory.GetIdentifiers().empty());
    for (const int key : {-1, 0, 1}) {
        EXPECT_EQ(factory.Create(key), nullptr) << "key " << key;
    }
}

TEST(KRGenFactoryTest, KeysAreListedAndFoundInSignedOrder) {
    IntFactory factory;
    for (const int key : {5, -1, 2}) {
        // Registered out of order, with ten times the key as the value: key 5 gives 50 and key -1
        // gives -10.
        EXPECT_TRUE(factory.Register(key, MakeInt(key * 10))) << "key " << key;
    }
    EXPECT_EQ(factory.GetIdentifiers(), (std::vector<int>{-1, 2, 5}));

    // The absent keys lie below, between and above the registered ones, so a lookup that settled
    // for a neighbouring key would show up.
    const struct {
        int key;
        int expected;
    } cases[] = {{-2, -1000}, {-1, -10}, {0, -1000}, {2, 20}, {3, -1000}, {5, 50}, {6, -1000}};
    for (const auto& c : cases) {
        EXPECT_EQ(CreatedValue(factory, c.key), c.expected) << "key " << c.key;
    }
}

TEST(KRGenFactoryTest, DuplicateKeyKeepsFirstCreatorAndDropsSecond) {
    IntFactory factory;
    ASSERT_TRUE(factory.Register(7, MakeInt(1)));

    // The dropped creator function is released, not kept anywhere.
    const auto witness = std::make_shared<int>(2);
    // The lambda's copy of the pointer raises the count to 2. It is back at 1 after the call only
    // if the factory kept no copy of the refused creator.
    EXPECT_FALSE(factory.Register(7, [witness] { return new int(*witness); }));
    EXPECT_EQ(witness.use_count(), 1);

    EXPECT_EQ(CreatedValue(factory, 7), 1);
    EXPECT_EQ(factory.GetIdentifiers(), std::vector<int>{7});
}

TEST(KRGenFactoryTest, EmptyCreatorIsRefused) {
    IntFactory factory;
    // Calling an empty std::function throws std::bad_function_call; refusing it here keeps that
    // out of Create.
    EXPECT_FALSE(factory.Register(1, IntFactory::Creator()));
    EXPECT_TRUE(factory.GetIdentifiers().empty());
    EXPECT_EQ(factory.Create(1), nullptr);
}

TEST(KRGenFactoryTest, UnregisterRemovesOnlyItsKey) {
    IntFactory factory;
    factory.Register(1, MakeInt(1));
    factory.Register(2, MakeInt(2));

    // Returns the number of entries removed, so repeating the call gives 0.
    EXPECT_EQ(factory.Unregister(1), 1u);
    EXPECT_EQ(factory.Unregister(1), 0u);
    EXPECT_EQ(factory.Unregister(3), 0u);
    EXPECT_EQ(factory.GetIdentifiers(), std::vector<int>{2});
    EXPECT_EQ(factory.Create(1), nullptr);

    // A key may be registered again once it is gone.
    EXPECT_TRUE(factory.Register(1, MakeInt(11)));
    EXPECT_EQ(CreatedValue(factory, 1), 11);
}

TEST(KRGenFactoryTest, CreationArgumentsReachTheCreator) {
    // The template arguments are the product, the key, and then the types of the arguments that
    // Create passes on.
    KRGenFactory<std::wstring, std::wstring, const std::wstring&, int> factory;
    factory.Register(L"repeat", [](const std::wstring& text, int count) {
        std::wstring result;
        for (int i = 0; i < count; ++i) {
            result += text;
        }
        return result;
    });
    factory.Register(L"count", [](const std::wstring& text, int count) {
        return std::to_wstring(text.size()) + L"/" + std::to_wstring(count);
    });

    // Sorted by key: "count" comes first although it was registered second.
    EXPECT_EQ(factory.GetIdentifiers(), (std::vector<std::wstring>{L"count", L"repeat"}));
    EXPECT_EQ(factory.Create(L"repeat", L"ab", 3), L"ababab");
    EXPECT_EQ(factory.Create(L"count", L"abc", 4), L"3/4");
    EXPECT_EQ(factory.Create(L"missing", L"abc", 4), L"");
}

TEST(KRGenFactoryTest, MoveOnlyProductsAndArguments) {
    KRGenFactory<std::unique_ptr<int>, int, std::unique_ptr<int>> factory;
    factory.Register(1, [](std::unique_ptr<int> value) {
        *value += 1;
        return value;
    });

    // Compiles only if the argument is moved all the way to the creator, as a unique_ptr cannot be
    // copied.
    const std::unique_ptr<int> product = factory.Create(1, std::make_unique<int>(41));
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(*product, 42);
    EXPECT_EQ(factory.Create(2, std::make_unique<int>(0)), nullptr);
}

TEST(KRGenFactoryTest, CopiesAreIndependent) {
    IntFactory original;
    original.Register(1, MakeInt(1));
    original.Register(2, MakeInt(2));

    IntFactory copy(original);
    copy.Unregister(1);
    EXPECT_EQ(original.GetIdentifiers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(CreatedValue(copy, 2), 2);

    IntFactory assigned;
    assigned.Register(9, MakeInt(9));
    // Assignment replaces and does not merge: key 9 is gone afterwards.
    assigned = original;
    EXPECT_EQ(assigned.GetIdentifiers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(CreatedValue(assigned, 1), 1);

    // Going through a reference makes this a self-assignment that compilers do not warn about as
    // they may for the plain form. The entries must survive it.
    IntFactory& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.GetIdentifiers(), (std::vector<int>{1, 2}));

    IntFactory moved(std::move(assigned));
    EXPECT_EQ(moved.GetIdentifiers(), (std::vector<int>{1, 2}));
}

// A creator whose copies fail once `failing` is set, as when memory runs out.
struct FragileCreator {
    // Shared by all copies, so the test can switch the failure on for a creator already stored in
    // a factory.
    std::shared_ptr<bool> failing;
    int value;

    FragileCreator(std::shared_ptr<bool> flag, int v) : failing(std::move(flag)), value(v) {}
    FragileCreator(const FragileCreator& other) : failing(other.failing), value(other.value) {
        if (*failing) {
            throw std::bad_alloc();
        }
    }
    // Declaring the copy constructor suppresses the implicit move; without this line a move would
    // fall back to the copy and could throw.
    FragileCreator(FragileCreator&&) noexcept = default;
    int* operator()() const { return new int(value); }
};

TEST(KRGenFactoryTest, FailedCopyAssignmentKeepsTheTarget) {
    const auto failing = std::make_shared<bool>(false);
    IntFactory source;
    source.Register(1, MakeInt(1));
    // Registered while copies still work. Key 1 copies without trouble and key 2 does not, so a
    // copy made in key order fails after it has begun.
    source.Register(2, FragileCreator(failing, 2));
    IntFactory target;
    target.Register(3, MakeInt(3));

    *failing = true;
    EXPECT_THROW(target = source, std::bad_alloc);
    *failing = false;

    // The target still has its own entry and nothing of the source, so the copy must be complete
    // before the target is changed.
    EXPECT_EQ(target.GetIdentifiers(), std::vector<int>{3});
    EXPECT_EQ(CreatedValue(target, 3), 3);
}

}  // namespace
