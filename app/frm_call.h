#pragma once

#include "waiting/wait_table.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "app/frm_initialize.h"

namespace platform {
class SingleInstance;
}
namespace screen {
class Background;
class RoomPanels;
class Ticker;
} // namespace screen

// The main window: it covers the television screen, owns the run and everything that lives as
// long as the program.
class FrmCall : public QWidget {
    Q_OBJECT
public:
    explicit FrmCall(QWidget* parent = nullptr);
    ~FrmCall() override;

    // The load step. False when another display already runs: the program ends at once.
    bool load();

    // Re-reads the waiting lists with the reader the settings choose.
    void rereadWaitingLists();
    // The menu button's action: switches between the "bar" and the "channel" screen modes.
    void MenuModeSwitch();
    // Draws waiting table SpData(table) into room panel `panel`; mode "Call" marks the drawing
    // that follows a call and goes on to the call popup. callName is the called patient's name
    // (the call fields' CallName), which the current-patient box shows in "Call" mode.
    void RoomListDraw(int table, int panel, const QString& mode,
                      const QString& callName = QString());
    // Shows the last call (popup or panel over the ticker) and starts its announcement.
    void CallPopupShow();

    FrmInitialize* initializeWindow() const { return FrmInitialize_; }
    screen::RoomPanels* roomPanels() const { return panels_; }
    screen::Background* background() const { return background_; }

    // The waiting tables SpData(0..7).
    waiting::SpData SpData;
    // True while the settings dialog is open; the main window then ignores keys.
    bool CallSetShow = false;
    // False: the next MenuModeSwitch sets "bar"; true: "channel".
    bool modeFlag = false;

    QTimer* Timer2;
    QTimer* Timer3;
    QTimer* Timer4;
    QTimer* Timer5;
    QTimer* Timer6;
    QTimer* Timer7;
    QTimer* Timer8;
    QTimer* Timer_Sound;

signals:
    // Emitted when the display has ended (ESC); the application quits on it.
    void ended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createElements();
    void createTimers();
    void keyDown(int key);
    void endProgram();
    void showSettingsDialog();

    void Timer2_Timer();
    void Timer3_Timer();
    void Timer4_Timer();
    void Timer5_Timer();
    void Timer6_Timer();
    void Timer7_Timer();
    void Timer8_Timer();
    void Timer_Sound_Timer();

    void ImgBack_MouseDown(QMouseEvent* e);
    void ImgBack_MouseMove(QMouseEvent* e);
    void ImgBack_DblClick();

    bool start_sw = false;
    bool ending_ = false;
    std::unique_ptr<platform::SingleInstance> instance_;
    QPointer<FrmInitialize> FrmInitialize_;

    QWidget* pnlBack = nullptr;
    QLabel* ImgBack = nullptr;
    QLabel* pnlLogo = nullptr;
    screen::Ticker* pnlHosInfo = nullptr;
    QPushButton* cmdMnuView = nullptr;
    QWidget* pnlCall = nullptr;
    QLabel* picCall = nullptr;
    QLabel* lblCallNm = nullptr;
    QLabel* lblCallJin = nullptr;
    QLabel* lblCallSil = nullptr;
    QWidget* pnlImgBack = nullptr;
    QLabel* ImgImage = nullptr;
    screen::RoomPanels* panels_ = nullptr;
    screen::Background* background_ = nullptr;

    QPointF dragOrigin_;
    bool skipMove_ = false;
};
