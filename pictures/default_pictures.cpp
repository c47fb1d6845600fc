#include "pictures/default_pictures.h"

#include "pictures/gif_writer.h"
#include "screen/background.h"
#include "screen/layout.h"
#include "screen/msg_layout.h"
#include "screen/units.h"
#include "screen/window_shapes.h"

#include <QDir>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QSet>

using screen::px;
using screen::pxRect;

namespace pictures {

namespace {

// Colours of one look. The base pictures are deep blue, the change pictures deep green, both
// calm enough to sit beside a television picture for hours.
struct Look {
    QColor frame, topBand, accent;
    QColor roomHeader, reserveHeader, card, rule, shadow;
    QColor tickerFill, tickerEdge;
};

const Look Base{{19, 54, 76},    {13, 39, 56},    {63, 167, 181},  {30, 106, 134},
                {37, 88, 84},    {244, 248, 250}, {213, 225, 232}, {4, 16, 26, 90},
                {243, 249, 251}, {140, 195, 207}};
const Look Change{{24, 64, 60},    {16, 42, 39},    {124, 196, 164}, {42, 110, 100},
                  {58, 88, 110},   {246, 249, 245}, {218, 229, 220}, {4, 20, 16, 90},
                  {245, 250, 247}, {156, 203, 180}};

const QString ScreenFont = QStringLiteral("굴림체");
const QColor TvDark(0, 0, 0);

QFont font(const QString& family, double points, bool bold) {
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The strip of the window that holds a point: the tallest visible rectangle around it.
QRect stripAround(const QList<QRect>& shape, QPoint p) {
    QRect best;
    for (const QRect& r : shape)
        if (r.contains(p) && r.height() > best.height())
            best = r;
    return best;
}

struct Card {
    QRect head; // caption and current-patient box, on the dark header
    QRect body; // the list, on the light card
    QList<int> rules;
    bool reservation = false;
    QRect strip; // the visible strip the panel stands in
    int column = 1;
};

// The card behind one panel, fitted to where the display puts its elements.
Card cardFor(const screen::PanelPlace& pl, int rooms, int templ, const QList<QRect>& shape) {
    const QFontMetrics caption(font(ScreenFont, pl.captionSize, true));
    const QFontMetrics name(font(ScreenFont, screen::NameSizeDefault(rooms, templ), true));
    const QFontMetrics time(font(ScreenFont, screen::TimeFontSize, false));

    const QPoint cap(px(pl.caption().x()), px(pl.caption().y()));
    const QRect box = pxRect(pl.box().x(), pl.box().y(), pl.box().width(), pl.box().height());
    const QPoint first(px(pl.name(1).x()), px(pl.name(1).y()));
    const QPoint last(px(pl.name(pl.rows).x()), px(pl.name(pl.rows).y()));
    // Whole names in template 1 of one room; three characters elsewhere.
    const int nameChars = (rooms == 1 && templ == 1) ? 4 : 3;
    const QString widest = pl.reservation ? QStringLiteral("예약환자") : QStringLiteral("8진료실");

    const int left = std::min({cap.x(), box.left(), first.x()}) - 8;
    const int right =
        std::max({box.right(), first.x() + nameChars * name.horizontalAdvance(QChar(0xD64D)),
                  cap.x() + caption.horizontalAdvance(widest)}) +
        8;
    const int rowHeight = std::max(name.height(), px(screen::TimeOffsetY) + time.height());

    Card c;
    c.reservation = pl.reservation;
    c.column = pl.column;
    c.strip = stripAround(shape, box.center());
    c.head = QRect(QPoint(left, cap.y() - 6), QPoint(right, box.bottom() + 9));
    c.body = QRect(QPoint(left, c.head.bottom() + 1), QPoint(right, last.y() + rowHeight + 5));
    for (int k = 1; k < pl.rows; ++k)
        c.rules << px(pl.name(k + 1).y()) - 5;
    return c;
}

void setSpan(Card& c, int left, int right) {
    c.head.setLeft(left);
    c.head.setRight(right);
    c.body.setLeft(left);
    c.body.setRight(right);
}

// Cards of one column share their edges; a strip with one column gives it the strip's width,
// and two columns side by side keep a gap between them.
void alignCards(QList<Card>& cards) {
    QList<QRect> strips;
    for (const Card& c : cards)
        if (!strips.contains(c.strip))
            strips << c.strip;
    for (const QRect& strip : strips) {
        QMap<int, QPair<int, int>> spans; // column -> left, right
        for (const Card& c : cards) {
            if (c.strip != strip)
                continue;
            auto it = spans.find(c.column);
            if (it == spans.end())
                spans.insert(c.column, {c.body.left(), c.body.right()});
            else
                *it = {std::min(it->first, c.body.left()), std::max(it->second, c.body.right())};
        }
        const int margin = strip.width() >= 150 ? 12 : 6;
        QList<int> columns = spans.keys();
        if (columns.size() == 1 && !strip.isNull()) {
            spans[columns[0]] = {strip.left() + margin, strip.right() - margin};
        } else {
            for (int i = 0; i < columns.size(); ++i) {
                auto& span = spans[columns[i]];
                if (!strip.isNull())
                    span = {std::max(span.first, strip.left() + 4),
                            std::min(span.second, strip.right() - 4)};
                if (i > 0) {
                    auto& before = spans[columns[i - 1]];
                    if (before.second + 6 > span.first) {
                        const int mid = (before.second + span.first) / 2;
                        before.second = mid - 3;
                        span.first = mid + 3;
                    }
                }
            }
        }
        for (Card& c : cards)
            if (c.strip == strip)
                setSpan(c, spans[c.column].first, spans[c.column].second);
    }
}

void drawCard(QPainter& p, const Card& c, const Look& look) {
    const QRect whole = c.head.united(c.body);
    p.setPen(Qt::NoPen);
    p.setBrush(look.shadow);
    p.drawRoundedRect(QRectF(whole).translated(0, 2).adjusted(-1, 0, 1, 1), 9, 9);

    QPainterPath card;
    card.addRoundedRect(QRectF(whole), 8, 8);
    p.save();
    p.setClipPath(card);
    p.fillRect(c.body, look.card);
    p.fillRect(c.head, c.reservation ? look.reserveHeader : look.roomHeader);
    p.fillRect(QRect(c.head.left(), c.head.bottom() - 1, c.head.width(), 2), look.accent);
    for (int y : c.rules)
        if (y > c.body.top() && y < c.body.bottom() - 4)
            p.fillRect(QRect(c.body.left() + 6, y, c.body.width() - 12, 1), look.rule);
    p.restore();
}

void drawTickerBar(QPainter& p, const QRect& ticker, const Look& look) {
    const QRectF bar = QRectF(ticker).adjusted(-8, -5, 8, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(look.shadow);
    p.drawRoundedRect(bar.translated(0, 2), bar.height() / 2, bar.height() / 2);
    p.setPen(QPen(look.tickerEdge, 1.5));
    p.setBrush(look.tickerFill);
    p.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
}

QImage drawBackground(const DefaultPicture& pic) {
    const Look& look = pic.change ? Change : Base;
    QImage img(1024, 768, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Flat colours: a GIF's 256 colours would band any gradient this large.
    p.fillRect(img.rect(), look.frame);
    p.fillRect(QRect(0, 0, 1024, 25), look.topBand);
    p.fillRect(QRect(0, 23, 1024, 2), look.accent);
    p.fillRect(QRect(0, 625, 1024, 2), look.accent);

    // Cards are laid out for the bar mode's strips, so a panel looks the same in both modes.
    const QList<QRect> barShape = screen::WindowShapeRects(pic.rooms, pic.templ, false);
    QList<Card> cards;
    for (const screen::PanelPlace& pl : screen::TemplatePlaces(pic.rooms, pic.templ))
        cards << cardFor(pl, pic.rooms, pic.templ, barShape);
    alignCards(cards);
    // A card ends above the next card of its column, above the menu button's row, and where
    // the mode opens the TV picture below it.
    for (Card& c : cards) {
        int bottom = 636;
        for (const Card& other : cards)
            if (other.head.top() > c.head.top() && other.head.left() < c.body.right() &&
                other.head.right() > c.body.left())
                bottom = std::min(bottom, other.head.top() - 6);
        int open = 0;
        for (const QRect& r :
             screen::WindowShapeRects(pic.rooms, pic.templ, pic.mode == QLatin1String("channel")))
            if (r.left() <= c.body.left() && r.right() >= c.body.right() && r.top() <= c.head.top())
                open = std::max(open, r.bottom() + 1);
        if (open > 0)
            bottom = std::min(bottom, open - 3);
        c.body.setBottom(std::min(c.body.bottom(), bottom));
    }
    for (const Card& c : cards)
        drawCard(p, c, look);

    const QRect ticker =
        pic.mode == "channel" ? pxRect(8950, 9800, 5900, 800) : pxRect(2100, 10100, 11190, 800);
    drawTickerBar(p, ticker, look);

    // The TV picture shows through the opening; keep it dark so nothing glows around it.
    QRegion visible;
    for (const QRect& r :
         screen::WindowShapeRects(pic.rooms, pic.templ, pic.mode == QLatin1String("channel")))
        visible += r;
    if (!visible.isEmpty())
        for (const QRect& r : QRegion(img.rect()).subtracted(visible))
            p.fillRect(r, TvDark);
    return img;
}

// A speaker with sound waves: the sign of an announcement.
void drawSpeaker(QPainter& p, const QRectF& r, const QColor& colour) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const double w = r.width(), h = r.height();
    QPainterPath body;
    body.moveTo(r.left(), r.top() + h * 0.35);
    body.lineTo(r.left() + w * 0.22, r.top() + h * 0.35);
    body.lineTo(r.left() + w * 0.5, r.top() + h * 0.1);
    body.lineTo(r.left() + w * 0.5, r.top() + h * 0.9);
    body.lineTo(r.left() + w * 0.22, r.top() + h * 0.65);
    body.lineTo(r.left(), r.top() + h * 0.65);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 2; ++i) {
        p.setPen(QPen(colour, w * 0.07, Qt::SolidLine, Qt::RoundCap));
        const double rad = w * (0.18 + 0.17 * i);
        const QRectF arc(r.left() + w * 0.5 - rad, r.center().y() - rad, 2 * rad, 2 * rad);
        p.drawArc(arc, -45 * 16, 90 * 16);
    }
    p.restore();
}

QImage drawCallBar(const DefaultPicture& pic) {
    QImage img(CallBarSize, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), QColor(14, 44, 64));
    QLinearGradient fill(0, 0, 0, img.height());
    fill.setColorAt(0, QColor(255, 255, 255));
    fill.setColorAt(1, QColor(226, 239, 246));
    p.setPen(QPen(QColor(63, 167, 181), 2));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(img.rect()).adjusted(1, 1, -1, -1), 9, 9);

    // The labels run left to right: the name from x 2, the room number after it, and the
    // room-name label (179 x 29 px) from 184, pushed as far as 218 by a five-syllable name with
    // a two-digit room. The plain picture names the room kind at that farthest place, in the
    // label's own look, so no name runs into it.
    const QRect roomName(218, 7, 97, 29);
    const QColor ink(33, 70, 95);
    if (!pic.roomName) {
        p.setFont(font(QStringLiteral("돋움체"), 21.75, true));
        p.setPen(QColor(0, 71, 168));
        p.drawText(roomName, Qt::AlignCenter, QStringLiteral("진료실"));
        const QRect tail(roomName.right() + 6, 0, img.width() - roomName.right() - 14,
                         img.height());
        const QString please = QStringLiteral("앞으로 와 주세요");
        double points = 15;
        while (points > 8 &&
               QFontMetrics(font(QStringLiteral("굴림"), points, true)).horizontalAdvance(please) >
                   tail.width())
            points -= 0.5;
        p.setFont(font(QStringLiteral("굴림"), points, true));
        p.setPen(ink);
        p.drawText(tail, Qt::AlignVCenter | Qt::AlignLeft, please);
    } else {
        // The room-name label may reach x 397; a speaker sits in the corner right of it.
        drawSpeaker(p, QRectF(img.width() - 46, 7, 36, 29), ink);
    }
    return img;
}

QImage drawCallPopup(const DefaultPicture& pic) {
    QImage img(CallPopupSize, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, img.height());
    fill.setColorAt(0, QColor(24, 70, 98));
    fill.setColorAt(1, QColor(12, 38, 56));
    p.fillRect(img.rect(), fill);
    p.setPen(QPen(QColor(63, 167, 181), 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(img.rect()).adjusted(8, 8, -8, -8), 16, 16);

    // Header: above the name label, which stands at 185, 94.
    p.setFont(font(QStringLiteral("굴림"), 20, true));
    p.setPen(QColor(255, 255, 255));
    p.drawText(QRect(0, 26, img.width(), 44), Qt::AlignCenter, QStringLiteral("환자 호출"));
    p.fillRect(QRect(60, 76, img.width() - 120, 2), QColor(63, 167, 181));

    drawSpeaker(p, QRectF(CallPopupSpeaker), QColor(124, 196, 214));

    // The room-name label stands at 162, 174 (179 x 57 px); the plain picture names the room
    // kind there, beside the room number at 115, 164.
    if (!pic.roomName) {
        p.setFont(font(QStringLiteral("돋움체"), 42.75, true));
        p.setPen(QColor(223, 255, 0));
        p.drawText(QRect(162, 170, 190, 66), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("진료실"));
    }
    p.setFont(font(QStringLiteral("굴림"), 24, true));
    p.setPen(QColor(255, 255, 255));
    p.drawText(QRect(0, 262, img.width(), 50), Qt::AlignCenter, QStringLiteral("앞으로 와 주세요"));
    p.fillRect(QRect(60, 336, img.width() - 120, 2), QColor(63, 167, 181, 120));
    return img;
}

// The confirmation window: a cream panel with rounded corners, a darker title tab at the top
// left behind the title, and a lighter field where the message stands.
const QColor MsgCream(250, 244, 224), MsgEdge(176, 154, 100), MsgTab(228, 210, 156),
    MsgField(255, 253, 246);

QImage drawMsgBackground(const DefaultPicture& pic) {
    using confirm::pxRound;
    const confirm::MsgSize& size = confirm::MsgSizes[pic.sizeMode - 1];
    QImage img(size.picture, QImage::Format_RGB32);
    img.fill(Qt::white); // the window's own colour around the panel
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF whole = QRectF(img.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(MsgEdge, 1));
    p.setBrush(MsgCream);
    p.drawRoundedRect(whole, 14, 14);

    // The tab holds the title "확    인" at 34, 8.
    QPainterPath tab;
    tab.addRoundedRect(QRectF(0.5, 0.5, 112, 27), 14, 14);
    tab.addRect(QRectF(0.5, 14, 112, 13.5));
    p.setPen(Qt::NoPen);
    p.setBrush(MsgTab);
    p.drawPath(tab.simplified());
    p.fillRect(QRectF(1, 27, img.width() - 2, 1.5), MsgEdge);

    // The message field behind the message panel, a little larger than the panel.
    const QRectF panel(pxRound(confirm::PanelLeft), pxRound(confirm::PanelTop),
                       pxRound(confirm::PanelWidth), pxRound(size.panelHeight));
    p.setPen(QPen(MsgTab, 1));
    p.setBrush(MsgField);
    p.drawRoundedRect(panel.adjusted(-4, -4, 4, 4), 6, 6);
    return img;
}

QImage drawMsgButton() {
    QImage img(confirm::ButtonPictureSize, QImage::Format_RGB32);
    img.fill(MsgCream);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, img.height());
    fill.setColorAt(0, QColor(255, 251, 238));
    fill.setColorAt(1, QColor(226, 206, 150));
    p.setPen(QPen(QColor(140, 112, 56), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(img.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    return img;
}

} // namespace

QList<DefaultPicture> DefaultPictureSet() {
    QList<DefaultPicture> out;
    const QList<QPair<int, int>> templates{{1, 3}, {2, 6}, {3, 1}, {4, 1}};
    for (const auto& [rooms, count] : templates)
        for (int t = 1; t <= count; ++t)
            for (bool re : {false, true})
                for (const char* mode : {"bar", "channel"})
                    for (bool change : {false, true}) {
                        DefaultPicture d;
                        d.kind = DefaultPicture::Background;
                        d.rooms = rooms;
                        d.templ = t;
                        d.mode = mode;
                        d.change = change;
                        d.file = screen::BackgroundName(rooms, QString::number(t), re, mode) +
                                 (change ? "_o" : "") + ".gif";
                        out << d;
                    }
    const struct {
        const char* file;
        DefaultPicture::Kind kind;
        bool roomName;
    } calls[] = {{"CallBg.gif", DefaultPicture::CallBar, false},
                 {"CallBg0.gif", DefaultPicture::CallBar, true},
                 {"Call_b.gif", DefaultPicture::CallPopup, false},
                 {"Call_b0.gif", DefaultPicture::CallPopup, true}};
    for (const auto& c : calls) {
        DefaultPicture d;
        d.file = c.file;
        d.kind = c.kind;
        d.roomName = c.roomName;
        out << d;
    }
    for (int mode = 1; mode <= 4; ++mode) {
        DefaultPicture d;
        d.file = confirm::BackgroundFile(mode);
        d.kind = DefaultPicture::MsgBackground;
        d.sizeMode = mode;
        out << d;
    }
    DefaultPicture button;
    button.file = confirm::ButtonFile;
    button.kind = DefaultPicture::MsgButton;
    out << button;
    return out;
}

QImage Draw(const DefaultPicture& picture) {
    switch (picture.kind) {
    case DefaultPicture::Background:
        return drawBackground(picture);
    case DefaultPicture::CallBar:
        return drawCallBar(picture);
    case DefaultPicture::CallPopup:
        return drawCallPopup(picture);
    case DefaultPicture::MsgBackground:
        return drawMsgBackground(picture);
    case DefaultPicture::MsgButton:
        return drawMsgButton();
    }
    return {};
}

SetResult
WriteDefaultSet(const QString& folder,
                const std::function<void(const QString&, Outcome, const QString&)>& report) {
    SetResult result;
    if (!QDir().mkpath(folder)) {
        result.failed = int(DefaultPictureSet().size());
        return result;
    }
    // Windows finds pictures without regard to case, and so does the display.
    QSet<QString> present;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        present.insert(name.toLower());
    for (const DefaultPicture& pic : DefaultPictureSet()) {
        QString error;
        WriteResult r = WriteResult::Exists;
        if (!present.contains(pic.file.toLower()))
            r = WriteGif(Draw(pic), folder + '/' + pic.file, &error);
        const Outcome o = r == WriteResult::Written  ? Outcome::Written
                          : r == WriteResult::Exists ? Outcome::Kept
                                                     : Outcome::Failed;
        (o == Outcome::Written ? result.written
         : o == Outcome::Kept  ? result.kept
                               : result.failed)++;
        if (report)
            report(pic.file, o, error);
    }
    return result;
}

} // namespace pictures
