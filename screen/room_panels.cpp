/*
 * Creates, places and fills the labels of eight room panels. The constructor makes every label
 * hidden. Arrange_Img picks a usable font and a name size that fits a row, then passes them to
 * arrange. arrange lays out each template place through the Arrange_ helpers and place(), which
 * remembers every rectangle in layout units so applyCaptions can shift elements later.
 * RoomListDraw writes names, colours and times, and keeps the real name behind a masked one in
 * label properties so that nameOf can return it.
 */
#include "screen/room_panels.h"

#include "config/kovcall.h"
#include "config/settings.h"
#include "screen/layout.h"
#include "screen/list_text.h"
#include "screen/look.h"
#include "screen/units.h"
#include "waiting/wait_table.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>

using KovCall::PanelOfDigit;
using KovCall::WholeNumber;

namespace screen {

namespace {

const QString DefaultFont = QStringLiteral("굴림체");
// Properties of a label showing a name: the name, and the text that stood for it when written.
const char* const NameProperty = "patientName";
const char* const ShownProperty = "patientNameShown";

// Every element starts hidden; only the Arrange_ helpers show one, so elements that no template
// place uses stay off screen.
void setUp(QLabel* l, const QString& name) {
    l->setObjectName(name);
    l->setAttribute(Qt::WA_TransparentForMouseEvents); // drags start on the background anywhere
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->hide();
}

// The weight is set only here. Arrange_ListLabel keeps label->font().bold(), so name labels stay
// bold and time labels regular.
QLabel* makeLabel(QWidget* parent, const QString& name, bool bold) {
    auto* l = new QLabel(parent);
    setUp(l, name);
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
    return l;
}

} // namespace

PatientBox::PatientBox(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
}

void PatientBox::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(143, 170, 190), 1));
        p.setBrush(QColor(255, 255, 255));
        const qreal corner = 4 * scale();
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
    }
    QLabel::paintEvent(event);
}

// Lowers the size in half-point steps until the scaled font's line height fits rowPixels. It stops
// at 1 point or below even if the font still does not fit. For example, a font that is 22 pixels
// high in a 20-pixel row tries 13.5, 13 and so on until its height is 20 or less.
double LargestSizeInRow(const QString& family, bool bold, double size, int rowPixels) {
    // A size no screen can show is brought down to the row before its font is built.
    size = std::min(size, double(rowPixels) / scale());
    while (size > 1 && QFontMetrics(screenFont(family, size, bold)).height() > rowPixels)
        size -= 0.5;
    return size;
}

// Empty or blank names fail at once. Otherwise the name is looked up among the installed families,
// then each of Qt's registered substitutes for it, ignoring case.
bool FontUsable(const QString& family) {
    if (family.trimmed().isEmpty())
        return false;
    const QStringList installed = QFontDatabase::families();
    if (installed.contains(family, Qt::CaseInsensitive))
        return true;
    for (const QString& s : QFont::substitutes(family))
        if (installed.contains(s, Qt::CaseInsensitive))
            return true;
    return false;
}

// Panel p's rows get the keys p*100+k, so row 7 of panel 3 is 307. The maps' value() returns
// nullptr for a key that was never made.
RoomPanels::RoomPanels(const config::Settings& settings, QWidget* parent)
    : QObject(parent), settings_(settings) {
    for (int p = 1; p <= Panels; ++p) {
        lblJin_[p] = makeLabel(parent, QString("lblJin%1").arg(p), true);
        auto* box = new PatientBox(parent);
        setUp(box, QString("pnlNm%1").arg(p));
        pnlNm_[p] = box;
        for (int k = 1; k <= RowsPerPanel; ++k) {
            const int i = p * 100 + k;
            lblNm_[i] = makeLabel(parent, QString("lblNm%1").arg(i), true);
            lblNo_[i] = makeLabel(parent, QString("lblNo%1").arg(i), false);
        }
    }
}

// Visits the four maps through pointers, so one loop hides captions, boxes, names and times alike.
void RoomPanels::hideAll() {
    for (auto* m : {&lblJin_, &pnlNm_, &lblNm_, &lblNo_})
        for (QLabel* l : *m)
            l->hide();
}

// A null label is ignored, so callers may pass the lookup of a panel outside 1..8. A PatientBox
// keeps its placed size and centres its text; every other label is resized to its text.
void RoomPanels::setCaption(QLabel* label, const QString& text) {
    if (!label)
        return;
    label->setText(text);
    if (!qobject_cast<PatientBox*>(label))
        label->adjustSize();
}

// The properties are set before the text, so nameOf sees them match as soon as the text changes.
void RoomPanels::showName(QLabel* label, const QString& name, const QString& shown) {
    label->setProperty(NameProperty, name);
    label->setProperty(ShownProperty, shown);
    setCaption(label, shown);
}

// A label that showName never wrote has no shown property, so its text is returned.
QString RoomPanels::nameOf(const QLabel* label) {
    const QVariant shown = label->property(ShownProperty);
    // Text written past this class (a doctor's caption, an emptied box) is its own name.
    if (shown.isValid() && shown.toString() == label->text())
        return label->property(NameProperty).toString();
    return label->text();
}

// Keeps the remembered width and height (empty for an element never placed) and only moves it. The
// pixel position is worked out from the layout units each time, so repeated moves never add up
// rounding errors.
void RoomPanels::place(QWidget* w, int x, int y) {
    QRect r = units_.value(w);
    r.moveTo(x, y);
    units_[w] = r;
    w->move(px(x), px(y));
}

// Remembers and applies the whole rectangle, for elements such as boxes whose size the layout sets
// rather than their text.
void RoomPanels::place(QWidget* w, const QRect& unitRect) {
    units_[w] = unitRect;
    w->setGeometry(pxRect(unitRect.x(), unitRect.y(), unitRect.width(), unitRect.height()));
}

// Starts from the label's own font so its other attributes stay. A size of zero or less keeps the
// current point size; any other design size is scaled for the screen.
QFont RoomPanels::fontFor(QLabel* label, const QString& family, double size, bool bold) const {
    QFont f = label->font();
    f.setFamily(family);
    if (size > 0)
        f.setPointSizeF(scaledPoints(size));
    f.setBold(bold);
    return f;
}

void RoomPanels::Arrange_Img(int n) {
    emit progress("cnt : " + QString::number(n));

    const QString digits = settings_.roomDigits.trimmed();
    const int t = settings_.templateNo;

    // No font chosen, or one that cannot be used here: "굴림체" for everything arranged.
    font_ = settings_.listFont;
    if (font_.isEmpty() || !FontUsable(font_))
        font_ = DefaultFont;

    double nameSize = settings_.listSize;
    // No size: the template's own size.
    if (nameSize <= 0)
        nameSize = NameSizeDefault(n, t);
    // The limit uses the row pitch in pixels and the weight the name labels were made with;
    // lblNm(101) always exists after the constructor.
    nameSize = LargestSizeInRow(font_, lblNm(101)->font().bold(), nameSize, px(RowPitch));
    arrange(digits, n, t, font_, nameSize, settings_.receiptTimes);
}

void RoomPanels::arrange(const QString& digits, int n, int t, const QString& font, double nameSize,
                         bool times) {
    // Stored here so arrangedFont also reports a font passed to arrange directly.
    font_ = font;
    const QColor white(255, 255, 255), boxText(0, 58, 176), reserveText(220, 245, 104);
    const QColor black(0, 0, 0);
    for (const PanelPlace& pl : TemplatePlaces(n, t)) {
        // A place whose 1-based position lies past the room digit string is skipped; for example,
        // position 3 with the digits "12".
        if (pl.position > digits.size())
            continue;
        const QChar digit = digits[pl.position - 1];
        // A reservation place adds 4, so the reservation list of the room on panel 2 goes to panel
        // 6.
        const int panel = PanelOfDigit(digit) + (pl.reservation ? 4 : 0);
        // Rooms 5..8 have no reservation panel of their own (there are eight panels in all).
        if (panel < 1 || panel > Panels)
            continue;

        QLabel* caption = lblJin(panel);
        Arrange_JinLabel(caption, pl.column, pl.captionX, pl.captionGap, pl.captionY, font_,
                         pl.captionSize, pl.reservation ? reserveText : white);
        // With a single room the caption carries no digit.
        if (pl.reservation)
            setCaption(caption, "예약환자");
        else
            setCaption(caption, n == 1 ? QStringLiteral("진료실") : QString(digit) + "진료실");

        QLabel* box = pnlNm(panel);
        Arrange_JinPanel(box, pl.column, pl.boxX, pl.boxGap, pl.boxY, pl.boxWidth, pl.boxHeight,
                         font_, BoxFontSize, boxText);
        // Each arrangement empties the box; RoomListDraw or applyCaptions fills it later.
        setCaption(box, QString());

        // Only the template's rows are placed and shown here; rows after pl.rows are left
        // untouched.
        for (int k = 1; k <= pl.rows; ++k) {
            QLabel* name = lblNm(panel * 100 + k);
            Arrange_ListLabel(name, pl.column, pl.listX, pl.listGap, pl.listY, k, font_, nameSize,
                              black);
            setCaption(name, QString());
            // Without receipt times the time labels are neither placed nor shown, although
            // RoomListDraw still writes text into them.
            if (times) {
                QLabel* time = lblNo(panel * 100 + k);
                Arrange_ListLabel(time, pl.column, pl.listX + TimeOffsetX, pl.listGap,
                                  pl.listY + TimeOffsetY, k, font_, TimeFontSize, black);
                setCaption(time, QString());
            }
        }
    }
}

void RoomPanels::Arrange_JinLabel(QLabel* label, int column, int x, int gap, int y,
                                  const QString& font, double size, const QColor& colour) {
    emit progress("Arrange_JinLabel processing..");
    // Only the position is set; adjustSize below takes the caption's size from its text.
    place(label, ColumnX(x, CaptionColumnWidth, gap, column), y);
    label->setFont(fontFor(label, font, size, true));
    setTextColour(label, colour);
    label->adjustSize();
    label->show();
}

void RoomPanels::Arrange_JinPanel(QLabel* box, int column, int x, int gap, int y, int width,
                                  int height, const QString& font, double size,
                                  const QColor& colour) {
    emit progress("Arrange_JinPanel processing..");
    // A box gets a fixed rectangle, because setCaption does not resize a PatientBox.
    place(box, QRect(ColumnX(x, BoxColumnWidth, gap, column), y, width, height));
    box->setFont(fontFor(box, font, size, true));
    setTextColour(box, colour);
    box->show();
}

void RoomPanels::Arrange_ListLabel(QLabel* label, int column, int x, int gap, int y, int k,
                                   const QString& font, double size, const QColor& colour) {
    emit progress("Arrange_ListLabel processing..");
    // Each row lies RowPitch layout units below the one before: row 1 at y, row 3 at y + 2 *
    // RowPitch.
    place(label, ColumnX(x, ListColumnWidth, gap, column), y + RowPitch * (k - 1));
    label->setFont(fontFor(label, font, size, label->font().bold()));
    setTextColour(label, colour);
    label->adjustSize();
    label->show();
}

void RoomPanels::applyCaptions(const config::RoomCaptions& captions) {
    // Subtracts the scaled design points from the current size and keeps the old size if the
    // result would be zero or less. Callers pass the negated delta.
    auto shrink = [](QLabel* l, int designPoints) {
        QFont f = l->font();
        const double points = scaledPoints(designPoints);
        if (f.pointSizeF() - points > 0)
            f.setPointSizeF(f.pointSizeF() - points);
        l->setFont(f);
    };
    for (const config::RoomCaption& c : captions.captions) {
        QLabel* l = lblJin(c.panel);
        if (!l)
            continue;
        // Moves the caption left from its remembered place, in layout units; zero leaves it where
        // it is.
        if (c.moveLeft != 0) {
            const QRect u = units_.value(l);
            place(l, u.x() - c.moveLeft, u.y());
        }
        if (c.fontSizeDelta != 0)
            shrink(l, -c.fontSizeDelta);
        setCaption(l, c.caption);
    }
    for (const config::DoctorBox& b : captions.doctorBoxes) {
        QLabel* box = pnlNm(b.panel);
        if (!box)
            continue;
        const QRect u = units_.value(box);
        // The left edge moves left by moveLeft and the width grows by widen, so the right edge
        // moves by widen - moveLeft. For example, moveLeft 100 and widen 300 put the left edge 100
        // units further left and the right edge 200 units further right.
        place(box, QRect(u.x() - b.moveLeft, u.y(), u.width() + b.widen, u.height()));
        shrink(box, -b.fontSizeDelta);
        setCaption(box, b.caption);
    }
}

void RoomPanels::RoomListDraw(const waiting::WaitTable& table, int panel, const QString& mode,
                              const QString& callName) {
    // A negative panel number draws the same panel as its positive.
    const int p = std::abs(panel);
    if (p < 1 || p > Panels)
        return;
    // Names show in full only in template 1 with reservations not listed apart; otherwise NameForm
    // cuts them to three characters.
    const bool full = settings_.templateNo == 1 && !settings_.reservationsApart;
    const QColor held = settings_.heldColour;
    const bool masked = settings_.namesMasked;

    // Exactly DrawnRows rows are written, however many rows the template placed.
    for (int k = 1; k <= DrawnRows; ++k) {
        QLabel* name = lblNm(p * 100 + k);
        // State 1 takes the application's default text colour, 2 the held colour from the settings
        // and 8 blue.
        switch (WholeNumber(table.cell(k, waiting::State))) {
        case 1:
            setTextColour(name, QGuiApplication::palette().color(QPalette::WindowText));
            break;
        case 2:
            setTextColour(name, held);
            break;
        case 8:
            setTextColour(name, QColor(0, 0, 255));
            break;
        default:
            break; // the label keeps the colour of the patient it showed before
        }
        const QString patient = table.cell(k, waiting::Name);
        // The unmasked form is remembered as the name and the masked form is shown; with masking
        // off the two are equal.
        showName(name, NameForm(patient, full), NameForm(patient, full, masked));
        setCaption(lblNo(p * 100 + k), TimeText(table.cell(k, waiting::Time)));
    }

    QLabel* box = pnlNm(p);
    const config::CurrentBox boxShows = settings_.currentBox;
    // The box shows row 1's patient and is rewritten only when its remembered name or its shown
    // text differs, so an unchanged box is not set again at each drawing.
    if (boxShows == config::CurrentBox::FirstWaiting) {
        const QString patient = table.cell(1, waiting::Name);
        const QString first = NameForm(patient, full);
        const QString shown = NameForm(patient, full, masked);
        if (nameOf(box) != first || box->text() != shown)
            showName(box, first, shown);
    }
    // The in-consultation box changes only on a call.
    if (mode != "Call")
        return;
    // Masking comes before the cut, as in NameForm. The box's text and name are cut to three
    // characters the same way before comparing, so a box written with a longer name still counts
    // as equal.
    const QString called = FirstChars(callName, 3);
    const QString shown = FirstChars(masked ? MaskedName(callName) : callName, 3);
    if (boxShows == config::CurrentBox::InConsultation &&
        (FirstChars(box->text(), 3) != shown || FirstChars(nameOf(box), 3) != called))
        showName(box, called, shown);
}

// Lists each panel whose caption is visible, with the number of its name labels that are visible
// and not blank. Panels whose caption is hidden, as after hideAll, are left out.
std::vector<RoomPanels::Shown> RoomPanels::shown() const {
    std::vector<Shown> out;
    for (int p = 1; p <= Panels; ++p) {
        QLabel* caption = lblJin(p);
        if (!caption || caption->isHidden())
            continue;
        Shown s{p, caption->text(), 0};
        for (int k = 1; k <= RowsPerPanel; ++k) {
            const QLabel* name = lblNm(p * 100 + k);
            // The condition adds 1 for each row that counts and 0 for the others.
            s.rows += name && !name->isHidden() && !name->text().trimmed().isEmpty();
        }
        out.push_back(s);
    }
    return out;
}

} // namespace screen
