#pragma once

// Ends a yardstick dialog once its window has been painted, as Tarnwick ends with TARNWICK_EXIT_AFTER_PAINT=1.

#include <QDialog>
#include <QEvent>
#include <QTimer>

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
