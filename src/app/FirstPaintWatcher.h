#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs an action once, right after a widget's first paint has been done. Start-up measurements use it
// to end the run at the moment the window first stands complete.
class CFirstPaintWatcher final : public QObject {
public:
    CFirstPaintWatcher(QWidget& widget, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_widget;
    std::function<void()> m_action;
    bool m_bFired = false;
};
