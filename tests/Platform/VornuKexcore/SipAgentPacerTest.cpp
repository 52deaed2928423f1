#include "Platform/VornuKexcore/Internal/KXSipAgentPacer.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>

#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using TestSupport::runUntil;

// A connection to the loopback port (the kernel completes it while the server's
// backlog has room, before anyone accepts it).
int connectTo(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ADD_FAILURE() << "no connection to the loopback port " << port;
    }
    return fd;
}

} // namespace

// The agent's connections to its server are those it opened while it ran or while a
// request was made of it; another part of the program's connection to the same port is
// not, and a request wakes a sleeping agent.
TEST(SipAgentPacerTest, ConnectionsOpenedByTheAgentsRunsAndRequestsAreItsOwn) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();

    bool connectInRun = false;
    int openedInRun = -1;
    KXSipAgentPacer pacer({[&] {
                               if (std::exchange(connectInRun, false)) {
                                   openedInRun = connectTo(port);
                               }
                           },
                           [] { return false; }, [] { return QSet<int>(); }});
    pacer.start();
    ASSERT_TRUE(runUntil([&] { return pacer.idle(); }, 10000));

    const int outside = connectTo(port);
    int inRequest = -1;
    {
        KXSipAgentPacer::Request request(&pacer);
        inRequest = connectTo(port);
    }
    EXPECT_FALSE(pacer.idle()) << "a request wakes the agent";

    connectInRun = true;
    const quint64 runs = pacer.iterations();
    ASSERT_TRUE(runUntil([&] { return pacer.iterations() > runs && openedInRun >= 0; }, 10000));

    const QSet<int> own = pacer.socketsOf({}, {}, {port});
    EXPECT_FALSE(own.contains(outside));
    EXPECT_TRUE(own.contains(inRequest));
    EXPECT_TRUE(own.contains(openedInRun));

    // A closed connection is the agent's no more, even when its number comes back.
    ::close(inRequest);
    const int reused = connectTo(port);
    EXPECT_FALSE(pacer.socketsOf({}, {}, {port}).contains(reused));
    for (const int fd : {outside, openedInRun, reused}) {
        ::close(fd);
    }
    pacer.stop();
}
