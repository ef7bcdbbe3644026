#pragma once

#include <QObject>

class QWheelEvent;
class QWidget;

// Keeps the mouse wheel from changing settings while the operator scrolls a page. Over a slider, a combo box
// or a spin box without the keyboard focus the wheel scrolls the page; with the focus the control takes it.
// A list or text view scrolls itself and keeps the wheel, so the page never moves another control under the
// pointer in the middle of a turn. One filter for the whole application, installed by the page area.
class CPageWheelFilter final : public QObject {
    Q_OBJECT

public:
    // Installs the filter on the application, once; later calls do nothing.
    static void Install();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CPageWheelFilter(QObject* parent) : QObject(parent) {}

    // Hands a copy of the wheel to `target`, which gets it as the only receiver.
    void Deliver(QWidget* target, QWheelEvent& wheel);

    bool m_bDelivering = false;
};
