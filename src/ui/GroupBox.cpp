#include "ui/GroupBox.h"

#include <QPainter>
#include <QStyle>

CGroupBox::CGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

// Drawn here rather than by the style, which would put the frame below a title row.
void CGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm = fontMetrics();
    const int indent = fm.averageCharWidth();
    const QRect titleRect(indent, 0, fm.horizontalAdvance(title()) + indent, fm.height());

    const QColor window = palette().color(QPalette::Window);
    const QRectF frame = QRectF(rect().adjusted(0, fm.height() / 2, 0, 0)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    if (!title().isEmpty())
        painter.setClipRegion(QRegion(rect()) - QRegion(titleRect));
    painter.setPen(window.darker(140));
    painter.setBrush(window.darker(103));
    painter.drawRoundedRect(frame, 3, 3);
    painter.restore();

    style()->drawItemText(&painter, titleRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), title(),
                          QPalette::WindowText);
}
