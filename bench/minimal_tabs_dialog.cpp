// The least a Qt dialog with three empty tabs costs to start: it quits once its window has been painted,
// as Tarnwick does with TARNWICK_EXIT_AFTER_PAINT=1.

#include "QuitAfterFirstPaint.h"

#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QVBoxLayout>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Three tabs"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* tabs = new QTabWidget(&dialog);
    for (const char* title : {"Session 1", "Session 2", "Help Page"})
        tabs->addTab(new QWidget(tabs), QString::fromLatin1(title));
    layout->addWidget(tabs);
    const QuitAfterFirstPaint quit(dialog);
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
