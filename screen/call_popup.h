#pragma once

#include <QLabel>
#include <QRect>
#include <QWidget>

namespace screen {

class Ticker;

// Pixels between a call label and the one on its right.
constexpr int CallLabelGap = 4;

// Where a right-aligned call label of text size `text` stands in its picture: at its written
// right edge when the text fits, never left of floor, and inside the picture.
QRect CallLabelPlace(const QRect& designed, const QSize& text, int floor, const QSize& picture);

// The call popup window: the called patient's name and room over the middle of the TV picture.
class FrmCallPnl : public QWidget {
    Q_OBJECT
public:
    explicit FrmCallPnl(QWidget* parent = nullptr);

    QLabel* ImgCallBg;
    QLabel* lblCallNm;
    QLabel* lblCallJin;
    QLabel* lblCallSil;

protected:
    bool event(QEvent* event) override;
};

// Where a call is shown: the popup window or the panel laid over the guidance ticker of the main
// window. Owns both; the main window decides when (its timers).
class CallPopup : public QObject {
    Q_OBJECT
public:
    // Creates the main window's call panel pnlCall (hidden) inside parent, and the popup window.
    CallPopup(QWidget* parent, Ticker* ticker);
    ~CallPopup() override;

    // Start-up: the call pictures and room-name labels chosen by the voice call's room name.
    void setUpPictures(const QString& callRoomName);

    // Shows the call where slot 10 says ("0" popup window, "1" over the ticker, "2" nowhere).
    // True when something was shown. roomCount is RoomNo(0): a room number shows only above 0.
    bool show(const QString& callName, const QString& callRoom, int roomCount);
    // Whether the called name shows masked (MaskedName) from the next call on.
    void setNamesMasked(bool masked) { masked_ = masked; }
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
    bool masked_ = false;
};

} // namespace screen
