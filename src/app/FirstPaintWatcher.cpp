#include "app/FirstPaintWatcher.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

CFirstPaintWatcher::CFirstPaintWatcher(QWidget& widget, std::function<void()> action)
    : m_widget(widget), m_action(std::move(action)) {
    m_widget.installEventFilter(this);
}

bool CFirstPaintWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_widget && event->type() == QEvent::Paint && !m_bFired) {
        m_bFired = true;
        // Queued, so the children are painted and the frame is flushed before the action runs.
        QTimer::singleShot(0, this, m_action);
    }
    return false;
}
