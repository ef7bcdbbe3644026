#include "ui/TextView.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace {

// The word joiner: invisible, and no line may break on either side of it.
constexpr QChar kWordJoiner(0x2060);

bool IsBlank(QChar ch) {
    return ch == QLatin1Char(' ') || ch == QLatin1Char('\t');
}

// The layout would also break after '/' or '-'; a joiner between every two characters of a word
// leaves the blanks as the only places to break. Surrogate pairs and combining marks stay whole.
QString JoinWords(const QString& text) {
    QString shown;
    shown.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        shown += ch;
        if (i + 1 >= text.size())
            break;
        const QChar next = text.at(i + 1);
        if (IsBlank(ch) || IsBlank(next) || ch.isHighSurrogate() || next.isMark())
            continue;
        shown += kWordJoiner;
    }
    return shown;
}

} // namespace

CTextView::CTextView(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // It reads as the static text it stands in for: no frame, on the window's own colour.
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(0);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    setPalette(pal);
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
}

void CTextView::setText(const QString& text) {
    if (text == m_strText)
        return;
    m_strText = text;
    setPlainText(JoinWords(text));
}

QMimeData* CTextView::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    QString selected = textCursor().selection().toPlainText();
    selected.remove(kWordJoiner);
    data->setText(selected);
    return data;
}
