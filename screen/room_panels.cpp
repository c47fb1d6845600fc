#include "room_panels.h"

#include <QWidget>

namespace screen {

namespace {

QLabel* makeLabel(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAttribute(Qt::WA_TransparentForMouseEvents); // drags start on the background anywhere
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->hide();
    return l;
}

} // namespace

RoomPanels::RoomPanels(QWidget* parent) : QObject(parent) {
    for (int p = 1; p <= Panels; ++p) {
        lblJin_[p] = makeLabel(parent, QString("lblJin%1").arg(p));
        pnlNm_[p] = makeLabel(parent, QString("pnlNm%1").arg(p));
        for (int k = 1; k <= RowsPerPanel; ++k) {
            const int i = p * 100 + k;
            lblNm_[i] = makeLabel(parent, QString("lblNm%1").arg(i));
            lblNo_[i] = makeLabel(parent, QString("lblNo%1").arg(i));
        }
    }
}

void RoomPanels::hideAll() {
    for (auto* m : {&lblJin_, &pnlNm_, &lblNm_, &lblNo_})
        for (QLabel* l : *m)
            l->hide();
}

} // namespace screen
