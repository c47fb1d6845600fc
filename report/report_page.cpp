/*
 * Builds one self-contained HTML page in Korean from a DayReport: a summary table per room, two
 * charts embedded as inline SVG, an hourly table, an optional call list with patient codes, and a
 * note on the data. ReportHours sets one hour span that both charts and the hourly table use, so
 * their columns line up. Each chart is built on the heap, added to a temporary scene in svgOf that
 * destroys it on return, rendered into an SVG buffer, then trimmed and resized by inlineSvg.
 * Strings from the report and the options are HTML-escaped before they go into the page.
 */
#include "report/report_page.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QFontInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QValueAxis>

#include <algorithm>

namespace report {

namespace {

constexpr int ChartWidth = 960;
constexpr int ChartHeight = 380;

// The screen's Korean font as the browser knows it: the family the substitution found here.
QString family() {
    // The same family heads the page's CSS font list, so the page text and the chart text use one
    // font.
    return QFontInfo(QFont(QStringLiteral("굴림"))).family();
}

QString roomName(const QString& room) {
    // Room "0" gets the bare room word; any other number goes in front of it, so "3" becomes
    // "3진료실".
    return room == "0" ? QStringLiteral("진료실") : room + QStringLiteral("진료실");
}

QString minutes(const std::optional<int>& m) {
    // An empty value, such as a room without a known wait, shows as "-".
    return m ? QStringLiteral("%1분").arg(*m) : QStringLiteral("-");
}

QString clock(int second) {
    // A registration the evening before shows as its time of day.
    const int s = ((second % 86400) + 86400) % 86400;
    // Hours and minutes only, seconds dropped: 3725 shows as "01:02".
    return QStringLiteral("%1:%2")
        .arg(s / 3600, 2, 10, QChar('0'))
        .arg(s / 60 % 60, 2, 10, QChar('0'));
}

QChart* newChart(const QString& title) {
    auto* chart = new QChart;
    // Without animation, the render in svgOf draws the series in their final place.
    chart->setAnimationOptions(QChart::NoAnimation);
    QFont f(family());
    f.setPixelSize(14);
    chart->setFont(f);
    QFont t = f;
    t.setPixelSize(17);
    t.setBold(true);
    chart->setTitleFont(t);
    chart->setTitle(title);
    chart->legend()->setFont(f);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

void styleAxis(QAbstractAxis* axis, const QString& title) {
    QFont f(family());
    f.setPixelSize(13);
    axis->setLabelsFont(f);
    axis->setTitleFont(f);
    axis->setTitleText(title);
}

// An axis of whole numbers from 0 past `most`, a tick on every whole step and at most ten.
QValueAxis* countAxis(int most) {
    // most must be at least 1, which both callers ensure. For most 23: step 3, range 0 to 24, 9
    // ticks at 0, 3, …, 24. For most 7: step 1, range 0 to 7, 8 ticks.
    const int step = (most + 9) / 10;
    auto* axis = new QValueAxis;
    axis->setRange(0, step * ((most + step - 1) / step));
    axis->setTickCount((most + step - 1) / step + 1);
    axis->setLabelFormat("%d");
    styleAxis(axis, QString());
    return axis;
}

// Draws the chart into an SVG document; the chart is laid out at the document's size first.
QByteArray svgOf(QChart* chart, const QString& title) {
    QGraphicsScene scene;
    scene.addItem(chart); // the scene owns the chart from here on
    chart->setGeometry(0, 0, ChartWidth, ChartHeight);
    chart->layout()->activate();
    // Delivers the layout events the geometry change posted, so the scene is laid out at the SVG's
    // size before it is drawn.
    QCoreApplication::sendPostedEvents();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(ChartWidth, ChartHeight));
    svg.setViewBox(QRect(0, 0, ChartWidth, ChartHeight));
    svg.setTitle(title);
    {
        // The painter lives only in this block: the SVG document is complete only once it ends,
        // before the buffer is read.
        QPainter painter(&svg);
        // Source and target are the same rectangle, so the scene is drawn one to one.
        scene.render(&painter, QRectF(0, 0, ChartWidth, ChartHeight),
                     QRectF(0, 0, ChartWidth, ChartHeight));
    }
    return buffer.data();
}

// An SVG document as an element of the page: without its XML prologue, sized in pixels and
// shrinking with a narrow window.
QString inlineSvg(const QByteArray& svg) {
    QString s = QString::fromUtf8(svg);
    // The text is cut only when "<svg" follows a prologue; when it is at 0 or missing (-1), the
    // text is left as it is.
    const qsizetype start = s.indexOf("<svg");
    if (start > 0)
        s = s.mid(start);
    // Replaces whatever size the generator wrote with plain pixel numbers and adds the class that
    // the page's CSS shrinks with a narrow window.
    s.replace(QRegularExpression(R"(<svg width="[^"]*" height="[^"]*")"),
              QStringLiteral(R"(<svg class="chart" width="%1" height="%2")")
                  .arg(ChartWidth)
                  .arg(ChartHeight));
    return s;
}

} // namespace

std::pair<int, int> ReportHours(const DayReport& r) {
    // Starts at the first log line's hour and moves earlier when a room's waiting begins earlier.
    // A start on the evening before (negative) counts as hour 0. For example, a first line at
    // 08:10 and a wait from 07:30 give a first hour of 7.
    int first = r.firstSecond / 3600;
    for (const RoomReport& room : r.rooms)
        if (!room.waiting.empty())
            first = std::min(first, std::max(0, room.waiting.front().first) / 3600);
    // Capped at 23; the max below keeps the span at least one hour when the last line comes before
    // the first hour.
    const int last = std::min(23, r.lastSecond / 3600);
    return {first, std::max(first, last)};
}

QByteArray CallsPerHourChart(const DayReport& r) {
    const auto [first, last] = ReportHours(r);
    QChart* chart = newChart(QStringLiteral("시간대별 호출 수"));
    auto* series = new QBarSeries;
    // Starts at 1 so countAxis gets a valid count even on a day without calls.
    int most = 1;
    for (const RoomReport& room : r.rooms) {
        auto* set = new QBarSet(roomName(room.room));
        for (int h = first; h <= last; ++h) {
            *set << room.callsPerHour[size_t(h)];
            most = std::max(most, room.callsPerHour[size_t(h)]);
        }
        series->append(set);
    }
    chart->addSeries(series);
    auto* hours = new QBarCategoryAxis;
    for (int h = first; h <= last; ++h)
        hours->append(QStringLiteral("%1시").arg(h));
    styleAxis(hours, QStringLiteral("시각"));
    chart->addAxis(hours, Qt::AlignBottom);
    // attachAxis works only on a series that is already in the chart, so addSeries comes first.
    series->attachAxis(hours);
    QValueAxis* count = countAxis(most);
    chart->addAxis(count, Qt::AlignLeft);
    series->attachAxis(count);
    return svgOf(chart, QStringLiteral("시간대별 호출 수"));
}

QByteArray WaitingChart(const DayReport& r) {
    const auto [first, last] = ReportHours(r);
    QChart* chart = newChart(QStringLiteral("대기 인원"));
    // Points are the report day's times; the axis names their hours.
    const QDateTime midnight = r.day.startOfDay();
    // QDateTimeAxis takes milliseconds since the epoch; seconds of the report day are added to its
    // local midnight.
    auto x = [&midnight](int second) {
        return double(midnight.addSecs(second).toMSecsSinceEpoch());
    };
    auto* hours = new QDateTimeAxis;
    hours->setRange(midnight.addSecs(first * 3600), midnight.addSecs((last + 1) * 3600));
    // One tick on every hour boundary: first 8 and last 17 give the range 8:00 to 18:00 with 11
    // ticks.
    hours->setTickCount(last + 2 - first);
    hours->setFormat(QStringLiteral("H시"));
    styleAxis(hours, QStringLiteral("시각"));
    chart->addAxis(hours, Qt::AlignBottom);
    int most = 1;
    for (const RoomReport& room : r.rooms)
        for (const auto& [at, n] : room.waiting)
            most = std::max(most, n);
    QValueAxis* count = countAxis(most);
    chart->addAxis(count, Qt::AlignLeft);
    for (const RoomReport& room : r.rooms) {
        // A step at every change: the number holds until the next one.
        auto* line = new QLineSeries;
        line->setName(roomName(room.room));
        int n = 0;
        *line << QPointF(x(first * 3600), 0);
        for (const auto& [at, now] : room.waiting) {
            *line << QPointF(x(std::max(0, at)), n) << QPointF(x(std::max(0, at)), now);
            n = now;
        }
        *line << QPointF(x((last + 1) * 3600), n);
        chart->addSeries(line);
        // Thicker than the theme's, in the colour the theme gave the room.
        QPen pen = line->pen();
        pen.setWidth(3);
        line->setPen(pen);
        line->attachAxis(hours);
        line->attachAxis(count);
    }
    return svgOf(chart, QStringLiteral("대기 인원"));
}

QString ReportPage(const DayReport& r, const PageOptions& options) {
    const QString day = r.day.toString(QStringLiteral("yyyy-MM-dd"));
    QString html;
    html += QStringLiteral(R"(<!DOCTYPE html>
<html lang="ko">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>대기 보고서 %1</title>
<style>
body { font-family: "%2", "NanumGothic", sans-serif; margin: 2em auto; max-width: 1000px;
       padding: 0 1em; color: #1d2b36; }
h1 { font-size: 1.6em; margin-bottom: 0.2em; }
h2 { font-size: 1.2em; margin-top: 2em; border-bottom: 2px solid #1f5f7a; padding-bottom: 0.2em; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { border: 1px solid #b9c7d0; padding: 0.3em 0.7em; text-align: right; }
th { background: #e6eef2; }
td:first-child, th:first-child { text-align: left; }
svg.chart { max-width: 100%; height: auto; }
.note { color: #55636d; font-size: 0.9em; }
</style>
</head>
<body>
)")
                .arg(day, family().toHtmlEscaped());
    html += QStringLiteral("<h1>대기 보고서</h1>\n<p>%1</p>\n")
                .arg(r.day.toString(QStringLiteral("yyyy년 M월 d일")));

    html +=
        QStringLiteral("<h2>진료실별 요약</h2>\n<table>\n<tr><th>진료실</th><th>호출한 환자</th>"
                       "<th>대기시간 중앙값</th><th>대기시간 90%</th><th>호출</th></tr>\n");
    for (const RoomReport& room : r.rooms)
        html +=
            QStringLiteral("<tr><td>%1</td><td>%2명</td><td>%3</td><td>%4</td><td>%5회</td></tr>\n")
                .arg(roomName(room.room).toHtmlEscaped())
                .arg(room.patientsCalled)
                .arg(minutes(room.medianWaitMinutes), minutes(room.p90WaitMinutes))
                .arg(room.calls);
    html +=
        QStringLiteral("</table>\n<p class=\"note\">대기시간: 접수부터 호출까지. 90%: 호출된 환자 "
                       "열 명 중 아홉 명은 이 시간 안에 호출되었습니다.</p>\n");

    html += QStringLiteral("<h2>시간대별 호출</h2>\n") + inlineSvg(CallsPerHourChart(r)) + "\n";
    html += QStringLiteral("<h2>대기 인원</h2>\n") + inlineSvg(WaitingChart(r)) + "\n";

    // The same span as the charts, so the rows match their bars.
    const auto [first, last] = ReportHours(r);
    html +=
        QStringLiteral("<h2>시간대별 호출 수와 대기시간 중앙값</h2>\n<table>\n<tr><th>시각</th>");
    for (const RoomReport& room : r.rooms)
        html += QStringLiteral("<th>%1</th>").arg(roomName(room.room).toHtmlEscaped());
    html += "</tr>\n";
    for (int h = first; h <= last; ++h) {
        html += QStringLiteral("<tr><td>%1시</td>").arg(h);
        for (const RoomReport& room : r.rooms)
            html += QStringLiteral("<td>%1회, %2</td>")
                        .arg(room.callsPerHour[size_t(h)])
                        .arg(minutes(room.medianWaitPerHour[size_t(h)]));
        html += "</tr>\n";
    }
    html += "</table>\n";

    // Patient codes appear only when the options ask for them.
    if (options.codes) {
        html += QStringLiteral("<h2>호출 목록</h2>\n<table>\n<tr><th>환자 코드</th><th>진료실</th>"
                               "<th>접수</th><th>호출</th><th>대기시간</th></tr>\n");
        for (const CallEntry& c : r.calls)
            html +=
                QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>\n")
                    .arg(c.code.toHtmlEscaped(), roomName(c.room).toHtmlEscaped(),
                         c.registeredAt ? clock(*c.registeredAt) : QStringLiteral("-"),
                         clock(c.calledAt),
                         minutes(c.waitSeconds ? std::optional<int>(WholeMinutes(*c.waitSeconds))
                                               : std::nullopt));
        html += "</table>\n";
    }

    html += QStringLiteral("<h2>자료</h2>\n<p class=\"note\">메시지 기록 %1: 메시지 %2개")
                .arg(options.logPath.toHtmlEscaped())
                .arg(r.messages);
    if (r.skippedLines)
        html += QStringLiteral(", 읽을 수 없는 줄 %1개").arg(r.skippedLines);
    // The sum over rooms of first calls without a registration time, which the medians left out.
    int unknown = 0;
    for (const RoomReport& room : r.rooms)
        unknown += room.waitsUnknown;
    if (unknown)
        html += QStringLiteral(". 접수시간을 알 수 없는 환자 %1명은 대기시간에서 빠졌습니다")
                    .arg(unknown);
    if (!r.dayListError.isEmpty())
        html += QStringLiteral(" (접수 명단을 읽지 못했습니다: %1)")
                    .arg(r.dayListError.toHtmlEscaped());
    html += QStringLiteral(". 만든 때 %1.</p>\n</body>\n</html>\n")
                .arg(options.made.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    return html;
}

} // namespace report
