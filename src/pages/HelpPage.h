#pragma once

#include "ui/PropertyPage.h"

#include <string>

class QTextEdit;

// The "Help Page" tab: the help document from the current directory in a read-only rich-text view,
// or one line naming the path tried when the file cannot be opened. Loaded once, at the first showing.
class CHelpPage final : public CPropertyPage {
    Q_OBJECT

public:
    explicit CHelpPage(std::string strHelpFileName, QWidget* parent = nullptr);
    ~CHelpPage() override;

    // Stream-in callback; the cookie is the open help file (a platform::InputFile).
    static int StreamInCallback(void* cookie, char* buffer, long wanted, long* delivered);

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceView();
    void LoadHelpFile();

    std::string m_strHelpFileName;
    QTextEdit* m_richHelp = nullptr;
};
