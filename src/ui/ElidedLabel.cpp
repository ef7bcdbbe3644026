/*
 * Draws a plain label text cut at its right end with "..." while text() stays whole. ShownText is
 * recomputed from the current contents width on each call, so painting, IsElided and the tooltip
 * always follow the latest size.
 */
#include "ui/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

CElidedLabel::CElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
}

QString CElidedLabel::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

bool CElidedLabel::IsElided() const {
    return ShownText() != text();
}

QSize CElidedLabel::minimumSizeHint() const {
    // Only as wide as the ellipsis, so a layout can shrink the label far.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("...")), QLabel::minimumSizeHint().height());
}

void CElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(align), palette(), isEnabled(), ShownText(),
                          foregroundRole());
}

bool CElidedLabel::event(QEvent* event) {
    // A tooltip set explicitly takes precedence and is left to QLabel.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (IsElided()) {
            QToolTip::showText(help->globalPos(), text(), this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QLabel::event(event);
}
