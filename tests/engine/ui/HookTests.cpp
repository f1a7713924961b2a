/*
 * Checks how a Hook, a list of functions called in turn, behaves when it is called and changed.
 * Each function appends to a string or raises a counter, so one comparison shows which functions
 * ran and in what order. Most of the cases change the hook from inside one of its own functions.
 */
#include "engine/ui/Hook.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(HookTest, CallsInTheOrderAddedAndRemovesByHandle) {
    Hook<char> hook;
    std::string calls;
    // `name` is captured by value because the parameter is gone once record returns; `calls`
    // outlives the hook's calls.
    const auto record = [&](char name) { return [&calls, name](char round) { calls += {name, round}; }; };
    hook.add(record('a'));
    const int second = hook.add(record('b'));
    hook.add(record('c'));
    hook('1');
    hook.remove(second);
    hook('2');
    EXPECT_EQ(calls, "a1b1c1a2c2");
}

// Changes made while the hook runs: what the running call still reaches, and
// what the next call sees.
TEST(HookTest, ChangesMadeWhileRunning) {
    struct Case {
        const char* name;
        // Runs as the first function, on the first call only.
        void (*change)(Hook<>& hook, std::string& calls, int secondHandle);
        const char* expected; // first call, "|", second call
    };
    const Case cases[] = {
        {"added function waits for the next call",
         [](Hook<>& hook, std::string& calls, int) { hook.add([&calls] { calls += "n"; }); }, "ab|abn"},
        {"removed later function is not called",
         [](Hook<>& hook, std::string&, int second) { hook.remove(second); }, "a|a"},
        {"cleared hook stops the running call", [](Hook<>& hook, std::string&, int) { hook.clear(); }, "a|"},
        {"assignment replaces all at once",
         [](Hook<>& hook, std::string& calls, int) { hook = [&calls] { calls += "r"; }; }, "a|r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hook<> hook;
        std::string calls;
        bool first = true;
        int second = 0;
        hook.add([&] {
            calls += "a";
            if (first) {
                first = false;
                // The change happens in the middle of the first call, after "a" is written and
                // before the second function's turn.
                c.change(hook, calls, second);
            }
        });
        // The first function sees this handle because it captured `second` by reference and runs
        // later.
        second = hook.add([&] { calls += "b"; });
        hook();
        calls += "|";
        hook();
        EXPECT_EQ(calls, c.expected);
    }
}

TEST(HookTest, FunctionMayRemoveItselfAndAssigningNothingEmptiesTheHook) {
    Hook<> hook;
    int calls = 0;
    int self = 0;
    // The handle is known only after add returns, hence the capture by reference.
    self = hook.add([&] {
        ++calls;
        hook.remove(self);
    });
    hook();
    hook();
    EXPECT_EQ(calls, 1);

    // Were this function still there, the count would reach 2.
    hook.add([&] { ++calls; });
    hook = nullptr;
    hook();
    EXPECT_EQ(calls, 1);
}

} // namespace
