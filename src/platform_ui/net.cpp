/*
 * Performs one blocking HTTP/1.0 GET on a socket local to the call, so calls share no state. A
 * single deadline covers connecting, sending and reading; the last two wait through waitSliced,
 * which also polls the cancel flag. Received bytes gather in one buffer, whose header is parsed
 * once and whose body is cut out at the end. Failures return early with error set, while a status
 * such as 404 counts as a reply.
 */
#include "platform_ui/net.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace platform {

namespace {

// Tested only while the blank line after the header is still missing, so it bounds the buffer
// until the body cap takes over.
constexpr qsizetype kMaxHeaderBytes = qsizetype(16) * 1024;

constexpr int kSliceMs = 100;

// Qt reports -1 for a deadline that never expires, and its socket waits take -1 as no limit;
// clamping to 0 keeps each wait finite.
int remaining(const QDeadlineTimer &deadline)
{
    qint64 ms = deadline.remainingTime();
    return ms < 0 ? 0 : int(ms);
}

// Waits in short slices so a cancel is seen soon; false at the deadline or on cancel.
template <typename Wait>
bool waitSliced(const QDeadlineTimer &deadline, const std::atomic<bool> *cancel, Wait wait)
{
    // With 250 ms left this waits 100, 100 and about 50. The time left is taken before the wait,
    // so a deadline already passed still gets one wait of 0 ms, which can pick up data that has
    // arrived.
    for (;;) {
        if (cancel && cancel->load(std::memory_order_acquire))
            return false;
        int left = remaining(deadline);
        if (wait(std::min(left, kSliceMs)))
            return true;
        if (left <= kSliceMs)
            return false;
    }
}

// Status code of "HTTP/1.x NNN reason"; nullopt when the line is not one.
std::optional<int> statusOf(const QByteArray &line)
{
    if (!line.startsWith("HTTP/1."))
        return std::nullopt;
    // Runs of blanks are collapsed first, so "HTTP/1.1  200 OK" still has "200" as its second
    // part.
    QList<QByteArray> parts = line.simplified().split(' ');
    if (parts.size() < 2 || parts[1].size() != 3)
        return std::nullopt;
    bool ok = false;
    int code = parts[1].toInt(&ok);
    if (!ok)
        return std::nullopt;
    return code;
}

} // namespace

HttpReply HttpGet(const std::string &address, int timeoutMs, size_t maxBodyBytes,
                  const std::atomic<bool> *cancel)
{
    HttpReply reply;
    QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != "http" || url.host().isEmpty()) {
        reply.error = "not a plain http address: " + address;
        return reply;
    }
    QDeadlineTimer deadline(timeoutMs);
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port(80)));
    // Not sliced: a timed-out waitForConnected drops the attempt.
    if (!socket.waitForConnected(remaining(deadline))) {
        reply.error = "no connection: " + socket.errorString().toStdString();
        return reply;
    }

    QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
    if (path.isEmpty())
        path = "/";
    if (url.hasQuery())
        path += "?" + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (url.port() != -1)
        host += ":" + QByteArray::number(url.port());
    // HTTP/1.0, so the reply is never chunked and ends when the server closes.
    QByteArray request = "GET " + path + " HTTP/1.0\r\nHost: " + host +
                         "\r\nAccept: text/plain\r\nConnection: close\r\n\r\n";
    socket.write(request);
    // One wait may cover only part of the request, hence the loop. A lost connection also ends the
    // wait, because otherwise it would be retried until the deadline; the state test after it
    // turns that into an error.
    while (socket.bytesToWrite() > 0) {
        if (!waitSliced(deadline, cancel,
                        [&](int ms) {
                            return socket.waitForBytesWritten(ms) ||
                                   socket.state() != QAbstractSocket::ConnectedState;
                        }) ||
            socket.state() != QAbstractSocket::ConnectedState) {
            reply.error = "request not sent: " + socket.errorString().toStdString();
            return reply;
        }
    }

    QByteArray data;
    qsizetype headerEnd = -1;
    std::optional<qint64> contentLength;
    const qsizetype cap = qsizetype(maxBodyBytes);
    bool closed = false;
    for (;;) {
        // Reading comes before any test, so the extra pass after a close still collects the last
        // bytes.
        data += socket.readAll();
        if (headerEnd < 0) {
            // The whole buffer is searched each time because the separator can arrive split over
            // two reads.
            headerEnd = data.indexOf("\r\n\r\n");
            if (headerEnd < 0 && data.size() > kMaxHeaderBytes) {
                reply.error = "reply header too long";
                return reply;
            }
            if (headerEnd >= 0) {
                QList<QByteArray> lines = data.left(headerEnd).split('\n');
                auto code = statusOf(lines.value(0).trimmed());
                if (!code) {
                    reply.error = "not an HTTP reply";
                    return reply;
                }
                reply.status = *code;
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    QByteArray line = lines[i].trimmed();
                    qsizetype colon = line.indexOf(':');
                    if (colon < 0)
                        continue;
                    QByteArray name = line.left(colon).trimmed().toLower();
                    QByteArray value = line.mid(colon + 1).trimmed();
                    if (name == "content-length") {
                        bool ok = false;
                        qint64 n = value.toLongLong(&ok);
                        if (ok && n >= 0)
                            contentLength = n;
                    } else if (name == "transfer-encoding" && value.toLower() != "identity") {
                        reply.error = "unsupported transfer encoding";
                        return reply;
                    }
                }
                // Now the offset of the body; being no longer negative, it also keeps the header
                // from being parsed again.
                headerEnd += 4;
            }
        }
        if (headerEnd >= 0) {
            qsizetype have = data.size() - headerEnd;
            // A body of exactly the cap is not truncated: with a cap of 10, the 11th byte sets the
            // flag.
            if (have > cap) {
                reply.truncated = true;
                break;
            }
            // A known length ends the loop without waiting for the server to close.
            if (contentLength && have >= *contentLength)
                break;
        }
        if (closed)
            break;
        bool ready = waitSliced(deadline, cancel, [&](int ms) {
            return socket.waitForReadyRead(ms) || socket.state() != QAbstractSocket::ConnectedState;
        });
        // Tested before ready, since the wait also succeeds when the connection drops.
        if (socket.state() != QAbstractSocket::ConnectedState) {
            closed = true; // the server closed: read what is left, then stop
            continue;
        }
        if (!ready) {
            // A failed wait means cancel or deadline; reading the flag again tells which. The
            // status is cleared because the header may already have been parsed.
            bool cancelled = cancel && cancel->load(std::memory_order_acquire);
            reply.error = cancelled ? "cancelled" : "no complete reply in time";
            reply.status = 0;
            return reply;
        }
    }
    socket.abort();
    if (headerEnd < 0) {
        reply.error = "not an HTTP reply";
        return reply;
    }
    qsizetype bodyLength = data.size() - headerEnd;
    // Bytes past the announced length are dropped: 5 announced and 8 received gives 5. Without an
    // announced length the close marks the end. A shorter body is an error unless the cap stopped
    // the reading.
    if (contentLength && *contentLength < bodyLength)
        bodyLength = qsizetype(*contentLength);
    else if (contentLength && *contentLength > bodyLength && !reply.truncated) {
        reply.error = "reply ended early";
        return reply;
    }
    if (bodyLength > cap)
        bodyLength = cap;
    reply.body = data.mid(headerEnd, bodyLength).toStdString();
    return reply;
}

} // namespace platform
