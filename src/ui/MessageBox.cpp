/*
 * Shows modal error boxes or, while a Recorder lives, records them instead. Recorders stack
 * through m_pPrevious: each makes itself current and its destructor restores the previous one, so
 * they must end in reverse order of creation.
 */
#include "ui/MessageBox.h"

#include <QMessageBox>

CMessageBox::Recorder* CMessageBox::s_pRecorder = nullptr;

void CMessageBox::ShowError(QWidget* parent, const QString& caption, const QString& text) {
    if (Recorder* recorder = s_pRecorder) {
        const Box box{caption, text};
        // Recorded before the callback runs, so the callback already finds this box in Boxes().
        recorder->m_boxes.push_back(box);
        if (recorder->m_whileOpen)
            recorder->m_whileOpen(box);
        return;
    }
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    // The text carries file names and the system's reasons: shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

CMessageBox::Recorder::Recorder(std::function<void(const Box&)> whileOpen)
    : m_whileOpen(std::move(whileOpen)), m_pPrevious(s_pRecorder) {
    s_pRecorder = this;
}

CMessageBox::Recorder::~Recorder() {
    s_pRecorder = m_pPrevious;
}

QStringList CMessageBox::Recorder::Texts() const {
    QStringList texts;
    for (const Box& box : m_boxes)
        texts << box.text;
    return texts;
}
