/*
 * Carries batches of statements between the display and a separate reading process, and runs them
 * there. HelperReader::run encodes the database path and statements as one length-prefixed frame
 * and writes it to a socket whose other end is a forked kovcall-query process. It then waits, up
 * to one deadline, for a single answer frame. On the helper's side, serveBatch decodes each
 * request, runs it with runQueries and writes the encoded outcomes back. A failed, late or
 * malformed answer kills the helper and becomes the same error for every statement, and the next
 * run starts a new helper; both sides must write and read fields in the same order.
 */
#include "jet/reader.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Handed to execve so the helper inherits this process's environment.
extern char** environ;

namespace jet {

namespace {

// Each payload opens with one of these, so a request can never be decoded as an answer or the
// reverse.
constexpr quint32 kRequestMagic = 0x4b515251; // "KQRQ"
constexpr quint32 kAnswerMagic = 0x4b515241;  // "KQRA"
// Largest payload readFrame accepts; a bigger length is reported as Bad before anything is
// allocated, so a garbage length cannot demand gigabytes.
constexpr quint32 kMaxFrame = 1u << 30;

// ---- framing: a 4-byte big-endian length, then a QDataStream payload ----

bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        // MSG_NOSIGNAL makes a peer that has gone away an error return instead of a SIGPIPE that
        // would end the process; a descriptor that is not a socket falls back to plain write.
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == ENOTSOCK) {
            const ssize_t v = ::write(fd, p, n);
            if (v < 0 && errno == EINTR)
                continue;
            if (v <= 0)
                return false;
            p += v;
            n -= size_t(v);
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

bool writeFrame(int fd, const QByteArray& payload) {
    const quint32 n = quint32(payload.size());
    // The length goes first in big-endian order: a 300-byte payload gives the bytes 0, 0, 1, 44.
    const unsigned char len[4] = {uchar(n >> 24), uchar(n >> 16), uchar(n >> 8), uchar(n)};
    return writeAll(fd, reinterpret_cast<const char*>(len), 4) &&
           writeAll(fd, payload.constData(), size_t(payload.size()));
}

enum class ReadStatus { Ok, Closed, Timeout, Bad };

// Reads exactly n bytes, waiting at most until the deadline (no deadline when < 0).
ReadStatus readExact(int fd, char* p, size_t n, qint64 deadlineMs) {
    using Clock = std::chrono::steady_clock;
    // Milliseconds on the steady clock, the same clock HelperReader::run uses to build the
    // deadline, so wall-clock changes do not shift it.
    const auto now = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   Clock::now().time_since_epoch())
            .count();
    };
    while (n > 0) {
        if (deadlineMs >= 0) {
            const qint64 left = deadlineMs - now();
            if (left <= 0)
                return ReadStatus::Timeout;
            pollfd pfd{fd, POLLIN, 0};
            // Only with a deadline does it poll before reading; the wait is capped at 2^30 ms to
            // fit poll's int. Without a deadline the read below simply blocks.
            const int r = ::poll(&pfd, 1, int(std::min<qint64>(left, 1 << 30)));
            if (r < 0 && errno == EINTR)
                continue;
            if (r == 0)
                return ReadStatus::Timeout;
            if (r < 0)
                return ReadStatus::Bad;
        }
        const ssize_t got = ::read(fd, p, n);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes means the peer closed its end; a read error is reported the same way.
        if (got <= 0)
            return ReadStatus::Closed;
        p += got;
        n -= size_t(got);
    }
    return ReadStatus::Ok;
}

ReadStatus readFrame(int fd, QByteArray* payload, qint64 deadlineMs) {
    unsigned char len[4];
    ReadStatus s = readExact(fd, reinterpret_cast<char*>(len), 4, deadlineMs);
    if (s != ReadStatus::Ok)
        return s;
    const quint32 n =
        (quint32(len[0]) << 24) | (quint32(len[1]) << 16) | (quint32(len[2]) << 8) | len[3];
    if (n > kMaxFrame)
        return ReadStatus::Bad;
    // The length and the payload share one deadline, so a slow payload counts against the same
    // time limit.
    payload->resize(qsizetype(n));
    return readExact(fd, payload->data(), n, deadlineMs);
}

// Writes a kind byte, then only the field that kind uses; readValue must read the same field for
// each kind.
void writeValue(QDataStream& s, const Value& v) {
    s << quint8(v.kind);
    switch (v.kind) {
    case Value::Kind::Null:
        break;
    case Value::Kind::Boolean:
        s << v.boolean;
        break;
    case Value::Kind::Integer:
    case Value::Kind::Currency:
        s << v.integer;
        break;
    case Value::Kind::Number:
    case Value::Kind::DateTime:
        s << v.number;
        break;
    case Value::Kind::Text:
        s << v.text;
        break;
    case Value::Kind::Binary:
        s << v.bytes;
        break;
    }
}

bool readValue(QDataStream& s, Value* v) {
    quint8 kind = 0;
    s >> kind;
    // A kind byte above Binary is rejected, so a stray byte cannot become a kind the switch does
    // not handle.
    if (kind > quint8(Value::Kind::Binary))
        return false;
    v->kind = Value::Kind(kind);
    switch (v->kind) {
    case Value::Kind::Null:
        break;
    case Value::Kind::Boolean:
        s >> v->boolean;
        break;
    case Value::Kind::Integer:
    case Value::Kind::Currency:
        s >> v->integer;
        break;
    case Value::Kind::Number:
    case Value::Kind::DateTime:
        s >> v->number;
        break;
    case Value::Kind::Text:
        s >> v->text;
        break;
    case Value::Kind::Binary:
        s >> v->bytes;
        break;
    }
    // The stream status catches a payload that ended partway through a value.
    return s.status() == QDataStream::Ok;
}

QString findHelper() {
    // applicationDirPath needs a QCoreApplication, hence the instance check. Without one, the
    // program's own path comes from /proc/self/exe; a bare name is the last resort.
    const QString beside = QCoreApplication::applicationDirPath() + "/kovcall-query";
    if (QCoreApplication::instance() && QFileInfo(beside).isExecutable())
        return beside;
    QByteArray exe(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), size_t(exe.size()) - 1);
    if (n > 0) {
        // readlink does not add a terminating zero, so the buffer is cut to the length it
        // returned.
        exe.resize(n);
        return QFileInfo(QFile::decodeName(exe)).absolutePath() + "/kovcall-query";
    }
    return QStringLiteral("kovcall-query");
}

} // namespace

Error timeoutError(const QString& path, int timeoutMs) {
    // The limit is shown in seconds: 20000 ms gives 20.
    return Error(errc::ReaderTimeout,
                 QStringLiteral("'%1' 을(를) %2초 안에 읽지 못했습니다(응답하지 않는 공유 "
                                "폴더이거나 손상된 파일일 수 있습니다).")
                     .arg(path)
                     .arg(timeoutMs / 1000.0));
}

QByteArray encodeRequest(const QString& path, const QStringList& statements) {
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    // Layout of a request: magic, path, then the statement list.
    s << kRequestMagic << path << statements;
    return b;
}

bool decodeRequest(const QByteArray& frame, QString* path, QStringList* statements) {
    QDataStream s(frame);
    quint32 magic = 0;
    s >> magic >> *path >> *statements;
    return s.status() == QDataStream::Ok && magic == kRequestMagic;
}

// Each outcome is an ok flag, then either an error number and description, or the columns followed
// by a row count and every value.
QByteArray encodeOutcomes(const std::vector<Outcome>& outcomes) {
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s << kAnswerMagic << quint32(outcomes.size());
    for (const Outcome& o : outcomes) {
        s << o.ok();
        if (!o.ok()) {
            s << qint32(o.error().number()) << o.error().description();
            continue;
        }
        const Result& r = o.result();
        s << quint32(r.columns.size());
        for (const Column& c : r.columns)
            s << c.name << qint32(c.type) << qint32(c.size);
        s << quint32(r.rows.size());
        // Rows are written one after another with no per-row count; the decoder splits them using
        // the column count.
        for (const auto& row : r.rows)
            for (const Value& v : row)
                writeValue(s, v);
    }
    return b;
}

bool decodeOutcomes(const QByteArray& frame, size_t expected, std::vector<Outcome>* outcomes) {
    QDataStream s(frame);
    quint32 magic = 0, count = 0;
    s >> magic >> count;
    // An answer holding a different number of outcomes than statements were sent is refused as
    // malformed.
    if (s.status() != QDataStream::Ok || magic != kAnswerMagic || count != expected)
        return false;
    outcomes->clear();
    for (quint32 i = 0; i < count; ++i) {
        bool ok = false;
        s >> ok;
        if (!ok) {
            qint32 number = 0;
            QString text;
            s >> number >> text;
            if (s.status() != QDataStream::Ok)
                return false;
            outcomes->emplace_back(Error(number, text));
            continue;
        }
        Result r;
        quint32 cols = 0;
        s >> cols;
        // Bounds the column count before the loop, so a corrupt count cannot drive a huge loop.
        if (s.status() != QDataStream::Ok || cols > 4096)
            return false;
        for (quint32 c = 0; c < cols; ++c) {
            Column col;
            qint32 type = 0, size = 0;
            s >> col.name >> type >> size;
            col.type = ColumnType(type);
            col.size = size;
            r.columns.push_back(col);
        }
        quint32 rows = 0;
        s >> rows;
        // Every value takes at least its kind byte, so rows times columns cannot exceed the frame
        // size. With 3 columns in a 900-byte frame, any count above 300 is refused before reserve.
        if (s.status() != QDataStream::Ok || (cols > 0 && rows > quint32(frame.size()) / cols))
            return false;
        r.rows.reserve(rows);
        for (quint32 k = 0; k < rows; ++k) {
            std::vector<Value> row(cols);
            for (quint32 c = 0; c < cols; ++c)
                if (!readValue(s, &row[c]))
                    return false;
            r.rows.push_back(std::move(row));
        }
        outcomes->emplace_back(std::move(r));
    }
    // Trailing bytes after the last outcome also make the frame malformed.
    return s.status() == QDataStream::Ok && s.atEnd();
}

std::vector<Outcome> LocalReader::run(const QString& path, const QStringList& statements) {
    return runQueries(path, statements);
}

// Reads with no deadline, since the display side enforces the time limit and kills a helper that
// is late. It returns 0 when the input is closed and 1 on any bad frame or failed write.
int serveBatch(int in, int out) {
    QByteArray frame;
    for (;;) {
        const ReadStatus st = readFrame(in, &frame, -1);
        if (st == ReadStatus::Closed)
            return 0;
        if (st != ReadStatus::Ok)
            return 1;
        QString path;
        QStringList statements;
        if (!decodeRequest(frame, &path, &statements))
            return 1;
        if (!writeFrame(out, encodeOutcomes(runQueries(path, statements))))
            return 1;
    }
}

// An empty helper path is resolved once here with findHelper.
HelperReader::HelperReader(int timeoutMs, const QString& helper)
    : timeoutMs_(timeoutMs), helper_(helper.isEmpty() ? findHelper() : helper) {}

HelperReader::~HelperReader() {
    stop();
}

bool HelperReader::start() {
    int sv[2];
    // SOCK_CLOEXEC keeps the display's end from passing into the helper across exec; the dup2
    // copies onto 0 and 1 do not carry the flag, so they stay open.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return false;
    const QByteArray prog = QFile::encodeName(helper_);
    char arg1[] = "--batch";
    char* argv[] = {const_cast<char*>(prog.constData()), arg1, nullptr};
    // The parent's pid is taken before fork so the child can check it.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe after fork in a threaded program, up to exec. The helper
        // ends with the display however the display ends, also when the kill finds it blocked
        // on a file that stopped answering, where no closed pipe would reach it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the display died before prctl ran, the death signal would never come, so the child
        // leaves at once.
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(sv[1], 0);
        ::dup2(sv[1], 1);
        // The helper's stderr goes to /dev/null; this descriptor itself closes at exec.
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0)
            ::dup2(null, 2);
        ::execve(prog.constData(), argv, environ);
        ::_exit(127);
    }
    ::close(sv[1]);
    if (pid < 0) {
        ::close(sv[0]);
        return false;
    }
    // Only the child holds sv[1] now, so the helper's death shows up as Closed when reading fd_.
    pid_ = pid;
    fd_ = sv[0];
    ++starts_;
    return true;
}

void HelperReader::stop() {
    // Closing the socket first lets a healthy helper read Closed and leave serveBatch with 0.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (pid_ > 0) {
        // Closing its input ends a healthy helper; one that hangs is killed.
        int status = 0;
        // About 0.1 s (50 × 2 ms) for the helper to exit by itself.
        for (int i = 0; i < 50; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            ::usleep(2000);
        }
        ::kill(pid_, SIGKILL);
        // After SIGKILL, up to about 1 s (500 × 2 ms) more before reaping is handed to a detached
        // thread.
        for (int i = 0; i < 500; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            ::usleep(2000);
        }
        // Stuck in the kernel (a share that stopped answering): it is reaped whenever it goes,
        // and the reader goes on meanwhile.
        std::thread([pid = pid_] {
            int st = 0;
            ::waitpid(pid, &st, 0);
        }).detach();
    }
    // pid_ and fd_ end at -1 on every path, which makes the next run start a new helper.
    pid_ = -1;
}

std::vector<Outcome> HelperReader::failAll(int n, const Error& e) {
    // Killing first spares stop its 0.1 s grace wait on a helper already judged hung or broken.
    if (pid_ > 0)
        ::kill(pid_, SIGKILL);
    stop();
    return std::vector<Outcome>(size_t(n), Outcome(e));
}

std::vector<Outcome> HelperReader::run(const QString& path, const QStringList& statements) {
    const int n = int(statements.size());
    // A missing file needs no helper; a reader retrying it must not start thousands of them.
    if (!QFileInfo::exists(path))
        return std::vector<Outcome>(
            size_t(n), Outcome(Error(errc::FileNotFound,
                                     QStringLiteral("'%1' 파일을 찾을 수 없습니다.").arg(path))));
    // A helper that exited since the last run is reaped here and its socket closed, so start
    // replaces it instead of the request being written to a dead socket.
    if (pid_ > 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            stop();
        }
    }
    if (pid_ <= 0 && !start())
        return failAll(
            n, Error(errc::CannotOpen,
                     QStringLiteral("데이터베이스 읽기 도우미 %1 을(를) 시작할 수 없습니다.")
                         .arg(helper_)));
    // One deadline, computed once, covers both the length read and the payload read.
    const auto deadline = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count() +
                          timeoutMs_;
    QByteArray answer;
    ReadStatus st = ReadStatus::Bad;
    // A failed write leaves st as Bad, which is reported as a helper that ended abnormally.
    if (writeFrame(fd_, encodeRequest(path, statements)))
        st = readFrame(fd_, &answer, deadline);
    std::vector<Outcome> out;
    if (st == ReadStatus::Ok && decodeOutcomes(answer, size_t(n), &out))
        return out;
    if (st == ReadStatus::Timeout)
        return failAll(n, timeoutError(path, timeoutMs_));
    return failAll(
        n, Error(errc::CannotOpen, QStringLiteral("'%1' 을(를) 읽다가 읽기 도우미가 비정상 "
                                                  "종료되었습니다(손상된 파일일 수 있습니다).")
                                       .arg(path)));
}

Reader& threadReader() {
    // thread_local gives each thread its own helper; the unique_ptr is destroyed at thread exit,
    // and the destructor stops that helper.
    thread_local std::unique_ptr<HelperReader> reader;
    if (!reader)
        reader = std::make_unique<HelperReader>();
    return *reader;
}

} // namespace jet
