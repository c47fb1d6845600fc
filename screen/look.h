#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

// The fonts and text colours of the screen's elements, set the same way everywhere.
namespace screen {

// A font by family name (the Windows Korean names are substituted at start) and point size.
QFont fontOf(const QString& family, double points, bool bold);

// Sets the colour an element draws its text in; nothing changes when it already has it.
void setTextColour(QWidget* widget, const QColor& colour);

} // namespace screen
