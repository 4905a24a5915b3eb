/*
 * Relays TCP connections from a loopback port to a server port on the same machine, and cuts them
 * on demand. The listener, the sockets and the cut counter are touched on the proxy's thread
 * alone. Methods that need them go there by blocking queued calls, so their work is done on
 * return, and calling them from that thread would deadlock.
 */
#include "ServerProxy.h"

#include <QHostAddress>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>

struct ServerProxy::Private
{
    quint16 upstreamPort = 0;
    quint16 port = 0;
    QThread thread;
    QObject *context = nullptr; // lives on the thread
    QTcpServer *server = nullptr;
    QList<QPointer<QTcpSocket>> sockets;
    std::atomic<int> seen{0};
    int requestsBeforeCut = 0; // see cutAtRequest; on the thread

    // On the proxy's thread.
    void accept()
    {
        while (QTcpSocket *client = server->nextPendingConnection()) {
            ++seen;
            auto *upstream = new QTcpSocket(context);
            client->setParent(context);
            sockets << client << upstream;
            const auto pipe = [this](QTcpSocket *from, QTcpSocket *to, bool request) {
                // Each readyRead of a client counts as one request, whatever its bytes hold. After
                // cutAtRequest(2) the first lowers the counter to 1 and is relayed, the second
                // brings it to 0 and cuts; at 0 counting stops, so later connections are relayed.
                QObject::connect(from, &QTcpSocket::readyRead, to, [this, from, to, request] {
                    // The request the test named is never passed on: the network drops there.
                    if (request && requestsBeforeCut > 0 && --requestsBeforeCut == 0) {
                        closeAll();
                        return;
                    }
                    // Until the upstream is connected, the bytes stay in the client's buffer for
                    // the connected handler below.
                    if (to->state() == QAbstractSocket::ConnectedState)
                        to->write(from->readAll());
                });
                QObject::connect(from, &QTcpSocket::disconnected, to, [to] { to->abort(); });
            };
            pipe(client, upstream, true);
            pipe(upstream, client, false);
            // What the client sent before the server answered goes on once connected.
            QObject::connect(upstream, &QTcpSocket::connected, upstream, [client, upstream] {
                upstream->write(client->readAll());
            });
            QObject::connect(upstream, &QTcpSocket::errorOccurred, client, [client] { client->abort(); });
            upstream->connectToHost(QHostAddress::LocalHost, upstreamPort);
        }
    }

    void closeAll()
    {
        for (const QPointer<QTcpSocket> &socket : sockets) {
            if (socket) {
                socket->abort();
                // Deleted later because closeAll can run inside a readyRead handler of one of
                // these sockets.
                socket->deleteLater();
            }
        }
        sockets.clear();
    }
};

ServerProxy::ServerProxy(quint16 upstreamPort)
    : d(std::make_unique<Private>())
{
    d->upstreamPort = upstreamPort;
    d->thread.start();
    d->context = new QObject;
    d->context->moveToThread(&d->thread);
    QMetaObject::invokeMethod(
        d->context,
        [this] {
            d->server = new QTcpServer(d->context);
            QObject::connect(d->server, &QTcpServer::newConnection, d->context, [this] { d->accept(); });
            // Port 0 lets the system choose a free port; it is kept so that start() can listen on
            // the same one.
            if (d->server->listen(QHostAddress::LocalHost, 0))
                d->port = d->server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

ServerProxy::~ServerProxy()
{
    QMetaObject::invokeMethod(
        d->context,
        [this] {
            d->closeAll();
            // Takes the server and sockets, its children, along on the thread they live on, while
            // its event loop still runs.
            delete d->context;
            d->context = nullptr;
        },
        Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
}

quint16 ServerProxy::port() const
{
    return d->port;
}

bool ServerProxy::start()
{
    bool ok = false;
    QMetaObject::invokeMethod(
        d->context, [this, &ok] { ok = d->server->isListening() || d->server->listen(QHostAddress::LocalHost, d->port); },
        Qt::BlockingQueuedConnection);
    return ok;
}

void ServerProxy::stop()
{
    QMetaObject::invokeMethod(
        d->context,
        [this] {
            // The listener closes first, so a client that reconnects as soon as it is cut is
            // refused.
            d->server->close();
            d->closeAll();
        },
        Qt::BlockingQueuedConnection);
}

void ServerProxy::cutAtRequest(int requests)
{
    QMetaObject::invokeMethod(d->context, [this, requests] { d->requestsBeforeCut = requests; }, Qt::BlockingQueuedConnection);
}

bool ServerProxy::cutPending() const
{
    bool pending = false;
    QMetaObject::invokeMethod(d->context, [this, &pending] { pending = d->requestsBeforeCut > 0; }, Qt::BlockingQueuedConnection);
    return pending;
}

int ServerProxy::connectionsSeen() const
{
    return d->seen;
}

QString ServerProxy::firebirdLocation(const QString &location) const
{
    // "host:path" or "host/port:path" -> "127.0.0.1/<port>:path".
    const int colon = location.indexOf(QLatin1Char(':'));
    // A colon at index 1, as in "C:/a.fdb", is a drive letter, so the whole text is the path;
    // "host/3051:/a.fdb" gives "/a.fdb".
    const QString path = colon > 1 ? location.mid(colon + 1) : location;
    return QStringLiteral("127.0.0.1/%1:%2").arg(d->port).arg(path);
}
