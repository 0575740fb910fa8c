/*
 * Checks that the verification service sends a password reset to the signed-in account's address
 * and to nobody when there is none. A recording client supplies the address, notes where resets go
 * and can fail on demand, so one service runs through the three situations in turn.
 */
#include "core/admin_auth/admin_verification_service.h"
#include "core/admin_auth/admin_recovery_auth_client.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Stands in for the backend client until the real one is wired in.
class RecordingClient : public AdminRecoveryAuthClient {
public:
    std::optional<QString> email;
    bool fail = false;
    QStringList sentTo;

    std::optional<QString> currentUserEmail() const override { return email; }
    QCoro::Task<> resetPasswordForEmail(QString address) override {
        // Thrown inside the coroutine, so the error is kept in the task and comes out where it is
        // awaited; the address is not recorded.
        if (fail) throw std::runtime_error("network down");
        sentTo << address;
        co_return;
    }
    QCoro::Task<> verifyRecoveryCode(QString, QString) override { co_return; }
};

}  // namespace

TEST(AdminVerificationService, SendsTheResetOnlyToTheSignedInAccount) {
    auto client = std::make_shared<RecordingClient>();
    AdminVerificationService service(client);

    // Without an address the send finishes quietly and the client's reset is not called.
    EXPECT_FALSE(service.currentUserEmail().has_value());
    TestEnv::wait(service.sendPasswordResetEmail());
    EXPECT_TRUE(client->sentTo.isEmpty());

    client->email = "owner@shop.test";
    TestEnv::wait(service.sendPasswordResetEmail());
    EXPECT_EQ(client->sentTo, QStringList{"owner@shop.test"});

    // The service does not swallow the client's error: it reaches whoever waits for the task.
    client->fail = true;
    EXPECT_THROW(TestEnv::wait(service.sendPasswordResetEmail()), std::runtime_error);
}
