// docs/settings.md, written from the key table.
#include "config/settings.h"

#include <QStringList>

#include <cmath>

namespace config {

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

QString code(const QString& text) {
    return '`' + text + '`';
}

QString numberText(double v) {
    if (std::isinf(v))
        return u("no limit");
    return NumberText(v);
}

QString keyNames(const Key& k) {
    if (!k.indexed())
        return code(k.name());
    return code(k.name(0)) + u(" … ") + code(k.name(k.count - 1));
}

QString formText(const Key& k) {
    switch (k.form) {
    case Form::Flag:
        switch (k.flagRule) {
        case FlagRule::NonZero:
            return u("flag: on for any number other than 0");
        case FlagRule::NotTextZero:
            return u("flag: on for any text but 0");
        case FlagRule::TextOne:
            return u("flag: on for 1 exactly");
        }
        break;
    case Form::Option:
        return k.indexed() ? QString(u("option group of %1: the chosen key holds True, the last "
                                       "True wins"))
                                 .arg(k.count)
                           : u("option: True or False");
    case Form::Number:
        return k.whole ? u("number, whole (halves to even)") : u("number");
    case Form::Position:
        return k.list == List::CallRooms ? u("position in the call-room list")
                                         : u("position in the department list");
    case Form::Colour:
        return u("colour: red + 256 × green + 65536 × blue");
    case Form::Path:
        return u("path");
    case Form::Text:
        return u("text, one line");
    }
    return {};
}

QString defaultText(const Key& k) {
    if (k.defaultIsRoomCaption)
        return u("the row's digit and 진료실 (row 0: 진료실)");
    if (k.form == Form::Option)
        return u("none chosen");
    const QString d = u(k.defaultText);
    return d.isEmpty() ? u("empty") : code(d);
}

QString beyondText(const Key& k, Beyond beyond, double end) {
    return beyond == Beyond::Clamp
               ? numberText(end)
               : QString(u("the default")) + (u(k.defaultText).isEmpty()
                                                  ? QString()
                                                  : QString(u(" %1")).arg(u(k.defaultText)));
}

QString rangeText(const Key& k) {
    if (k.form == Form::Position)
        return QString(u("0 to %1; another position names nothing")).arg(k.listSize() - 1);
    if (k.form != Form::Number)
        return u("—");
    QString text = QString(u("%1 to %2")).arg(numberText(k.low), numberText(k.high));
    if (k.below == k.above && !std::isinf(k.high))
        text += k.below == Beyond::Clamp ? u("; beyond: the nearest end")
                                         : u("; beyond: ") + beyondText(k, k.below, k.low);
    else {
        text += u("; below: ") + beyondText(k, k.below, k.low);
        if (!std::isinf(k.high))
            text += u(", above: ") + beyondText(k, k.above, k.high);
    }
    return text;
}

QString saveText(const Key& k) {
    QStringList rules;
    if (k.form == Form::Number) {
        if (k.savedAsRead)
            rules << u("writes the number as the display reads it (the default for text without "
                       "a number or below the range)");
        if (!k.savedAsRead)
            rules << u("refuses text without a number and a number outside the range; an empty "
                       "box reads as the default");
        else if (!std::isinf(k.high))
            rules << QString(u("refuses a number above %1")).arg(numberText(k.high));
    }
    if (k.form == Form::Text || k.form == Form::Path)
        rules << u("refuses a line break or a character without a CP949 code");
    if (k.savedTrimmed)
        rules << (k.savedWhenEmpty ? u("writes it without surrounding spaces")
                                   : u("writes it without surrounding spaces, not at all when "
                                       "that leaves nothing"));
    if (k.extended)
        rules << u("written only when its control changed");
    return rules.isEmpty() ? u("—") : rules.join(u("; "));
}

QString firstStartText(const Key& k) {
    QStringList parts;
    if (k.firstRun)
        parts << (k.form == Form::Option
                      ? QString(u("%1 = True when no key of the group holds anything but False"))
                            .arg(code(k.name(QString(u(k.firstRun)).toInt())))
                      : QString(u("%1 when empty")).arg(code(u(k.firstRun))));
    if (k.newSite)
        parts << QString(u("%1 in a new file%2"))
                     .arg(code(u(k.newSite)), k.newSiteOnLargeScreen
                                                  ? u(" on a screen larger than 1024 × 768")
                                                  : QString());
    return parts.isEmpty() ? u("—") : parts.join(u("; "));
}

} // namespace

QString SettingsReference() {
    QStringList out;
    out << u("# The settings file") << u("")
        << u("<!-- Written by kovcall-settings-doc from the key table in "
             "config/settings_schema.cpp: change the table, then run "
             "`build/bin/kovcall-settings-doc > docs/settings.md`. A test compares the two. -->")
        << u("")
        << u("Every setting lives in `c:\\dudaruvar\\KovCall.ini` (below `$KOVCALL_DRIVES`, "
             "`drives/c/dudaruvar/KovCall.ini`): sections in brackets, one `key=value` a line, "
             "Korean code page 949, CR LF line ends. Section and key names match without regard "
             "to letter case; the first of two sections or keys of one name counts; a value is "
             "read without surrounding blanks and one pair of enclosing quotes; a missing or "
             "empty value reads as the default. A number is read by its leading numeric part "
             "(`&H8000&` is hexadecimal; text without a number reads as 0). A key written "
             "`word0 … word8` is the word with a room row's digit, row 0 standing for all rooms.")
        << u("")
        << u("The display reads the file at start-up and after a Save of the settings dialog "
             "(F2), and takes every setting then; a hand edit of the file shows at the next "
             "start or Save. It writes the first-run values below, the window position at its "
             "exit, and nothing else. Values beyond a number's range are used as the range "
             "column says. The settings dialog shows every key and writes them all on Save, "
             "except that a setting whose control was not touched keeps exactly the text the "
             "file has; Save refuses only what the display cannot use (a number outside its "
             "range, text the file cannot hold), and never a value the operator did not touch.")
        << u("");

    // Sections in the order the dialog writes them, names matched as the file matches them.
    QStringList sections;
    for (const Key* k : AllKeys())
        if (!sections.contains(k->sectionName(), Qt::CaseInsensitive))
            sections << k->sectionName();
    for (const QString& section : sections) {
        out << QString(u("## [%1]")).arg(section) << u("");
        out << u("| Key | Form | Default | Range | First start | Save | Read by | Meaning |")
            << u("|---|---|---|---|---|---|---|---|");
        for (const Key* k : AllKeys()) {
            if (k->sectionName().compare(section, Qt::CaseInsensitive) != 0)
                continue;
            QString meaning = u(k->meaning);
            if (k->sectionName() != section)
                meaning += QString(u(" Written in section [%1].")).arg(k->sectionName());
            out << QStringList{u(""),         keyNames(*k),
                               formText(*k),  defaultText(*k),
                               rangeText(*k), firstStartText(*k),
                               saveText(*k),  u(k->readBy),
                               meaning,       u("")}
                       .replaceInStrings("|", "\\|")
                       .join(u(" | "))
                       .trimmed();
        }
        out << u("");
    }
    out << u(
        "Lists: the call-room list is 0 검사실, 1 내시경, 2 약국, 3 접수실, 4 주사실, 5 진료실1, "
        "6 진료실2, 7 초음파, 8 촬영실; the department list is 0 All, 1 내과 … 25 산업의학과, 26 "
        "치과 (the dialog shows them as 00.All … 25.산업의학과, 55.치과).");
    return out.join('\n') + '\n';
}

} // namespace config
