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
    painter.setPen(window.darker(140));
    painter.setBrush(window.darker(103));
    if (title().isEmpty()) {
        painter.drawRoundedRect(frame, 3, 3);
    } else {
        // The frame leaves a gap for the title. Drawn through the plain rectangles around the title rather
        // than one clip region: the painter strokes and fills a rectangle clip far faster.
        const QRect bounds = rect();
        const QRect pieces[] = {
            QRect(bounds.left(), bounds.top(), titleRect.left() - bounds.left(), titleRect.height()),
            QRect(titleRect.right() + 1, bounds.top(), bounds.right() - titleRect.right(), titleRect.height()),
            QRect(bounds.left(), titleRect.bottom() + 1, bounds.width(), bounds.bottom() - titleRect.bottom()),
        };
        for (const QRect& piece : pieces) {
            if (piece.isEmpty())
                continue;
            painter.setClipRect(piece);
            painter.drawRoundedRect(frame, 3, 3);
        }
    }
    painter.restore();

    style()->drawItemText(&painter, titleRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), title(),
                          QPalette::WindowText);
}
