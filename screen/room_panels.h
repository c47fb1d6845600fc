#pragma once

#include <QLabel>
#include <QMap>
#include <QObject>

class QWidget;

namespace screen {

// The room panels' elements of the main window: caption labels lblJin(1..8), current-patient
// boxes pnlNm(1..8), name labels lblNm(p*100+k) and time labels lblNo(p*100+k), k = 1..20.
class RoomPanels : public QObject {
    Q_OBJECT
public:
    static constexpr int Panels = 8;
    static constexpr int RowsPerPanel = 20;

    // Creates every element, hidden, as a child of parent.
    explicit RoomPanels(QWidget* parent);

    QLabel* lblJin(int panel) const { return lblJin_.value(panel); }
    QLabel* pnlNm(int panel) const { return pnlNm_.value(panel); }
    QLabel* lblNm(int index) const { return lblNm_.value(index); }
    QLabel* lblNo(int index) const { return lblNo_.value(index); }

    // Hides every caption, box, name and time label of panels 1..8.
    void hideAll();

private:
    QMap<int, QLabel*> lblJin_, pnlNm_, lblNm_, lblNo_;
};

} // namespace screen
