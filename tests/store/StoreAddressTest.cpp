// SPDX-License-Identifier: MIT
#include "StoreAddress.h"

#include <gtest/gtest.h>

using namespace morlith;

TEST(StoreAddress, TheOptionWinsOverTheEnvironmentAndNeitherMeansFiles)
{
    TStoreAddress address;
    TFailure failure;
    ASSERT_TRUE(ResolveStoreAddress("postgresql://a@one/x", "postgresql://b@two/y", address, failure)) << failure;
    EXPECT_EQ(address.Uri, "postgresql://a@one/x");
    ASSERT_TRUE(ResolveStoreAddress("", "postgresql://b@two/y", address, failure)) << failure;
    EXPECT_EQ(address.Display, "b@two/y");
    EXPECT_FALSE(ResolveStoreAddress("", "", address, failure));
    EXPECT_FALSE(failure.Failed());
    EXPECT_TRUE(address.Uri.empty());
}

TEST(StoreAddress, ShowsTheStoreWithoutItsAddressText)
{
    const struct {
        const char *Uri;
        const char *Display;
    } rows[] = {
        {"postgresql://line@db.example:5433/factory", "line@db.example:5433/factory"},
        {"postgres://db.example/factory?sslmode=verify-full", "db.example/factory"},
        {"postgresql:///factory?host=/run/postgresql", "/run/postgresql/factory"},
        {"postgresql://", "local socket"},
    };
    for (const auto &row : rows) {
        TStoreAddress address;
        TFailure failure;
        ASSERT_TRUE(ResolveStoreAddress(row.Uri, "", address, failure)) << row.Uri << ": " << failure;
        EXPECT_EQ(address.Display, row.Display) << row.Uri;
    }
}

TEST(StoreAddress, RefusesPasswordsAndOtherAddressesWithoutRepeatingThem)
{
    const char *const refused[] = {
        "postgresql://line:s3cr3tpw@db.example/factory",
        // libpq's own message on a bad escape would repeat the text around it.
        "postgresql://line:s3cr3tpw%zz@db.example/factory",
        "postgresql://line@db.example/factory?password=s3cr3tpw",
        "postgresql://line@db.example/factory?sslmode=require&sslpassword=s3cr3tpw",
        "postgresql://line@db.example/factory?pass%77ord=s3cr3tpw",
        "host=db.example password=s3cr3tpw",
        "mysql://line@db.example/factory",
        "postgresql://line@db.example/factory?nosuchoption=s3cr3tpw",
    };
    for (const char *uri : refused) {
        for (const bool fromVariable : {false, true}) {
            TStoreAddress address;
            TFailure failure;
            EXPECT_FALSE(fromVariable ? ResolveStoreAddress("", uri, address, failure)
                                      : ResolveStoreAddress(uri, "", address, failure))
                << uri;
            EXPECT_EQ(failure.Kind, TFailureKind::fkRefusedInput) << uri;
            EXPECT_EQ(failure.Message().find("s3cr3tpw"), std::string::npos) << failure.Message();
            EXPECT_NE(failure.Message().find(fromVariable ? "MORLITH_STORE" : "--store"), std::string::npos)
                << failure.Message();
            EXPECT_TRUE(address.Uri.empty());
        }
    }
}
