#pragma once

#include "jet/query.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <vector>

// Who runs the statements. libmdb may crash or spin on a damaged file, so the display reads
// through a helper process (kovcall-query --batch): a helper that dies or stops answering
// becomes an error the caller can retry, and the display goes on.
namespace jet {

class Reader {
public:
    virtual ~Reader() = default;
    virtual std::vector<Outcome> run(const QString& path, const QStringList& statements) = 0;
};

// Runs them in this process: for the tools and for the helper itself.
class LocalReader : public Reader {
public:
    std::vector<Outcome> run(const QString& path, const QStringList& statements) override;
};

// How long one request may take before the helper is taken for hung. Measured on a busy
// two-core machine, a full read of four rooms answers in about 0.2 s from a year's day list of
// 100,000 rows and in about 2 s from one of 1,000,000; twenty seconds leaves a slow share ten
// times the largest, and a share that stopped answering is still told within the minute between
// two reads.
constexpr int DefaultTimeoutMs = 20000;

// The error of a file that did not answer within the time limit.
Error timeoutError(const QString& path, int timeoutMs);

// Runs them in a kovcall-query --batch process that lives as long as this object and is
// started again after it died. The process never outlives the thread that started it (nor the
// display, however that ends): use the object from the thread that made it.
class HelperReader : public Reader {
public:
    // helper: the kovcall-query program; empty finds it beside the running program.
    explicit HelperReader(int timeoutMs = DefaultTimeoutMs, const QString& helper = {});
    ~HelperReader() override;
    HelperReader(const HelperReader&) = delete;
    HelperReader& operator=(const HelperReader&) = delete;

    std::vector<Outcome> run(const QString& path, const QStringList& statements) override;

    // The helper program this reader starts.
    QString helperPath() const { return helper_; }
    // Helpers started so far (a new one after each death or timeout).
    int starts() const { return starts_; }

private:
    bool start();
    void stop();
    std::vector<Outcome> failAll(int n, const Error& e);

    int timeoutMs_;
    QString helper_;
    pid_t pid_ = -1;
    int fd_ = -1;
    int starts_ = 0;
};

// The reader that the lookups of this thread use: a HelperReader made on first use, ended
// when the thread ends.
Reader& threadReader();

// The helper's side: answers requests from `in` on `out` until `in` ends.
int serveBatch(int in, int out);

// Framing of requests and answers between HelperReader and serveBatch, exposed for tests.
QByteArray encodeRequest(const QString& path, const QStringList& statements);
bool decodeRequest(const QByteArray& frame, QString* path, QStringList* statements);
QByteArray encodeOutcomes(const std::vector<Outcome>& outcomes);
// False when the frame is malformed or does not hold `expected` answers.
bool decodeOutcomes(const QByteArray& frame, size_t expected, std::vector<Outcome>* outcomes);

} // namespace jet
