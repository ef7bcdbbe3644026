#pragma once

#include "maps/MapCatalog.h"
#include "session/SessionSettings.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// Runs the test in a fresh current directory of its own, so INI files never leak between tests.
class TempCurrentDir {
public:
    TempCurrentDir() : m_previous(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-gui-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
        std::filesystem::current_path(m_path);
    }
    ~TempCurrentDir() {
        std::error_code ec;
        std::filesystem::current_path(m_previous, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempCurrentDir(const TempCurrentDir&) = delete;
    TempCurrentDir& operator=(const TempCurrentDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
};

inline std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Fresh catalogues and records of both sessions in a temporary directory, named "tarnwick".
struct SessionFixture {
    TempCurrentDir dir;
    MapCatalog era1{MapEra::Era1};
    MapCatalog era2{MapEra::Era2};
    CSessionSettings session1{2, era1, era2}; // index 2 for both: no add-on discovery in tests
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
