#include "pages/SessionPage.h"

#include "session/SessionSettings.h"

#include <QLineEdit>

#include <cctype>
#include <climits>

int CSessionPage::LeadingInteger(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    const char* p = bytes.constData();
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

// TEMPORARY STUB (gameplay option controls): label and coupling updates.
void CSessionPage::OnHScroll() {}

void CSessionPage::OnUpdateSpawnInvincibility() {
    if (LeadingInteger(m_edtSpawnInvincibility->text()) > kSpawnInvincibilityMax)
        m_edtSpawnInvincibility->setText(QString::number(kSpawnInvincibilityMax));
}

// TEMPORARY STUB (gameplay option controls): controls into the record.
void CSessionPage::ReadControlsIntoRecord() {}
