#pragma once

#include "ui/PropertyPage.h"

#include <string>
#include <utility>

class QTextEdit;

// The "Help Page" tab: the help document from the current directory in a read-only rich-text view,
// or one line naming the path tried when the file cannot be opened. Loaded once, at the first showing.
class CHelpPage final : public CPropertyPage {
    Q_OBJECT

public:
    explicit CHelpPage(std::string strHelpFileName, QWidget* parent = nullptr);
    ~CHelpPage() override;

    // Where the document is read from when the current directory has none: the installed copy. The
    // message for a missing document names the current directory's path.
    void SetInstalledCopyDirectory(std::string strDir) { m_strInstalledCopyDir = std::move(strDir); }

    // Stream-in callback; the cookie is the open help file (a platform::InputFile).
    static int StreamInCallback(void* cookie, char* buffer, long wanted, long* delivered);

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceView();
    void LoadHelpFile();

    std::string m_strHelpFileName;
    std::string m_strInstalledCopyDir;
    QTextEdit* m_richHelp = nullptr;
};
