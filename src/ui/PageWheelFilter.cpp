#include "ui/PageWheelFilter.h"

#include "ui/PageScrollArea.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace {

// Controls whose value the wheel would change.
bool IsSetting(const QWidget* w) {
    if (qobject_cast<const QScrollBar*>(w) != nullptr)
        return false;
    return qobject_cast<const QAbstractSlider*>(w) != nullptr || qobject_cast<const QComboBox*>(w) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

bool HasKeyboardFocus(const QWidget* control) {
    const QWidget* focus = QApplication::focusWidget();
    return control->hasFocus() || (focus != nullptr && control->isAncestorOf(focus));
}

// True when the view has anything to scroll in the direction the wheel turns.
bool CanScroll(const QAbstractScrollArea* view, const QWheelEvent& wheel) {
    const QPoint delta = wheel.angleDelta().isNull() ? wheel.pixelDelta() : wheel.angleDelta();
    const bool sideways = std::abs(delta.x()) > std::abs(delta.y());
    const QScrollBar* bar = sideways ? view->horizontalScrollBar() : view->verticalScrollBar();
    return bar->maximum() > bar->minimum();
}

} // namespace

void CPageWheelFilter::Install() {
    static QPointer<CPageWheelFilter> filter;
    if (filter != nullptr || QCoreApplication::instance() == nullptr)
        return;
    filter = new CPageWheelFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

bool CPageWheelFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || m_bDelivering || !watched->isWidgetType())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    // The innermost setting or view under the pointer, and the page area around it.
    QWidget* control = nullptr;
    CPageScrollArea* area = nullptr;
    for (QWidget* w = target; w != nullptr; w = w->parentWidget()) {
        if ((area = qobject_cast<CPageScrollArea*>(w)) != nullptr || w->isWindow())
            break;
        if (control == nullptr && (IsSetting(w) || qobject_cast<QAbstractScrollArea*>(w) != nullptr))
            control = w;
    }
    if (area == nullptr || control == nullptr)
        return false; // not on a page, or over a control the wheel does nothing to: the page scrolls as usual
    auto& wheel = static_cast<QWheelEvent&>(*event);
    if (IsSetting(control)) {
        if (HasKeyboardFocus(control))
            return false;
        Deliver(area->viewport(), wheel);
    } else if (CanScroll(static_cast<QAbstractScrollArea*>(control), wheel)) {
        // Delivered on its own, the wheel goes no further than the view, even at the end of its list.
        Deliver(target, wheel);
    } else {
        Deliver(area->viewport(), wheel);
    }
    wheel.accept();
    return true;
}

void CPageWheelFilter::Deliver(QWidget* target, QWheelEvent& wheel) {
    const QPointF global = wheel.globalPosition();
    QWheelEvent copy(target->mapFromGlobal(global), global, wheel.pixelDelta(), wheel.angleDelta(), wheel.buttons(),
                     wheel.modifiers(), wheel.phase(), wheel.inverted(), wheel.source(), wheel.pointingDevice());
    copy.setTimestamp(wheel.timestamp());
    m_bDelivering = true;
    QApplication::sendEvent(target, &copy);
    m_bDelivering = false;
}
