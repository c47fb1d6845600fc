#pragma once

#include "config/kovcall.h"
#include "config/settings.h"
#include "platform/codepage.h"
#include "screen/room_panels.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

inline QString u(const char* s) {
    return QString::fromUtf8(s);
}

// The main window's room panel elements on a window of the television's size, with a fresh
// drives folder and settings file.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        KovCall::IniPath = "c:\\dudaruvar\\KovCall.ini";
        QDir().mkpath(drives.path("c/dudaruvar"));
        fresh();
    }

    // A new window with new, hidden elements.
    void fresh() {
        window = std::make_unique<QWidget>();
        window->resize(1024, 768);
        panels = new screen::RoomPanels(current, window.get());
    }
    // The settings file, read as the display reads it.
    void settings(const char* ini) {
        drives.write("c/dudaruvar/KovCall.ini", platform::toCp949(u(ini)));
        current = config::Settings::load();
    }
    // Arranges the panels as start-up does for a room digit string and template.
    void arrange(const char* digits, const char* templ, const char* times = "1") {
        current.roomDigits = digits;
        current.templateNo = QString(templ).toInt();
        current.receiptTimes = QString(times) != "0";
        panels->hideAll();
        panels->Arrange_Img(int(QString(digits).size()));
    }
    QLabel* find(const QString& name) const { return window->findChild<QLabel*>(name); }
    QLabel* name(int index) const { return find(QString("lblNm%1").arg(index)); }
    QLabel* time(int index) const { return find(QString("lblNo%1").arg(index)); }
    QLabel* caption(int panel) const { return find(QString("lblJin%1").arg(panel)); }
    QLabel* box(int panel) const { return find(QString("pnlNm%1").arg(panel)); }
    static QColor colour(const QLabel* l) { return l->palette().color(QPalette::WindowText); }
    // Visible as far as the window goes (the window itself is not shown in these tests).
    static bool shown(const QWidget* l) { return !l->isHidden(); }

    testenv::Drives drives;
    // The display's settings the panels read.
    config::Settings current;
    std::unique_ptr<QWidget> window;
    screen::RoomPanels* panels = nullptr;
};
