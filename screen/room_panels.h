#pragma once

#include <QColor>
#include <QHash>
#include <QLabel>
#include <QMap>
#include <QObject>

#include <vector>

class QWidget;

namespace config {
struct RoomCaptions;
struct Settings;
} // namespace config
namespace waiting {
class WaitTable;
}

namespace screen {

// A current-patient box: a caption centred on a light panel with a thin frame, so the box reads
// on any background picture.
class PatientBox : public QLabel {
    Q_OBJECT
public:
    explicit PatientBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The room panels' elements of the main window: caption labels lblJin(1..8), current-patient
// boxes pnlNm(1..8), name labels lblNm(p*100+k) and time labels lblNo(p*100+k), k = 1..20.
// Panels 5..8 are the reservation panels of rooms 1..4.
class RoomPanels : public QObject {
    Q_OBJECT
public:
    static constexpr int Panels = 8;
    static constexpr int RowsPerPanel = 20;
    // Rows a drawing writes, whatever the template shows.
    static constexpr int DrawnRows = 11;

    // Creates every element, hidden, as a child of parent. settings: the display's, read at
    // each arrangement and drawing.
    RoomPanels(const config::Settings& settings, QWidget* parent);

    QLabel* lblJin(int panel) const { return lblJin_.value(panel); }
    QLabel* pnlNm(int panel) const { return pnlNm_.value(panel); }
    QLabel* lblNm(int index) const { return lblNm_.value(index); }
    QLabel* lblNo(int index) const { return lblNo_.value(index); }

    // Hides every caption, box, name and time label of panels 1..8.
    void hideAll();

    // Places every panel for n rooms with the rooms, template, font, name size and receipt-time
    // choice of the settings. Runs at start-up and after a Save.
    void Arrange_Img(int n);
    // The arrangement itself, for a room digit string, template, font, name size and the
    // receipt-time choice given here rather than read from the settings.
    void arrange(const QString& digits, int n, int t, const QString& font, double nameSize,
                 bool times);
    void Arrange_JinLabel(QLabel* label, int column, int x, int gap, int y, const QString& font,
                          double size, const QColor& colour);
    void Arrange_JinPanel(QLabel* box, int column, int x, int gap, int y, int width, int height,
                          const QString& font, double size, const QColor& colour);
    // Row k's name or time label; its weight stays what the label was made with.
    void Arrange_ListLabel(QLabel* label, int column, int x, int gap, int y, int k,
                           const QString& font, double size, const QColor& colour);

    // Writes the room captions of the caption step, and the doctors into the boxes when the
    // boxes show them, with the moves and font changes these ask for.
    void applyCaptions(const config::RoomCaptions& captions);

    // Draws the first eleven rows of a waiting table into panel |panel| and updates its
    // current-patient box; callName is the name of the patient being called ("Call" mode).
    void RoomListDraw(const waiting::WaitTable& table, int panel, const QString& mode,
                      const QString& callName);

    // A panel on screen: its caption and the rows that show a name.
    struct Shown {
        int panel = 0;
        QString caption;
        int rows = 0;
    };
    std::vector<Shown> shown() const;

    // The name a list row or current-patient box stands for: the name behind a masked form
    // that RoomListDraw wrote, else the label's text as it stands (a doctor's caption).
    static QString nameOf(const QLabel* label);

    // The font the last arrangement used (the manual font, or "굴림체").
    QString arrangedFont() const { return font_; }

    // Sets a self-sizing label's text and fits the label to it.
    static void setCaption(QLabel* label, const QString& text);

signals:
    // Progress lines for the start-up window.
    void progress(const QString& text);

private:
    // Moves an element to a place in layout units and remembers it, so later moves stay exact.
    void place(QWidget* w, int x, int y);
    void place(QWidget* w, const QRect& unitRect);
    QFont fontFor(QLabel* label, const QString& family, double size, bool bold) const;
    // Shows `shown` for the name `name` and remembers which name it stands for.
    static void showName(QLabel* label, const QString& name, const QString& shown);

    QMap<int, QLabel*> lblJin_, pnlNm_, lblNm_, lblNo_;
    QHash<QWidget*, QRect> units_;
    QString font_ = QStringLiteral("굴림체");
    const config::Settings& settings_;
};

// Whether a font family can be used here: installed, or standing in for one that is.
bool FontUsable(const QString& family);

// The name size of the lists, limited to what one row of rowPixels holds in that font: a size
// from a damaged settings file would run every name into the next row. Sizes are of the design,
// rows of the screen (units.h).
double LargestSizeInRow(const QString& family, bool bold, double size, int rowPixels);

} // namespace screen
