/*
 * Builds full-size, hidden copies of the main window's screen for one room count and template,
 * then scales them down for the settings dialog's template picker. TemplateScreen puts the default
 * "bar" background in a label under the room panels. It lets screen::RoomPanels arrange the panels
 * for rooms 1..n with an empty Settings, fills each visible panel and row with sample names, and
 * keeps that layout's window shape. picture() renders only through that shape onto black.
 * TemplatePreview scales the result, and TemplatePreviewList collects one preview for each
 * template that TemplateCount offers.
 */
#include "settings_dialog/template_preview.h"

#include "config/settings.h"
#include "pictures/default_pictures.h"
#include "screen/layout.h"
#include "screen/room_panels.h"
#include "screen/window_shapes.h"
#include "settings_dialog/kovcall_set.h"

#include <QLabel>
#include <QPainter>

namespace KovCallSet {

namespace {

const char* const SampleNames[] = {"김민준", "이서연", "박도윤", "최지우", "정하준",
                                   "강서윤", "조시우", "윤하은", "장주원", "임지민"};

// The previews are arranged with what they show given outright, not with a site's settings.
const config::Settings& noSettings() {
    static const config::Settings none;
    return none;
}

} // namespace

TemplateScreen::TemplateScreen(int rooms, int templateNo) {
    // With this attribute the widget can be laid out and rendered without appearing, so building a
    // preview opens no window.
    setAttribute(Qt::WA_DontShowOnScreen);
    resize(1024, 768);
    auto* back = new QLabel(this);
    back->setGeometry(rect());
    pictures::DefaultPicture bg;
    bg.rooms = rooms;
    bg.templ = templateNo;
    bg.mode = QStringLiteral("bar");
    back->setPixmap(QPixmap::fromImage(pictures::Draw(bg)));

    panels_ = new screen::RoomPanels(noSettings(), this);
    QString digits;
    // The room string arrange() takes lists the rooms in order: 3 rooms give "123".
    for (int r = 1; r <= rooms; ++r)
        digits += QString::number(r);
    panels_->arrange(digits, rooms, templateNo, QStringLiteral("굴림체"),
                     screen::NameSizeDefault(rooms, templateNo), false);
    for (int p = 1; p <= screen::RoomPanels::Panels; ++p) {
        if (panels_->pnlNm(p)->isHidden())
            continue;
        // Indexes taken modulo 10 stay inside the ten sample names: panel 12, row 3 takes name (12
        // + 3) % 10 = 5.
        screen::RoomPanels::setCaption(panels_->pnlNm(p), QString::fromUtf8(SampleNames[p % 10]));
        for (int k = 1; k <= screen::RoomPanels::RowsPerPanel; ++k) {
            QLabel* name = panels_->lblNm(p * 100 + k);
            if (!name->isHidden())
                screen::RoomPanels::setCaption(name, QString::fromUtf8(SampleNames[(p + k) % 10]));
        }
    }
    shape_ = screen::WindowShape(rooms, templateNo, false);
}

QImage TemplateScreen::picture() {
    QImage image(size(), QImage::Format_RGB32);
    image.fill(QColor(0, 0, 0));
    QPainter p(&image);
    // An empty shape means the whole window shows. Otherwise everything outside the shape stays
    // the black fill.
    render(&p, QPoint(), shape_.isEmpty() ? QRegion(rect()) : shape_);
    return image;
}

QImage TemplatePreview(int rooms, int templateNo) {
    TemplateScreen screen(rooms, templateNo);
    return screen.picture().scaled(PreviewWidth, PreviewHeight, Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation);
}

QList<QPixmap> TemplatePreviewList(int list) {
    QList<QPixmap> out;
    // List index 0 stands for one room, 1 for two, and so on.
    const int rooms = list + 1;
    // When TemplateCount returns 0 the loop never runs, and the list is empty.
    for (int t = 1; t <= TemplateCount(rooms); ++t)
        out << QPixmap::fromImage(TemplatePreview(rooms, t));
    return out;
}

} // namespace KovCallSet
