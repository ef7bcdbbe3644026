#include "ui/PageScrollArea.h"

#include "ui/PageWheelFilter.h"

#include <QScrollBar>

CPageScrollArea::CPageScrollArea(QWidget* page, QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("pageArea"));
    setFrameShape(QFrame::NoFrame);
    // The tab's own background shows through, as it does behind a page without scrolling.
    viewport()->setAutoFillBackground(false);
    setWidgetResizable(true);
    setWidget(page);
    page->setAutoFillBackground(false);
    CPageWheelFilter::Install();
}

// QScrollArea caps its wish at a size made for documents; a page asks for all of itself.
QSize CPageScrollArea::sizeHint() const {
    const QWidget* page = widget();
    if (page == nullptr)
        return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    return page->sizeHint().expandedTo(page->minimumSizeHint()) + QSize(frame, frame);
}

QSize CPageScrollArea::minimumSizeHint() const {
    const int bar = verticalScrollBar()->sizeHint().width();
    return QSize(4 * bar, 4 * bar);
}
