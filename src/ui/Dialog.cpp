/*
 * A fixed-size dialog whose controls are made only when first needed, at the first show or an
 * earlier EnsureCreated call; then the OK and Cancel buttons are wired to accept and reject, and
 * OnInitDialog runs.
 */
#include "ui/Dialog.h"

#include <QPushButton>

namespace {
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
} // namespace

CDialog::CDialog(const DialogTemplate& tmpl, QWidget* parent)
    : QDialog(parent), m_template(tmpl), m_units(font(), tmpl) {
    setWindowTitle(QString::fromUtf8(tmpl.caption));
    setFixedSize(m_units.MapSize(tmpl.cx, tmpl.cy));
}

CDialog::~CDialog() = default;

void CDialog::EnsureCreated() {
    if (m_controls.IsCreated())
        return;
    m_controls.Create(*this, m_template, m_units);
    // No connection is made when the id is absent or is not a push button.
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(kIdOk)))
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(kIdCancel)))
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    OnInitDialog();
}

bool CDialog::OnInitDialog() {
    return true;
}

void CDialog::showEvent(QShowEvent* event) {
    EnsureCreated();
    QDialog::showEvent(event);
}
