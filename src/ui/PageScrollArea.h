#pragma once

#include <QScrollArea>

// The area of a sheet that shows one page: it asks for the page's whole size, and scrolls the page when
// the window is smaller than that, so a sheet fits a small screen.
class CPageScrollArea final : public QScrollArea {
    Q_OBJECT

public:
    explicit CPageScrollArea(QWidget* page, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
