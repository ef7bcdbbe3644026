/*
 * Implements a page whose controls are built lazily: showEvent calls EnsureCreated, which creates
 * them, runs OnInitDialog (by default a members-to-controls exchange) and a first layout.
 * Afterwards resizes, font changes, layout requests and text changes of grow-to-text rows all go
 * through UpdateLayout, which places the controls again and caches the added height that sizeHint
 * reports. The text helpers pick the control's widget class, and DDX_Text moves std::string values
 * through them.
 */
#include "ui/PropertyPage.h"

#include "ui/TextView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>

#include <algorithm>

// Only a reference to tmpl is kept, so the template must outlive the page; m_units starts from the
// font the widget has now.
CPropertyPage::CPropertyPage(const DialogTemplate& tmpl, QWidget* parent)
    : QWidget(parent), m_template(tmpl), m_units(font(), tmpl) {}

CPropertyPage::~CPropertyPage() = default;

QString CPropertyPage::GetTitle() const {
    return m_bUseTitle ? m_strTitle : QString::fromUtf8(m_template.caption);
}

void CPropertyPage::SetTitle(const QString& title) {
    m_strTitle = title;
    m_bUseTitle = true;
}

void CPropertyPage::EnsureCreated() {
    if (IsCreated())
        return;
    m_controls.Create(*this, m_template, m_units);
    OnInitDialog();
    UpdateLayout();
}

void CPropertyPage::UpdateLayout() {
    if (!IsCreated())
        return;
    // Pixels beyond the template's width: if MapX(cx) is 400 and the page is 460 wide, extraWidth
    // is 60; a narrower page gives a negative value.
    const int extraWidth = width() - m_units.MapX(m_template.cx);
    const int grown = m_controls.Relayout(m_template, m_units, extraWidth);
    // sizeHint depends on this height, so the parent is asked for a new layout only when it
    // changes.
    if (grown != m_nGrownHeight) {
        m_nGrownHeight = grown;
        updateGeometry();
    }
}

bool CPropertyPage::GrowsToText(int id) const {
    return std::any_of(m_template.items.begin(), m_template.items.end(), [id](const DialogItem& item) {
        return item.id == id && (item.style & ControlStyle::kGrowToText) != 0;
    });
}

bool CPropertyPage::OnSetActive() {
    return true;
}

// Leaving a page saves its controls into members; false only while the controls don't exist yet.
bool CPropertyPage::OnKillActive() {
    return UpdateData(true);
}

bool CPropertyPage::UpdateData(bool bSaveAndValidate) {
    if (!IsCreated())
        return false;
    CDataExchange dx(*this, bSaveAndValidate);
    DoDataExchange(dx);
    return true;
}

void CPropertyPage::DoDataExchange(CDataExchange&) {}

bool CPropertyPage::OnInitDialog() {
    return UpdateData(false);
}

void CPropertyPage::SetItemText(int id, const QString& text) {
    QWidget* w = GetDlgItem(id);
    // The first matching class wins; a combo that is not editable keeps its text unchanged.
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* view = qobject_cast<CTextView*>(w))
        view->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable())
        combo->setEditText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        group->setTitle(text);
    // A grow-to-text row may need a new height, so the rows below it move at once.
    if (GrowsToText(id))
        UpdateLayout();
}

QString CPropertyPage::GetItemText(int id) const {
    QWidget* w = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* view = qobject_cast<CTextView*>(w))
        return view->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    // Any combo, editable or not, answers with its current text.
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* group = qobject_cast<QGroupBox*>(w))
        return group->title();
    return {};
}

void CPropertyPage::EnableDlgItem(int id, bool bEnable) {
    if (QWidget* w = GetDlgItem(id))
        w->setEnabled(bEnable);
}

bool CPropertyPage::IsDlgItemEnabled(int id) const {
    const QWidget* w = GetDlgItem(id);
    return w != nullptr && w->isEnabled();
}

void CPropertyPage::ShowDlgItem(int id, bool bShow) {
    if (QWidget* w = GetDlgItem(id))
        w->setVisible(bShow);
}

void CPropertyPage::CheckDlgButton(int id, bool bCheck) {
    DialogControls::SetChecked(GetDlgItem(id), bCheck);
}

bool CPropertyPage::IsDlgButtonChecked(int id) const {
    const auto* button = qobject_cast<const QAbstractButton*>(GetDlgItem(id));
    return button != nullptr && button->isChecked();
}

QSize CPropertyPage::sizeHint() const {
    return m_units.MapSize(m_template.cx, m_template.cy) + QSize(0, m_nGrownHeight);
}

QSize CPropertyPage::minimumSizeHint() const {
    // Equal to the preferred size, so layouts never shrink the page below its template size plus
    // the grown height.
    return sizeHint();
}

void CPropertyPage::showEvent(QShowEvent* event) {
    EnsureCreated();
    QWidget::showEvent(event);
}

void CPropertyPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // Remeasured before the new layout, since every mapped coordinate depends on the font.
        m_units = DialogUnits(font(), m_template);
        UpdateLayout();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void CPropertyPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateLayout();
}

// A label whose text was set straight on it asks its parent for a new layout.
bool CPropertyPage::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest)
        UpdateLayout();
    return QWidget::event(event);
}

// Both directions convert through QString's UTF-8 conversions.
void DDX_Text(CDataExchange& dx, int id, std::string& value) {
    if (dx.m_bSaveAndValidate)
        value = dx.m_page.GetItemText(id).toStdString();
    else
        dx.m_page.SetItemText(id, QString::fromStdString(value));
}
