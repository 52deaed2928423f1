/*
 * Runs a table of SIP service record lists through KXSipServiceRecords::ordered and compares each
 * result with the exact server list expected.
 */
#include "Platform/VornuKexcore/User/KXSipServiceRecords.h"

#include <gtest/gtest.h>

TEST(SipServiceRecordsTest, ServersAreOrderedByTransportThenPriorityThenWeight) {
    using KXSipServiceRecords::Record;
    const auto T = KXSipTransport::TLS, C = KXSipTransport::TCP, U = KXSipTransport::UDP;
    struct Case {
        const char* name;
        QList<Record> records;
        QList<KXSipServerAddress> expected;
    };
    // Records read transport, target, port, priority, weight: at priority 10, weight 60 precedes
    // weight 10, and both precede priority 20. Expected hosts lose the trailing dot, so
    // "sip.example." and "sip.example" count as one server; a "." target and ports 0 and 70000
    // must yield no entry.
    const QList<Case> cases{
        {"none", {}, {}},
        {"TLS before TCP before UDP whatever their priorities",
         {{U, "udp.example.", 5060, 0, 0}, {C, "tcp.example.", 5060, 5, 0}, {T, "tls.example.", 5061, 9, 0}},
         {{"tls.example", 5061, T}, {"tcp.example", 5060, C}, {"udp.example", 5060, U}}},
        {"lower priority first, then the heavier",
         {{C, "b.example.", 5060, 20, 0}, {C, "light.example.", 5060, 10, 10}, {C, "heavy.example.", 5060, 10, 60}},
         {{"heavy.example", 5060, C}, {"light.example", 5060, C}, {"b.example", 5060, C}}},
        {"the service is not offered", {{T, ".", 0, 0, 0}, {U, "sip.example", 5070, 0, 0}}, {{"sip.example", 5070, U}}},
        {"repeated and broken records once or not at all",
         {{C, "sip.example.", 5060, 0, 0},
          {C, "sip.example", 5060, 1, 0},
          {C, "bad.example", 0, 0, 0},
          {C, "bad.example", 70000, 0, 0}},
         {{"sip.example", 5060, C}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // List equality covers length and order, so a leftover duplicate fails just as a wrong
        // sort does.
        EXPECT_EQ(KXSipServiceRecords::ordered(c.records), c.expected);
    }
}
