#pragma once

#include <QPlainTextEdit>

// Read-only text that the operator can select, copy and scroll. Lines break at blanks only, so a
// command-line switch such as "/sideselect" is never split from its slash; a single word longer
// than a line breaks where it must.
class CTextView final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CTextView(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_strText; }

protected:
    // Copies the selection as the text it was given, without the marks that keep words together.
    QMimeData* createMimeDataFromSelection() const override;

private:
    QString m_strText;
};
