/*
 * Checks how screen::RoomPanels::RoomListDraw fills a room panel's labels from a
 * waiting::WaitTable. Each test sets fields of the fixture's current settings, fills the table and
 * draws, then reads the labels by object name. The settings must be set before the draw because
 * drawing reads them. FirstChars and MaskedName are also tested on their own, MaskedName as a
 * parameterised suite.
 */
#include "screen/list_text.h"
#include "tests/screen/screen_fixture.h"
#include "waiting/wait_table.h"

#include <QApplication>

namespace {

using namespace config;

// What a box-mode option, as the tables below give it, selects: "" none.
CurrentBox boxMode(const char* option) {
    // An empty option gives Unset; otherwise toInt is cast to the enum, so "1" picks the
    // enumerator of value 1 and non-numeric text gives 0.
    return *option ? CurrentBox(QString(option).toInt()) : CurrentBox::Unset;
}

// The code is the hash of the name, so a name always gets the same code; time and state default to
// a 093015 receipt in state "1".
waiting::Patient patient(const char* name, const char* time = "093015", const char* state = "1") {
    waiting::Patient p;
    p.name = u(name);
    p.code = QString::number(qHash(u(name)));
    p.time = time;
    p.state = state;
    return p;
}

} // namespace

class RoomListTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        current.currentBox = CurrentBox::FirstWaiting;
        arrange("12", "1");
    }
    // Emptying first stops rows of an earlier loop case from lingering; the patients become rows
    // 1, 2, 3 in order.
    void fill(std::initializer_list<waiting::Patient> rows) {
        table.empty();
        int n = 0;
        for (const auto& p : rows)
            table.writeRow(++n, p);
    }
    void draw(int panel = 2, const char* mode = "Ins1", const QString& callName = {}) {
        panels->RoomListDraw(table, panel, mode, callName);
    }
    waiting::WaitTable table;
};

// Labels start as "old" so written and untouched ones differ: with three patients, 201 to 203 get
// names, 204 to 211 are blanked with time "::", and 212 to 220 keep "old".
TEST_F(RoomListTest, ElevenRowsAreWrittenAndTheRestKeepTheirText) {
    for (int i = 201; i <= 220; ++i) {
        name(i)->setText("old");
        time(i)->setText("old");
    }
    fill({patient("홍길동"), patient("김철수"), patient("이영희")});
    draw();
    EXPECT_EQ(name(201)->text(), u("홍길동"));
    EXPECT_EQ(name(203)->text(), u("이영희"));
    for (int i = 204; i <= 211; ++i) {
        EXPECT_EQ(name(i)->text(), "") << i;
        EXPECT_EQ(time(i)->text(), "::") << i;
    }
    for (int i = 212; i <= 220; ++i) {
        EXPECT_EQ(name(i)->text(), "old") << i;
        EXPECT_EQ(time(i)->text(), "old") << i;
    }
    // The eleventh row is written although only ten are shown; the rows stay as arranged.
    EXPECT_FALSE(shown(name(211)));
    EXPECT_TRUE(shown(name(210)));
    // The other room's panel is not touched.
    EXPECT_EQ(name(101)->text(), "");
}

// Names are padded to two digits and times run 090001 to 090015, so row 11 shows 09:00:11 and
// label 212 keeps "old": the twelfth patient is not drawn.
TEST_F(RoomListTest, FifteenPatientsShowTheFirstEleven) {
    table.empty();
    for (int n = 1; n <= 15; ++n)
        table.writeRow(n, patient(QString("환자%1").arg(n, 2, 10, QChar('0')).toUtf8().constData(),
                                  QString("09%1").arg(n, 4, 10, QChar('0')).toUtf8().constData()));
    name(212)->setText("old");
    draw();
    EXPECT_EQ(name(211)->text(), u("환자11"));
    EXPECT_EQ(time(211)->text(), "09:00:11");
    EXPECT_EQ(name(212)->text(), "old");
}

TEST_F(RoomListTest, ReceiptTimesFillThePatternFromTheRight) {
    const struct {
        const char* cell;
        const char* shown;
    } cases[] = {
        {"093015", "09:30:15"},
        {"235959", "23:59:59"},
        {"93015", "9:30:15"},
        {"1234", ":12:34"},
        {"5", "::5"},
        {"", "::"},
        // Longer texts keep the hour, minute and second that lead them.
        {"09:30:15", "09:30:15"},
        {"093015.50", "09:30:15"},
        {"0930151", "09:30:15"},
    };
    // Short times are padded from the right into hh:mm:ss, e.g. "93015" gives minute 30 and second
    // 15, and the remaining "9" becomes the hour.
    for (const auto& c : cases) {
        fill({patient("홍길동", c.cell)});
        draw();
        EXPECT_EQ(time(201)->text(), c.shown) << c.cell;
    }
}

TEST_F(RoomListTest, NamesAreWholeOnlyWithTemplateOneAndNoSeparateReservations) {
    const struct {
        const char* templ;
        const char* reserve;
        const char* shown;
    } cases[] = {
        {"1", "", "남궁민수"}, {"1", "0", "남궁민수"}, {"1", "1", "남궁민"},   {"2", "", "남궁민"},
        {"3", "", "남궁민"},   {"3", "1", "남궁민"},   {" 1", "", "남궁민수"}, {"4", "0", "남궁민"},
    };
    // The keys parse the text as the settings reader does, so " 1" still counts as template 1 and
    // an empty flag counts as unset; only template 1 without separate reservations shows the whole
    // trimmed name, otherwise its first three characters.
    for (const auto& c : cases) {
        current.templateNo = int(keys::TemplateNumber.numberOf(c.templ));
        current.reservationsApart = keys::ReservationsApart.flagOf(c.reserve);
        fill({patient("  남궁민수 "), patient("이영")});
        draw();
        EXPECT_EQ(name(201)->text(), u(c.shown)) << c.templ << "/" << c.reserve;
        EXPECT_EQ(name(202)->text(), u("이영"));
        // The box shows the first waiting patient in the same form.
        EXPECT_EQ(box(2)->text(), u(c.shown));
    }
}

TEST_F(RoomListTest, NamesAreColouredByState) {
    // A distinct application WindowText makes a return to the default colour visible as (12, 34,
    // 56); the saved palette is restored after the loop.
    QPalette appPalette = QApplication::palette();
    const QPalette saved = appPalette;
    appPalette.setColor(QPalette::WindowText, QColor(12, 34, 56));
    QApplication::setPalette(appPalette);

    const struct {
        const char* heldColour;
        const char* state;
        QColor before;
        QColor after;
    } cases[] = {
        {"&H8000&", "1", Qt::red, QColor(12, 34, 56)},
        {"&H8000&", "2", Qt::red, QColor(0, 128, 0)},
        {"255", "2", Qt::black, QColor(255, 0, 0)},
        {"&HFF0000&", "2", Qt::black, QColor(0, 0, 255)},
        {"&h123456&", "2", Qt::black, QColor(0x56, 0x34, 0x12)},
        {"abc", "2", Qt::red, QColor(0, 0, 0)},
        {"&H8000&", "8", Qt::red, QColor(0, 0, 255)},
        // Other states keep the colour of the patient the label showed before.
        {"&H8000&", "3", Qt::red, Qt::red},
        {"&H8000&", "", Qt::magenta, Qt::magenta},
        {"&H8000&", "x", Qt::magenta, Qt::magenta},
        {"&H8000&", "08", Qt::red, QColor(0, 0, 255)},
    };
    // The label gets a known colour first, so a kept colour can be told from a new one. Held
    // colours in "&H…&" form take their bytes in reverse, so "&h123456&" gives red 0x56, green
    // 0x34 and blue 0x12.
    for (const auto& c : cases) {
        current.heldColour = keys::HeldColour.colourOf(c.heldColour);
        QPalette pal = name(201)->palette();
        pal.setColor(QPalette::WindowText, c.before);
        name(201)->setPalette(pal);
        fill({patient("홍길동", "093015", c.state)});
        draw();
        EXPECT_EQ(colour(name(201)), c.after) << c.heldColour << " state " << c.state;
    }
    QApplication::setPalette(saved);
}

// The first draw makes row 1 blue (state 8) and row 2 green (state 2); state 3 in the second draw
// keeps each label's colour.
TEST_F(RoomListTest, StateThreeInheritsTheColourOfTheRowsFormerPatient) {
    fill({patient("예약자", "090000", "8"), patient("보류자", "091000", "2")});
    draw();
    fill({patient("기타", "090000", "3"), patient("기타둘", "091000", "3")});
    draw();
    EXPECT_EQ(colour(name(201)), QColor(0, 0, 255));
    EXPECT_EQ(colour(name(202)), QColor(0, 128, 0));
}

TEST_F(RoomListTest, FirstWaitingPatientBox) {
    fill({patient("홍길동")});
    draw();
    EXPECT_EQ(box(2)->text(), u("홍길동"));
    // The only patient leaves: the box empties.
    table.deleteRow(1);
    draw();
    EXPECT_EQ(box(2)->text(), "");
}

TEST_F(RoomListTest, CurrentPatientBoxRules) {
    const struct {
        const char* boxShows; // slot 4
        const char* mode;
        const char* before;
        const char* callName;
        const char* after;
    } cases[] = {
        // Patient in consultation: only a call changes the box, and only when the first three
        // characters differ.
        {"0", "Ins1", "남궁민", "홍길동", "남궁민"},
        {"0", "Del", "남궁민", "홍길동", "남궁민"},
        {"0", "Call", "남궁민", "남궁민수", "남궁민"},
        {"0", "Call", "남궁민", "홍길동", "홍길동"},
        {"0", "Call", "", "남궁민수호", "남궁민"},
        {"0", "Call", "홍길동", "", ""},
        {"0", "call", "남궁민", "홍길동", "남궁민"},
        // First waiting patient: the call does not replace it.
        {"1", "Call", "", "홍길동", "김철수"},
        // Doctor: never written here.
        {"2", "Call", "Dr.김의사", "홍길동", "Dr.김의사"},
        {"2", "Ins1", "Dr.김의사", "홍길동", "Dr.김의사"},
        {"", "Call", "남궁민", "홍길동", "남궁민"},
    };
    // Only the exact mode "Call" writes in mode 0, and only when the first three characters
    // differ: a five-character call into an empty box shows three, and an empty call clears it.
    // Mode 2 and Unset leave the box as set.
    for (const auto& c : cases) {
        current.currentBox = boxMode(c.boxShows);
        box(2)->setText(u(c.before));
        fill({patient("김철수")});
        draw(2, c.mode, u(c.callName));
        EXPECT_EQ(box(2)->text(), u(c.after))
            << c.boxShows << " " << c.mode << " " << c.before << " <- " << c.callName;
    }
}

// Panel -2 draws into 201 as panel 2 does; 0, 9, -9 and 100 draw nothing, and label 101 stays
// empty.
TEST_F(RoomListTest, PanelNumbersOutsideTheScreenAreIgnored) {
    fill({patient("홍길동")});
    draw(-2);
    EXPECT_EQ(name(201)->text(), u("홍길동"));
    for (int panel : {0, 9, -9, 100}) {
        draw(panel); // nothing to draw into; must not fail
    }
    EXPECT_EQ(name(101)->text(), "");
}

TEST_F(RoomListTest, NameLabelsFitTheirText) {
    fill({patient("남궁민수")});
    draw();
    QLabel* l = name(201);
    EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()));
    fill({patient("")});
    draw();
    EXPECT_LT(l->width(), l->fontMetrics().horizontalAdvance(u("남궁민수")));
}

// Characters, not UTF-16 units, are counted: the clef takes two units but counts as one, so three
// characters end after 가.
TEST(ListText, FirstCharsKeepsCharactersWhole) {
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    EXPECT_EQ(screen::FirstChars(clef + clef + u("가나"), 3), clef + clef + u("가"));
    EXPECT_EQ(screen::FirstChars(u("가"), 3), u("가"));
    EXPECT_EQ(screen::FirstChars(QString(), 3), QString());
}

namespace {

struct Masking {
    const char* what;
    const char* name;
    const char* masked;
};

void PrintTo(const Masking& m, std::ostream* os) {
    *os << m.what;
}

class MaskedNameTest : public testing::TestWithParam<Masking> {};

// Every character but the first, the last and spaces becomes an asterisk; one character stays as
// it is and two keep the first. An accent or a character outside the basic plane counts with the
// character it belongs to.
const Masking Maskings[] = {
    {"one_syllable", "이", "이"},
    {"two_syllables", "이영", "이*"},
    {"three_syllables", "홍길동", "홍*동"},
    {"four_syllables", "남궁민수", "남**수"},
    {"five_syllables", "선우용녀희", "선***희"},
    {"Latin", "John", "J**n"},
    {"two_Latin_letters", "Li", "L*"},
    {"one_Latin_letter", "A", "A"},
    // The whole name is masked as one, its spaces kept: no word shows whole.
    {"two_words", "John Smith", "J*** ****h"},
    {"Korean_with_a_space", "홍 길동", "홍 *동"},
    {"two_spaces", "Kim  Lee", "K**  **e"},
    {"a_letter_and_its_accent_are_one_character", "Jose\u0301", "J**e\u0301"},
    {"outside_the_basic_plane", "\U00020B9F\U00020B9F\U00020B9F", "\U00020B9F*\U00020B9F"},
    {"empty", "", ""},
};

} // namespace

TEST_P(MaskedNameTest, KeepsTheFirstAndLastCharacter) {
    EXPECT_EQ(screen::MaskedName(u(GetParam().name)), u(GetParam().masked));
}

// Each instance is named by its what field, so those texts must stay unique and valid as test
// names.
INSTANTIATE_TEST_SUITE_P(Names, MaskedNameTest, testing::ValuesIn(Maskings),
                         [](const auto& test) { return std::string(test.param.what); });

// Template 1 masks the whole trimmed name; other templates mask first, then keep three characters,
// so 남궁민수 becomes 남**. Names of three or fewer characters look the same either way.
TEST_F(RoomListTest, MaskedNamesAreCutAfterTheMask) {
    current.namesMasked = true;
    const struct {
        const char* templ;
        const char* name;
        const char* shown;
    } cases[] = {
        {"1", "  남궁민수 ", "남**수"},
        {"1", "홍길동", "홍*동"},
        {"1", "이", "이"},
        // Three characters only: the last one is cut, no middle one shows.
        {"2", "남궁민수", "남**"},
        {"2", "홍길동", "홍*동"},
        {"2", "이영", "이*"},
    };
    for (const auto& c : cases) {
        current.templateNo = QString(c.templ).toInt();
        fill({patient(c.name), patient("김철수")});
        draw();
        EXPECT_EQ(name(201)->text(), u(c.shown)) << c.templ << " " << c.name;
        EXPECT_EQ(name(202)->text(), u("김*수"));
        EXPECT_EQ(box(2)->text(), u(c.shown)) << c.templ << " " << c.name;
    }
}

// nameOf gives the full name behind a masked box, so 홍기동 replaces 홍길동 even though both show 홍*동.
TEST_F(RoomListTest, AMaskedBoxStillKnowsItsPatient) {
    current.namesMasked = true;
    current.currentBox = CurrentBox::InConsultation;
    fill({patient("김철수")});
    draw(2, "Call", u("홍길동"));
    EXPECT_EQ(box(2)->text(), u("홍*동"));
    EXPECT_EQ(screen::RoomPanels::nameOf(box(2)), u("홍길동"));
    // Another patient with the same masked form is called: the box now stands for them.
    draw(2, "Call", u("홍기동"));
    EXPECT_EQ(box(2)->text(), u("홍*동"));
    EXPECT_EQ(screen::RoomPanels::nameOf(box(2)), u("홍기동"));
    // Masking switched off: the next call drawing shows the whole name.
    current.namesMasked = false;
    draw(2, "Call", u("홍기동"));
    EXPECT_EQ(box(2)->text(), u("홍기동"));
    // Text written past the list drawing stands for itself.
    box(2)->setText(u("Dr.김의사"));
    EXPECT_EQ(screen::RoomPanels::nameOf(box(2)), u("Dr.김의사"));
}
