#pragma once

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QWidget>

namespace screen {
class RoomPanels;
}

// Previews of the layout templates for the settings dialog's picker. They are made by the code
// that arranges the real screen, so a preview shows what the screen will show.
namespace KovCallSet {

constexpr int PreviewWidth = 235;
constexpr int PreviewHeight = 176;

// The main window's screen for n rooms (rooms 1..n) and template t at full size: the default
// background of that layout, the room panels arranged by the display's own arrangement with
// sample patients, and the window's shape in the "bar" mode.
class TemplateScreen : public QWidget {
public:
    TemplateScreen(int rooms, int templateNo);
    screen::RoomPanels* panels() const { return panels_; }
    // The screen as the television shows it: the TV picture (dark) where the shape opens.
    QImage picture();

private:
    screen::RoomPanels* panels_;
    QRegion shape_;
};

// Picture of template t for n rooms, PreviewWidth x PreviewHeight.
QImage TemplatePreview(int rooms, int templateNo);

// imgTempList(list): the previews of templates 1..a(list + 1) for list + 1 rooms.
QList<QPixmap> TemplatePreviewList(int list);

} // namespace KovCallSet
