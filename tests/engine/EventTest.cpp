/*
 * Checks what Event, Subscription and Sink promise when the list of subscribers changes at awkward
 * moments: during a raise, inside a nested raise, while a callback is being destroyed, or after
 * the event has moved or gone. Most tests compare a log of calls such as "a1" (subscriber a, value
 * 1) with the exact expected order. A Subscription owns its connection, so dropping, resetting or
 * replacing it unsubscribes, and the tests must hold on to the ones they want called.
 */
#include "engine/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace hush::engine {
namespace {

using Calls = std::vector<std::string>;

// Three named subscribers that record each call; a test can give one of them extra work to do when called.
class EventWithThreeSubscribers : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a", "b", "c"}) {
            const std::string id = name;
            // The callback owns a copy of its name and writes the log entry before the extra work,
            // so calls made by a nested raise appear after the entry of the callback that caused
            // them. Looking up Extra by a name without work adds an empty function, which is
            // skipped.
            Subs.push_back(Changed.Subscribe([this, id](int value) {
                CallsSeen.push_back(id + std::to_string(value));
                if (auto& extra = Extra[id]; extra) extra(value);
            }));
        }
    }

    void SubscribeD() {
        Subs.push_back(Changed.Subscribe([this](int value) { CallsSeen.push_back("d" + std::to_string(value)); }));
    }

    Event<int> Changed;
    // Indices follow subscription order: 0, 1 and 2 are a, b and c, and tests reset them by that
    // index.
    std::vector<Subscription> Subs;
    std::map<std::string, std::function<void(int)>> Extra;
    Calls CallsSeen;
};

TEST_F(EventWithThreeSubscribers, CallsSubscribersInSubscriptionOrder) {
    Changed.Raise(7);
    EXPECT_EQ(CallsSeen, (Calls{"a7", "b7", "c7"}));
    EXPECT_EQ(Changed.SubscriberCount(), 3u);
}

TEST(Event, RaiseWithoutSubscribersDoesNothing) {
    Event<int> neverSubscribed;
    neverSubscribed.Raise(1);
    EXPECT_EQ(neverSubscribed.SubscriberCount(), 0u);

    int calls = 0;
    Event<int> emptied;
    Subscription dropped = emptied.Subscribe([&](int) { ++calls; });
    // Stays alive past Clear(), so its destructor later drops a subscription that the event has
    // already removed.
    Subscription cleared = emptied.Subscribe([&](int) { ++calls; });
    dropped.Reset();
    emptied.Clear();
    emptied.Raise(1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(emptied.SubscriberCount(), 0u);
}

// One way to unsubscribe in mid-raise: the callback named Caller resets Subs[Target]. In
// "ALaterOne" a resets index 2, so the first raise logs a1 and b1 and never reaches c.
struct UnsubscribeCase {
    const char* Name;
    const char* Caller;
    std::size_t Target;
    Calls FirstRaise;
    Calls SecondRaise;

    friend void PrintTo(const UnsubscribeCase& c, std::ostream* out) { *out << c.Name; }
};

class UnsubscribeDuringRaise : public EventWithThreeSubscribers,
                               public ::testing::WithParamInterface<UnsubscribeCase> {};

TEST_P(UnsubscribeDuringRaise, SkipsOnlyCallbacksNotYetCalled) {
    // This work stays in place for the second raise, where a caller that is still subscribed
    // resets the same subscription again; that must change nothing.
    Extra[GetParam().Caller] = [this](int) { Subs[GetParam().Target].Reset(); };
    Changed.Raise(1);
    EXPECT_EQ(CallsSeen, GetParam().FirstRaise);
    EXPECT_EQ(Changed.SubscriberCount(), 2u);
    CallsSeen.clear();
    Changed.Raise(2);
    EXPECT_EQ(CallsSeen, GetParam().SecondRaise);
}

INSTANTIATE_TEST_SUITE_P(Event, UnsubscribeDuringRaise,
                         ::testing::Values(UnsubscribeCase{"Itself", "b", 1, {"a1", "b1", "c1"}, {"a2", "c2"}},
                                           UnsubscribeCase{"ALaterOne", "a", 2, {"a1", "b1"}, {"a2", "b2"}},
                                           UnsubscribeCase{"AnEarlierOne", "c", 0, {"a1", "b1", "c1"}, {"b2", "c2"}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(EventWithThreeSubscribers, ClearDuringRaiseSkipsTheRest) {
    // Clear() also removes a itself while its callback is still running.
    Extra["a"] = [this](int) { Changed.Clear(); };
    Changed.Raise(1);
    Changed.Raise(2);
    EXPECT_EQ(CallsSeen, (Calls{"a1"}));
    EXPECT_EQ(Changed.SubscriberCount(), 0u);
}

TEST_F(EventWithThreeSubscribers, SubscriberAddedDuringRaiseWaitsForTheNextRaise) {
    Extra["b"] = [this](int value) {
        // Without this check the second raise would subscribe one more d.
        if (value == 1) SubscribeD();
    };
    Changed.Raise(1);
    EXPECT_EQ(CallsSeen, (Calls{"a1", "b1", "c1"}));
    EXPECT_EQ(Changed.SubscriberCount(), 4u);
    CallsSeen.clear();
    Changed.Raise(2);
    EXPECT_EQ(CallsSeen, (Calls{"a2", "b2", "c2", "d2"}));
}

TEST(Event, CallbackThatSubscribesKeepsItsCapturesWhileRunning) {
    // One pointer of capture is stored inside the std::function itself, so it would move with its slot if the
    // slot list grew while the callback runs.
    struct Context {
        Event<>* Ping = nullptr;
        std::vector<Subscription> Added;
        int Calls = 0;
    };
    Event<> ping;
    Context context;
    context.Ping = &ping;
    const Subscription grower = ping.Subscribe([ctx = &context] {
        // The loop reads ctx again after each Subscribe, so a capture that had moved would show
        // here.
        for (int i = 0; i < 8; ++i) ctx->Added.push_back(ctx->Ping->Subscribe([ctx] { ++ctx->Calls; }));
    });
    ping.Raise();
    EXPECT_EQ(context.Calls, 0);
    ping.Raise();
    EXPECT_EQ(context.Calls, 8);
    // The second raise calls the 8 callbacks added by the first, while grower adds 8 more: 1 + 8 +
    // 8 = 17.
    EXPECT_EQ(ping.SubscriberCount(), 17u);
}

TEST_F(EventWithThreeSubscribers, ReentrantRaiseRunsInsideTheOuterOneAndSharesItsRemovals) {
    Extra["a"] = [this](int value) {
        // Nests for the value 0 only; raising again for 1 would recurse without end.
        if (value != 0) return;
        Changed.Raise(1);
        Subs[2].Reset();
    };
    Extra["b"] = [this](int value) {
        if (value == 1) SubscribeD();
    };
    Changed.Raise(0);
    // c is dropped by a after the nested raise, so the outer raise skips it; d, added in the nested raise,
    // joins neither raise.
    EXPECT_EQ(CallsSeen, (Calls{"a0", "a1", "b1", "c1", "b0"}));
    CallsSeen.clear();
    Changed.Raise(5);
    EXPECT_EQ(CallsSeen, (Calls{"a5", "b5", "d5"}));
}

TEST(Event, DroppingASubscriptionUnsubscribesOnce) {
    Event<> ping;
    Calls calls;
    std::vector<Subscription> kept;
    {
        Subscription scoped = ping.Subscribe([&] { calls.push_back("scoped"); });
        Subscription moved = ping.Subscribe([&] { calls.push_back("moved"); });
        kept.push_back(std::move(moved));
        Subscription replaced = ping.Subscribe([&] { calls.push_back("replaced"); });
        // Assigning over a live subscription unsubscribes the old callback, so "replaced" is never
        // logged.
        replaced = ping.Subscribe([&] { calls.push_back("replacement"); });
        kept.push_back(std::move(replaced));
        ping.Raise();
    }
    EXPECT_EQ(calls, (Calls{"scoped", "moved", "replacement"}));
    EXPECT_EQ(ping.SubscriberCount(), 2u);
    calls.clear();
    ping.Raise();
    EXPECT_EQ(calls, (Calls{"moved", "replacement"}));

    calls.clear();
    Subscription& self = kept[0];
    // Moving a subscription onto itself must keep it connected.
    self = std::move(kept[0]);
    ping.Raise();
    EXPECT_EQ(calls, (Calls{"moved", "replacement"}));
}

TEST(Event, SubscriptionsFollowAMovedEventAndOutliveADestroyedOne) {
    int calls = 0;
    auto original = std::make_unique<Event<>>();
    Subscription first = original->Subscribe([&] { ++calls; });
    Subscription second = original->Subscribe([&] { calls += 10; });
    // Only the moved-to event is left after the reset below, so first.Reset() has to find it
    // there. The sum shows that it does: 1 + 10 for the first raise, then 10 alone, which makes
    // 21.
    auto moved = std::make_unique<Event<>>(std::move(*original));
    original.reset();
    moved->Raise();
    first.Reset();
    moved->Raise();
    EXPECT_EQ(calls, 21);

    moved.reset();
    // With the event gone, a reset and then a move of the emptied subscription must both do
    // nothing.
    second.Reset();
    Subscription later = std::move(second);
    EXPECT_EQ(calls, 21);
}

TEST(Event, DestroyedCallbackMayUnsubscribeOthers) {
    // The only owner of `holder` is a callback, so dropping that callback resets another subscription
    // while the event is removing the first.
    struct Holder {
        Subscription Other;
    };
    Event<> ping;
    int otherCalls = 0;
    auto holder = std::make_shared<Holder>();
    Subscription owner = ping.Subscribe([holder] {});
    holder->Other = ping.Subscribe([&] { ++otherCalls; });
    // Gives up the test's own reference, which leaves the callback of owner as the last one.
    // Resetting owner then destroys Holder and with it Other, so both subscriptions go in one
    // call.
    holder.reset();
    owner.Reset();
    ping.Raise();
    EXPECT_EQ(ping.SubscriberCount(), 0u);
    EXPECT_EQ(otherCalls, 0);
}

// A subscriber that connects a method through the owner's sink and keeps the subscription as a member.
struct Listener {
    // The subscription stores this, so a Listener must stay at its address while connected.
    Listener(std::string name, Calls& log, Sink<int> sink)
        : Name(std::move(name)), Log(&log), Connection(sink.Subscribe(this, &Listener::OnPing)) {}
    void OnPing(int value) { Log->push_back(Name + std::to_string(value)); }

    std::string Name;
    Calls* Log;
    // Declared last, so it is set up after Name and Log, which the callback uses, and is dropped
    // before they are destroyed.
    Subscription Connection;
};

TEST(EventSink, AMethodSubscribedThroughTheSinkIsCalledUntilItsSubscriberIsGone) {
    Calls calls;
    Event<int> ping;
    const Sink<int> sink(ping);
    auto a = std::make_unique<Listener>("a", calls, sink);
    Listener b("b", calls, sink);
    ping.Raise(1);
    EXPECT_EQ(calls, (Calls{"a1", "b1"}));

    a.reset();
    calls.clear();
    ping.Raise(2);
    EXPECT_EQ(calls, (Calls{"b2"}));
    EXPECT_EQ(ping.SubscriberCount(), 1u);
}

TEST(EventSink, ASubscriberDestroyedByAnEarlierCallbackOfTheSameRaiseIsNotCalled) {
    Calls calls;
    Event<int> ping;
    std::unique_ptr<Listener> late;
    // Subscribed before late exists, so that it runs first and destroys the listener before its
    // turn in the same raise.
    const Subscription first = ping.Subscribe([&](int) { late.reset(); });
    late = std::make_unique<Listener>("late", calls, Sink<int>(ping));
    ping.Raise(1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(ping.SubscriberCount(), 1u);
}

TEST(EventSink, AnOwnerDestroyedFirstLeavesItsSubscribersHarmless) {
    Calls calls;
    auto ping = std::make_unique<Event<int>>();
    Listener listener("l", calls, Sink<int>(*ping));
    EXPECT_TRUE(listener.Connection.IsConnected());
    ping.reset();
    // The subscription notices that the event is gone, and the explicit Reset below is then
    // harmless.
    EXPECT_FALSE(listener.Connection.IsConnected());
    listener.Connection.Reset();
    EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace hush::engine
