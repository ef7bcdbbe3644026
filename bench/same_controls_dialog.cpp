// The yardstick for Tarnwick's start-up: a plain Qt dialog, written straight with Qt widgets, that shows
// what Tarnwick's first window shows: the same banner and icon, three tabs (the session tabs with their state
// icons), and on the first tab the same 68 controls at the same places and sizes, with the same texts, list
// items, ranges and checks (a fresh directory's defaults). The places are the pixels Tarnwick gives them here (DejaVu Sans, offscreen);
// bench/run.sh checks with bench_layout_dump that the two windows still match. It quits once its window
// has been painted, as Tarnwick does with TARNWICK_EXIT_AFTER_PAINT=1.
//
//   same_controls_dialog            start, paint once, quit
//   same_controls_dialog --dump     print the window's controls (bench/WidgetDump.h) and quit

#include "res/EmbeddedImage.h" // the artwork's pixels only
#include "QuitAfterFirstPaint.h"
#include "WidgetDump.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Wraps the embedded pixel buffer without copying it. The stride of width*4 bytes assumes 32 bits
// per pixel and no row padding, so a 16-pixel-wide image has 64-byte rows. Opaque artwork uses
// RGB32, which ignores the alpha byte, while the rest keeps its alpha through ARGB32.
QImage ToImage(const EmbeddedImage& image) {
    return QImage(reinterpret_cast<const uchar*>(image.pixels), image.width, image.height, image.width * 4,
                  image.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
}

// Used for the labels: they are vertically centred in their fixed boxes, and most are
// right-aligned so their text ends next to the control they name.
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// A session tab's state icon: a grey disc for a server that has not run.
QIcon StoppedIcon() {
    // Holds one pixmap for each of three sizes, so Qt can pick the nearest size wherever the tab
    // draws the icon instead of scaling one image.
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor grey(0x8a, 0x8a, 0x8a);
        // The outline grows with the icon: size/16 gives a pen 1 pixel wide at 16, 2 at 32 and 3
        // at 48.
        painter.setPen(QPen(grey.darker(140), size / 16.0));
        painter.setBrush(grey);
        // Insets the disc by a fifth on each side. At 16 pixels the margin is 3.2, leaving a disc
        // 9.6 pixels across.
        const qreal margin = size * 0.2;
        painter.drawEllipse(QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
        // Finishes painting before the pixmap is handed to the icon, so the icon receives the
        // completed drawing.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The first tab: Tarnwick's session page as a fresh directory shows it.
void FillSessionPage(QWidget& page) {
    // Each helper creates a child of the page at an absolute pixel rectangle. The page has no
    // layout, so these numbers are the final places, and the page owns and deletes every control.
    // Only the helpers whose result a caller adjusts return it.
    auto group = [&page](const char* title, int x, int y, int w, int h) {
        auto* g = new QGroupBox(QString::fromLatin1(title), &page);
        g->setGeometry(x, y, w, h);
    };
    auto label = [&page](const char* text, int x, int y, int w, int h, Qt::Alignment align = kLeft) {
        auto* l = new QLabel(QString::fromLatin1(text), &page);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(align);
        l->setGeometry(x, y, w, h);
        return l;
    };
    auto edit = [&page](const char* text, int x, int y, int w, int h) {
        auto* e = new QLineEdit(QString::fromLatin1(text), &page);
        e->setGeometry(x, y, w, h);
        return e;
    };
    auto slider = [&page](int min, int max, int value, int x, int y, int w, int h) {
        auto* s = new QSlider(Qt::Horizontal, &page);
        // Lets the slider take focus by both Tab and click.
        s->setFocusPolicy(Qt::StrongFocus);
        s->setRange(min, max);
        s->setValue(value);
        s->setGeometry(x, y, w, h);
    };
    // The radio button is added to its group before it is checked. Checking one button in an
    // exclusive group then clears the others in the same group.
    auto radio = [&page](QButtonGroup& buttons, const char* text, bool checked, int x, int y, int w, int h) {
        auto* r = new QRadioButton(QString::fromLatin1(text), &page);
        buttons.addButton(r);
        r->setChecked(checked);
        r->setGeometry(x, y, w, h);
    };
    auto check = [&page](const char* text, int x, int y, int w, int h) {
        auto* c = new QCheckBox(QString::fromLatin1(text), &page);
        c->setGeometry(x, y, w, h);
    };
    auto button = [&page](const char* text, int x, int y, int w, int h) {
        auto* b = new QPushButton(QString::fromLatin1(text), &page);
        // With auto-default off, Enter in a line edit does not press these buttons.
        b->setAutoDefault(false);
        b->setGeometry(x, y, w, h);
        return b;
    };
    auto list = [&page](int x, int y, int w, int h) {
        auto* l = new QListWidget(&page);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        l->setUniformItemSizes(true);
        l->setGeometry(x, y, w, h);
        return l;
    };
    // Radio buttons that share a parent would otherwise act as one exclusive set across the whole
    // page. Each of these six groups, parented to the page, keeps its own On/Off or choice set
    // independent of the others.
    auto* heroes = new QButtonGroup(&page);
    auto* teamDamage = new QButtonGroup(&page);
    auto* playerNames = new QButtonGroup(&page);
    auto* difficulty = new QButtonGroup(&page);
    auto* teamSelect = new QButtonGroup(&page);
    auto* era = new QButtonGroup(&page);

    group("Session ID", 13, 12, 717, 58);
    label("Session Name (14 characters max) :", 38, 37, 220, 14, kRight);
    label("Password:", 467, 37, 83, 14, kRight);
    edit("", 267, 32, 182, 22);
    edit("", 558, 32, 144, 22)->setEchoMode(QLineEdit::Password);
    group("Gameplay Options", 13, 81, 717, 183);
    label("Max Number Players:", 30, 109, 133, 14, kRight);
    // The number label next to each slider is fixed text matching the slider's starting value.
    // Nothing here links the label to the slider, so moving the slider leaves the label unchanged.
    slider(2, 50, 8, 199, 102, 190, 26);
    label("8", 169, 109, 23, 14, kRight);
    label("AI Units Per Team:", 30, 145, 133, 14, kRight);
    slider(0, 32, 16, 199, 138, 190, 27);
    label("16", 169, 145, 23, 14, kRight);
    label("Min Players to Start:", 30, 179, 133, 14, kRight);
    slider(0, 50, 2, 199, 173, 190, 27);
    label("2", 169, 179, 23, 14, kRight);
    radio(*heroes, "On", false, 573, 105, 47, 18);
    radio(*heroes, "Off", true, 668, 105, 51, 18);
    label("Heroes:", 482, 105, 59, 18, kRight);
    radio(*teamDamage, "On", true, 571, 137, 47, 17);
    radio(*teamDamage, "Off", false, 666, 137, 51, 17);
    label("Team Damage:", 412, 137, 127, 17, kRight);
    radio(*playerNames, "On", true, 571, 168, 47, 18);
    radio(*playerNames, "Off", false, 666, 168, 51, 18);
    label("Show Player Names:", 412, 168, 127, 18, kRight);
    radio(*difficulty, "Easy", false, 491, 201, 59, 18);
    radio(*difficulty, "Medium", true, 567, 201, 76, 18);
    radio(*difficulty, "Hard", false, 654, 201, 59, 18);
    label("AI Difficulty:", 387, 201, 83, 18, kRight);
    radio(*teamSelect, "Auto Assign", true, 486, 233, 96, 17);
    radio(*teamSelect, "Player Select", false, 607, 233, 104, 17);
    label("Team Selection:", 332, 233, 127, 17, kRight);
    group("Map Choices", 13, 275, 717, 231);
    radio(*era, "Old Dominion Diro", true, 27, 296, 161, 17);
    radio(*era, "Drone Diro", false, 239, 296, 95, 17);
    // The left list is filled with the fourteen map names. The right list is left empty, which is
    // why the count label reads "0".
    QListWidget* available = list(27, 313, 303, 135);
    for (const char* name : {"CALDER: PLATFORMS ODW", "CALDER: SKY CITY ODW", "MAROVA: BUNKER ODW", "HESKA: FROST BASE ODW",
                             "TORWEN: ISLANDS ODW", "TORWEN: DOCKS ODW", "PELLIS: PLAINS ODW", "PELLIS: LUMERA ODW",
                             "VOLMIR: HARBOR ODW", "VOLMIR: CITADEL ODW", "SARDANE: SALT FLATS ODW",
                             "SARDANE: PORT HALVEN ODW", "ORLEX 4: TEMPLE ODW", "ORLEX 4: ARENA ODW"})
        available->addItem(QString::fromLatin1(name));
    label("Selected Maps:", 415, 296, 97, 14);
    button("Add", 338, 315, 70, 25);
    button("Add All", 338, 347, 70, 24);
    button("Delete", 338, 390, 70, 25);
    button("Delete All", 338, 422, 70, 24);
    list(413, 313, 304, 135);
    check("Random Order", 605, 296, 116, 17);
    group("Network Options", 13, 518, 435, 96);
    label("Hosting Bandwidth:", 25, 544, 123, 18, kRight);
    auto* bandwidth = new QComboBox(&page);
    // The combo box is editable, but with NoInsert the typed text never becomes a new item. Seven
    // visible rows match the seven items, so the popup shows them all without scrolling.
    bandwidth->setEditable(true);
    bandwidth->setInsertPolicy(QComboBox::NoInsert);
    bandwidth->setMaxVisibleItems(7);
    bandwidth->addItems({"128K", "256K", "384K", "512K", "1Mbps", "2Mbps", "3Mbps+"});
    bandwidth->setGeometry(154, 541, 165, 22);
    check("LAN Game", 345, 544, 93, 18);
    group("Server Start", 463, 518, 267, 96);
    check("Automatic Restart", 529, 544, 142, 18);
    button("Start", 487, 574, 95, 25);
    // Stop starts out disabled because no server is running yet.
    button("Stop", 611, 574, 95, 25)->setEnabled(false);
    label("0", 512, 296, 17, 14, kRight);
    label("Max. 24", 537, 296, 53, 14);
    group("Command Line", 13, 625, 717, 77);
    // Read-only, selectable, scrolling, wrapped at blanks.
    auto* commandLine = new QPlainTextEdit(&page);
    commandLine->setReadOnly(true);
    // Wraps at word boundaries inside the 698-pixel width; the 53-pixel height scrolls once more
    // lines are needed.
    commandLine->setWordWrapMode(QTextOption::WordWrap);
    commandLine->setGeometry(25, 644, 698, 53);
    label("Spawn Invincibility:", 46, 214, 115, 17, kRight);
    edit("0", 167, 210, 55, 25);
    label("seconds. (<= 10)", 228, 214, 110, 17, kRight);
    label("Map Ticket Count:", 30, 452, 116, 14);
    label("Selected Map Ticket Count:", 417, 450, 171, 14);
    // The ticket controls show once a map is highlighted.
    label("league:", 42, 469, 68, 14)->hide();
    // These hidden labels and edits still exist and keep their geometry, so the window holds the
    // same set of controls as the one it is compared with.
    label("000", 114, 469, 26, 14, kRight)->hide();
    label("dominion:", 228, 469, 68, 14)->hide();
    label("000", 300, 469, 26, 14, kRight)->hide();
    label("union:", 427, 471, 68, 14)->hide();
    label("union:", 586, 471, 68, 14)->hide();
    edit("", 499, 467, 51, 25)->hide();
    edit("", 658, 467, 51, 25)->hide();
    // A session that has not run names the folder it works in.
    QLabel* status = label("Not started", 13, 709, 717, 30, Qt::AlignLeft | Qt::AlignTop);
    // The text depends on the directory the program was started from, so its length varies between
    // runs.
    status->setText(status->text() + QStringLiteral(". Working folder: ") + QDir::currentPath());
    status->setWordWrap(true);
    // Mouse selection lets the working folder be copied from the label.
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The tooltip repeats the full text in case it is clipped in the 30-pixel-high box.
    status->setToolTip(status->text());
    // PageArea reports this minimum as its preferred size. It covers the lowest control, which
    // reaches y 739, and the widest, which reaches x 730.
    page.setMinimumSize(745, 746);
}

// Each tab's page scrolls when the screen is too small for it, as in Tarnwick: a borderless scroll area that
// asks for the whole page.
class PageArea final : public QScrollArea {
public:
    // Making the widget resizable stretches the page to the viewport, but never below its minimum
    // size. When the viewport is smaller than the page, scroll bars appear instead.
    explicit PageArea(QWidget* page) {
        setFrameShape(QFrame::NoFrame);
        // With no background fill on the viewport or the page, the tab widget's own background
        // shows through.
        viewport()->setAutoFillBackground(false);
        setWidgetResizable(true);
        setWidget(page);
        page->setAutoFillBackground(false);
    }
    QSize sizeHint() const override {
        // NoFrame makes frameWidth() 0, so for the first tab this is exactly 745x746.
        const int frame = 2 * frameWidth();
        return widget()->minimumSize() + QSize(frame, frame);
    }
    QSize minimumSizeHint() const override {
        const int bar = verticalScrollBar()->sizeHint().width();
        // Allows the area to shrink far below the page and scroll instead. For example, a 15-pixel
        // scroll bar would give 60x60.
        return QSize(4 * bar, 4 * bar);
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QIcon icon;
    for (const EmbeddedImage* image : {&kIcon16Image, &kIcon32Image, &kIcon48Image})
        icon.addPixmap(QPixmap::fromImage(ToImage(*image)));
    // Setting the icon on the application makes every window without its own icon use these three
    // sizes.
    QApplication::setWindowIcon(icon);

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Galdrun Skirmora Dedicated Server Management (PC)"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A fixed-size constraint pins the dialog to its layout's size hint. That hint comes from the
    // banner and from PageArea's sizeHint, so the page's minimum size decides the window size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const QImage bannerImage = ToImage(kBannerImage);
    auto* banner = new QLabel(&dialog);
    banner->setPixmap(QPixmap::fromImage(bannerImage));
    banner->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    banner->setFixedHeight(bannerImage.height());
    // The banner may grow wider than its image but never narrower. Its height is fixed to the
    // artwork's height.
    banner->setMinimumWidth(bannerImage.width());
    banner->setAutoFillBackground(true);
    QPalette palette = banner->palette();
    // Samples the rightmost pixel of the middle row. When the dialog is wider than the image, the
    // filled area to the right continues the banner's edge colour.
    palette.setColor(QPalette::Window, bannerImage.pixelColor(bannerImage.width() - 1, bannerImage.height() / 2));
    banner->setPalette(palette);
    layout->addWidget(banner);

    auto* body = new QVBoxLayout;
    // Uses the style's own layout margin so the body's spacing follows the platform style rather
    // than a fixed number.
    const int margin = dialog.style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    body->setContentsMargins(margin, margin, margin, margin);
    auto* tabs = new QTabWidget(&dialog);
    auto* session1 = new QWidget;
    FillSessionPage(*session1);
    const QIcon stopped = StoppedIcon();
    // Both session tabs share the stopped icon. Only the first tab gets the filled page, while the
    // second and the help tab are blank pages.
    tabs->addTab(new PageArea(session1), stopped, QStringLiteral("Session 1"));
    tabs->addTab(new PageArea(new QWidget), stopped, QStringLiteral("Session 2"));
    tabs->addTab(new PageArea(new QWidget), QStringLiteral("Help Page"));
    // Only the two session tabs get a tooltip; the help tab has none.
    for (int tab : {0, 1})
        tabs->setTabToolTip(tab, QStringLiteral("Not started"));
    body->addWidget(tabs, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* quit = new QPushButton(QStringLiteral("Quit"), &dialog);
    quit->setAutoDefault(false);
    // Quit accepts the dialog, which is the only path that makes exec() return Accepted and the
    // program exit with 0.
    QObject::connect(quit, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(quit);
    body->addLayout(buttons);
    layout->addLayout(body, 1);

    if (argc == 2 && std::strcmp(argv[1], "--dump") == 0) {
        dialog.show();
        // Processing events after show() lets Qt lay out and polish the window, so the dump
        // reports the final geometries. The program returns without entering exec(), so the
        // first-paint quit is never set up.
        QApplication::processEvents();
        QTextStream out(stdout);
        bench::DumpWindow(dialog, out);
        return 0;
    }
    // The object must exist before exec() starts the event loop. It lives until main returns. Any
    // end of the loop other than accept gives exit code 1.
    const QuitAfterFirstPaint quitAfterPaint(dialog);
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
