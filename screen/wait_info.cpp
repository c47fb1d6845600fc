#include "screen/wait_info.h"

#include "screen/look.h"
#include "screen/room_panels.h"
#include "waiting/wait_estimate.h"

#include <QFontMetrics>

#include <algorithm>

namespace screen {

namespace {

const QColor InfoColour(255, 232, 140);
const QString Separator = QStringLiteral(" · ");
// The smallest size worth showing; below it a band keeps its label empty rather than unreadable.
constexpr double SmallestSize = 6;

// The widest texts the label can hold: three digits of patients (a table holds 300, twice that
// with reservations apart), and the longer of the estimate's two forms.
QString widestCount() {
    return waiting::WaitingText(888);
}
int widestEstimate(const QFontMetrics& fm) {
    return std::max(fm.horizontalAdvance(waiting::EstimateText(waiting::LongestShownMinutes + 5)),
                    fm.horizontalAdvance(waiting::EstimateText(88)));
}

} // namespace

WaitInfo::WaitInfo(QWidget* parent) : QObject(parent) {
    for (int p = 1; p <= RoomPanels::Panels; ++p) {
        auto* l = new QLabel(parent);
        l->setObjectName(QString("lblWait%1").arg(p));
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setTextColour(l, InfoColour);
        l->hide();
        labels_[p] = l;
    }
    refresh_.setInterval(RefreshIntervalMs);
    connect(&refresh_, &QTimer::timeout, this, &WaitInfo::refreshDue);
    refresh_.start();
}

void WaitInfo::setShown(bool shown) {
    shown_ = shown;
    if (!shown)
        for (QLabel* l : std::as_const(labels_))
            l->hide();
}

void WaitInfo::arrange(const RoomPanels& panels, const QList<int>& roomPanels) {
    bands_.clear();
    oneLine_.clear();
    shownValues_.clear();
    for (QLabel* l : std::as_const(labels_))
        l->hide();
    if (!shown_)
        return;
    QMap<int, QRect> bands;
    for (const int p : roomPanels) {
        const QLabel* caption = panels.lblJin(p);
        const QLabel* box = panels.pnlNm(p);
        if (!lblWait(p) || !caption || !box || caption->isHidden() || box->isHidden())
            continue;
        // From below the caption to the box, as wide as the head: the caption's left edge and
        // as far beyond the box as that edge is before it.
        const int left = caption->x();
        const int right = 2 * box->geometry().center().x() - left;
        const QRect band(QPoint(left, caption->geometry().bottom() + 1),
                         QPoint(right, box->geometry().top() - 1));
        if (band.width() > 0 && band.height() > 0)
            bands[p] = band;
    }

    // One size for every room, the largest at which each band holds its widest text: on one
    // line where it is wide enough, else the count above the estimate.
    const QString family = panels.arrangedFont();
    for (double size = NormalSize; size >= SmallestSize && !bands.isEmpty(); size -= 0.5) {
        const QFont font = screenFont(family, size, true);
        const QFontMetrics fm(font);
        const int count = fm.horizontalAdvance(widestCount());
        const int estimate = widestEstimate(fm);
        QMap<int, bool> oneLine;
        for (auto it = bands.cbegin(); it != bands.cend(); ++it) {
            const QRect& band = it.value();
            if (count + fm.horizontalAdvance(Separator) + estimate <= band.width() &&
                fm.height() <= band.height())
                oneLine[it.key()] = true;
            else if (std::max(count, estimate) <= band.width() &&
                     fm.lineSpacing() + fm.height() <= band.height())
                oneLine[it.key()] = false;
            else
                break;
        }
        if (oneLine.size() != bands.size())
            continue;
        bands_ = bands;
        oneLine_ = oneLine;
        for (auto it = bands.cbegin(); it != bands.cend(); ++it) {
            QLabel* label = lblWait(it.key());
            label->setFont(font);
            label->setGeometry(it.value());
            label->setText(QString());
            label->show();
        }
        return;
    }
}

void WaitInfo::show(int panel, const waiting::WaitEstimate& e) {
    QLabel* label = lblWait(panel);
    if (!shown_ || !label || !bands_.contains(panel))
        return;
    const int estimate =
        e.waiting > 0 && e.estimateMinutes.value_or(0) > 0 ? *e.estimateMinutes : -1;
    // Most drawings change neither: the text is not made again.
    const std::pair<int, int> values{e.waiting, estimate};
    const auto it = shownValues_.constFind(panel);
    if (it != shownValues_.constEnd() && *it == values)
        return;
    shownValues_[panel] = values;
    QString text = waiting::WaitingText(e.waiting);
    if (estimate > 0)
        text += (oneLine_.value(panel) ? Separator : QStringLiteral("\n")) +
                waiting::EstimateText(estimate);
    label->setText(text);
}

} // namespace screen
