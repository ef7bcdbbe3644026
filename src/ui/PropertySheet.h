#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class CPropertyPage;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

// A modal dialog of tabs, one per page, above a row with the sheet's OK button. Each page sits in a
// scrolling area, so the sheet fits a screen smaller than its pages. Pages are not owned:
// a derived sheet keeps them as members and calls DetachPages in its destructor.
class CPropertySheet : public QDialog {
    Q_OBJECT

public:
    explicit CPropertySheet(const QString& caption, QWidget* parent = nullptr, int nSelectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    int GetActiveIndex() const;
    CPropertyPage* GetActivePage() const { return GetPage(GetActiveIndex()); }
    bool SetActivePage(int nPage);

    QTabWidget* GetTabControl() const { return m_pTabs; }

    // Sizes the sheet to its natural size, or to the screen's available area where that is smaller (the
    // page area then scrolls). Runs when the sheet is first shown, and again once the window is framed.
    // The operator may resize it afterwards; the page area fills it.
    void FitToScreen();
    QPushButton* GetOkButton() const { return m_pOk; }

protected:
    // Space above the tabs, for a derived sheet's own widgets.
    QVBoxLayout* GetHeaderLayout() const { return m_pHeader; }
    // Stops page notifications and forgets the pages, before a derived sheet's page members go.
    void DetachPages();

    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnCurrentChanged(int nIndex);
    QSize EstimatedDecoration() const;

    std::vector<CPropertyPage*> m_pages;
    QTabWidget* m_pTabs;
    QVBoxLayout* m_pHeader;
    QPushButton* m_pOk;
    int m_nSelectPage;
    int m_nActive = -1;
    bool m_bFitted = false;
    bool m_bRefitWhenFramed = false;
};
