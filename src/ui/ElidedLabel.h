#pragma once

#include <QLabel>

// A one-line static text cut at its end with "..." when it is longer than its control. The text itself
// stays whole: screen readers read all of it, and hovering the control shows it as a tooltip.
class CElidedLabel final : public QLabel {
    Q_OBJECT

public:
    explicit CElidedLabel(const QString& text, QWidget* parent = nullptr);

    bool IsElided() const;
    // The text as drawn.
    QString ShownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};
