#include "ui/DialogControls.h"

#include "ui/ElidedLabel.h"
#include "ui/GroupBox.h"
#include "ui/TextView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace {

// The width average over the alphabet, as dialog base units have always been measured.
int AverageCharWidth(const QFontMetrics& fm) {
    static const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return (fm.horizontalAdvance(kAlphabet) / 26 + 1) / 2;
}

QString KindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::GroupBox:
        return QStringLiteral("group");
    case ControlKind::Static:
        return QStringLiteral("static");
    case ControlKind::Edit:
        return QStringLiteral("edit");
    case ControlKind::Slider:
        return QStringLiteral("slider");
    case ControlKind::RadioButton:
        return QStringLiteral("radio");
    case ControlKind::CheckBox:
        return QStringLiteral("check");
    case ControlKind::PushButton:
        return QStringLiteral("button");
    case ControlKind::ListBox:
        return QStringLiteral("list");
    case ControlKind::ComboBox:
        return QStringLiteral("combo");
    case ControlKind::Icon:
        return QStringLiteral("icon");
    case ControlKind::TextView:
        return QStringLiteral("text");
    }
    return QStringLiteral("control");
}

Qt::Alignment StaticAlignment(const DialogItem& item) {
    Qt::Alignment align = Qt::AlignLeft;
    if (item.style & ControlStyle::kRight)
        align = Qt::AlignRight;
    else if (item.style & ControlStyle::kCenter)
        align = Qt::AlignHCenter;
    return align | ((item.style & ControlStyle::kWordWrap) ? Qt::AlignTop : Qt::AlignVCenter);
}

// Tab reaches an option-button group at its checked button (the first while none is checked);
// the arrow keys move within the group.
void UpdateGroupTabStop(QButtonGroup* group) {
    const QList<QAbstractButton*> buttons = group->buttons();
    if (buttons.isEmpty())
        return;
    QAbstractButton* stop = group->checkedButton() ? group->checkedButton() : buttons.first();
    for (QAbstractButton* b : buttons)
        b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

QWidget* MakeWidget(const DialogItem& item, QWidget& parent) {
    const QString text = QString::fromUtf8(item.text);
    switch (item.kind) {
    case ControlKind::GroupBox:
        return new CGroupBox(text, &parent);
    case ControlKind::Static: {
        auto* label = (item.style & ControlStyle::kElide) ? new CElidedLabel(text, &parent) : new QLabel(text, &parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(StaticAlignment(item));
        label->setWordWrap((item.style & ControlStyle::kWordWrap) != 0);
        if (item.style & ControlStyle::kSelectable)
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    }
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(text, &parent);
        if (item.style & ControlStyle::kPassword)
            edit->setEchoMode(QLineEdit::Password);
        // Typed and pasted text only; the program may still show any text it holds.
        if (item.style & ControlStyle::kDigitsOnly)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        return edit;
    }
    case ControlKind::Slider: {
        auto* slider = new QSlider(Qt::Horizontal, &parent);
        slider->setTickPosition(QSlider::NoTicks);
        slider->setFocusPolicy(Qt::StrongFocus);
        return slider;
    }
    case ControlKind::RadioButton:
        return new QRadioButton(text, &parent);
    case ControlKind::CheckBox:
        return new QCheckBox(text, &parent);
    case ControlKind::PushButton: {
        // Only the template's default button takes Enter from other controls; a sheet would otherwise
        // make its first button the default, and Enter in a text box would press it.
        auto* button = new QPushButton(text, &parent);
        const bool isDefault = (item.style & ControlStyle::kDefault) != 0;
        button->setAutoDefault(isDefault);
        button->setDefault(isDefault);
        return button;
    }
    case ControlKind::ListBox: {
        auto* list = new QListWidget(&parent);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setUniformItemSizes(true);
        return list;
    }
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox(&parent);
        combo->setEditable((item.style & ControlStyle::kEditable) != 0);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // A turn of the wheel over it must not give it the focus, and with that the wheel (CPageWheelFilter).
        combo->setFocusPolicy(Qt::StrongFocus);
        return combo;
    }
    case ControlKind::Icon: {
        auto* icon = new QLabel(&parent);
        icon->setAlignment(Qt::AlignCenter);
        return icon;
    }
    case ControlKind::TextView: {
        auto* view = new CTextView(&parent);
        view->setText(text);
        return view;
    }
    }
    return new QWidget(&parent);
}

// A combo box's template height includes its drop-down list; the closed box is as tall as the style makes it.
QRect PlaceRect(const DialogItem& item, QWidget* widget, const DialogUnits& units) {
    QRect rect = units.Map(item.x, item.y, item.cx, item.cy);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        const int closed = combo->sizeHint().height();
        const int lineHeight = std::max(1, combo->fontMetrics().height());
        combo->setMaxVisibleItems(std::max(1, (rect.height() - closed) / lineHeight));
        rect.setHeight(closed);
    }
    return rect;
}

// One measurement of a template's texts in a font and style.
struct Measurement {
    const DialogTemplate* tmpl;
    QFont font;
    const QStyle* style;
    QString styleName;
    double baseWidth;
    int baseHeight;
};

// Both session pages, and any later copy of a page, measure the same texts in the same font; shaping
// them again would only repeat the first page's work at start-up.
std::vector<Measurement>& Measurements() {
    static std::vector<Measurement> measurements;
    return measurements;
}

} // namespace

DialogUnits::DialogUnits(const QFont& font, const DialogTemplate& tmpl) {
    const QStyle* style = QApplication::style();
    const QString styleName = style != nullptr ? style->name() : QString();
    std::vector<Measurement>& measurements = Measurements();
    for (const Measurement& m : measurements) {
        if (m.tmpl == &tmpl && m.style == style && m.styleName == styleName && m.font == font) {
            m_dBaseWidth = m.baseWidth;
            m_nBaseHeight = m.baseHeight;
            return;
        }
    }
    Measure(font, tmpl);
    constexpr std::size_t kKept = 8;
    if (measurements.size() >= kKept)
        measurements.erase(measurements.begin());
    measurements.push_back({&tmpl, font, style, styleName, m_dBaseWidth, m_nBaseHeight});
}

void DialogUnits::Measure(const QFont& font, const DialogTemplate& tmpl) {
    const QFontMetrics fm(font);
    m_nBaseHeight = std::max(1, fm.height());
    // Fonts here run wider for their average than the ones dialog layouts were drawn for, so the
    // horizontal unit grows until every template text fits its control.
    double width = std::max(1, AverageCharWidth(fm));
    for (const DialogItem& item : tmpl.items) {
        if (item.cx <= 0 || (item.style & ControlStyle::kWordWrap))
            continue;
        // One pixel more: mapping both edges of a control may round its width down by one.
        width = std::max(width, (TextWidthNeeded(item, font) + 1) * 4.0 / item.cx);
    }
    m_dBaseWidth = width;
}

int DialogUnits::MapX(int x) const {
    return static_cast<int>(std::lround(static_cast<double>(x) * m_dBaseWidth / 4.0));
}

int DialogUnits::MapY(int y) const {
    return static_cast<int>(std::lround(static_cast<double>(y) * m_nBaseHeight / 8.0));
}

QRect DialogUnits::Map(int x, int y, int cx, int cy) const {
    // Both edges are mapped, so controls that touch in the template touch on screen.
    const int left = MapX(x);
    const int top = MapY(y);
    return QRect(left, top, MapX(x + cx) - left, MapY(y + cy) - top);
}

QSize DialogUnits::MapSize(int cx, int cy) const {
    return QSize(MapX(cx), MapY(cy));
}

int DialogUnits::TextWidthNeeded(const DialogItem& item, const QFont& font) {
    const QString text = QString::fromUtf8(item.text);
    if (text.isEmpty())
        return 0;
    const QFontMetrics fm(font);
    QStyle* style = QApplication::style();
    switch (item.kind) {
    case ControlKind::Static:
        return fm.horizontalAdvance(text);
    case ControlKind::PushButton: {
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin);
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
        return fm.horizontalAdvance(text) + margin + 2 * frame;
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
        const bool radio = item.kind == ControlKind::RadioButton;
        QStyleOptionButton opt;
        opt.text = text;
        opt.fontMetrics = fm;
        const QSize contents(fm.horizontalAdvance(text), fm.height());
        return style->sizeFromContents(radio ? QStyle::CT_RadioButton : QStyle::CT_CheckBox, &opt, contents).width();
    }
    default:
        return 0;
    }
}

void DialogControls::Create(QWidget& parent, const DialogTemplate& tmpl, const DialogUnits& units) {
    if (m_bCreated)
        return;
    m_bCreated = true;
    QWidget* previous = nullptr;
    for (std::size_t row = 0; row < tmpl.items.size(); ++row) {
        const DialogItem& item = tmpl.items[row];
        QWidget* widget = MakeWidget(item, parent);
        widget->setObjectName(item.name ? QString::fromUtf8(item.name) : DefaultObjectName(item, row));
        widget->setGeometry(PlaceRect(item, widget, units));
        m_rows.push_back(widget);
        if (item.id >= 0)
            m_byId.emplace(item.id, widget);
        if (item.kind == ControlKind::RadioButton && item.group > 0) {
            QButtonGroup*& group = m_groups[item.group];
            if (group == nullptr) {
                group = new QButtonGroup(&parent);
                group->setExclusive(true);
                QObject::connect(group, &QButtonGroup::buttonToggled, group,
                                 [group](QAbstractButton*, bool) { UpdateGroupTabStop(group); });
            }
            group->addButton(static_cast<QAbstractButton*>(widget), item.id);
        }
        if (widget->focusPolicy() != Qt::NoFocus) {
            if (previous != nullptr)
                QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
        widget->show();
    }
    for (const auto& [id, group] : m_groups)
        UpdateGroupTabStop(group);
    if (!tmpl.tabOrder.empty())
        SetTabOrder(tmpl);
    for (std::size_t row = 0; row < tmpl.items.size(); ++row)
        if (tmpl.items[row].buddy > 0)
            NameBuddy(m_rows[row], Item(tmpl.items[row].buddy), (tmpl.items[row].style & ControlStyle::kElide) != 0);
}

void DialogControls::SetTabOrder(const DialogTemplate& tmpl) {
    std::vector<QWidget*> order;
    auto add = [&order](QWidget* w) {
        if (w != nullptr && w->focusPolicy() != Qt::NoFocus && std::find(order.begin(), order.end(), w) == order.end())
            order.push_back(w);
    };
    for (int id : tmpl.tabOrder) {
        QWidget* w = Item(id);
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (button != nullptr && button->group() != nullptr) {
            for (QAbstractButton* each : button->group()->buttons())
                add(each);
        } else {
            add(w);
        }
    }
    for (QWidget* w : m_rows)
        add(w);
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// The label becomes the control's buddy, which desktop screen readers follow as its "labelled by"
// relation, and its text the control's name. A label whose text changes (a side name) is not copied:
// its box takes the name from the buddy at each query. An option button reads its own text, so each
// button of a group is named "<label> <button>" ("Heroes: On").
void DialogControls::NameBuddy(QWidget* namer, QWidget* target, bool bTextChanges) {
    if (target == nullptr)
        return;
    if (auto* group = qobject_cast<QGroupBox*>(namer)) {
        target->setAccessibleName(group->title());
        return;
    }
    auto* label = qobject_cast<QLabel*>(namer);
    if (label == nullptr)
        return;
    auto* button = qobject_cast<QAbstractButton*>(target);
    if (button != nullptr && button->group() != nullptr) {
        for (QAbstractButton* each : button->group()->buttons())
            each->setAccessibleName(label->text() + QLatin1Char(' ') + each->text());
        return;
    }
    label->setBuddy(target);
    if (!bTextChanges)
        target->setAccessibleName(label->text());
}

int DialogControls::Relayout(const DialogTemplate& tmpl, const DialogUnits& units, int extraWidth) {
    const std::size_t count = std::min(m_rows.size(), tmpl.items.size());
    std::vector<QRect> rects(count);
    struct Growth {
        int below; // template units: rows starting at or below this move down
        int pixels;
    };
    std::vector<Growth> growths;
    int grown = 0;
    for (std::size_t row = 0; row < count; ++row) {
        const DialogItem& item = tmpl.items[row];
        QRect& rect = rects[row];
        rect = PlaceRect(item, m_rows[row], units);
        if (item.style & ControlStyle::kStretchWidth)
            rect.setWidth(rect.width() + std::max(0, extraWidth));
        if (item.style & ControlStyle::kGrowToText) {
            const int needed = m_rows[row]->heightForWidth(rect.width());
            if (needed > rect.height()) {
                growths.push_back({item.y + item.cy, needed - rect.height()});
                grown += needed - rect.height();
                rect.setHeight(needed);
            }
        }
    }
    for (std::size_t row = 0; row < count; ++row) {
        int down = 0;
        for (const Growth& growth : growths)
            down += tmpl.items[row].y >= growth.below ? growth.pixels : 0;
        m_rows[row]->setGeometry(rects[row].translated(0, down));
    }
    return grown;
}

QWidget* DialogControls::Item(int id) const {
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

QWidget* DialogControls::ItemAtRow(std::size_t row) const {
    return row < m_rows.size() ? m_rows[row] : nullptr;
}

QButtonGroup* DialogControls::Group(int group) const {
    const auto it = m_groups.find(group);
    return it == m_groups.end() ? nullptr : it->second;
}

void DialogControls::SetChecked(QWidget* widget, bool bCheck) {
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (button == nullptr || button->isChecked() == bCheck)
        return;
    QButtonGroup* group = button->group();
    // An exclusive group refuses to clear its checked button; lift that for the moment.
    const bool exclusive = group != nullptr && group->exclusive();
    if (exclusive && !bCheck)
        group->setExclusive(false);
    button->setChecked(bCheck);
    if (exclusive && !bCheck)
        group->setExclusive(true);
}

QString DialogControls::DefaultObjectName(const DialogItem& item, std::size_t row) {
    return QStringLiteral("%1_%2").arg(KindName(item.kind)).arg(row + 1);
}
