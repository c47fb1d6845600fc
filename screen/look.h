#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QWidget;

// The fonts and text colours of the screen's elements, set the same way everywhere.
namespace screen {

// A font by family name (the Windows Korean names are substituted at start) and point size.
QFont fontOf(const QString& family, double points, bool bold);

// A font of the main screen: its size grows with the screen the design is fitted to (see
// units.h), so text is drawn sharp at the size it shows.
QFont screenFont(const QString& family, double points, bool bold);

// A picture of the 1024 x 768 design as the screen shows it: scaled smoothly with the screen,
// unchanged when the design is drawn at its own size.
QPixmap screenPicture(const QPixmap& design);

// Sets the colour an element draws its text in; nothing changes when it already has it.
void setTextColour(QWidget* widget, const QColor& colour);

} // namespace screen
