#pragma once

#include "ui/DialogTemplate.h"

#include <QFont>
#include <QRect>
#include <QSize>

#include <map>
#include <vector>

class QButtonGroup;
class QWidget;

// Pixels per dialog unit for one font and one template.
class DialogUnits final {
public:
    DialogUnits() = default;
    // Base units of the font: its average character width and its height. The horizontal unit is
    // widened where a template text would not fit its control in this font, so that nothing is cut off.
    DialogUnits(const QFont& font, const DialogTemplate& tmpl);

    int MapX(int x) const;
    int MapY(int y) const;
    QRect Map(int x, int y, int cx, int cy) const;
    QSize MapSize(int cx, int cy) const;

    // Width in pixels that a control of this kind needs to show the text whole.
    static int TextWidthNeeded(const DialogItem& item, const QFont& font);

private:
    void Measure(const QFont& font, const DialogTemplate& tmpl);

    double m_dBaseWidth = 6.0;
    int m_nBaseHeight = 13;
};

// The widgets made from a template: lookup by id and by row, and the exclusive option-button groups.
class DialogControls final {
public:
    DialogControls() = default;
    DialogControls(const DialogControls&) = delete;
    DialogControls& operator=(const DialogControls&) = delete;

    // Creates every row as a child of `parent`, in tab order, at the geometry `units` give.
    void Create(QWidget& parent, const DialogTemplate& tmpl, const DialogUnits& units);
    // Places the existing controls again, for new units (the font changed) or a parent `extraWidth` pixels
    // wider than the template: rows marked kStretchWidth widen by that, rows marked kGrowToText grow to their
    // text and push the rows below them down. Gives the height that growing added.
    int Relayout(const DialogTemplate& tmpl, const DialogUnits& units, int extraWidth = 0);
    bool IsCreated() const { return m_bCreated; }

    QWidget* Item(int id) const;
    QWidget* ItemAtRow(std::size_t row) const;
    QButtonGroup* Group(int group) const;

    // Sets or clears a button; clearing also works on the checked button of an exclusive group.
    static void SetChecked(QWidget* button, bool bCheck);

    // Object name of a row without a name of its own: "<kind>_<row>", row counted from 1.
    static QString DefaultObjectName(const DialogItem& item, std::size_t row);

private:
    void SetTabOrder(const DialogTemplate& tmpl);
    static void NameBuddy(QWidget* namer, QWidget* target, bool bTextChanges);

    bool m_bCreated = false;
    std::vector<QWidget*> m_rows;
    std::map<int, QWidget*> m_byId;
    std::map<int, QButtonGroup*> m_groups;
};
