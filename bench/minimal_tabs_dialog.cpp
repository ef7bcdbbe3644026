// The least a Qt dialog with three empty tabs costs to start: it quits once its window has been painted,
// as Tarnwick does with TARNWICK_EXIT_AFTER_PAINT=1.

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class QuitAfterFirstPaint final : public QObject {
public:
    explicit QuitAfterFirstPaint(QDialog& dialog) : m_dialog(dialog) { dialog.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_dialog && event->type() == QEvent::Paint && !m_bFired) {
            m_bFired = true;
            QTimer::singleShot(0, &m_dialog, &QDialog::accept);
        }
        return false;
    }

private:
    QDialog& m_dialog;
    bool m_bFired = false;
};

} // namespace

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
