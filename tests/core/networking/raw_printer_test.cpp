// A network printer named by a host name: its lookup is bounded by the deadline the caller
// hands in, like the connection and the writing after it.

#include "core/networking/raw_printer.h"
#include "support/print_listener.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// A resolver that answers only when the test lets it: a lookup that hangs for as long as
// the test wants, with no clock involved.
class HeldLookup {
public:
    RawPrinter::Lookup lookup() {
        return [state = state_](const QString& host) {
            std::unique_lock lock(state->mutex);
            state->asked << host;
            state->changed.notify_all();
            state->changed.wait(lock, [&state] { return state->released; });
            return state->answer;
        };
    }
    void release(QList<QHostAddress> answer = {}) {
        const std::lock_guard lock(state_->mutex);
        state_->answer = std::move(answer);
        state_->released = true;
        state_->changed.notify_all();
    }
    QStringList asked() const {
        const std::lock_guard lock(state_->mutex);
        return state_->asked;
    }
    // The names asked for once one was (the lookup's thread may start after the deadline).
    QStringList waitAsked() const {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait_for(lock, 60s, [this] { return !state_->asked.isEmpty(); });
        return state_->asked;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        QList<QHostAddress> answer;
        QStringList asked;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

RawPrinter::Target networkTarget(const QString& host, quint16 port) {
    return {RawPrinter::Target::Kind::network, host, port, {}};
}

}  // namespace

TEST(RawPrinter, ALookupThatNeverAnswersEndsAtTheDeadline) {
    HeldLookup held;
    // The resolver stays blocked until after send answers: only the deadline can end it.
    const RawPrinter::Result result =
        RawPrinter::send(networkTarget(QStringLiteral("printer.invalid"), 9100), "job", 50ms, held.lookup());
    EXPECT_EQ(result.failure, RawPrinter::Failure::noAnswer) << result.detail.toStdString();
    EXPECT_EQ(result.written, 0);
    EXPECT_EQ(held.waitAsked(), QStringList{QStringLiteral("printer.invalid")});
    held.release();
}

TEST(RawPrinter, AResolvedNameIsPrintedToAndAnUnknownOneIsNotFound) {
    PrintListener printer;
    struct Case {
        const char* name;
        QList<QHostAddress> answer;
        RawPrinter::Failure failure;
    };
    const Case cases[] = {
        {"answered", {QHostAddress(QHostAddress::LocalHost)}, RawPrinter::Failure::none},
        {"unknown", {}, RawPrinter::Failure::hostNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RawPrinter::Lookup lookup = [answer = c.answer](const QString&) { return answer; };
        const RawPrinter::Result result =
            RawPrinter::send(networkTarget(QStringLiteral("till-printer.lan"), printer.port()), "job", 10s, lookup);
        EXPECT_EQ(result.failure, c.failure) << result.detail.toStdString();
    }
    ASSERT_TRUE(printer.waitForJobs(1, 10s));
    EXPECT_EQ(printer.jobs().front().bytes, QByteArray("job"));
}

TEST(RawPrinter, TheSystemsResolverNeverFindsANameUnderInvalid) {
    // Whether the resolver says no at once or never answers, the print fails within its deadline.
    const RawPrinter::Result result =
        RawPrinter::send(networkTarget(QStringLiteral("receipt-printer.invalid"), 9100), "job", 2s);
    EXPECT_TRUE(result.failure == RawPrinter::Failure::hostNotFound || result.failure == RawPrinter::Failure::noAnswer)
        << int(result.failure) << " " << result.detail.toStdString();
}

TEST(RawPrinter, AnAddressIsNeverLookedUp) {
    HeldLookup held;
    PrintListener printer;
    const RawPrinter::Result result =
        RawPrinter::send(networkTarget(QStringLiteral("127.0.0.1"), printer.port()), "job", 10s, held.lookup());
    EXPECT_TRUE(result.ok()) << result.detail.toStdString();
    EXPECT_TRUE(held.asked().isEmpty());
    held.release();
}
