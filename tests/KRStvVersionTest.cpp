// The version the library reports at run time: the one its headers name, in both spellings.
#include "KRStvVersion.h"

#include <gtest/gtest.h>

#include <string>

TEST(KRStvVersionTest, TheLibraryReportsTheVersionOfItsHeaders) {
    ASSERT_NE(KRStvGetVersion(), nullptr);
    EXPECT_EQ(std::string(KRStvGetVersion()), KRSTV_VERSION);
    EXPECT_EQ(std::string(KRStvGetVersion()), std::to_string(KRSTV_VERSION_MAJOR) + "." +
                                                  std::to_string(KRSTV_VERSION_MINOR) + "." +
                                                  std::to_string(KRSTV_VERSION_PATCH));
}
