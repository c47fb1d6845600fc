#include "waiting/call_list_reader.h"

#include "config/kovcall.h"
#include "config/setup_db.h"
#include "jet/reader.h"
#include "platform/winpath.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace waiting {

QString TimeColumnText(const jet::Value& v) {
    if (v.kind == jet::Value::Kind::DateTime)
        return v.toDateTime().time().toString(QStringLiteral("HHmmss"));
    if (v.kind == jet::Value::Kind::Text) {
        double days = 0;
        if (jet::parseDateLiteral(v.text, &days))
            return jet::daysToDateTime(days).time().toString(QStringLiteral("HHmmss"));
    }
    return {};
}

namespace {

struct GiveUp {};

// The display's program folder: where the Windows program, started from it, had its current
// folder.
const QString ProgramFolder = QStringLiteral("C:\\DudAruvAR");

// The statement whose answer tells that a file opens as a database (its tables are read by the
// statements beside it).
const QString OpenCheck = QStringLiteral("select * from MSysObjects where Id = 0");

// The setup codes a read uses, asked for together.
const QList<qint16> SetupCodes = {28, 27, 100, 325};

// One read: the error counter, the last file name computed and the retry of failing steps. The
// helper is asked once per database: the setup codes together, all rooms' list queries in one
// pass over the day list, the reservations likewise.
class Read {
public:
    Read(const SpData& current, const ReadSettings& s, const QDateTime& now, jet::Reader& reader)
        : s_(s), now_(now), reader_(reader) {
        result.tables = current;
    }

    template <typename F> auto step(F&& f) -> decltype(f()) {
        for (;;) {
            try {
                return f();
            } catch (const jet::Error& e) {
                ++result.failedSteps;
                last_ = e;
                // A file that does not answer in time (a share that stopped answering, a
                // damaged file the database library loops on) would not answer the next time
                // either; asking again would only hold the lists for hours.
                if (e.number() == jet::errc::ReaderTimeout || ++counter_ > MaxRetries)
                    throw GiveUp{};
            }
        }
    }

    QString setup(qint16 code) {
        if (setup_.isEmpty()) {
            // The lookups come before any other file is named.
            file_ = KovCall::SetupDbPath;
            setup_ = step([&] { return KovCall::SetupCodesRead(SetupCodes, reader_); });
        }
        return setup_.value(SetupCodes.indexOf(code));
    }

    // Opening: the file must be there and be a database. The statements go with the opening in
    // the same request; their answers are returned. A name without a drive is taken from the
    // program folder, as the Windows program took it from its current folder, and never from
    // whatever folder the display was started in.
    std::vector<jet::Outcome> open(const QString& name, const QStringList& statements) {
        file_ = platform::fullWindowsPath(name, ProgramFolder);
        const QString path = platform::localPath(file_);
        const QStringList all = QStringList{OpenCheck} + statements;
        return step([&] {
            std::vector<jet::Outcome> o = reader_.run(path, all);
            if (!o.front().ok() && o.front().error().number() != jet::errc::TableNotFound)
                throw o.front().error();
            o.erase(o.begin());
            return o;
        });
    }

    // Opens both databases with the queries of rooms 0..rooms-1.
    void opening(int rooms) {
        QStringList lists, reserves;
        const bool heldListed = s_.heldListed;
        for (int k = 0; k < rooms; ++k) {
            lists << ListQuery(now_.date(), heldListed, digit(k), setup(325));
            if (reservationsRead())
                reserves << ReserveQuery(now_.date(), now_.time(), setup(100), digit(k));
        }
        listAnswers_ =
            open(setup(28) + now_.date().toString(QStringLiteral("yyyy")) + ".mdb", lists);
        lists_ = file_;
        listQueries_ = lists;
        counter_ = 0;
        reserveAnswers_ = open(setup(27) + ".mdb", reserves);
        reserves_ = file_;
        reserveQueries_ = reserves;
    }

    WaitTable& table(int k) {
        if (k < 0 || k >= int(result.tables.size()))
            throw jet::Error(9,
                             QStringLiteral("첨자가 범위를 벗어났습니다. (대기 테이블 %1)").arg(k));
        return result.tables[size_t(k)];
    }

    QChar digit(int k) const {
        const QString digits = KovCall::TrimSpaces(s_.roomDigits);
        return k < digits.size() ? digits[k] : QChar('0');
    }

    bool reservationsRead() { return setup(100).left(3) == "YES"; }

    // The answer of query k of the request to a database; a failed one is asked again on its
    // own. A fault of the file that shows only in its answers is told under its own name.
    jet::Result answer(std::vector<jet::Outcome>& answers, const QStringList& queries, int k,
                       const QString& windowsName) {
        file_ = windowsName;
        const QString path = platform::localPath(windowsName);
        bool first = true;
        return step([&] {
            if (first) {
                first = false;
                return answers.at(size_t(k)).result();
            }
            return reader_.run(path, {queries.at(k)}).front().result();
        });
    }

    // Rows of room k's list into table k from row 1; the number of rows written.
    int readList(int k, WaitTable& t) {
        const jet::Result r = answer(listAnswers_, listQueries_, k, lists_);
        int n = 0;
        for (const auto& row : r.rows) {
            // Columns of the fixed select list: code, nm, gb1, gb2, gb3, gb4, gb5, tme, sw1.
            Patient p{KovCall::TrimSpaces(row[1].toText()),
                      KovCall::TrimSpaces(row[0].toText()),
                      KovCall::TrimSpaces(row[3].toText()),
                      KovCall::TrimSpaces(row[6].toText()),
                      TimeColumnText(row[7]),
                      row[8].toText()};
            // A row without a code could never be found, and it would end every search by
            // code of the table: the patients below it could not be called or deleted.
            if (p.code.isEmpty())
                continue;
            t.writeRow(++n, p); // rows past 300 are not kept
        }
        return n;
    }

    int readReservations(int k, WaitTable& t, int n) {
        const jet::Result r = answer(reserveAnswers_, reserveQueries_, k, reserves_);
        auto col = [&](const char* name) {
            for (size_t c = 0; c < r.columns.size(); ++c)
                if (r.columns[c].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return int(c);
            return -1;
        };
        const int nm = col("nm"), code = col("code"), gb1 = col("gb1"), gb2 = col("gb2"),
                  tme = col("tme");
        auto cell = [](const std::vector<jet::Value>& row, int c) {
            return c < 0 ? QString() : KovCall::TrimSpaces(row[size_t(c)].toText());
        };
        for (const auto& row : r.rows) {
            const Patient p{cell(row, nm),
                            cell(row, code),
                            cell(row, gb1),
                            cell(row, gb2),
                            tme < 0 ? QString() : TimeColumnText(row[size_t(tme)]),
                            QStringLiteral("8")};
            if (p.code.isEmpty())
                continue;
            t.writeRow(++n, p);
        }
        return n;
    }

    QString message() const {
        return QStringLiteral("오류번호 : %1\r\n오류내용 : %2\r\n(%3)")
            .arg(last_ ? last_->number() : 0)
            .arg(last_ ? last_->description() : QString(), file_);
    }

    // Without the setup database every name is wrong; the installer is told where it was looked
    // for and what puts it there.
    QString setupHint() const {
        const QString setupDb = platform::localPath(KovCall::SetupDbPath);
        if (QFileInfo(setupDb).isFile())
            return {};
        const QString kov = platform::localPath(QStringLiteral("C:\\Kov"));
        return QStringLiteral("%1 was not found at %2: link the clinic's Kov folder to %3 (for "
                              "a share mounted at /mnt/clinic: ln -s /mnt/clinic/Kov %3)")
            .arg(KovCall::SetupDbPath, setupDb, kov);
    }

    ListReadResult result;
    const ReadSettings& s_;

private:
    QDateTime now_;
    jet::Reader& reader_;
    int counter_ = 0;
    std::optional<jet::Error> last_;
    QString file_, lists_, reserves_; // Windows names
    QStringList setup_;
    QStringList listQueries_, reserveQueries_;
    std::vector<jet::Outcome> listAnswers_, reserveAnswers_;
};

} // namespace

ReadSettings ReadSettings::from(const config::Settings& settings) {
    ReadSettings s;
    s.roomDigits = settings.roomDigits;
    s.currentBox = settings.currentBox;
    s.heldListed = settings.heldListed;
    return s;
}

int ReadSettings::roomCount() const {
    return std::min(8, int(KovCall::TrimSpaces(roomDigits).size()));
}

QString ListQuery(const QDate& today, bool heldListed, QChar digit, const QString& order325) {
    QString q = QStringLiteral("select code, nm, gb1, gb2, gb3, gb4, gb5, tme, sw1 from list ");
    q += QStringLiteral(" where ymd = '") + today.toString(QStringLiteral("yyyyMMdd")) + "'";
    q += heldListed ? QStringLiteral(" and (sw1 = 1 or sw1=2)") : QStringLiteral(" and sw1 = 1");
    // The room digit comes from the settings; only a digit ever reaches the query.
    if (digit.isDigit() && digit != '0')
        q += QStringLiteral(" and gb5 = ") + QString::number(digit.digitValue());
    q += order325 == "YES" ? QStringLiteral(" order by tme asc")
                           : QStringLiteral(" order by gb4 desc,tme asc");
    return q;
}

QString ReserveQuery(const QDate& today, const QTime& now, const QString& value100, QChar digit) {
    QString q = QStringLiteral("select * from reserve where ymd = '") +
                today.toString(QStringLiteral("yyyyMMdd")) + "'";
    q += QStringLiteral(" and tn1 = 1 ");
    if (KovCall::TrimSpaces(value100) == "YES1")
        q += QStringLiteral(" and tme <= '") + now.toString(QStringLiteral("HH:mm:ss")) + "'";
    if (digit.isDigit() && digit != '0')
        q += QStringLiteral(" and gb2 = ") + QString::number(digit.digitValue());
    q += QStringLiteral(" order by tme asc");
    return q;
}

ListReadResult CallListRead(const SpData& current, const ReadSettings& settings,
                            const QDateTime& now, jet::Reader& reader) {
    Read r(current, settings, now, reader);
    const int rooms = std::min(4, settings.roomCount());
    try {
        r.opening(rooms);
        for (int k = 0; k < rooms; ++k) {
            WaitTable& t = r.table(k);
            t.empty();
            int n = r.readList(k, t);
            if (r.reservationsRead())
                n = r.readReservations(k, t, n);
            t.sort(n);
            r.result.draws.push_back({k, KovCall::PanelOfDigit(r.digit(k)), "Ins1"});
        }
        r.result.clearEmptyCurrentBoxes = settings.currentBox == config::CurrentBox::Unset ||
                                          settings.currentBox == config::CurrentBox::InConsultation;
    } catch (const GiveUp&) {
        r.result.errorMessage = r.message();
        r.result.setupHint = r.setupHint();
    }
    return r.result;
}

ListReadResult CallListReserveRead(const SpData& current, const ReadSettings& settings,
                                   const QDateTime& now, jet::Reader& reader) {
    Read r(current, settings, now, reader);
    const int rooms = int(KovCall::TrimSpaces(settings.roomDigits).size());
    try {
        r.opening(std::min(rooms, settings.roomCount()));
        for (int k = 0; k < settings.roomCount(); ++k) {
            WaitTable& t = r.step([&]() -> WaitTable& { return r.table(k); });
            t.empty();
            r.readList(k, t);
            if (r.reservationsRead()) {
                WaitTable& res = r.step([&]() -> WaitTable& { return r.table(k + 4); });
                res.empty();
                res.sort(r.readReservations(k, res, 0));
            }
        }
        for (int k = 0; k < rooms; ++k) {
            const int p = KovCall::PanelOfDigit(r.digit(k));
            r.step([&] { return r.table(k + 4), 0; }); // the drawing of table k + 4 needs it
            r.result.draws.push_back({k, p, "Ins1"});
            r.result.draws.push_back({k + 4, p + 4, "Ins1"});
        }
    } catch (const GiveUp&) {
        r.result.errorMessage = r.message();
        r.result.setupHint = r.setupHint();
    }
    return r.result;
}

std::map<QString, QStringList> DayListReceptionTimes(const QDate& day, jet::Reader& reader) {
    const QString path = platform::localPath(KovCall::SetupCodeRead(28, reader) +
                                             day.toString(QStringLiteral("yyyy")) + ".mdb");
    const jet::Result r =
        reader
            .run(path, {QStringLiteral("select code, tme from list where ymd = '%1'")
                            .arg(day.toString(QStringLiteral("yyyyMMdd")))})
            .front()
            .result();
    std::map<QString, QStringList> times;
    for (const auto& row : r.rows) {
        const QString time = TimeColumnText(row[1]);
        if (!time.isEmpty())
            times[KovCall::TrimSpaces(row[0].toText()).toLower()] << time;
    }
    return times;
}

} // namespace waiting
