#pragma once

#include <QString>
#include <memory>

// A database server as a test sees it through a port of the test's own: every connection to
// 127.0.0.1:port() is passed on to the real server. stop() ends every connection at once and
// refuses new ones, as a stopped server does; start() listens again on the same port. Runs
// on a thread of its own, so that the test's blocking database calls are served meanwhile.
class ServerProxy
{
public:
    // upstreamPort: the real server's port on 127.0.0.1.
    explicit ServerProxy(quint16 upstreamPort = 3050);
    ~ServerProxy();
    ServerProxy(const ServerProxy &) = delete;
    ServerProxy &operator=(const ServerProxy &) = delete;

    quint16 port() const;
    bool start();
    void stop();
    // The network drops at the client's requests-th sending from now on (any connection): that
    // sending is not passed on and every connection is cut, while the server stays up and takes
    // new ones. 0 takes the drop back.
    void cutAtRequest(int requests);
    // Whether the drop cutAtRequest asked for is still to come.
    bool cutPending() const;
    // How many connections the proxy has passed on since it was made.
    int connectionsSeen() const;
    // A Firebird location "host:path" turned into one that goes through the proxy.
    QString firebirdLocation(const QString &location) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
