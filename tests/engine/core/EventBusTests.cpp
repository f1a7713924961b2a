/*
 * Checks the event bus: which listeners a send calls, in which order, and what happens when the
 * bus changes while a send is running. Recorder objects write each call into a shared log, and a
 * one-shot action lets a recorder add, remove, destroy or send from inside its own handler.
 * Comparing the whole log shows missing, extra and misplaced calls alike. The last test adds and
 * removes listeners from several threads during sends and then checks that the table is still
 * intact.
 */
#include "engine/core/EventBus.h"
#include "engine/core/LogCapture.h"

#include <atomic>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

using CallLog = std::vector<std::string>;

// Records each call as "<name>.<method>" and runs its one-shot action after
// recording, so a test can change the bus from inside a send.
class Recorder {
public:
    // The log is held by reference and must outlive the recorder.
    Recorder(std::string name, CallLog& log)
        : m_name(std::move(name))
        , m_log(log) {}

    // Two handlers that differ only in the logged letter, so a test can see which method of the
    // same owner was called or removed.
    void onA(int key, const Args& args) { record("a", key, args); }
    void onB(int key, const Args& args) { record("b", key, args); }

    void setAction(std::function<void()> action) { m_action = std::move(action); }
    int lastKey() const { return m_lastKey; }
    // Good only for comparing addresses: the arguments may be gone once the send has returned.
    const Args* lastArgs() const { return m_lastArgs; }
    // Copied during the call, so it can be read afterwards. It is empty when the recorder was
    // never called, which differs from a call with 0 arguments.
    std::optional<size_t> lastArgCount() const { return m_lastArgCount; }

private:
    void record(const char* method, int key, const Args& args) {
        m_log.push_back(m_name + "." + method);
        m_lastKey = key;
        m_lastArgs = &args;
        m_lastArgCount = args.size();
        // The action may destroy this recorder, so nothing is touched after it.
        if (auto action = std::exchange(m_action, {}))
            action();
    }

    std::string m_name;
    CallLog& m_log;
    std::function<void()> m_action;
    int m_lastKey = 0;
    const Args* m_lastArgs = nullptr;
    std::optional<size_t> m_lastArgCount;
};

// Free functions have no object to carry a log, so they reach the running test's log through this
// pointer. It is set only while an EventBusTest runs.
CallLog* s_freeLog = nullptr;
void freeListener(int, const Args&) {
    s_freeLog->push_back("free");
}

class EventBusTest : public ::testing::Test {
protected:
    void SetUp() override { s_freeLog = &log; }
    void TearDown() override { s_freeLog = nullptr; }

    // Empties the log as well, so the next send is judged on its own.
    CallLog takeLog() { return std::exchange(log, {}); }

    static constexpr int kId = 1;
    EventBus bus;
    // Declared before the recorders, which keep a reference to it, so it is created before them
    // and destroyed after them.
    CallLog log;
    Recorder a{"a", log};
    Recorder b{"b", log};
    Recorder c{"c", log};
    Recorder d{"d", log};
};

TEST_F(EventBusTest, CallsListenersInAddedOrderWithTheSameArguments) {
    bus.add(kId, &c, &Recorder::onA);
    bus.add(kId, &freeListener);
    bus.add(kId, &a, &Recorder::onB);
    bus.add(kId, &b, &Recorder::onA);
    // Listens on another id and must stay out of the log below.
    bus.add(kId + 1, &d, &Recorder::onA);

    const Args args{42, std::string("chapter")};
    bus.send(kId, args);

    EXPECT_THAT(log, ElementsAre("c.a", "free", "a.b", "b.a"));
    for (const Recorder* listener : {&a, &b, &c}) {
        EXPECT_EQ(listener->lastKey(), kId);
        // Comparing addresses shows that the arguments are passed on by reference and not copied
        // for each listener.
        EXPECT_EQ(listener->lastArgs(), &args);
    }
}

TEST_F(EventBusTest, AddingAnEqualListenerAgainChangesNothing) {
    bus.add(kId, &a, &Recorder::onA);
    bus.add(kId, &freeListener);
    bus.add(kId, &b, &Recorder::onA);
    // Both repeats are ignored rather than moved: a stays in front of the free function and is
    // called once.
    bus.add(kId, &a, &Recorder::onA);
    bus.add(kId, &freeListener);

    bus.send(kId);

    EXPECT_THAT(log, ElementsAre("a.a", "free", "b.a"));
}

TEST_F(EventBusTest, RemovalTakesExactlyTheEqualListener) {
    // A listener is identified by id, owner and method together. The cases change one part at a
    // time, and a removal that matches nothing leaves the table as it was.
    struct Case {
        const char* name;
        std::function<void(EventBus&, Recorder& a, Recorder& b)> remove;
        CallLog expected;
    };
    const std::vector<Case> cases{
        {"owner a, method a",
         [](EventBus& bus, Recorder& a, Recorder&) { bus.remove(kId, &a, &Recorder::onA); },
         {"a.b", "b.a", "free"}},
        {"owner a, method b",
         [](EventBus& bus, Recorder& a, Recorder&) { bus.remove(kId, &a, &Recorder::onB); },
         {"a.a", "b.a", "free"}},
        {"owner b, method a",
         [](EventBus& bus, Recorder&, Recorder& b) { bus.remove(kId, &b, &Recorder::onA); },
         {"a.a", "a.b", "free"}},
        {"free function",
         [](EventBus& bus, Recorder&, Recorder&) { bus.remove(kId, &freeListener); },
         {"a.a", "a.b", "b.a"}},
        {"never added",
         [](EventBus& bus, Recorder&, Recorder& b) { bus.remove(kId, &b, &Recorder::onB); },
         {"a.a", "a.b", "b.a", "free"}},
        {"other id",
         [](EventBus& bus, Recorder& a, Recorder&) { bus.remove(kId + 1, &a, &Recorder::onA); },
         {"a.a", "a.b", "b.a", "free"}},
        {"all of owner a", [](EventBus& bus, Recorder& a, Recorder&) { bus.removeAll(&a); }, {"b.a", "free"}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new bus for each case, so a removal in one cannot affect the next.
        EventBus caseBus;
        caseBus.add(kId, &a, &Recorder::onA);
        caseBus.add(kId, &a, &Recorder::onB);
        caseBus.add(kId, &b, &Recorder::onA);
        caseBus.add(kId, &freeListener);

        testCase.remove(caseBus, a, b);
        caseBus.send(kId);

        EXPECT_THAT(takeLog(), ElementsAreArray(testCase.expected));
    }
}

TEST_F(EventBusTest, ChangesDuringASendDoNotDisturbTheOtherListeners) {
    // The rules shown here: a listener removed before its turn is skipped, one added during a send
    // waits for the next send, and a removal followed by an add counts as a new listener at the
    // end of the order.
    struct Case {
        const char* name;
        // Run by b, the second of the listeners a, b, c.
        std::function<void(EventBus&, Recorder& a, Recorder& b, Recorder& c, Recorder& d)> change;
        CallLog firstSend;
        CallLog secondSend;
    };
    using R = Recorder;
    const std::vector<Case> cases{
        {"b removes itself",
         [](EventBus& bus, R&, R& b, R&, R&) { bus.remove(kId, &b, &R::onA); },
         {"a.a", "b.a", "c.a"},
         {"a.a", "c.a"}},
        {"b removes the later c",
         [](EventBus& bus, R&, R&, R& c, R&) { bus.remove(kId, &c, &R::onA); },
         {"a.a", "b.a"},
         {"a.a", "b.a"}},
        {"b removes all of c",
         [](EventBus& bus, R&, R&, R& c, R&) { bus.removeAll(&c); },
         {"a.a", "b.a"},
         {"a.a", "b.a"}},
        {"b removes the earlier a",
         [](EventBus& bus, R& a, R&, R&, R&) { bus.remove(kId, &a, &R::onA); },
         {"a.a", "b.a", "c.a"},
         {"b.a", "c.a"}},
        {"b adds d",
         [](EventBus& bus, R&, R&, R&, R& d) { bus.add(kId, &d, &R::onA); },
         {"a.a", "b.a", "c.a"},
         {"a.a", "b.a", "c.a", "d.a"}},
        {"b removes and re-adds itself",
         [](EventBus& bus, R&, R& b, R&, R&) {
             bus.remove(kId, &b, &R::onA);
             bus.add(kId, &b, &R::onA);
         },
         {"a.a", "b.a", "c.a"},
         {"a.a", "c.a", "b.a"}},
        {"b removes and re-adds c",
         [](EventBus& bus, R&, R&, R& c, R&) {
             bus.remove(kId, &c, &R::onA);
             bus.add(kId, &c, &R::onA);
         },
         {"a.a", "b.a"},
         {"a.a", "b.a", "c.a"}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EventBus caseBus;
        // Only b gets an action, so a has already been called and c is still to come when the
        // change happens.
        for (Recorder* listener : {&a, &b, &c})
            caseBus.add(kId, listener, &Recorder::onA);
        // The action runs once, in the first send. The second send then shows the table it left
        // behind without changing it again.
        b.setAction([&] { testCase.change(caseBus, a, b, c, d); });

        caseBus.send(kId);
        EXPECT_THAT(takeLog(), ElementsAreArray(testCase.firstSend));
        caseBus.send(kId);
        EXPECT_THAT(takeLog(), ElementsAreArray(testCase.secondSend));
    }
}

TEST_F(EventBusTest, ListenersDestroyedDuringASendAreNotCalled) {
    auto closing = std::make_unique<Recorder>("closing", log);
    auto later = std::make_unique<Recorder>("later", log);
    bus.add(kId, &a, &Recorder::onA);
    bus.add(kId, closing.get(), &Recorder::onA);
    bus.add(kId, closing.get(), &Recorder::onB);
    bus.add(kId, later.get(), &Recorder::onA);
    bus.add(kId, &b, &Recorder::onA);
    // A window that closes itself in its handler: it removes itself and the
    // listener it owns further down, then is deleted before the send goes on.
    a.setAction([&] {
        // The bus is told before the object is deleted, since it holds only the address and the
        // removal needs that address.
        bus.remove(kId, later.get(), &Recorder::onA);
        later.reset();
    });
    closing->setAction([&] {
        // This runs inside closing's own onA. Its onB is still waiting in the same send and must
        // be dropped, or it would be called on a deleted object.
        bus.removeAll(closing.get());
        closing.reset();
    });

    bus.send(kId);

    // closing.b and later.a are missing, while b after them is still called: the deletions do not
    // cut the send short.
    EXPECT_THAT(log, ElementsAre("a.a", "closing.a", "b.a"));
}

TEST_F(EventBusTest, SendWithoutArgumentsPassesAnEmptyArray) {
    bus.add(kId, &a, &Recorder::onA);

    bus.send(kId);

    // The value is 0 and not empty, so the listener was called and got an array it may read
    // without a null check.
    EXPECT_EQ(a.lastArgCount(), 0u);
}

TEST_F(EventBusTest, SendingAnIdWithoutListenersDoesNothing) {
    bus.add(kId, &a, &Recorder::onA);
    // Covers an id that was never used; the second send covers an id whose last listener has been
    // removed.
    bus.send(kId + 1);
    bus.remove(kId, &a, &Recorder::onA);
    bus.send(kId);

    EXPECT_THAT(log, IsEmpty());
}

TEST_F(EventBusTest, NestedSendsRunInsideTheOuterOne) {
    constexpr int kOther = 2;
    bus.add(kId, &a, &Recorder::onA);
    bus.add(kId, &b, &Recorder::onA);
    bus.add(kOther, &c, &Recorder::onA);
    a.setAction([&] {
        // a logs itself and then sends twice. The first nested send gives c.a, the second a.a and
        // b.a, and only then does the outer send go on to its own b.a. As a's action is already
        // used up, the inner call does not recurse without end.
        bus.send(kOther);
        bus.send(kId);
    });

    bus.send(kId);

    EXPECT_THAT(log, ElementsAre("a.a", "c.a", "a.a", "b.a", "b.a"));
}

// One scoped and one unscoped enumeration with the same value 7, to show that the bus compares
// numbers and not types.
enum class BookEvent { Opened = 7, Closed = 8 };
enum RawEvent { RawOpened = 7 };

TEST_F(EventBusTest, EnumIdsAreTheirIntegerValues) {
    bus.add(BookEvent::Opened, &a, &Recorder::onA);
    bus.add(RawOpened, &b, &Recorder::onA);

    bus.send(BookEvent::Closed);
    EXPECT_THAT(takeLog(), IsEmpty());
    // A plain 7 reaches both listeners, although each was added through a different enumeration.
    bus.send(7);
    EXPECT_THAT(takeLog(), ElementsAre("a.a", "b.a"));
    EXPECT_EQ(a.lastKey(), 7);
    bus.remove(7, &a, &Recorder::onA);
    bus.send(BookEvent::Opened);
    EXPECT_THAT(takeLog(), ElementsAre("b.a"));
}

// The handlers of these classes write through s_freeLog, so they work only while the fixture has
// it set.
struct Named {
    virtual ~Named() = default;
    virtual void onNamed(int, const Args&) { s_freeLog->push_back("named:" + name); }
    std::string name;
};
struct Sized {
    virtual ~Sized() = default;
    virtual void onSized(int, const Args&) { s_freeLog->push_back("sized"); }
    int64_t size = 0;
};
// Named is the second base, so its part of the object does not start at the object's own address.
// A call through &Named::onNamed has to adjust the pointer, or it would read the wrong name.
struct Both : Sized, Named {
    void onNamed(int, const Args&) override { s_freeLog->push_back("both:" + name); }
};

TEST_F(EventBusTest, MemberFunctionsOfBaseClassesAndOfDifferentClasses) {
    Both both;
    both.name = "w";
    // &Sized::onSized and &Named::onNamed are both the first virtual of their
    // class, so their bytes are equal: only their class tells them apart.
    bus.add(kId, &both, &Sized::onSized);
    bus.add(kId, &both, &Named::onNamed);
    // The owner is the address passed; this is the same object through a base
    // that shares its address, so it is the same listener as the first.
    bus.add(kId, static_cast<Sized*>(&both), &Sized::onSized);

    bus.send(kId);
    // "both:w" rather than "named:w" shows that the call is still virtual and ends in the
    // override. "sized" appears once because the repeated add was ignored.
    EXPECT_THAT(takeLog(), ElementsAre("sized", "both:w"));

    // Must leave the onNamed listener alone although owner and method bytes are equal.
    bus.remove(kId, &both, &Sized::onSized);
    bus.send(kId);
    EXPECT_THAT(takeLog(), ElementsAre("both:w"));

    bus.removeAll(&both);
    bus.send(kId);
    EXPECT_THAT(takeLog(), IsEmpty());
}

TEST_F(EventBusTest, InvalidListenersAreRefusedWithAnError) {
    LogCapture capture;
    // A typed null pointer, and the casts below, are needed so that the compiler can pick the
    // overload meant for an owner, a method or a function.
    Recorder* nobody = nullptr;
    bus.add(kId, &freeListener);

    bus.add(kId, nobody, &Recorder::onA);
    bus.add(kId, &a, static_cast<EventBus::Method<Recorder>>(nullptr));
    bus.add(kId, static_cast<EventBus::Function>(nullptr));
    bus.removeAll(nullptr);
    bus.send(kId);

    // One error for each of the four null arguments: owner, method, function and the owner of
    // removeAll. The valid listener added first is still called.
    EXPECT_EQ(capture.count(LogLevel::Error), 4);
    EXPECT_TRUE(capture.contains(LogLevel::Error, "removeAll needs an owner"));
    EXPECT_THAT(log, ElementsAre("free"));
}

// Several senders may call this at the same moment, so the count is atomic. Relaxed order is
// enough because the total is read only after the threads have been joined.
struct Counter {
    void onEvent(int, const Args&) { calls.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int> calls{0};
};

TEST(EventBusThreads, ConcurrentSendsAddsAndRemovesKeepTheTableWhole) {
    constexpr int kSenders = 4;
    constexpr int kChurners = 4;
    constexpr int kRounds = 2000;
    constexpr int kId = 1;
    constexpr int kOther = 2;
    EventBus bus;
    Counter stable;
    bus.add(kId, &stable, &Counter::onEvent);
    // The churners' owners outlive every thread: a remove cannot stop a call
    // another thread has already begun.
    std::vector<Counter> churned(kChurners);

    // Holds all eight threads back until the last one has arrived, so that their work really
    // overlaps.
    std::latch start(kSenders + kChurners);
    std::vector<std::jthread> threads;
    for (int i = 0; i < kSenders; ++i) {
        // i is copied because the loop variable changes while the thread runs; the rest is shared
        // by reference and outlives the threads.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            const Args args{i};
            for (int round = 0; round < kRounds; ++round) {
                bus.send(kId, args);
                bus.send(kOther);
            }
        });
    }
    for (Counter& counter : churned) {
        // counter refers to an element of churned, not to a copy, so capturing it by reference
        // stays valid after the loop moves on.
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                bus.add(kId, &counter, &Counter::onEvent);
                bus.add(kOther, &counter, &Counter::onEvent);
                bus.remove(kId, &counter, &Counter::onEvent);
                // Takes out the kOther entry that is still there, so each round leaves the table
                // as it found it.
                bus.removeAll(&counter);
            }
        });
    }
    // Destroying a jthread joins it, so from here on the test is alone with the bus and its counts
    // are final.
    threads.clear();

    // The listener that is never removed must get every send exactly once, 4 * 2000 = 8000 calls,
    // however much the table changes around it.
    EXPECT_EQ(stable.calls.load(), kSenders * kRounds);
    // How many sends meet a churned listener depends on timing, so only a limit holds: at most one
    // call per send on each of two ids, 2 * 4 * 2000 = 16,000.
    for (Counter& counter : churned)
        EXPECT_LE(counter.calls.load(), 2 * kSenders * kRounds);

    stable.calls = 0;
    for (Counter& counter : churned)
        counter.calls = 0;
    // With the threads gone, one send per id shows what is left in the table: the stable listener
    // once and none of the churned ones.
    bus.send(kId);
    bus.send(kOther);
    EXPECT_EQ(stable.calls.load(), 1);
    for (Counter& counter : churned)
        EXPECT_EQ(counter.calls.load(), 0);
}

} // namespace
