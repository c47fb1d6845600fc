#include "net/message_reception.h"

#include "net/message_interpreter.h"
#include "platform/codepage.h"
#include "platform/event_log.h"

#include <QNetworkInterface>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <linux/sock_diag.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

namespace {

// Datagrams read with one call, each into a buffer that holds the largest UDP datagram.
constexpr int DatagramsPerRead = 16;
constexpr std::size_t DatagramBytes = 65536;
// Datagrams stored together (one lock, one log write) while the socket keeps delivering.
constexpr std::size_t DatagramsPerStore = 256;

// Drops are told at most this often, so a flood cannot flood the journal as well.
constexpr qint64 DropReportIntervalMs = 60 * 1000;
constexpr qint64 DropGatherMs = 1000;

// A drained queue that held more than this gives its memory back to the system.
constexpr qsizetype ReleaseAfterBytes = 1024 * 1024;

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A socket on every local address, IPv6 and IPv4 alike where the system has IPv6.
int boundSocket(quint16 port, int* error) {
    int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0) {
        const int off = 0;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(port);
        a.sin6_addr = in6addr_any;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            return fd;
        *error = errno;
        ::close(fd);
        return -1;
    }
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        return fd;
    *error = errno;
    ::close(fd);
    return -1;
}

quint16 localPort(int fd) {
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        return 0;
    if (a.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
}

// The kernel's count of datagrams it dropped on the socket, -1 where it does not tell.
long long socketDrops(int fd) {
    std::uint32_t info[SK_MEMINFO_VARS] = {};
    socklen_t n = sizeof info;
    if (::getsockopt(fd, SOL_SOCKET, SO_MEMINFO, info, &n) != 0 ||
        n <= socklen_t(SK_MEMINFO_DROPS * sizeof(std::uint32_t)))
        return -1;
    return info[SK_MEMINFO_DROPS];
}

} // namespace

MessageReception::MessageReception(quint16 port, QObject* parent) : QObject(parent), port_(port) {}

MessageReception::~MessageReception() {
    if (reader_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
        reader_.join();
    }
    for (int fd : {socket_, wakeFd_})
        if (fd >= 0)
            ::close(fd);
}

QString MessageReception::SocketBind() {
    SocketBound = true;
    int error = 0;
    // No address sharing: a second display on the same port must fail here rather than take
    // half of the datagrams.
    socket_ = boundSocket(port_, &error);
    if (socket_ < 0)
        return systemError(error);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        const int e = errno;
        ::close(socket_);
        socket_ = -1;
        return systemError(e);
    }
    const int ask = ReceiveBufferBytes;
    if (::setsockopt(socket_, SOL_SOCKET, SO_RCVBUFFORCE, &ask, sizeof ask) != 0)
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &ask, sizeof ask);
    socklen_t n = sizeof receiveBuffer_;
    ::getsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer_, &n);
    if (receiveBuffer_ / 2 < ask)
        platform::logEvent(QStringLiteral("the kernel grants the message socket %1 KB instead of "
                                          "%2 KB (net.core.rmem_max): a burst beyond it loses "
                                          "messages until the lists are read again")
                               .arg(receiveBuffer_ / 2 / 1024)
                               .arg(ask / 1024));
    const int on = 1;
    ::setsockopt(socket_, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
    boundPort_ = localPort(socket_);
    reader_ = std::thread([this] { readLoop(); });
    return {};
}

QString MessageReception::textOf(const QByteArray& datagram) {
    return platform::fromCp949(datagram);
}

void MessageReception::readLoop() {
    std::vector<char> buffers(DatagramsPerRead * DatagramBytes);
    iovec iov[DatagramsPerRead];
    mmsghdr messages[DatagramsPerRead];
    alignas(cmsghdr) char control[DatagramsPerRead][CMSG_SPACE(sizeof(std::uint32_t))];
    std::vector<QByteArray> received;
    for (;;) {
        pollfd fds[2] = {{socket_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        for (;;) {
            for (int i = 0; i < DatagramsPerRead; ++i) {
                iov[i] = {buffers.data() + i * DatagramBytes, DatagramBytes};
                messages[i] = {};
                messages[i].msg_hdr.msg_iov = &iov[i];
                messages[i].msg_hdr.msg_iovlen = 1;
                messages[i].msg_hdr.msg_control = control[i];
                messages[i].msg_hdr.msg_controllen = sizeof control[i];
            }
            const int n = ::recvmmsg(socket_, messages, DatagramsPerRead, MSG_DONTWAIT, nullptr);
            if (n <= 0)
                break;
            for (int i = 0; i < n; ++i) {
                received.emplace_back(static_cast<const char*>(iov[i].iov_base),
                                      qsizetype(messages[i].msg_len));
                msghdr& h = messages[i].msg_hdr;
                for (cmsghdr* c = CMSG_FIRSTHDR(&h); c; c = CMSG_NXTHDR(&h, c)) {
                    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SO_RXQ_OVFL)
                        continue;
                    std::uint32_t drops = 0;
                    std::memcpy(&drops, CMSG_DATA(c), sizeof drops);
                    noteKernelDrops(drops);
                }
            }
            if (received.size() >= DatagramsPerStore)
                store(received);
        }
        store(received);
        // Drops after the last datagram read show only here.
        noteKernelDrops(socketDrops(socket_));
    }
}

void MessageReception::noteKernelDrops(long long total) {
    long long known = kernelDropped_;
    while (total > known && !kernelDropped_.compare_exchange_weak(known, total)) {
    }
    if (total > known)
        notify();
}

void MessageReception::Winsock1_DataArrival(const QByteArray& datagram) {
    std::vector<QByteArray> one{datagram};
    store(one);
}

void MessageReception::store(std::vector<QByteArray>& datagrams) {
    if (datagrams.empty())
        return;
    std::lock_guard storing(storeMutex_);
    qsizetype count, bytes, calls;
    {
        std::lock_guard lock(queueMutex_);
        count = qsizetype(SpQue.size());
        bytes = queuedBytes_;
        calls = queuedCalls_;
    }
    // Only this store adds to the queue meanwhile; the pump may only take from it, so what
    // fits now still fits when it is added.
    std::vector<Entry> accepted;
    accepted.reserve(datagrams.size());
    // Read together, so received together as far as the screen can tell.
    const qint64 receivedMs = QDateTime::currentMSecsSinceEpoch();
    long long droppedNow = 0;
    for (QByteArray& d : datagrams) {
        const QString text = textOf(d);
        if (!text.startsWith('<') || !text.endsWith('>'))
            continue;
        const bool call = SplitHead(text).command == "Call";
        const qsizetype size = d.size();
        const bool fits = count < MaxQueuedMessages && bytes + size <= MaxQueuedBytes;
        const bool callFits =
            call && calls < MaxQueuedCalls && bytes + size <= MaxQueuedBytes + MaxCallBytes;
        if (!fits && !callFits) {
            // Not queued, so not logged either: the log holds what the display went on to do.
            ++droppedNow;
            continue;
        }
        ++count;
        bytes += size;
        calls += call;
        log_.add(d, text);
        accepted.push_back(Entry{std::move(d), call, receivedMs});
    }
    datagrams.clear();
    // Logged before it can be applied: a crash loses nothing that was applied.
    log_.flush();
    if (!accepted.empty()) {
        std::lock_guard lock(queueMutex_);
        for (Entry& e : accepted) {
            queuedBytes_ += e.bytes.size();
            queuedCalls_ += e.call;
            SpQue.push_back(std::move(e));
        }
        peakBytes_ = std::max(peakBytes_, queuedBytes_);
    }
    dropped_ += droppedNow;
    if (!accepted.empty() || droppedNow > 0)
        notify();
}

void MessageReception::notify() {
    if (!notifyPending_.exchange(true))
        QMetaObject::invokeMethod(this, &MessageReception::announce, Qt::QueuedConnection);
}

void MessageReception::announce() {
    notifyPending_ = false;
    if (queued() > 0)
        emit messagesQueued();
    const long long queue = dropped_;
    const long long kernel = kernelDropped_;
    if (queue == queueDropsTold_ && kernel == kernelDropsTold_)
        return;
    queueDropsTold_ = queue;
    kernelDropsTold_ = kernel;
    if (!dropReportDue_) {
        dropReportDue_ = true;
        // A second into the burst, so that the queue's and the kernel's drops of one burst are
        // told in one line; then at most once a minute.
        const qint64 wait =
            lastDropReport_.isValid()
                ? std::max(DropGatherMs, DropReportIntervalMs - lastDropReport_.elapsed())
                : DropGatherMs;
        QTimer::singleShot(wait, this, &MessageReception::reportDropped);
    }
    emit messagesDropped();
}

void MessageReception::reportDropped() {
    dropReportDue_ = false;
    lastDropReport_.start();
    const long long queue = dropped_;
    const long long kernel = kernelDropped_;
    QStringList parts;
    if (queue > queueDropsReported_)
        parts << QStringLiteral("the message queue was full (%1 messages or %2 MB): %3 messages "
                                "dropped since the last report, %4 since the start")
                     .arg(MaxQueuedMessages)
                     .arg(MaxQueuedBytes / (1024 * 1024))
                     .arg(queue - queueDropsReported_)
                     .arg(queue);
    if (kernel > kernelDropsReported_)
        parts << QStringLiteral("the socket's receive buffer (%1 KB) was full: %2 datagrams "
                                "dropped by the kernel since the last report, %3 since the start")
                     .arg(receiveBuffer_ / 2 / 1024)
                     .arg(kernel - kernelDropsReported_)
                     .arg(kernel);
    queueDropsReported_ = queue;
    kernelDropsReported_ = kernel;
    if (!parts.isEmpty())
        platform::logEvent(parts.join("; "));
}

bool MessageReception::takeOldest(QByteArray* message, qint64* receivedMs) {
    std::lock_guard lock(queueMutex_);
    if (SpQue.empty())
        return false;
    Entry& e = SpQue.front();
    queuedBytes_ -= e.bytes.size();
    queuedCalls_ -= e.call;
    *message = std::move(e.bytes);
    if (receivedMs)
        *receivedMs = e.receivedMs;
    SpQue.pop_front();
    return true;
}

void MessageReception::clearQueue() {
    std::lock_guard lock(queueMutex_);
    SpQue.clear();
    queuedBytes_ = 0;
    queuedCalls_ = 0;
}

qsizetype MessageReception::queued() const {
    std::lock_guard lock(queueMutex_);
    return qsizetype(SpQue.size());
}

qsizetype MessageReception::queuedBytes() const {
    std::lock_guard lock(queueMutex_);
    return queuedBytes_;
}

void MessageReception::releaseMemory() {
    {
        std::lock_guard lock(queueMutex_);
        if (!SpQue.empty() || peakBytes_ < ReleaseAfterBytes)
            return;
        peakBytes_ = 0;
        // The deque keeps the blocks of its longest length until it is swapped away.
        std::deque<Entry>().swap(SpQue);
    }
    // The reading thread allocated the datagrams in its own arena of the allocator, which keeps
    // freed memory for later; the system gets it back here.
    ::malloc_trim(0);
}

QString MessageReception::localAddress() {
    for (const QNetworkInterface& nif : QNetworkInterface::allInterfaces()) {
        if (!(nif.flags() & QNetworkInterface::IsUp) ||
            (nif.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : nif.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return e.ip().toString();
    }
    return QStringLiteral("127.0.0.1");
}

} // namespace net
