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

namespace {

QString timeText(const jet::Value& v) {
    if (v.kind == jet::Value::Kind::DateTime)
        return v.toDateTime().time().toString(QStringLiteral("HHmmss"));
    if (v.kind == jet::Value::Kind::Text) {
        double days = 0;
        if (jet::parseDateLiteral(v.text, &days))
            return jet::daysToDateTime(days).time().toString(QStringLiteral("HHmmss"));
    }
    return {};
}

struct GiveUp {};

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
            try {
                setup_ = step([&] { return KovCall::SetupCodesRead(SetupCodes, reader_); });
            } catch (const GiveUp&) {
                // No file name is computed yet; the installer must still learn which file
                // did not answer.
                if (last_ && last_->number() == jet::errc::ReaderTimeout && file_.isEmpty())
                    file_ = KovCall::SetupDbPath;
                throw;
            }
        }
        return setup_.value(SetupCodes.indexOf(code));
    }

    // Opening: the file must be there and be a database. The statements go with the opening in
    // the same request; their answers are returned.
    std::vector<jet::Outcome> open(const QString& windowsName, const QStringList& statements) {
        file_ = windowsName;
        const QString path = platform::localPath(windowsName);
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
        const bool heldListed = KovCall::NumberValue(s_.heldListed) != 0;
        for (int k = 0; k < rooms; ++k) {
            lists << ListQuery(now_.date(), heldListed, digit(k), setup(325));
            if (reservationsRead())
                reserves << ReserveQuery(now_.date(), now_.time(), setup(100), digit(k));
        }
        listAnswers_ =
            open(setup(28) + now_.date().toString(QStringLiteral("yyyy")) + ".mdb", lists);
        listPath_ = platform::localPath(file_);
        listQueries_ = lists;
        counter_ = 0;
        reserveAnswers_ = open(setup(27) + ".mdb", reserves);
        reservePath_ = platform::localPath(file_);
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

    // The answer of query k of the request; a failed one is asked again on its own.
    jet::Result answer(std::vector<jet::Outcome>& answers, const QStringList& queries, int k,
                       const QString& path) {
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
        const jet::Result r = answer(listAnswers_, listQueries_, k, listPath_);
        int n = 0;
        for (const auto& row : r.rows) {
            // Columns of the fixed select list: code, nm, gb1, gb2, gb3, gb4, gb5, tme, sw1.
            Patient p{KovCall::TrimSpaces(row[1].toText()),
                      KovCall::TrimSpaces(row[0].toText()),
                      KovCall::TrimSpaces(row[3].toText()),
                      KovCall::TrimSpaces(row[6].toText()),
                      timeText(row[7]),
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
        const jet::Result r = answer(reserveAnswers_, reserveQueries_, k, reservePath_);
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
                            tme < 0 ? QString() : timeText(row[size_t(tme)]),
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

    ListReadResult result;
    const ReadSettings& s_;

private:
    QDateTime now_;
    jet::Reader& reader_;
    int counter_ = 0;
    std::optional<jet::Error> last_;
    QString file_, listPath_, reservePath_;
    QStringList setup_;
    QStringList listQueries_, reserveQueries_;
    std::vector<jet::Outcome> listAnswers_, reserveAnswers_;
};

} // namespace

ReadSettings ReadSettings::fromLoaded() {
    ReadSettings s;
    s.roomDigits = KovCall::SetupValue[2];
    s.currentBoxMode = KovCall::SetupValue[4];
    s.heldListed = KovCall::SetupValue[14];
    s.roomNo = KovCall::RoomNo;
    return s;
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
    const int rooms = std::min(4, settings.roomNo[0] + 1);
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
        r.result.clearEmptyCurrentBoxes = KovCall::NumberValue(settings.currentBoxMode) == 0;
    } catch (const GiveUp&) {
        r.result.errorMessage = r.message();
    }
    return r.result;
}

ListReadResult CallListReserveRead(const SpData& current, const ReadSettings& settings,
                                   const QDateTime& now, jet::Reader& reader) {
    Read r(current, settings, now, reader);
    const int rooms = int(KovCall::TrimSpaces(settings.roomDigits).size());
    try {
        r.opening(std::min(rooms, settings.roomNo[0] + 1));
        for (int k = 0; k < rooms && k <= settings.roomNo[0]; ++k) {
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
    }
    return r.result;
}

} // namespace waiting
