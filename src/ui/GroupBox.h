#pragma once

#include <QGroupBox>

// A group frame whose title sits on its top line, as the dialog layouts expect: the controls of a
// group are placed right under the title line, not under a title row above the frame.
class CGroupBox final : public QGroupBox {
    Q_OBJECT

public:
    explicit CGroupBox(const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
