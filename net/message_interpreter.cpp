/*
 * Applies the consultation rooms' messages to the waiting tables and asks the main window, by
 * signal, to redraw panels, empty current-patient boxes, hide the call panel, re-read the lists or
 * play a sound. MessageDispatch splits the frame and routes by command: "All" and "Call" bodies go
 * through RecordListApply, which fills MessageRecord and feeds each record to RecordApply, and
 * every other command goes straight to RecordApply. RecordApply parses one record into
 * MessageField, picks a table from the room digits and the reservation setting, and hands it to
 * WaitTableUpdate. MessageField is shared state overwritten by each record, so WaitTableUpdate
 * always reads the record parsed just before it.
 */
#include "net/message_interpreter.h"

#include "config/kovcall.h"
#include "platform/winpath.h"

#include <cmath>
#include <cstdlib>

using KovCall::NumberText;
using KovCall::NumberValue;

namespace net {

namespace {

// Rewrites a field in the form NumberText gives for its NumberValue, so equal numbers compare
// equal as text.
QString numericText(const QString& text) {
    return NumberText(NumberValue(text));
}

// Panel number of a room field: its number, 0 counted as 1.
long long panelOfRoom(const QString& room) {
    // A room that WholeNumber reads as 0 still draws on panel 1.
    const long long n = KovCall::WholeNumber(room);
    return n == 0 ? 1 : n;
}

} // namespace

// Example: "12-Smith (M)" becomes "Smith (M)" and then "Smith " with the trailing space kept,
// which is why callers trim the fields.
QString CleanName(const QString& name) {
    QString n = name;
    if (const qsizetype dash = n.indexOf('-'); dash >= 0)
        n = n.mid(dash + 1);
    if (const qsizetype paren = n.indexOf('('); paren >= 0)
        n = n.left(paren);
    return n;
}

// Example: "a^b^c^d" with max 3 gives "a", "b", "c" and drops "d". Text without sep gives one
// part, and a max of 0 gives an empty list.
QStringList SplitUpTo(const QString& text, QChar sep, int max) {
    QStringList parts;
    qsizetype from = 0;
    while (parts.size() < max) {
        const qsizetype at = text.indexOf(sep, from);
        if (at < 0) {
            parts << text.mid(from);
            break;
        }
        parts << text.mid(from, at - from);
        from = at + 1;
    }
    return parts;
}

MessageInterpreter::MessageInterpreter(waiting::SpData& tables, CallFields& call,
                                       const config::Settings& settings, QObject* parent)
    : QObject(parent), tables_(tables), call_(call), settings_(settings) {}

QString MessageInterpreter::roomDigits() const {
    return settings_.roomDigits.trimmed();
}

bool MessageInterpreter::reservationsApart() const {
    return settings_.reservationsApart;
}

// Drops the first character and everything from the first ">". The body is cut from the content
// rather than taken from the split, so its own "^" survive: "<A^Ins1^x^y>" gives the body "x^y",
// since 1 + 4 + 2 = 7 characters are skipped.
MessageHead SplitHead(const QString& message) {
    const qsizetype close = message.indexOf('>');
    const QString content = close < 0 ? message.mid(1) : message.mid(1, close - 1);
    const QStringList head = SplitUpTo(content, '^', 3);
    MessageHead h{head.value(0), head.value(1), QString()};
    if (head.size() > 2)
        h.body = content.mid(h.source.size() + h.command.size() + 2);
    return h;
}

void MessageInterpreter::MessageDispatch(const QString& message) {
    const MessageHead head = SplitHead(message);
    const QString& command = head.command;
    if (command == "List")
        emit rereadWaitingLists();
    else if (command == "All" || command == "Call")
        RecordListApply(head.body, head.source, command);
    else
        RecordApply(head.body, head.source, command, QString());

    // Every command but "Call" plays the received sound, "List" included.
    if (command != "Call")
        receivedSound();
}

void MessageInterpreter::receivedSound() {
    const QString& file = settings_.receivedSound;
    if (!file.isEmpty() && platform::fileExists(file))
        emit playReceivedSound(platform::localPath(file));
}

void MessageInterpreter::RecordListApply(const QString& body, const QString& source,
                                         const QString& command) {
    // All 301 slots are emptied so that the loop below stops at the first slot this message did
    // not fill.
    for (QString& r : MessageRecord)
        r.clear();
    emit hideCallPanel();

    QString rest = body;
    if (command == "Call") {
        // A body without "|" is the called patient's record alone.
        const qsizetype bar = body.indexOf('|');
        const QString first = bar < 0 ? body : body.left(bar);
        rest = bar < 0 ? QString() : body.mid(bar + 1);

        // The first record reads code^name^category^room^time^state, and its room may be
        // "from-to": "2-3" gives from 2 and to 3, while "3" gives 3 for both.
        const QStringList f = SplitUpTo(first, '^', 10);
        const QString room = f.value(3);
        const qsizetype dash = room.indexOf('-');
        call_.CallCode = f.value(0).trimmed();
        call_.CallName = CleanName(f.value(1).trimmed());
        call_.CallCategory = numericText(f.value(2).trimmed());
        call_.CallFromRoom = numericText(dash < 0 ? room : room.left(dash));
        call_.CallRoom = numericText(dash < 0 ? room : room.mid(dash + 1));
        call_.CallTime = f.value(4).trimmed();
        call_.CallState = f.value(5).trimmed();
    }

    // Records past the 300th are dropped. An empty rest yields one empty record, so nothing is
    // applied.
    const QStringList records = SplitUpTo(rest, '|', MaxRecords);
    for (int i = 0; i < records.size(); ++i)
        MessageRecord[size_t(i + 1)] = records[i];

    for (int i = 1; i <= MaxRecords; ++i) {
        if (MessageRecord[size_t(i)].isEmpty())
            break;
        // Each listed record is applied as an "Ins1", and an empty record ends the list.
        RecordApply(MessageRecord[size_t(i)], source, "Ins1", QString());
    }
    if (command == "All")
        return;

    const CallFields c = call_;
    auto recordFor = [&c](const QString& room) {
        return QStringList{c.CallCode, c.CallName, c.CallCategory, room, c.CallTime, c.CallState}
            .join('^');
    };
    // With no source room, the patient is removed from rooms 1..8, or with reservations apart from
    // 5..8 when the state is 8 and from 1..4 otherwise. The call record for CallRoom follows in
    // every case.
    if (c.CallFromRoom == "0") {
        int from = 1;
        int to = 8;
        if (reservationsApart()) {
            const bool reserved = NumberValue(c.CallState) == 8;
            from = reserved ? 5 : 1;
            to = reserved ? 8 : 4;
        }
        for (int r = from; r <= to; ++r)
            RecordApply(recordFor(QString::number(r)), source, "Del", "Call");
    } else if (c.CallFromRoom != c.CallRoom) {
        RecordApply(recordFor(c.CallFromRoom), source, "Del", "Call");
    }
    RecordApply(recordFor(c.CallRoom), source, "Call", "Call");
}

// Fields 3, 4 and 6 are normalised as numbers only when a "^" follows them. With "c^n^3", field 3
// has no "^" after it (two separators, fewer than 3), so it stays "3" as text.
void MessageInterpreter::splitRecord(const QString& record, int lastField) {
    const QStringList parts = SplitUpTo(record, '^', lastField);
    for (int i = 1; i <= parts.size(); ++i) {
        // Only a field with another one after it is read as a number.
        const bool followed = i < parts.size() || record.count('^') >= i;
        const QString& part = parts[i - 1];
        MessageField[size_t(i)] =
            (followed && (i == 3 || i == 4 || i == 6)) ? numericText(part) : part;
    }
}

// Example: with the digits "124", room "2" is found at index 1, giving position 2 (table 1), while
// room "3" is not found, giving 0 (no table). With reservations apart, positions above 4 give 0.
int MessageInterpreter::roomPosition(const QString& room) const {
    const QString digits = roomDigits();
    if (digits == "0")
        return 1;
    // A room is one digit of the digit string; a longer text ("12") is no room even where it
    // occurs inside the string ("124").
    if (room.size() != 1)
        return 0;
    const int position = int(digits.indexOf(room)) + 1;
    // Apart from their reservations, rooms have only tables 0..3.
    const int last = reservationsApart() ? 4 : 8;
    return position <= last ? position : 0;
}

// Example with two digits "13": room "3" matches k = 1, giving position 6 and room "7". With one
// digit "2" and a "call" mode, the position becomes 5 and the room "6".
void MessageInterpreter::reservationPosition(int& position, QString& room,
                                             const QString& mode) const {
    const QString digits = roomDigits();
    if (digits.size() == 1) {
        if (digits == "0") {
            position = 5;
            room = "5";
            return;
        }
        const int d = digits[0].digitValue();
        // The reservations of the only room live in table 4, where the list reader puts them,
        // and show in its panel + 4. A room above 4 has no reservation panel: its reserved
        // patients stay in its own table.
        if ((mode.compare("call", Qt::CaseInsensitive) == 0 || room == digits) && d >= 1 &&
            d <= 4) {
            position = 5;
            room = QString::number(d + 4);
        }
        return;
    }
    if (digits.size() == 2) {
        for (int k = 0; k < 2; ++k) {
            if (room != digits[k])
                continue;
            const int d = digits[k].digitValue();
            if (d >= 0 && d <= 4) {
                position = 5 + k;
                room = QString::number(d + 4);
            }
            return;
        }
    }
}

int MessageInterpreter::panelOfTable(int table) const {
    return waiting::PanelOfTable(roomDigits(), reservationsApart(), table);
}

void MessageInterpreter::RecordApply(const QString& record, const QString& source,
                                     const QString& command, const QString& mode) {
    Q_UNUSED(source); // the display does not use the sender
    for (int i = 1; i <= 7; ++i)
        MessageField[size_t(i)].clear();
    // Sort2 records carry an eighth field.
    splitRecord(record, command == "Sort2" ? 8 : 7);
    MessageField[2] = CleanName(MessageField[2]);
    // A negative room such as "-3" is read as 3.
    MessageField[4] = NumberText(std::fabs(NumberValue(MessageField[4])));

    int position = roomPosition(MessageField[4]);
    if (reservationsApart() && NumberValue(MessageField[6]) == 8)
        reservationPosition(position, MessageField[4], mode);
    const int table = position - 1;
    // The panel is taken after reservationPosition may have rewritten the room, so a reserved
    // patient gets the room number + 4.
    long long panel = panelOfRoom(MessageField[4]);

    const double state = NumberValue(MessageField[6]);
    if (state == 2 || state == 3) {
        // A held or finished patient is never listed nor called.
        if (position > 0)
            WaitTableUpdate(table, "delete", panel, command);
        return;
    }

    // Without reservations apart, the code is first removed from all eight tables, so a patient
    // who changed rooms is listed only once.
    if (command == "Ins1") {
        if (reservationsApart()) {
            if (position > 0)
                WaitTableUpdate(table, "delete", panel, command);
        } else {
            for (int k = 0; k < 8; ++k) {
                long long p = panelOfTable(k);
                WaitTableUpdate(k, "delete", p, command);
            }
        }
        if (position > 0)
            WaitTableUpdate(table, "insert", panel, command);
        return;
    }
    if (position == 0)
        return;
    if (command == "Sort2") {
        WaitTableUpdate(table, "delete", panel, command);
        // The reinserted row's room column comes from the sixth field.
        long long statePanel = panelOfRoom(MessageField[6]);
        WaitTableUpdate(table, "insert", statePanel, command);
    } else if (command == "Del") {
        WaitTableUpdate(table, "delete", panel, command);
    } else if (command == "Call") {
        emit patientCalled(table);
        // Mode "Call" makes WaitTableUpdate drop the row without adding it back, and it draws the
        // list in Call mode.
        WaitTableUpdate(table, "insert", panel, "Call");
    } else {
        WaitTableUpdate(table, "insert", panel, command);
    }
}

void MessageInterpreter::WaitTableUpdate(int table, const QString& action, long long& panel,
                                         const QString& mode) {
    // Position 0 arrives here as table -1 and changes nothing.
    if (table < 0 || table >= int(tables_.size()))
        return;
    waiting::WaitTable& t = tables_[size_t(table)];
    const QString code = MessageField[1].trimmed();
    const QString name = MessageField[2].trimmed();
    // The changed list is drawn where it is shown, whatever number the record carried.
    const int shown = panelOfTable(table);

    if (action == "insert") {
        // findByCode returns 0 when no row holds the code.
        if (const int row = t.findByCode(code))
            t.deleteRow(row);
        // A row without a code could never be found again, and it would end every later search
        // of the table.
        if (mode != "Call" && !code.isEmpty())
            t.insertInTimeOrder(waiting::Patient{name, code, MessageField[3].trimmed(),
                                                 QString::number(panel), MessageField[5].trimmed(),
                                                 MessageField[6]});
    } else if (action == "delete") {
        const int row = t.findByCode(code);
        if (row == 0)
            return;
        t.deleteRow(row);
        if (panel == 0)
            panel = 1;
        // The Doctor box never has its current patient emptied here.
        if (settings_.currentBox != config::CurrentBox::Doctor && shown > 0)
            emit clearCurrentPatient(shown, name);
    } else {
        return;
    }
    // The caller's panel comes back as 1 for 0, or else as its absolute value.
    panel = panel == 0 ? 1 : std::llabs(panel);
    if (shown > 0)
        emit drawRoomList(table, shown, mode);
}

} // namespace net
