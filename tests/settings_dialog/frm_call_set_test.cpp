// The settings dialog as a window on Qt's offscreen platform: its controls where the design puts
// them, the values of the file in them, and template previews that match the screen.
#include "config/kovcall.h"
#include "config/settings.h"
#include "confirm/frm_msg.h"
#include "pictures/default_pictures.h"
#include "platform/codepage.h"
#include "screen/room_panels.h"
#include "settings_dialog/frm_call_set.h"
#include "settings_dialog/template_preview.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Korean captions and settings keys are written as UTF-8 literals and compared as QString through
// this.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Fixture for one dialog over a settings file held by testenv::Drives; each test writes the file,
// then opens the dialog, which reads it.
class Dialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The dialog reads and writes this Windows path; the matching folder is made under the
        // test's drives, so the tests find the written file through drives.read.
        KovCall::IniPath = "c:\\dudaruvar\\KovCall.ini";
        QDir().mkpath(drives.path("c/dudaruvar"));
        // The owner window at (100, 50), 1024 by 768, lets the centring test compute where the
        // dialog must open.
        main.setGeometry(100, 50, 1024, 768);
    }
    void file(const char* text) {
        // The file is stored in CP949, so text is converted before writing and read back with
        // fromCp949.
        drives.write("c/dudaruvar/KovCall.ini", platform::toCp949(u(text)));
    }
    FrmCallSet& open() {
        // Each call builds a new dialog and destroys the one before; since it reads the file when
        // built, file() must come first.
        dialog = std::make_unique<FrmCallSet>(&main);
        return *dialog;
    }
    template <class W = QWidget> W* find(const QString& name) const {
        W* w = dialog->findChild<W*>(name);
        // A missing control fails the test but still returns null, so callers that use the pointer
        // assert on it first.
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    testenv::Drives drives;
    QWidget main;
    std::unique_ptr<FrmCallSet> dialog;
};

// The tab a control stands on, or -1 when it is outside the tabs.
int tabOf(const QWidget* w) {
    // Walks up the parents to a widget named "tab<N>" directly inside SSTab1 and returns N: "tab4"
    // gives 4.
    for (; w; w = w->parentWidget())
        if (w->objectName().startsWith("tab") && w->parentWidget() &&
            w->parentWidget()->objectName() == "SSTab1")
            return w->objectName().mid(3).toInt();
    return -1;
}

struct Place {
    const char* name;
    int tab;        // -1: on the window itself
    // A place of (0, 0) is not checked, so SliderWav and pnlColor0 are checked for size alone.
    int x, y, w, h; // relative to the frame, or to the tab control for frames; w, h 0: free
};

const Place Places[] = {
    {"SSTab1", -1, 6, 8, 523, 530},
    {"CmdSave", -1, 356, 546, 81, 42},
    {"CmdCancel", -1, 446, 546, 81, 42},
    {"fraRoom", 0, 48, 46, 426, 332},
    {"fraPosition", 0, 48, 396, 426, 64},
    {"ChkC20", 0, 23, 30, 0, 0},
    {"lblChkC20", 0, 44, 30, 0, 0},
    {"txtChkC20", 0, 42, 30, 95, 0},
    {"cboChkC20", 0, 40, 30, 105, 0},
    {"CmbC10", 0, 148, 30, 153, 0},
    {"txtDrNm0", 0, 302, 30, 99, 0},
    {"txtChkC21", 0, 42, 76, 95, 0},
    {"CmbC12", 0, 148, 106, 153, 0},
    {"cboChkC23", 0, 40, 136, 105, 0},
    {"txtDrNm4", 0, 302, 166, 99, 0},
    {"ChkC3", 0, 34, 302, 0, 0},
    {"OptC20", 0, 190, 304, 0, 0},
    {"OptC21", 0, 296, 304, 0, 0},
    {"fraFormFix", 1, 48, 31, 206, 46},
    {"fraList", 1, 268, 32, 206, 46},
    {"fraFont", 1, 48, 85, 426, 48},
    {"fraRoomCaption", 1, 48, 143, 426, 48},
    {"fraCurrent", 1, 48, 199, 426, 50},
    {"fraGuidance", 1, 48, 256, 426, 98},
    {"fraBackground", 1, 48, 364, 206, 52},
    {"fraReserve", 1, 268, 364, 206, 52},
    {"fraLogo", 1, 48, 424, 426, 48},
    {"fraRegTime", 1, 48, 480, 426, 42},
    {"fraVoice", 2, 48, 31, 426, 98},
    {"SliderWav", 2, 0, 0, 369, 0},
    {"fraSounds", 2, 48, 136, 426, 89},
    {"fraCallWait", 2, 48, 234, 426, 62},
    {"fraProgram", 2, 48, 306, 426, 54},
    {"fraCallPanel", 2, 48, 370, 426, 48},
    {"fraHeld", 2, 48, 424, 426, 48},
    {"pnlColor0", 2, 0, 0, 15, 15},
    {"chkTemplate", 3, 26, 44, 0, 0},
    {"fraTemplates", 3, 20, 82, 485, 195},
    {"Image1", 3, 4, 4, 235, 169},
    {"Image2", 3, 244, 4, 235, 169},
    {"UpDown2", 3, 20, 276, 487, 16},
    {"lblSelect", 3, 30, 316, 273, 81},
    {"TextSelectImgNo", 3, 466, 308, 35, 35},
};

// Runs the placement test once for each row of Places.
class DialogPlace : public Dialog, public ::testing::WithParamInterface<Place> {};

} // namespace

TEST_P(DialogPlace, StandsWhereTheDesignPutsIt) {
    const Place& p = GetParam();
    open();
    QWidget* w = find(QString::fromLatin1(p.name));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(tabOf(w), p.tab);
    const QRect g = w->geometry();
    // Position is checked only when x or y is non-zero; a control whose place is (0, 0) in the
    // table is checked for size only.
    if (p.x || p.y) {
        EXPECT_EQ(g.topLeft(), QPoint(p.x, p.y));
    }
    if (p.w) {
        EXPECT_EQ(g.width(), p.w);
    }
    if (p.h) {
        EXPECT_EQ(g.height(), p.h);
    }
    // Inside its parent, so nothing of it is cut off.
    EXPECT_TRUE(w->parentWidget()->rect().contains(g)) << p.name;
}

// Each case is named after its control, so names in Places must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Controls, DialogPlace, ::testing::ValuesIn(Places),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Dialog, WindowCaptionSizeAndPlace) {
    FrmCallSet& d = open();
    EXPECT_EQ(d.windowTitle(), u("환경설정"));
    EXPECT_EQ(d.size(), QSize(535, 600));
    EXPECT_EQ(d.minimumSize(), d.maximumSize()) << "fixed border";
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Centred on the main window at (100, 50).
    EXPECT_EQ(d.pos(), QPoint(100 + (1024 - 535) / 2, 50 + (768 - 600) / 2));
    EXPECT_EQ(find<QPushButton>("CmdSave")->text(), "         Save");
    EXPECT_EQ(find<QPushButton>("CmdCancel")->text(), "         Exit");
}

TEST_F(Dialog, FramesCaptionsAndListsAsDesigned) {
    open();
    EXPECT_EQ(find<QGroupBox>("fraRoom")->title(), u(" 진료실 / 진료과 / 담당의사 "));
    EXPECT_EQ(find<QGroupBox>("fraRoom")->palette().color(QPalette::WindowText), QColor(0, 0, 192));
    EXPECT_EQ(find<QGroupBox>("fraPosition")->title(), u(" 종료시 프로그램위치값 설정 "));
    // 27 departments, the last at index 26; cboCallSil and cboChkC24 share the nine call rooms.
    EXPECT_EQ(find<QComboBox>("CmbC10")->count(), 27);
    EXPECT_EQ(find<QComboBox>("CmbC18")->itemText(26), u("55.치과"));
    EXPECT_EQ(find<QComboBox>("cboCallSil")->count(), 9);
    EXPECT_EQ(find<QComboBox>("cboChkC24")->itemText(8), u("촬영실"));
    EXPECT_FALSE(find<QComboBox>("cboCallSil")->isEditable());
    EXPECT_EQ(find<QLabel>("lblInfo10")->text(),
              u("* 호출대기 : 환자를 호출시 환자이름을\r\n호출하는 시간(초) 설정"));
    EXPECT_EQ(find<QLineEdit>("TextLogo")->toolTip(), u("로고이미지크기=94*94(픽셀)"));
    EXPECT_EQ(find<QSlider>("SliderWav")->maximum(), 5535);
    for (const char* hidden :
         {"fraHosName", "txtSound", "CmdSound3", "ChkC25", "txtChkC26", "CmbC17", "txtDrNm8"})
        EXPECT_TRUE(find(QString::fromLatin1(hidden))->isHidden()) << hidden;
    EXPECT_EQ(find<QLineEdit>("txtChkC27")->text(), "txtChkC2");
    EXPECT_EQ(find<QComboBox>("cboChkC27")->currentIndex(), -1);
}

TEST_F(Dialog, ShowsTheLoadedValues) {
    // Only room 2 and department 2 are on, with name change on, so room 2's name box shows in
    // place of its label; the template number's spaces are trimmed, reading as 2.
    file("[진료실설정]\r\n진료실2=1\r\n진료실명칭변경=1\r\n진료실명칭2=내과 진료실\r\n"
         "[진료과설정]\r\n진료과2=1\r\n[템플릿설정]\r\n템플릿번호= 2 \r\n"
         "[보류환자보일설정]\r\n글자색=255\r\n[폰트설정]\r\n수동설정=1\r\n폰트=돋움체\r\n");
    open();
    EXPECT_TRUE(find<QCheckBox>("ChkC22")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("ChkC21")->isChecked());
    EXPECT_FALSE(find<QLabel>("lblChkC22")->isVisibleTo(dialog.get()));
    EXPECT_TRUE(find<QLineEdit>("txtChkC22")->isVisibleTo(dialog.get()));
    EXPECT_EQ(find<QLineEdit>("txtChkC22")->text(), u("내과 진료실"));
    EXPECT_TRUE(find<QRadioButton>("OptC20")->isChecked());
    EXPECT_TRUE(find<QComboBox>("CmbC12")->isEnabled());
    EXPECT_FALSE(find<QComboBox>("CmbC11")->isEnabled());
    EXPECT_EQ(find<QComboBox>("CmbC12")->currentText(), u("01.내과"));
    EXPECT_TRUE(find<QLineEdit>("TextFont")->isEnabled());
    EXPECT_FALSE(find<QLineEdit>("TextLogo")->isEnabled());
    // A stored 글자색 of 255 shows as pure red: the lowest byte of the number is the red part.
    EXPECT_EQ(find<QLabel>("pnlColor0")->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(find<QLineEdit>("TextSelectImgNo")->text(), "2");
    EXPECT_EQ(find<QLabel>("lblSelect")->text(),
              u("선택된 템플릿 설명\r\n\r\n\r\n - 좌측 1개의 진료실 패널\r\n\r\n - 하단 예약환자 "
                "따로 보기"));
    // The two preview slots show the selected template and the next: 2 and 3.
    EXPECT_EQ(find<QLabel>("lbImgNo1")->text(), "2");
    EXPECT_EQ(find<QLabel>("lbImgNo2")->text(), "3");
    EXPECT_EQ(find("shpSelect")->pos(), find("Image1")->pos());
    EXPECT_FALSE(find("shpSelect")->isHidden());
    for (const char* none : {"OptNm0", "OptNm1", "OptNm2", "OptCall0", "OptCall1"})
        EXPECT_FALSE(find<QRadioButton>(none)->isChecked()) << none;
    // With no position section in the file, the first option is checked and its box disabled.
    EXPECT_TRUE(find<QRadioButton>("OptPosition0")->isChecked());
    EXPECT_FALSE(find<QLineEdit>("txtPosition0")->isEnabled());
}

TEST_F(Dialog, FiveRoomsShowNoPreview) {
    // Five rooms have no preview list, so no picture, frame or number shows.
    file("[진료실설정]\r\n진료실0=1\r\n진료실1=1\r\n진료실2=1\r\n진료실3=1\r\n진료실4=1\r\n");
    open();
    EXPECT_TRUE(find<QLabel>("Image1")->pixmap().isNull());
    EXPECT_TRUE(find<QLabel>("Image2")->pixmap().isNull());
    EXPECT_TRUE(find("shpSelect")->isHidden());
    EXPECT_EQ(find<QLabel>("lbImgNo1")->text(), "");
}

TEST_F(Dialog, PreviewListsHoldOnePictureForEachTemplate) {
    FrmCallSet& d = open();
    // One, two, three and four rooms offer 3, 6, 1 and 1 templates, each preview 235 by 176.
    const int counts[] = {3, 6, 1, 1};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(d.imgTempList(i).size(), counts[i]) << "list " << i;
        for (const QPixmap& p : d.imgTempList(i))
            EXPECT_EQ(p.size(), QSize(235, 176));
    }
    // The selected preview is the one of the loaded room count and template.
    EXPECT_EQ(find<QLabel>("Image1")->pixmap().toImage(), d.imgTempList(0)[0].toImage());
}

namespace {

struct Layout {
    int rooms, templ;
};

class PreviewMatchesScreen : public ::testing::TestWithParam<Layout> {};

// Every room panel element that shows, by name, with its place, size and font.
QMap<QString, QString> shownElements(QWidget* window) {
    QMap<QString, QString> out;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        const QString n = l->objectName();
        if (l->isHidden() || !(n.startsWith("lblJin") || n.startsWith("pnlNm") ||
                               n.startsWith("lblNm") || n.startsWith("lblNo")))
            continue;
        const QRect g = l->geometry();
        out[n] = QString("%1,%2 %3x%4 %5 %6")
                     .arg(g.x())
                     .arg(g.y())
                     .arg(n.startsWith("pnlNm") ? g.width() : 0)
                     .arg(n.startsWith("pnlNm") ? g.height() : 0)
                     .arg(l->font().family())
                     .arg(l->font().pointSizeF());
    }
    return out;
}

} // namespace

// Builds a display's room panels with rooms 1..n and the template, then checks that the settings
// preview lays out the same elements.
TEST_P(PreviewMatchesScreen, PanelsStandWhereTheDisplayArrangesThem) {
    const Layout c = GetParam();
    testenv::Drives drives;
    KovCall::IniPath = "c:\\dudaruvar\\KovCall.ini";
    QDir().mkpath(drives.path("c/dudaruvar"));
    // The display's own start-up arrangement of rooms 1..n with this template.
    QString digits;
    for (int r = 1; r <= c.rooms; ++r)
        digits += QString::number(r);
    config::Settings settings;
    settings.roomDigits = digits;
    settings.templateNo = c.templ;
    QWidget display;
    display.resize(1024, 768);
    screen::RoomPanels panels(settings, &display);
    // Hiding everything first leaves shown only what Arrange_Img lays out for this room count.
    panels.hideAll();
    panels.Arrange_Img(c.rooms);

    KovCallSet::TemplateScreen preview(c.rooms, c.templ);
    const QMap<QString, QString> shown = shownElements(&display);
    // Without this, a display and a preview that both show nothing would compare equal.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shownElements(&preview), shown);

    // The picture: the TV opening is dark, a room caption's place is not.
    const QImage picture = preview.picture();
    EXPECT_EQ(picture.pixelColor(512, 300), QColor(0, 0, 0));
    const QRect caption = panels.lblJin(1)->geometry();
    bool drawn = false;
    // Scans room 1's caption along its middle row; one pixel that is not black is enough.
    for (int x = caption.left(); x <= caption.right() && !drawn; ++x)
        drawn = picture.pixelColor(x, caption.center().y()) != QColor(0, 0, 0);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(KovCallSet::TemplatePreview(c.rooms, c.templ).size(), QSize(235, 176));
}

INSTANTIATE_TEST_SUITE_P(EveryPreview, PreviewMatchesScreen,
                         ::testing::Values(Layout{1, 1}, Layout{1, 2}, Layout{1, 3}, Layout{2, 1},
                                           Layout{2, 2}, Layout{2, 3}, Layout{2, 4}, Layout{2, 5},
                                           Layout{2, 6}, Layout{3, 1}, Layout{4, 1}),
                         [](const auto& test) {
                             return std::to_string(test.param.rooms) + "Rooms_Template" +
                                    std::to_string(test.param.templ);
                         });

TEST_F(Dialog, KeyboardAndMouseRunTheSameRules) {
    // The file starts with ALL (room 0) on and template 1.
    file("[진료실설정]\r\n진료실0=1\r\n[템플릿설정]\r\n템플릿번호=1\r\n");
    open();
    // Space on room 2's box, as a click would: ALL clears, room 2 is checked.
    find<QCheckBox>("ChkC22")->setFocus();
    QTest::keyClick(find<QCheckBox>("ChkC22"), Qt::Key_Space);
    EXPECT_FALSE(find<QCheckBox>("ChkC20")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("ChkC22")->isChecked());
    EXPECT_FALSE(find<QComboBox>("CmbC10")->isEnabled());
    EXPECT_TRUE(find<QComboBox>("CmbC12")->isEnabled());
    // A mouse click on room 3 adds it: two rooms, picker back at template 1.
    QTest::mouseClick(find<QCheckBox>("ChkC23"), Qt::LeftButton);
    // Rooms 2 and 3 make two rooms, so the picker restarts at template 1; one step on shows the
    // two-room list's second picture.
    EXPECT_EQ(dialog->values().checkedRooms(), 2);
    QTest::mouseClick(find<QToolButton>("UpDown2Next"), Qt::LeftButton);
    EXPECT_EQ(find<QLineEdit>("TextSelectImgNo")->text(), "2");
    EXPECT_EQ(find<QLabel>("Image1")->pixmap().toImage(), dialog->imgTempList(1)[1].toImage());
    EXPECT_EQ(find("shpSelect")->pos(), find("Image1")->pos());

    // The spinner stops at 99 whatever pressed it.
    find<QLineEdit>("TextC30")->setText("98");
    // 98 steps to 99; a second press leaves 99.
    QTest::mouseClick(find<QToolButton>("UpDnC30Up"), Qt::LeftButton);
    EXPECT_EQ(find<QLineEdit>("TextC30")->text(), "99");
    QTest::mouseClick(find<QToolButton>("UpDnC30Up"), Qt::LeftButton);
    EXPECT_EQ(find<QLineEdit>("TextC30")->text(), "99");

    // The font box follows its check box, by keyboard too.
    find<QCheckBox>("ChkFont")->setFocus();
    QTest::keyClick(find<QCheckBox>("ChkFont"), Qt::Key_Space);
    EXPECT_TRUE(find<QLineEdit>("TextFont")->isEnabled());

    // No template: the reservation box clears and the picker stops.
    QTest::mouseClick(find<QCheckBox>("chkTemplate"), Qt::LeftButton);
    EXPECT_FALSE(find<QCheckBox>("chkReserve")->isEnabled());
    EXPECT_FALSE(find("UpDown2")->isEnabled());
    EXPECT_EQ(find<QLineEdit>("TextSelectImgNo")->text(), "1");
}

TEST_F(Dialog, ExitWritesOnlySwAndCloses) {
    // Exit rewrites the file with only sw changed from 1 to 0; every other byte, and the unsaved
    // edit, stays as it was.
    file("[FormSet]\r\nsw=1\r\n[진료실설정]\r\n진료실명칭설정0=True\r\n");
    open();
    const QByteArray before = drives.read("c/dudaruvar/KovCall.ini");
    find<QCheckBox>("ChkC22")->click(); // an edit, not saved
    find<QPushButton>("CmdCancel")->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    QByteArray expected = before;
    expected.replace("sw=1", "sw=0");
    EXPECT_EQ(drives.read("c/dudaruvar/KovCall.ini"), expected);
}

namespace {

// Answers the next open-file picker: chooses the file, or cancels when it is empty.
void answerFilePicker(const QString& file) {
    // The click blocks in the picker's modal loop, so the answer is queued on a timer that fires
    // inside that loop; an empty file cancels.
    QTimer::singleShot(200, [file] {
        auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr) << "no file picker opened";
        if (file.isEmpty()) {
            picker->reject();
        } else {
            // As the operator does: the file's path typed into the name box, then Open.
            picker->findChild<QLineEdit*>("fileNameEdit")->setText(file);
            // accept is queued so it runs after the name box's text is in and this lambda has
            // returned.
            QMetaObject::invokeMethod(picker, "accept", Qt::QueuedConnection);
        }
    });
}

} // namespace

TEST_F(Dialog, AChosenFileIsStoredAsItsWindowsPathAndCancelChangesNothing) {
    // The old logo path is what a cancelled picker must leave in place.
    file("[로고설정]\r\n로고사용=1\r\n로고위치=C:\\DudAruvAR\\old.gif\r\n");
    drives.write("c/DudAruvAR/wave/ding.wav", "RIFF");
    drives.write("c/DudAruvAR/logo.gif", "GIF89a");
    open();
    answerFilePicker(QString());
    find<QPushButton>("CmdLogo")->click();
    EXPECT_EQ(find<QLineEdit>("TextLogo")->text(), "C:\\DudAruvAR\\old.gif");

    answerFilePicker(drives.path("c/DudAruvAR/logo.gif"));
    find<QPushButton>("CmdLogo")->click();
    // A chosen file is stored with drive letter C:, backslashes and the folders' case as on disk.
    EXPECT_EQ(find<QLineEdit>("TextLogo")->text(), "C:\\DudAruvAR\\logo.gif");

    answerFilePicker(drives.path("c/DudAruvAR/wave/ding.wav"));
    find<QPushButton>("CmdSound1")->click();
    EXPECT_EQ(find<QLineEdit>("TextSound1")->text(), "C:\\DudAruvAR\\wave\\ding.wav");

    // A cancelled colour picker keeps the swatch's colour.
    const QColor before = dialog->values().heldColour;
    QTimer::singleShot(200, [] {
        auto* picker = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr) << "no colour picker opened";
        picker->setCurrentColor(QColor(1, 2, 3));
        picker->reject();
    });
    // A click on the swatch opens the colour picker; the timer changes its colour, then cancels.
    QTest::mouseClick(find<QLabel>("pnlColor0"), Qt::LeftButton);
    EXPECT_EQ(dialog->values().heldColour, before);
    EXPECT_EQ(find<QLabel>("pnlColor0")->palette().color(QPalette::Window), before);
}

namespace {

// What the next confirmation window said; it is closed as the operator would close it.
struct MessageSeen {
    QString text;
    QString tabInFront; // none: the window had not come up
};

void answerMessage(MessageSeen& seen) {
    // The lambda keeps a reference to seen, so seen must live until the save click returns; the
    // window is accepted after its text is read.
    QTimer::singleShot(200, [&seen] {
        auto* msg = qobject_cast<frmMsg*>(QApplication::activeModalWidget());
        ASSERT_NE(msg, nullptr) << "no confirmation window opened";
        seen.text = msg->pnlCap->text();
        msg->done(QDialog::Accepted);
    });
}

} // namespace

TEST_F(Dialog, EveryValueOfTheSettingsHasItsOwnControl) {
    open();
    QSet<QWidget*> controls;
    // Each field must have a control not used by another field, except the hospital colour, and
    // the dialog's own tab for it must agree with the parent walk.
    for (const KovCallSet::Field& f : KovCallSet::Fields()) {
        const std::string what = f.key->name(f.index).toStdString();
        QWidget* control = dialog->controlOf(f);
        ASSERT_NE(control, nullptr) << what << " has no control";
        EXPECT_FALSE(controls.contains(control) &&
                     f.key != &config::keys::HospitalColour) // the name box's text colour
            << what << " shares its control";
        controls.insert(control);
        EXPECT_EQ(dialog->tabOf(control), tabOf(control)) << what;
    }
}

TEST_F(Dialog, SaveWithABadValueTellsItAndWritesNothing) {
    struct Case {
        const char* name;
        const char* control;
        const char* typed;
        int tab;
        const char* field; // part of the message that names the field
    } cases[] = {
        {"call wait zero", "TextC30", "0", 2, "호출대기"},
        {"background time not a number", "TextC31", "abc", 1, "배경전환"},
        {"list font size too large", "TextList0", "200", 1, "글자 크기"},
        {"ticker speed too large", "TextList1", "5000", 1, "흐르는 속도"},
    };
    for (const Case& c : cases) {
        // Each case reopens the dialog on the same file and starts on tab 0, so a move to the
        // field's tab is visible.
        file("[FormSet]\r\nsw=1\r\n[진료실설정]\r\n진료실명칭설정0=True\r\n진료실1=1\r\n");
        open();
        dialog->show();
        dialog->showTab(0);
        const QByteArray before = drives.read("c/dudaruvar/KovCall.ini");
        find<QLineEdit>(u(c.control))->setText(u(c.typed));
        MessageSeen seen;
        answerMessage(seen);
        find<QPushButton>("CmdSave")->click();
        // A refused save must name the field, bring its tab forward, focus the control, stay open
        // and leave the file unchanged.
        EXPECT_TRUE(seen.text.contains(u(c.field))) << c.name << ": " << seen.text.toStdString();
        EXPECT_EQ(find<QTabBar>("SSTab1Tabs")->currentIndex(), c.tab) << c.name;
        EXPECT_EQ(dialog->focusWidget(), find(u(c.control))) << c.name;
        EXPECT_TRUE(dialog->isVisible()) << c.name << ": the dialog stays open";
        EXPECT_EQ(drives.read("c/dudaruvar/KovCall.ini"), before) << c.name;
        // Destroys this case's dialog before the next reopens it.
        dialog.reset();
    }
}

TEST_F(Dialog, SaveOfAReservationMismatchNamesTheBoxAndWritesNothing) {
    file("[진료실설정]\r\n진료실명칭설정0=True\r\n진료실1=1\r\n[템플릿설정]\r\n템플릿번호=1\r\n");
    open();
    dialog->show();
    const QByteArray before = drives.read("c/dudaruvar/KovCall.ini");
    // The operator picks a template with reservation panels and leaves the box clear.
    dialog->showTab(3);
    // Template 2 of one room has reservation panels, while the file leaves the reservation box
    // clear.
    QTest::mouseClick(find<QToolButton>("UpDown2Next"), Qt::LeftButton);
    ASSERT_EQ(find<QLineEdit>("TextSelectImgNo")->text(), "2");
    MessageSeen seen;
    answerMessage(seen);
    find<QPushButton>("CmdSave")->click();
    EXPECT_EQ(seen.text, u("예약환자를 보일 템플릿을 선택했습니다.\n\n[예약환자 따로보기] 설정을 "
                           "다시 확인하기 바랍니다."));
    // chkReserve stands on tab 1, so the save turns there and focuses it.
    EXPECT_EQ(find<QTabBar>("SSTab1Tabs")->currentIndex(), 1);
    EXPECT_EQ(dialog->focusWidget(), find("chkReserve"));
    EXPECT_EQ(drives.read("c/dudaruvar/KovCall.ini"), before);
}

TEST_F(Dialog, AMismatchTheFileAlreadyHadDoesNotStopASave) {
    // Template 2 without "예약환자 따로 보기", from a hand edit: the operator changes something
    // else, and the save goes through, keeping both as they were.
    file("[진료실설정]\r\n진료실명칭설정0=True\r\n진료실1=1\r\n[템플릿설정]\r\n템플릿번호=2\r\n"
         "[전환시간설정]\r\n배경전환=120\r\n[안내멘트설정]\r\n흐르는속도=1500\r\n");
    open();
    dialog->show();
    find<QLineEdit>("TextC30")->setText("9");
    find<QPushButton>("CmdSave")->click();
    // A mismatch already in the file does not refuse the save, and the stored values outside the
    // edit are kept.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const QString after = platform::fromCp949(drives.read("c/dudaruvar/KovCall.ini"));
    for (const char* line :
         {"템플릿번호=2\r\n", "배경전환=120\r\n", "흐르는속도=1500\r\n", "화면대기=9\r\n"})
        EXPECT_TRUE(after.contains(u(line))) << line;
}

TEST_F(Dialog, ARefusedWriteIsToldWithThePathAndTheDialogStaysOpen) {
    file("[진료실설정]\r\n진료실명칭설정0=True\r\n");
    open();
    dialog->show();
    find<QLineEdit>("TextC30")->setText("9"); // a change to save
    QFile::remove(drives.path("c/dudaruvar/KovCall.ini"));
    // A folder where the file was makes the write fail; the message must give the local path.
    QDir().mkpath(drives.path("c/dudaruvar/KovCall.ini"));
    MessageSeen seen;
    answerMessage(seen);
    find<QPushButton>("CmdSave")->click();
    EXPECT_TRUE(seen.text.contains(drives.path("c/dudaruvar/KovCall.ini")))
        << seen.text.toStdString();
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(Dialog, SaveUnchangedKeepsEveryLineAndTellsTheDisplay) {
    // Values the controls cannot show as stored: a speed factor between slider steps, a call
    // room beyond its list, a hidden room row, a department beyond its list.
    file("[진료실설정]\r\n진료실명칭설정0=False\r\n진료실명칭설정1=True\r\n진료실명칭변경=1\r\n"
         "진료실1=1\r\n진료실2=1\r\n진료실5=1\r\n진료실명칭5=별관\r\n진료실명칭호출실1=12\r\n"
         "[진료과설정]\r\n진료과2=40\r\n[담당의사명설정]\r\n담당의사1= 김의사 \r\n"
         "[음성호출설정]\r\n음성호출시간=0.495\r\n음성호출사용여부1=True\r\n"
         "[안내멘트설정]\r\n안내멘트=어서 오세요\r\n흐르는속도=25\r\n"
         "[전환시간설정]\r\n화면대기=7\r\n배경전환=30\r\n[템플릿설정]\r\n템플릿번호=3\r\n"
         "[보류환자보일설정]\r\n사용여부=1\r\n글자색=&H8000&\r\n"
         "[FormSet]\r\nLeft=1500\r\nTop=300\r\nsw=1\r\n"
         "[종료시프로그램위치값설정]\r\n종료시마다저장여부0=False\r\n종료시마다저장여부1=True\r\n"
         "[대기환자표시]\r\n접수시간=1\r\n");
    open();
    const QString before = platform::fromCp949(drives.read("c/dudaruvar/KovCall.ini"));
    bool saved = false;
    // settingsSaved is how the display learns to reload; it must fire even when nothing was
    // edited.
    QObject::connect(dialog.get(), &FrmCallSet::settingsSaved, [&saved] { saved = true; });
    find<QPushButton>("CmdSave")->click();
    EXPECT_TRUE(saved);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const QString after = platform::fromCp949(drives.read("c/dudaruvar/KovCall.ini"));
    // Each line of the original file must come back unchanged, values the controls cannot show
    // included.
    for (const QString& line : before.split("\r\n", Qt::SkipEmptyParts))
        EXPECT_TRUE(after.contains(line + "\r\n")) << line.toStdString();
    EXPECT_EQ(config::Settings::load().templateNo, 3) << "the display reads what was kept";
}

TEST_F(Dialog, ExtendedTabShowsItsSettingsWithEveryCaptionWhole) {
    file("[개인정보보호설정]\r\n이름가림=1\r\n");
    open();
    auto* tabs = find<QTabBar>("SSTab1Tabs");
    ASSERT_EQ(tabs->count(), 5);
    EXPECT_EQ(tabs->tabText(4), u("확장 설정"));
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_LE(tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)),
                  tabs->tabRect(i).width() - 8)
            << "tab " << i;
    dialog->showTab(4);
    EXPECT_FALSE(find("tab4")->isHidden());
    EXPECT_TRUE(find("tab3")->isHidden());

    EXPECT_TRUE(find<QRadioButton>("OptScreenFit0")->isChecked()) << "absent: 1024 x 768";
    EXPECT_FALSE(find<QRadioButton>("OptScreenFit1")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("chkMaskNames")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("chkWaitInfo")->isChecked()) << "absent: not shown";
    EXPECT_EQ(find<QCheckBox>("chkWaitInfo")->text(), u("대기 인원과 예상 대기시간 표시"));
    EXPECT_EQ(find<QGroupBox>("fraPrivacy")->palette().color(QPalette::WindowText),
              QColor(0, 0, 192));

    // Every caption of the tab whole, inside its control, and every control inside its frame.
    QWidget* tab = find("tab4");
    for (QWidget* w : tab->findChildren<QWidget*>()) {
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()))
            << w->objectName().toStdString();
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        if (!text.isEmpty()) {
            EXPECT_LE(w->sizeHint().width(), w->width()) << text.toStdString();
            EXPECT_LE(w->fontMetrics().height(), w->height()) << text.toStdString();
        }
    }
    for (auto* frame : tab->findChildren<QGroupBox*>())
        EXPECT_LE(frame->fontMetrics().horizontalAdvance(frame->title()) + 12, frame->width());
}

TEST_F(Dialog, ExtendedTabSavesWithTheRest) {
    file("[진료실설정]\r\n진료실1=1\r\n");
    open();
    dialog->showTab(4);
    // On the caption: the control answers there, not in the empty width after it.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             find<QRadioButton>("OptScreenFit1"), find<QCheckBox>("chkMaskNames"),
             find<QCheckBox>("chkWaitInfo")})
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    find<QPushButton>("CmdSave")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const QString after = platform::fromCp949(drives.read("c/dudaruvar/KovCall.ini"));
    // Screen fit, name masking and wait information are each saved in their own section as 1.
    EXPECT_TRUE(after.contains(u("[화면크기설정]\r\n화면맞춤=1\r\n"))) << after.toStdString();
    EXPECT_TRUE(after.contains(u("[개인정보보호설정]\r\n이름가림=1\r\n"))) << after.toStdString();
    EXPECT_TRUE(after.contains(u("[대기정보설정]\r\n표시=1\r\n"))) << after.toStdString();
    EXPECT_TRUE(config::Settings::load().waitInfoShown);
}
