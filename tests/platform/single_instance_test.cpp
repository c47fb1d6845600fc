#include "platform/single_instance.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    QTemporaryDir dir;
    const QString lock = dir.path() + "/prog/kovcall.lock";
    auto first = std::make_unique<platform::SingleInstance>(lock);
    ASSERT_TRUE(first->acquire());
    platform::SingleInstance second(lock);
    EXPECT_FALSE(second.acquire());
    first.reset();
    platform::SingleInstance third(lock);
    EXPECT_TRUE(third.acquire());
}
