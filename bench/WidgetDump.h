#pragma once

// Prints a window's widgets, one line each, so that bench/run.sh can check that the start-up yardstick
// shows the same controls as Tarnwick: Qt class, place in window coordinates, shown or hidden, text.
// Controls are not opened up (a list's scroll bars, a combo box's edit field); pages and tabs are.

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextStream>
#include <QWidget>

#include <cstring>

namespace bench {

// The nearest class of Qt's own, so a subclass counts as what it draws.
inline QString QtClassName(const QWidget& w) {
    for (const QMetaObject* mo = w.metaObject(); mo != nullptr; mo = mo->superClass()) {
        if (mo->className()[0] == 'Q')
            return QString::fromLatin1(mo->className());
    }
    return QStringLiteral("?");
}

inline QString Describe(const QWidget& w) {
    if (auto* label = qobject_cast<const QLabel*>(&w))
        return label->pixmap().isNull() ? label->text()
                                        : QStringLiteral("pixmap %1x%2").arg(label->pixmap().width()).arg(label->pixmap().height());
    if (auto* button = qobject_cast<const QAbstractButton*>(&w))
        return button->text() + (button->isCheckable() && button->isChecked() ? QStringLiteral(" [x]") : QString());
    if (auto* group = qobject_cast<const QGroupBox*>(&w))
        return group->title();
    if (auto* edit = qobject_cast<const QLineEdit*>(&w))
        return edit->text() + (edit->echoMode() == QLineEdit::Password ? QStringLiteral(" (password)") : QString());
    if (auto* slider = qobject_cast<const QAbstractSlider*>(&w))
        return QStringLiteral("%1..%2 = %3").arg(slider->minimum()).arg(slider->maximum()).arg(slider->value());
    if (auto* list = qobject_cast<const QListWidget*>(&w)) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items.join(QLatin1Char('|'));
    }
    if (auto* combo = qobject_cast<const QComboBox*>(&w)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items.join(QLatin1Char('|')) + QStringLiteral(" = %1").arg(combo->currentIndex());
    }
    if (auto* tabs = qobject_cast<const QTabWidget*>(&w)) {
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i) + (tabs->tabIcon(i).isNull() ? QString() : QStringLiteral(" +icon"));
        return titles.join(QLatin1Char('|'));
    }
    return {};
}

inline bool IsContainer(const QWidget& w) {
    const QString name = QtClassName(w);
    return name == QLatin1String("QWidget") || name == QLatin1String("QDialog") ||
           name == QLatin1String("QTabWidget") || name == QLatin1String("QStackedWidget") ||
           name == QLatin1String("QScrollArea");
}

inline void DumpChildren(const QWidget& window, const QWidget& parent, QTextStream& out) {
    for (QObject* child : parent.children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w == nullptr || w->isWindow())
            continue;
        const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
        out << QtClassName(*w) << ' ' << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height() << ' '
            << (w->isVisibleTo(&window) ? "shown" : "hidden") << ' ' << Describe(*w) << '\n';
        if (IsContainer(*w) && w->isVisibleTo(&window))
            DumpChildren(window, *w, out);
    }
}

// The window's size, then every widget, in no particular order (the caller sorts).
inline void DumpWindow(const QWidget& window, QTextStream& out) {
    out << "window " << window.width() << 'x' << window.height() << '\n';
    DumpChildren(window, window, out);
}

} // namespace bench
