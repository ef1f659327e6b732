// SPDX-License-Identifier: MIT
// The store's parts without a server: how an address is read, shown and refused (a password never
// repeated), and what reason each of the server's states and connection failures is given.

#include "StoreAddress.h"
#include "StoreFailure.h"

#include <gtest/gtest.h>

using namespace morlith;

namespace {

// An address from --store or MORLITH_STORE: how it is shown, or nullptr when it is refused.
struct TAddressRow {
    const char *Uri;
    const char *Display;
};

const TAddressRow kAddresses[] = {
    {"postgresql://line@db.example:5433/factory", "line@db.example:5433/factory"},
    {"postgres://db.example/factory?sslmode=verify-full", "db.example/factory"},
    {"postgresql:///factory?host=/run/postgresql", "/run/postgresql/factory"},
    {"postgresql://", "local socket"},
    {"postgresql://line:s3cr3tpw@db.example/factory", nullptr},
    // libpq's own message on a bad escape would repeat the text around it.
    {"postgresql://line:s3cr3tpw%zz@db.example/factory", nullptr},
    {"postgresql://line@db.example/factory?password=s3cr3tpw", nullptr},
    {"postgresql://line@db.example/factory?sslmode=require&sslpassword=s3cr3tpw", nullptr},
    {"postgresql://line@db.example/factory?pass%77ord=s3cr3tpw", nullptr},
    {"host=db.example password=s3cr3tpw", nullptr},
    {"mysql://line@db.example/factory", nullptr},
    {"postgresql://line@db.example/factory?nosuchoption=s3cr3tpw", nullptr},
};

// A failure the server or the library reports, and its reason: a state (SQLSTATE, `Flag` the
// connection lost) or a failed connection's message (`Flag` it reached the server, `Password` it
// asked for one).
struct TReasonRow {
    bool State;
    const char *Text;
    bool Flag;
    bool Password;
    const char *Reason;
};

const TReasonRow kReasons[] = {
    {true, "08006", false, false, kStoreUnreachable},
    {true, "57P01", false, false, kStoreUnreachable},
    {true, "57P03", false, false, kStoreUnreachable},
    {true, "57014", false, false, kStoreUnreachable},
    {true, "55P03", false, false, kStoreUnreachable},
    {true, "23505", true, false, kStoreUnreachable},
    {true, "", false, false, kStoreUnreachable},
    {true, "28P01", false, false, kStoreAuthentication},
    {true, "28000", false, false, kStoreAuthentication},
    {true, "42P01", false, false, kStoreSchema},
    {true, "3F000", false, false, kStoreSchema},
    {true, "42703", false, false, kStoreSchema},
    {true, "42883", false, false, kStoreSchema},
    {true, "42501", false, false, kStoreRefused},
    {true, "23505", false, false, kStoreRefused},
    {true, "53300", false, false, kStoreRefused},
    {false, "connection refused", false, false, kStoreUnreachable},
    {false, "anything", true, true, kStoreAuthentication},
    {false, "password authentication failed for user \"line\"", true, false, kStoreAuthentication},
    {false, "no pg_hba.conf entry for host \"10.0.0.7\"", true, false, kStoreAuthentication},
    {false, "role \"line\" does not exist", true, false, kStoreAuthentication},
    {false, "the database system is starting up", true, false, kStoreUnreachable},
    {false, "the database system is shutting down", true, false, kStoreUnreachable},
    {false, "database \"factory\" does not exist", true, false, kStoreRefused},
    {false, "sorry, too many clients already", true, false, kStoreRefused},
};

} // namespace

TEST(StoreAddress, IsShownWithoutItsTextOrRefusedWithoutRepeatingIt)
{
    for (const TAddressRow &row : kAddresses) {
        for (const bool fromVariable : {false, true}) {
            TStoreAddress address;
            TFailure failure;
            const bool read = fromVariable ? ResolveStoreAddress("", row.Uri, address, failure)
                                           : ResolveStoreAddress(row.Uri, "", address, failure);
            ASSERT_EQ(read, row.Display != nullptr) << row.Uri << ": " << failure;
            if (read) {
                EXPECT_EQ(address.Display, row.Display) << row.Uri;
                continue;
            }
            EXPECT_EQ(failure.Kind, TFailureKind::fkRefusedInput) << row.Uri;
            EXPECT_EQ(failure.Message().find("s3cr3tpw"), std::string::npos) << failure.Message();
            EXPECT_NE(failure.Message().find(fromVariable ? "MORLITH_STORE" : "--store"), std::string::npos)
                << failure.Message();
            EXPECT_TRUE(address.Uri.empty());
        }
    }
    // The option wins over the environment; neither means files.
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

TEST(StoreFailure, EachStateAndFailedConnectionHasItsReasonInOneLineOfWords)
{
    for (const TReasonRow &row : kReasons)
        EXPECT_STREQ(row.State ? ReasonOfSqlState(row.Text, row.Flag)
                               : ReasonOfConnectFailure(row.Text, row.Flag, row.Password),
                     row.Reason)
            << row.Text << " " << row.Flag;
    EXPECT_EQ(LibraryWords("ERROR:  relation \"x\" does not exist\nLINE 1: SELECT\n"),
              "relation \"x\" does not exist; LINE 1: SELECT");
    EXPECT_EQ(LibraryWords("connection to server failed: Connection refused\n\tIs the server running?\n"),
              "connection to server failed: Connection refused; Is the server running?");
    const TFailure failure = StoreFailure(kStoreRefused, "no", "line@db/factory");
    EXPECT_EQ(failure.Kind, TFailureKind::fkStore);
    EXPECT_STREQ(failure.KindName(), "store");
    EXPECT_EQ(failure.Reason, "refused");
    EXPECT_EQ(failure.Device, "line@db/factory");
}
