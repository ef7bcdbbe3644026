#pragma once

#include "maps/MapCatalog.h"
#include "session/SessionSettings.h"
#include "support/ScratchDir.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// Fresh catalogues and records of both sessions in a temporary directory, named "tarnwick".
struct SessionFixture {
    ScratchDir dir{ScratchDir::AsCurrentDir}; // INI files never leak between tests
    MapCatalog era1{MapEra::Era1};
    MapCatalog era2{MapEra::Era2};
    CSessionSettings session1{1, era1, era2};
    CSessionSettings session2{2, era1, era2};

    SessionFixture() {
        session1.SetAppName("tarnwick");
        session2.SetAppName("tarnwick");
    }
    std::filesystem::path IniPath() const { return dir.Path() / "tarnwick.ini"; }
};

// Runs `action` on the first modal window that `matches`, once it is up; fails after a deadline.
// Set it up before the code that opens the window and blocks in it.
inline void WhenModal(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    auto deadline = std::make_shared<QDeadlineTimer>(10000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, matches, action, deadline] {
        QWidget* modal = QApplication::activeModalWidget();
        const bool found = modal != nullptr && matches(modal);
        if (!found && !deadline->hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (!found) {
            ADD_FAILURE() << "the expected modal window did not open";
            return;
        }
        action(modal);
    });
    timer->start(10);
}
