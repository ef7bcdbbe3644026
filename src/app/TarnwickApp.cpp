/*
 * Sets the application's desktop file name and icon, and routes the termination watcher's signals.
 * During a start-up error they close the active modal box. During RunModal they close the sheet as
 * Quit does and pass child ends on to it.
 */
#include "app/TarnwickApp.h"

#include "app/TarnwickDlg.h"
#include "res/Images.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>

#include <cstdio>
#include <filesystem>

CTarnwickApp::CTarnwickApp() {
    // No application display name: the window system would append it to every caption, and the
    // captions are the string table's texts exactly.
    QGuiApplication::setDesktopFileName(QStringLiteral("tarnwick"));
    QApplication::setWindowIcon(LoadAppIcon());
}

std::string CTarnwickApp::AppNameFromPath(const std::string& path) {
    // stem drops the directory and the last extension, so "/usr/bin/tarnwick.bin" gives
    // "tarnwick", and an empty path gives an empty stem.
    std::string name = std::filesystem::path(path).stem().string();
    return name.empty() ? std::string("tarnwick") : name;
}

void CTarnwickApp::ShowStartupError(const std::string& text) {
    std::fprintf(stderr, "tarnwick: %s\n", text.c_str());
    // Flushed so the text reaches the terminal while the box waits.
    std::fflush(stderr);
    const QMetaObject::Connection closeBox =
        QObject::connect(&m_watcher, &CTerminationWatcher::terminationRequested, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
    CMessageBox::ShowError(nullptr, LoadResourceString(IDS_ERROR_CAPTION), QString::fromStdString(text));
    // The connection lasts only while the box is open, so a later signal cannot close some other
    // modal widget.
    QObject::disconnect(closeBox);
}

void CTarnwickApp::RunModal(CTarnwickDlg& dlg) {
    QObject::connect(&m_watcher, &CTerminationWatcher::terminationRequested, &dlg, [&dlg] { CloseLikeQuit(dlg); });
    QObject::connect(&m_watcher, &CTerminationWatcher::childEnded, &dlg, &CTarnwickDlg::OnChildEnded);
    dlg.exec();
}

void CTarnwickApp::CloseLikeQuit(CTarnwickDlg& dlg) {
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // Quit closes the boxes standing over the sheet as well.
    dlg.GetOkButton()->click();
}
