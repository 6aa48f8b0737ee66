#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace pellam::test {

// A small HTTP/1.1 server on 127.0.0.1 for one test: answers each path as told, or never answers it.
// Listens from construction and stops, dropping every open connection, at the end of scope.
class LoopbackHttpServer {
public:
    struct Response {
        int status = 200;
        QByteArray body;
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        bool silent = false; // keep the connection open and never answer
    };

    LoopbackHttpServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    }
    ~LoopbackHttpServer() { server_.close(); }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void serve(const std::string& path, Response response) { routes_[path] = std::move(response); }
    QUrl url(const std::string& path) const {
        return QUrl(
            QString("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QString::fromStdString(path)));
    }
    // The paths asked for, in order.
    const std::vector<std::string>& requests() const { return requests_; }

private:
    void accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // The server owns the socket, so closing the server frees it.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(*socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                pending_.erase(socket);
                socket->deleteLater();
            });
        }
    }

    void read(QTcpSocket& socket) {
        QByteArray& buffer = pending_[&socket];
        buffer += socket.readAll();
        if (!buffer.contains("\r\n\r\n")) {
            return;
        }
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        pending_.erase(&socket);
        const std::string path = requestLine.size() > 1 ? requestLine[1].toStdString() : "";
        requests_.push_back(path);
        const auto found = routes_.find(path);
        const Response response =
            found != routes_.end() ? found->second : Response{404, "not here", {}, false};
        if (response.silent) {
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Test\r\n";
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += "Connection: close\r\n";
        for (const auto& [name, value] : response.headers) {
            head += name + ": " + value + "\r\n";
        }
        socket.write(head + "\r\n" + response.body);
        socket.disconnectFromHost();
    }

    std::map<std::string, Response> routes_;
    std::map<QTcpSocket*, QByteArray> pending_;
    std::vector<std::string> requests_;
    // Last, so its sockets go while the state their signals touch is still there.
    QTcpServer server_;
};

} // namespace pellam::test
