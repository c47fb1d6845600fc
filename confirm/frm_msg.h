#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QString>

class QLabel;
class QTimer;

// The values through which a caller sets up the confirmation window and reads its answer.
namespace KovCall {

// Size mode 1..4, read when the window loads.
extern qint16 MsgSizeMode;
// 0 no buttons, 1 the one button "확인" (the window then closes by itself), 2 "Yes" and "No".
extern qint16 MsgButtonMode;
// The answer: MsgYes for the left button ("Yes" or "확인"), MsgNo for the right one and for a
// window closed through its message or by itself.
extern qint16 MsgResult;

inline constexpr qint16 MsgYes = 6;
inline constexpr qint16 MsgNo = 0;

// Shows text in the confirmation window with the given size and button modes, modally over
// parent, and returns MsgResult once it has closed. The rest of the program keeps running
// meanwhile.
qint16 MsgShow(const QString& text, qint16 sizeMode, qint16 buttonMode, QWidget* parent = nullptr);

} // namespace KovCall

// The system's own message and confirmation window: borderless, rounded, top-most, out of the
// task bar, with up to two picture buttons. Created for one showing; MsgResult is reset to MsgNo
// when it loads, so an answer of an earlier showing can never be read as this one's.
class frmMsg : public QDialog {
    Q_OBJECT
public:
    explicit frmMsg(QWidget* parent = nullptr);

    // The message text, line breaks included.
    void setCaption(const QString& text);

    QLabel* lblTitle = nullptr;
    QLabel* pnlCap = nullptr;
    QLabel* cmdExecute[2] = {};
    QLabel* lblcmdExecute[2] = {};
    QTimer* Timer1 = nullptr;

    // The size and button modes this showing uses (out-of-range values brought into range).
    int sizeMode() const { return sizeMode_; }
    int buttonMode() const { return buttonMode_; }
    bool MsgClosed() const { return MsgClosed_; }
    // The background picture of the showing.
    QPixmap background() const { return background_; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void load();
    void createElements();
    void Timer1_Timer();
    void cmdExecute_Click(int index);
    void pnlCap_Click();
    void setButtonTop(int index, bool pressed);

    int sizeMode_ = 1;
    int buttonMode_ = 1;
    int rowTop_ = 0; // layout units
    bool MsgClosed_ = false;
    QPixmap background_;
    QTimer* wait_ = nullptr;
};
