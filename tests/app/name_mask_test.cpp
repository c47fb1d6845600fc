// Private names on the display: every element that shows a patient's name shows it masked when
// the settings ask for it, and whole when they do not.
#include "app/call_presenter.h"
#include "app/list_read_controller.h"
#include "app/main_window.h"
#include "app/startup_sequence.h"
#include "config/kovcall.h"
#include "platform/codepage.h"
#include "screen/call_popup.h"
#include "screen/room_panels.h"
#include "settings_dialog/frm_call_set.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

const char* const TwoRooms = "[진료실설정]\r\n진료실1=1\r\n진료실2=1\r\n";
// Settings the tests add: names masked, the boxes showing the patient in consultation (the first
// start has them show the first waiting patient), calls over the ticker (instead of the popup).
const char* const Masked = "[개인정보보호설정]\r\n이름가림=1\r\n";
const char* const InConsultation = "[보여질대기자명칭설정]\r\n보여질대기자명칭0=True\r\n";
const char* const OverTheTicker = "[호출화면보일부분설정]\r\n호출화면보일부분1=True\r\n";

// The main window of a clinic with rooms 1 and 2 (template 1: whole names in the lists), ready
// for messages, with the settings file `TwoRooms` followed by extra.
class NameMask : public ::testing::Test {
protected:
    void TearDown() override {
        w.reset();
        KovCall::IniPath.clear();
    }
    // A display started on the settings; the one before it has ended.
    void display(const QString& extra) {
        w.reset();
        drives.write("c/dudaruvar/KovCall.ini", platform::toCp949(u(TwoRooms) + extra));
        w = std::make_unique<app::MainWindow>(nullptr, 0);
        ASSERT_TRUE(w->load());
        w->startup()->skip();
        w->callPresenter()->endHold();
        w->listReads()->holdPeriodicRead();
        w->show();
    }
    void message(const QString& text) { w->messageInterpreter()->MessageDispatch(text); }
    void list(const QString& name) { message("<1^Ins1^7^" + name + "^1^2^093015^1>"); }
    void call(const QString& name) { message("<1^Call^7^" + name + "^1^0-2^093015^1|>"); }

    QLabel* row() const { return w->roomPanels()->lblNm(201); }
    QLabel* box() const { return w->roomPanels()->pnlNm(2); }
    QLabel* popupName() const { return w->callPopup()->popup()->findChild<QLabel*>("lblCallNm"); }
    QLabel* panelName() const { return w->callPopup()->pnlCall()->findChild<QLabel*>("lblCallNm"); }

    testenv::Drives drives;
    std::unique_ptr<app::MainWindow> w;
};

struct Name {
    const char* what;
    const char* received; // the name field of the message
    const char* whole;    // lists and the box of the first waiting patient
    const char* three;    // the box of the patient in consultation: three characters
    const char* four;     // the popup and the call panel: four characters
};

void PrintTo(const Name& n, std::ostream* os) {
    *os << n.what;
}

class MaskedOnEveryElement : public NameMask, public ::testing::WithParamInterface<Name> {};

const Name Names[] = {
    {"one_syllable", "이", "이", "이", "이"},
    {"two_syllables", "이영", "이*", "이*", "이*"},
    {"three_syllables", "홍길동", "홍*동", "홍*동", "홍*동"},
    {"four_syllables", "남궁민수", "남**수", "남**", "남**수"},
    {"five_syllables", "선우용녀희", "선***희", "선**", "선***"},
    {"Latin", "John", "J**n", "J**", "J**n"},
    {"words", "John Smith", "J*** ****h", "J**", "J***"},
    {"chart_number_before_a_dash", "A1234-홍길동", "홍*동", "홍*동", "홍*동"},
    {"note_in_brackets", "홍길동(재진)", "홍*동", "홍*동", "홍*동"},
    {"dash_and_brackets", "A1-남궁민수(보호자)", "남**수", "남**", "남**수"},
};

} // namespace

TEST_P(MaskedOnEveryElement, ListBoxPopupAndCallPanel) {
    const Name& n = GetParam();
    display(u(Masked));
    list(u(n.received));
    EXPECT_EQ(row()->text(), u(n.whole));
    EXPECT_EQ(box()->text(), u(n.whole)) << "first waiting patient";

    display(u(Masked) + u(InConsultation));
    call(u(n.received));
    EXPECT_EQ(box()->text(), u(n.three)) << "patient in consultation";
    EXPECT_TRUE(w->callPopup()->popup()->isVisible());
    EXPECT_EQ(popupName()->text(), u(n.four));

    display(u(Masked) + u(OverTheTicker));
    call(u(n.received));
    EXPECT_TRUE(w->callPopup()->pnlCall()->isVisible());
    EXPECT_EQ(panelName()->text(), u(n.four));
}

INSTANTIATE_TEST_SUITE_P(Names, MaskedOnEveryElement, ::testing::ValuesIn(Names),
                         [](const auto& test) { return std::string(test.param.what); });

namespace {

struct Setting {
    const char* what;
    const char* extra;
    bool masked;
};

void PrintTo(const Setting& s, std::ostream* os) {
    *os << s.what;
}

class SettingDecides : public NameMask, public ::testing::WithParamInterface<Setting> {};

const Setting Settings[] = {
    {"absent", "", false},
    {"zero", "[개인정보보호설정]\r\n이름가림=0\r\n", false},
    {"no_number", "[개인정보보호설정]\r\n이름가림=아니오\r\n", false},
    {"one", "[개인정보보호설정]\r\n이름가림=1\r\n", true},
    {"other_number", "[개인정보보호설정]\r\n이름가림=2\r\n", true},
};

} // namespace

TEST_P(SettingDecides, WholeOrMaskedOnEveryElement) {
    const Setting& s = GetParam();
    display(u(s.extra));
    const QString shown = s.masked ? u("홍*동") : u("홍길동");
    list(u("홍길동"));
    EXPECT_EQ(row()->text(), shown);
    EXPECT_EQ(box()->text(), shown);
    display(u(s.extra) + u(InConsultation));
    call(u("홍길동"));
    EXPECT_EQ(box()->text(), shown);
    EXPECT_EQ(popupName()->text(), shown);
    display(u(s.extra) + u(OverTheTicker));
    call(u("홍길동"));
    EXPECT_EQ(panelName()->text(), shown);
}

INSTANTIATE_TEST_SUITE_P(Values, SettingDecides, ::testing::ValuesIn(Settings),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(NameMask, ABoxShowingAMaskedNameEmptiesWhenThatPatientLeaves) {
    display(u(Masked) + u(InConsultation));
    list(u("홍길동"));
    message(u("<1^Ins1^8^김영희^1^2^093016^1>"));
    call(u("김영희"));
    ASSERT_EQ(box()->text(), u("김*희"));
    // Another patient leaves: the box stays.
    message(u("<1^Del^7^홍길동^1^2^093015^1>"));
    EXPECT_EQ(box()->text(), u("김*희"));
    // The patient it shows comes back and leaves again: it empties.
    message(u("<1^Ins1^8^김영희^1^2^093016^1>"));
    message(u("<1^Del^8^김영희^1^2^093016^1>"));
    EXPECT_EQ(box()->text(), "");
}

TEST_F(NameMask, AfterASaveInTheDialogNoWholeNameIsLeftOnScreen) {
    display(QString());
    list(u("홍길동"));
    call(u("남궁민수"));
    ASSERT_EQ(popupName()->text(), u("남궁민수"));

    bool checked = false;
    QTimer::singleShot(300, [&] {
        auto* dialog = qobject_cast<FrmCallSet*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "F2 did not open the settings dialog";
        dialog->showTab(4);
        auto* mask = dialog->findChild<QCheckBox*>("chkMaskNames");
        ASSERT_FALSE(mask->isChecked());
        QTest::mouseClick(mask, Qt::LeftButton, {}, QPoint(8, mask->height() / 2));
        checked = mask->isChecked();
        QTest::mouseClick(dialog->findChild<QPushButton*>("CmdSave"), Qt::LeftButton);
    });
    QTest::keyClick(w.get(), Qt::Key_F2);
    ASSERT_TRUE(checked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog stayed open";
    EXPECT_TRUE(platform::fromCp949(drives.read("c/dudaruvar/KovCall.ini"))
                    .contains(u("[개인정보보호설정]\r\n이름가림=1\r\n")));

    // The save puts the call away and empties the lists for the read it starts (no database
    // here); what comes next shows masked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->listReads()->reading(); }, 10000));
    EXPECT_FALSE(w->callPopup()->popup()->isVisible());
    EXPECT_FALSE(w->callPopup()->pnlCall()->isVisible());
    for (int p = 1; p <= 2; ++p) {
        for (int k = 1; k <= screen::RoomPanels::RowsPerPanel; ++k)
            EXPECT_FALSE(w->roomPanels()->lblNm(p * 100 + k)->text().contains(u("길")));
        EXPECT_FALSE(w->roomPanels()->pnlNm(p)->text().contains(u("길")));
    }
    message(u("<1^Ins1^8^김영희^1^2^080000^1>"));
    EXPECT_EQ(row()->text(), u("김*희"));
    call(u("김영희"));
    EXPECT_EQ(popupName()->text(), u("김*희"));
}
