#pragma once

#include <QLabel>
#include <QMap>
#include <QObject>
#include <QRect>
#include <QTimer>

namespace waiting {
struct WaitEstimate;
}

namespace screen {

class RoomPanels;

// The number of patients a room has waiting ("대기 4명") and, while the room calls at a steady
// pace, the estimated wait of the last of them ("약 20분"), in labels lblWait(1..8). Each stands
// in the head of its room panel, in the band between the caption and the current-patient box,
// which every template leaves free; so it never covers a name, a time or the call.
class WaitInfo : public QObject {
    Q_OBJECT
public:
    // Estimates age: a room that stopped calling loses its estimate, the recent calls move on.
    static constexpr int RefreshIntervalMs = 30000;

    // Creates the labels, hidden, as children of parent (the panels' parent).
    explicit WaitInfo(QWidget* parent);

    QLabel* lblWait(int panel) const { return labels_.value(panel); }

    // [대기정보설정] 표시: whether the labels show at all. Off, nothing is placed or written.
    void setShown(bool shown);
    bool isShown() const { return shown_; }

    // Places the label of each room panel in `roomPanels` (shown by `panels`) in the band of
    // its head, in the arranged font at the largest size (at most NormalSize) whose widest text
    // fits: one line where the band is wide, else the count above the estimate. Hides the
    // others. Run after the panels' arrangement and captions.
    void arrange(const RoomPanels& panels, const QList<int>& roomPanels);
    // The band a panel's label may take, in pixels of its parent; empty before arrange().
    QRect band(int panel) const { return bands_.value(panel); }

    // Writes the panel's count and estimate (the estimate only when there is one).
    void show(int panel, const waiting::WaitEstimate& estimate);

    static constexpr double NormalSize = 11;

signals:
    // Every RefreshIntervalMs: the caller shows every room again.
    void refreshDue();

private:
    QMap<int, QLabel*> labels_;
    QMap<int, QRect> bands_;
    QMap<int, bool> oneLine_;
    // What each label shows: the number waiting and the estimate (-1 for none).
    QMap<int, std::pair<int, int>> shownValues_;
    QTimer refresh_;
    bool shown_ = false;
};

} // namespace screen
