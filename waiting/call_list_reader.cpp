#include "call_list_reader.h"

#include "config/kovcall.h"
#include "config/setup_db.h"
#include "jet/reader.h"
#include "platform/winpath.h"

#include <QFile>
#include <QFileInfo>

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

// One read: the error counter, the last file name computed and the retry of failing steps.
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
                if (++counter_ > MaxRetries)
                    throw GiveUp{};
            }
        }
    }

    QString setup(qint16 code) {
        return step([&] { return KovCall::SetupCodeRead(code, reader_); });
    }

    // Opening: the file must be there and be a database; its tables are read per query.
    void open(const QString& windowsName) {
        file_ = windowsName;
        const QString path = platform::localPath(windowsName);
        step([&] {
            const std::vector<jet::Outcome> o =
                reader_.run(path, {QStringLiteral("select * from MSysObjects where Id = 0")});
            if (!o.front().ok() && o.front().error().number() != jet::errc::TableNotFound)
                throw o.front().error();
            return 0;
        });
    }

    void opening() {
        open(setup(28) + now_.date().toString(QStringLiteral("yyyy")) + ".mdb");
        listPath_ = platform::localPath(file_);
        counter_ = 0;
        open(setup(27) + ".mdb");
        reservePath_ = platform::localPath(file_);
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

    jet::Result query(const QString& path, const QString& sql) {
        return step([&] { return reader_.run(path, {sql}).front().result(); });
    }

    // Rows of room k's list into table k from row 1; the number of rows written.
    int readList(int k, WaitTable& t) {
        const QString sql =
            ListQuery(now_.date(), KovCall::NumberValue(s_.heldListed) != 0, digit(k), setup(325));
        const jet::Result r = query(listPath_, sql);
        int n = 0;
        for (const auto& row : r.rows) {
            // Columns of the fixed select list: code, nm, gb1, gb2, gb3, gb4, gb5, tme, sw1.
            Patient p{KovCall::TrimSpaces(row[1].toText()),
                      KovCall::TrimSpaces(row[0].toText()),
                      KovCall::TrimSpaces(row[3].toText()),
                      KovCall::TrimSpaces(row[6].toText()),
                      timeText(row[7]),
                      row[8].toText()};
            t.writeRow(++n, p); // rows past 300 are not kept
        }
        return n;
    }

    int readReservations(int k, WaitTable& t, int n) {
        const QString sql = ReserveQuery(now_.date(), now_.time(), setup(100), digit(k));
        const jet::Result r = query(reservePath_, sql);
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
        for (const auto& row : r.rows)
            t.writeRow(++n, Patient{cell(row, nm), cell(row, code), cell(row, gb1), cell(row, gb2),
                                    tme < 0 ? QString() : timeText(row[size_t(tme)]),
                                    QStringLiteral("8")});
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
    try {
        r.opening();
        for (int k = 0; k <= 3 && k <= settings.roomNo[0]; ++k) {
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
        r.opening();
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
