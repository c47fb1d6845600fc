#pragma once

#include "settings_dialog/kovcall_set.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabBar;
class QWidget;

// The settings dialog "환경설정": five tabs of frames and controls, each control named as the
// settings it edits are documented, filled from the settings file when it opens.
class FrmCallSet : public QDialog {
    Q_OBJECT
public:
    // mainWindow: the window the dialog opens centred on.
    explicit FrmCallSet(QWidget* mainWindow);

    const KovCallSet::CallSetValues& values() const { return values_; }
    // imgTempList(i): the template previews for i + 1 rooms.
    const QList<QPixmap>& imgTempList(int i) const { return imgTempList_[size_t(i)]; }
    // Brings tab i of SSTab1 to the front.
    void showTab(int i);
    // The control of a field and the tab it is on (the first option, for an option group);
    // nothing for a field without one.
    QWidget* controlOf(const KovCallSet::Field& field) const;
    int tabOf(const QWidget* control) const;

signals:
    // The settings file holds the saved values; the dialog closes right after.
    void settingsSaved();
    // Exit wrote that the main window may be dragged again.
    void windowUnlocked();

private:
    // Save: a value to correct or a refused write is told through the confirmation window and
    // the dialog stays open with its edits; otherwise the file is replaced in one write.
    void saveClicked();
    void buildTabs();
    void buildRooms(QWidget* tab);
    void buildScreenTab(QWidget* tab);
    void buildCallTab(QWidget* tab);
    void buildTemplateTab(QWidget* tab);
    void buildExtendedTab(QWidget* tab);
    void centreOn(QWidget* mainWindow);
    // Which control shows which field of the values: the one table both directions use.
    void bindControls();
    // Shows the values in the controls, and takes what the operator typed or chose back.
    void showValues();
    void collect();
    // Runs one control's behaviour on the values the controls hold, then shows the result.
    template <class F> void act(F behaviour);
    void connectBehaviour();
    void connectPickers();
    // Open-file picker for a box: a chosen file replaces the box's text with the path the
    // settings store; a cancelled picker changes nothing.
    void pickFile(QLineEdit* box, const QString& filter, const QString& folder);
    void pickColour();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showPicker();

    struct Binding {
        QWidget* control;
        KovCallSet::Field field;
        int option = -1; // an option button: the option it stands for
    };
    std::vector<Binding> bindings_;
    KovCallSet::CallSetValues values_;
    KovCallSet::CallSetValues loaded_;
    std::array<QList<QPixmap>, 4> imgTempList_;
    QTabBar* tabBar_ = nullptr;
    std::array<QWidget*, 5> tabs_{};

    std::array<QCheckBox*, KovCallSet::Rooms> ChkC2{};
    std::array<QLabel*, KovCallSet::Rooms> lblChkC2{};
    std::array<QLineEdit*, KovCallSet::Rooms> txtChkC2{};
    std::array<QComboBox*, KovCallSet::Rooms> cboChkC2{};
    std::array<QComboBox*, KovCallSet::Rooms> CmbC1{};
    std::array<QLineEdit*, KovCallSet::Rooms> txtDrNm{};
    QCheckBox* ChkC3 = nullptr;
    std::array<QRadioButton*, 2> OptC2{};
    std::array<QRadioButton*, 2> OptPosition{};
    std::array<QLineEdit*, 2> txtPosition{};

    QCheckBox *ChkForm = nullptr, *ChkFont = nullptr, *chkReserve = nullptr, *ChkLogo = nullptr;
    QCheckBox* chkRegTime = nullptr;
    std::array<QLineEdit*, 2> TextList{};
    QLineEdit *TextFont = nullptr, *TextLogo = nullptr;
    QPushButton *CmdFont = nullptr, *CmdLogo = nullptr;
    std::array<QRadioButton*, 3> OptNm{}, OptRead{}, OptHosNm{}, OptCallPnl{};
    QPlainTextEdit* txtHosInfo = nullptr;
    std::array<QLineEdit*, 2> TextC3{};
    QLineEdit *TextHosNm = nullptr, *TextHosFontSize = nullptr;

    std::array<QRadioButton*, 2> OptCall{};
    QComboBox* cboCallSil = nullptr;
    QSlider* SliderWav = nullptr;
    QLineEdit* txtSound = nullptr;
    std::array<QLineEdit*, 3> TextSound{};
    QLineEdit* txtProgram = nullptr;
    QCheckBox* chkBoryu = nullptr;
    QLabel* pnlColor0 = nullptr;

    QCheckBox* chkTemplate = nullptr;
    QLabel *Image1 = nullptr, *Image2 = nullptr, *lbImgNo1 = nullptr, *lbImgNo2 = nullptr;
    QWidget* shpSelect = nullptr;
    QWidget* UpDown2 = nullptr;
    QLabel* lblSelect = nullptr;
    QLineEdit* TextSelectImgNo = nullptr;

    std::array<QRadioButton*, 2> OptScreenFit{};
    QCheckBox* chkMaskNames = nullptr;
    QCheckBox* chkWaitInfo = nullptr;
};
