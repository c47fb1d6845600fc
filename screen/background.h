#pragma once

#include "config/settings.h"

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QTimer>

class QImage;
class QLabel;
class QWidget;

namespace screen {

class RoomPanels;

// Folder of the background and call pictures.
inline const QString PictureFolder = QStringLiteral("c:\\dudaruvar\\background\\");

// "bg" + N + "_" + template text + "re" when reservations are shown apart + "_" + mode word.
QString BackgroundName(int rooms, const QString& templateText, bool reservations,
                       const QString& mode);

// A picture file by its Windows path; a null picture when the file is missing or unreadable.
QPixmap LoadPicture(const QString& windowsPath);

// The logo as the 1400 x 1400 unit panel shows it: a picture that fits is shown at its own size,
// a larger one is scaled down to fit, keeping its proportions. Never enlarged, so a small logo
// stays sharp.
QPixmap FitLogo(const QPixmap& picture, const QSize& panel);

// The colour that makes up most of a picture's outer edge; black for no picture. A screen larger
// than the design is filled with it beside the picture.
QColor EdgeColour(const QImage& picture);

// The background picture ImgBack of the main window: the picture of the screen mode, and its
// timed change to the "_o" picture on a 10-second tick (Timer5), which runs from the start.
class Background : public QObject {
    Q_OBJECT
public:
    static constexpr int TickMs = 10000;

    // settings: the display's; its rooms and template choose the picture.
    Background(const config::Settings& settings, QLabel* ImgBack, QObject* parent = nullptr);

    // Starts the 10-second tick anew (the end of start-up does).
    void restartTicks() { tick_.start(); }

    // Minutes between changes (배경전환), set at start-up and after a Save; the limit is counted
    // in 10-second ticks.
    void setChangeMinutes(long long minutes) { limit_ = minutes * 6; }
    // Loads the base picture of a mode word ("bar" or "channel") for the settings.
    void setMode(const QString& mode);
    // One tick of Timer5.
    void Timer5_Timer();

    QString currentName() const { return name_; }
    long long counter() const { return counter_; }
    long long limit() const { return limit_; }
    QColor edgeColour() const { return edgeColour_; }

signals:
    // The picture shown now has another edge colour (EdgeColour).
    void edgeColourChanged(const QColor& colour);

private:
    void load(bool keepWhenMissing);

    const config::Settings& settings_;
    QLabel* ImgBack_;
    QString name_;
    long long counter_ = 0;
    long long limit_ = 0;
    QColor edgeColour_ = Qt::black;
    QTimer tick_{this};
};

// Start-up step: shows the background, hides the call panel and the popup window (when there is
// one), sets up the logo from the settings and hides every room panel element.
void ScreenInit(const config::Settings& settings, QLabel* ImgBack, QWidget* pnlCall,
                QWidget* FrmCallPnl, QLabel* pnlLogo, RoomPanels* panels);

} // namespace screen
