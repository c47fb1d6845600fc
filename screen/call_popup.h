#pragma once

#include "config/settings.h"

#include <QLabel>
#include <QRect>
#include <QWidget>

namespace screen {

class Ticker;

// Pixels of the design between a call label and the one on its right.
constexpr int CallLabelGap = 4;

// Where a right-aligned call label of text size `text` stands in its picture: at its written
// right edge when the text fits, never left of floor, and inside the picture.
QRect CallLabelPlace(const QRect& designed, const QSize& text, int floor, const QSize& picture);

// The call popup window: the called patient's name and room over the middle of the TV picture.
class FrmCallPnl : public QWidget {
    Q_OBJECT
public:
    explicit FrmCallPnl(QWidget* parent = nullptr);
    // Lays the window out again at the screen's scale (units.h).
    void applyScale();

    QLabel* ImgCallBg;
    QLabel* lblCallNm;
    QLabel* lblCallJin;
    QLabel* lblCallSil;

protected:
    bool event(QEvent* event) override;

private:
    QWidget* panel_;
};

// Where a call is shown: the popup window or the panel laid over the guidance ticker of the main
// window. Owns both; the main window decides when (its timers).
class CallPopup : public QObject {
    Q_OBJECT
public:
    // Creates the main window's call panel pnlCall (hidden) inside parent, and the popup window.
    // settings: the display's, read at each call.
    CallPopup(const config::Settings& settings, QWidget* parent, Ticker* ticker);
    ~CallPopup() override;

    // Lays the panel and the popup out again at the screen's scale (units.h); the pictures
    // follow with the next setUpPictures.
    void applyScale();

    // Start-up and Save: the call pictures and room-name labels chosen by the voice call's room
    // name.
    void setUpPictures();

    // Shows the call where the settings say (the popup window, over the ticker, or nowhere).
    // True when something was shown. The room number shows only when several rooms are shown;
    // the name masked when the settings mask names.
    bool show(const QString& callName, const QString& callRoom);
    // Hides the panel and the popup and gives the ticker back its place.
    void hide();
    // Hides only the panel over the ticker (a new list of patients arrives).
    void hidePanel();

    QWidget* pnlCall() const { return pnlCall_; }
    // The panel over the ticker where it shows, in its parent's coordinates; empty when hidden.
    QRect shownPanel() const { return pnlCall_->isHidden() ? QRect() : pnlCall_->geometry(); }
    FrmCallPnl* popup() const { return popup_; }

signals:
    // The panel over the ticker appeared or went: the window's shape must let it be seen.
    void panelShownChanged(bool shown);

private:
    QWidget* mainWindow_;
    Ticker* ticker_;
    QWidget* pnlCall_;
    QLabel* picCall_;
    QLabel* lblCallNm_;
    QLabel* lblCallJin_;
    QLabel* lblCallSil_;
    FrmCallPnl* popup_;
    const config::Settings& settings_;
};

} // namespace screen
