#include "pages/HelpPage.h"

#include "pages/RtfDocumentBuilder.h"
#include "platform/CurrentDirectory.h"
#include "platform/InputFile.h"
#include "platform/InputLimits.h"
#include "res/DialogTemplates.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <QFrame>
#include <QResizeEvent>
#include <QTextEdit>

#include <utility>

namespace {

// The view's distance from the page's edges, left/right and top/bottom.
constexpr int kMarginX = 3;
constexpr int kMarginY = 5;

} // namespace

CHelpPage::CHelpPage(std::string strHelpFileName, QWidget* parent)
    : CPropertyPage(HelpPageTemplate(), parent), m_strHelpFileName(std::move(strHelpFileName)) {}

CHelpPage::~CHelpPage() = default;

int CHelpPage::StreamInCallback(void* cookie, char* buffer, long wanted, long* delivered) {
    auto* file = static_cast<platform::InputFile*>(cookie);
    const long read = wanted > 0 ? file->Read(buffer, static_cast<std::size_t>(wanted)) : 0;
    *delivered = read > 0 ? read : 0;
    return read < 0 ? 1 : 0;
}

bool CHelpPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();

    m_richHelp = new QTextEdit(this);
    m_richHelp->setObjectName(QStringLiteral("m_richHelp"));
    m_richHelp->setReadOnly(true);
    m_richHelp->setUndoRedoEnabled(false);
    m_richHelp->setFrameShape(QFrame::NoFrame);
    m_richHelp->setLineWrapMode(QTextEdit::WidgetWidth);
    m_richHelp->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_richHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    PlaceView();
    m_richHelp->show();

    LoadHelpFile();
    return true;
}

void CHelpPage::LoadHelpFile() {
    // The current directory as the system gives it, with no check for a separator at its end.
    const std::string path = platform::CurrentDirectory() + platform::kPathSeparator + m_strHelpFileName;
    platform::InputFile file;
    if (!file.Open(path) &&
        (m_strInstalledCopyDir.empty() || !file.Open(platform::JoinPath(m_strInstalledCopyDir, m_strHelpFileName)))) {
        m_richHelp->setPlainText(
            QStringLiteral("%1 %2.").arg(LoadResourceString(IDS_NO_HELP_FILE), QString::fromLocal8Bit(path)));
        return;
    }
    // Bytes past the bound are not pulled in: a huge (or endless) file must not take the memory or freeze the window.
    if (!StreamInRtf(*m_richHelp, &CHelpPage::StreamInCallback, &file, platform::kMaxHelpFileBytes))
        m_richHelp->setPlainText(LoadResourceString(IDS_HELP_TOO_LARGE) + QLatin1Char('\n') +
                                 QString::fromLocal8Bit(path));
    file.Close();
}

void CHelpPage::PlaceView() {
    if (m_richHelp != nullptr)
        m_richHelp->setGeometry(rect().adjusted(kMarginX, kMarginY, -kMarginX, -kMarginY));
}

void CHelpPage::resizeEvent(QResizeEvent* event) {
    CPropertyPage::resizeEvent(event);
    PlaceView();
}
