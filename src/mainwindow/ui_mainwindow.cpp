#include "mainwindow/ui_mainwindow.h"

#include "documents/pasteguardededit.h"
#include "mainwindow/problemspanel.h"
#include "mainwindow/slotsbyname.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QIconEngine>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegion>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyleHints>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

QAction *makeAction(QMainWindow *window, const char *objectName)
{
    auto *action = new QAction(window);
    action->setObjectName(QString::fromLatin1(objectName));
    return action;
}

QLabel *makeLabel(QWidget *parent, const char *objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setLayoutDirection(Qt::LeftToRight);
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return label;
}

// A line edit that does not repaint its cursor on a key release that
// changes nothing. QLineEdit restarts the cursor's blink on the press and
// again on the release, and repaints the cursor each time: with the release
// coming in a pass of the event loop of its own, as it does from a keyboard,
// that is a second paint of the field, its rounded frame and its text for
// every keystroke. When the press restarted the blink less than half a blink
// ago, the cursor is still shown as the press drew it, and the release's
// repaint would draw the same pixels: the blink is restarted, unpainted.
class SheetLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        QLineEdit::keyPressEvent(event);
        // An accepted press restarted the blink.
        if (event->isAccepted())
            blinkRestarted.start();
        else
            blinkRestarted.invalidate();
    }
    void keyReleaseEvent(QKeyEvent *event) override
    {
        const int halfBlink = QGuiApplication::styleHints()->cursorFlashTime() / 2;
        const bool shownAsDrawn = blinkRestarted.isValid() && blinkRestarted.elapsed() < halfBlink;
        blinkRestarted.invalidate();
        const QSignalBlocker quiet(shownAsDrawn ? lineControl() : nullptr);
        QLineEdit::keyReleaseEvent(event);
    }

private:
    // The object that edits the line and asks the field for repaints.
    QObject *lineControl()
    {
        if (!control) {
            for (QObject *child : children()) {
                if (child->inherits("QWidgetLineControl")) {
                    control = child;
                    break;
                }
            }
        }
        return control;
    }

    QObject *control = nullptr;
    QElapsedTimer blinkRestarted;
};

QLineEdit *makeField(QWidget *parent, const char *objectName)
{
    auto *field = new SheetLineEdit(parent);
    field->setObjectName(QString::fromLatin1(objectName));
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    field->setSizePolicy(policy);
    field->setMinimumSize(QSize(200, 0));
    field->setMaximumSize(QSize(250, 16777215));
    return field;
}

QPlainTextEdit *makePane(QWidget *parent, const char *objectName)
{
    auto *pane = new PasteGuardedEdit(parent);
    pane->setObjectName(QString::fromLatin1(objectName));
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    pane->setSizePolicy(policy);
    pane->setMinimumSize(QSize(256, 0));
    pane->setTabStopDistance(25.0);
    return pane;
}

// A tab widget held at one fixed size. Its size hints are that size, as a
// layout would bound them anyway, so that laying out the sheet never asks
// its pages, and with them every trait button, for theirs.
class FixedSizeTabs : public FrameTabs
{
public:
    using FrameTabs::FrameTabs;

    QSize sizeHint() const override { return isFixed() ? minimumSize() : QTabWidget::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return isFixed() ? minimumSize() : QTabWidget::minimumSizeHint();
    }
    bool hasHeightForWidth() const override
    {
        return !isFixed() && QTabWidget::hasHeightForWidth();
    }

private:
    bool isFixed() const { return minimumSize() == maximumSize(); }
};

} // namespace

void FrameTabs::paintEvent(QPaintEvent *event)
{
    if (documentMode()) {
        QTabWidget::paintEvent(event);
        return;
    }
    // As QTabWidget paints its frame, around the pane its layout gives it.
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    option.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);

    // The frame's lines run along the pane's edges. The raster engine blends
    // a stroke of up to 95 pixels in place: the strip along the edges is
    // painted in squares short enough for that (a square's stroke also takes
    // in the few pixels of the line across the strip), the inside (the fill
    // alone) at once. The pieces do not overlap, so every pixel is painted
    // once, as by a single unclipped paint.
    constexpr int edge = 4;
    constexpr int square = 80;
    const QRect inside = option.rect.adjusted(edge, edge, -edge, -edge);
    QStylePainter painter(this);
    const auto paintPiece = [&](const QRect &piece) {
        painter.setClipRect(piece);
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
    };
    if (const QRect middle = event->rect() & inside; !middle.isEmpty())
        paintPiece(middle);
    for (const QRect &strip : QRegion(event->rect()) - QRegion(inside)) {
        for (int y = strip.top(); y <= strip.bottom(); y += square) {
            for (int x = strip.left(); x <= strip.right(); x += square)
                paintPiece(QRect(x, y, square, square) & strip);
        }
    }
}

void Ui_MainWindow::setupUi(QMainWindow *MainWindow)
{
    if (MainWindow->objectName().isEmpty())
        MainWindow->setObjectName("MainWindow");
    MainWindow->resize(1091, 645);

    actionOpen = makeAction(MainWindow, "actionOpen");
    actionSave = makeAction(MainWindow, "actionSave");
    actionSave_As = makeAction(MainWindow, "actionSave_As");
    actionClose = makeAction(MainWindow, "actionClose");
    actionReload_File = makeAction(MainWindow, "actionReload_File");
    actionReload_Text_not_file = makeAction(MainWindow, "actionReload_Text_not_file");
    actionChange_character_index = makeAction(MainWindow, "actionChange_character_index");
    actionToggle_DNA_field = makeAction(MainWindow, "actionToggle_DNA_field");
    actionToggle_DNA_field->setCheckable(true);
    actionToggle_Death_date_field = makeAction(MainWindow, "actionToggle_Death_date_field");
    actionToggle_Death_date_field->setCheckable(true);
    actionOpen_in_File_Explorer = makeAction(MainWindow, "actionOpen_in_File_Explorer");
    actionOpen_Characters = makeAction(MainWindow, "actionOpen_Characters");
    actionSave_Characters = makeAction(MainWindow, "actionSave_Characters");
    actionSave_Characters_As = makeAction(MainWindow, "actionSave_Characters_As");
    actionImport_Characters = makeAction(MainWindow, "actionImport_Characters");
    actionArrange_Tree = makeAction(MainWindow, "actionArrange_Tree");
    actionUndo = makeAction(MainWindow, "actionUndo");
    actionRedo = makeAction(MainWindow, "actionRedo");

    centralwidget = new QWidget(MainWindow);
    centralwidget->setObjectName("centralwidget");
    horizontalLayout = new QHBoxLayout(centralwidget);
    horizontalLayout->setObjectName("horizontalLayout");
    tabWidget = new FrameTabs(centralwidget);
    tabWidget->setObjectName("tabWidget");

    // Each page goes into the tabs while it is empty: moving a filled page
    // into them would give every widget on it the style again.
    tab = new QWidget();
    tab->setObjectName("tab");
    tabWidget->addTab(tab, QString());
    tab->setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum));
    tab->setMinimumSize(QSize(1069, 552));
    horizontalLayout_5 = new QHBoxLayout(tab);
    horizontalLayout_5->setObjectName("horizontalLayout_5");

    // The character sheet.
    groupBox = new QGroupBox(tab);
    groupBox->setObjectName("groupBox");
    groupBox->setMaximumSize(QSize(301, 536));
    gridLayout = new QGridLayout(groupBox);
    gridLayout->setObjectName("gridLayout");

    name = makeLabel(groupBox, "name");
    gridLayout->addWidget(name, 0, 0, 1, 1);
    nameField = makeField(groupBox, "nameField");
    gridLayout->addWidget(nameField, 0, 1, 1, 2);
    dyn = makeLabel(groupBox, "dyn");
    gridLayout->addWidget(dyn, 1, 0, 1, 1);
    dynField = makeField(groupBox, "dynField");
    gridLayout->addWidget(dynField, 1, 1, 1, 2);
    house = makeLabel(groupBox, "house");
    gridLayout->addWidget(house, 2, 0, 1, 1);
    houseField = makeField(groupBox, "houseField");
    gridLayout->addWidget(houseField, 2, 1, 1, 2);
    dna_checkBox = new QCheckBox(groupBox);
    dna_checkBox->setObjectName("dna_checkBox");
    dna_checkBox->setLayoutDirection(Qt::RightToLeft);
    gridLayout->addWidget(dna_checkBox, 3, 0, 1, 1);
    dnaField = makeField(groupBox, "dnaField");
    gridLayout->addWidget(dnaField, 3, 1, 1, 2);
    culture = makeLabel(groupBox, "culture");
    gridLayout->addWidget(culture, 4, 0, 1, 1);
    cultureField = makeField(groupBox, "cultureField");
    gridLayout->addWidget(cultureField, 4, 1, 1, 2);
    religion = makeLabel(groupBox, "religion");
    gridLayout->addWidget(religion, 5, 0, 1, 1);
    religionField = makeField(groupBox, "religionField");
    gridLayout->addWidget(religionField, 5, 1, 1, 2);
    bday = makeLabel(groupBox, "bday");
    gridLayout->addWidget(bday, 6, 0, 1, 1);
    bdayField = makeField(groupBox, "bdayField");
    gridLayout->addWidget(bdayField, 6, 1, 1, 2);
    deathday = makeLabel(groupBox, "deathday");
    gridLayout->addWidget(deathday, 7, 0, 1, 1);
    deathdayField = makeField(groupBox, "deathdayField");
    gridLayout->addWidget(deathdayField, 7, 1, 1, 2);
    female = makeLabel(groupBox, "female");
    gridLayout->addWidget(female, 8, 0, 1, 1);
    female_checkBox = new QCheckBox(groupBox);
    female_checkBox->setObjectName("female_checkBox");
    gridLayout->addWidget(female_checkBox, 8, 1, 1, 1);
    random_traits = makeLabel(groupBox, "random_traits");
    gridLayout->addWidget(random_traits, 9, 0, 1, 1);
    rtraits_checkBox = new QCheckBox(groupBox);
    rtraits_checkBox->setObjectName("rtraits_checkBox");
    gridLayout->addWidget(rtraits_checkBox, 9, 1, 1, 1);
    addCharacter = new QPushButton(groupBox);
    addCharacter->setObjectName("addCharacter");
    gridLayout->addWidget(addCharacter, 9, 2, 1, 1);

    traitTabs = new FixedSizeTabs(groupBox);
    traitTabs->setObjectName("traitTabs");
    traitTabs->setMinimumSize(QSize(277, 229));
    traitTabs->setMaximumSize(QSize(277, 229));
    setupTraitPages();
    otherTraitTab = new QWidget();
    otherTraitTab->setObjectName("otherTraitTab");
    traitTabs->addTab(otherTraitTab, QString());
    otherTraitLayout = new QGridLayout(otherTraitTab);
    otherTraitLayout->setObjectName("otherTraitLayout");
    otherTraitsList = new QListWidget(otherTraitTab);
    otherTraitsList->setObjectName("otherTraitsList");
    otherTraitLayout->addWidget(otherTraitsList, 0, 0, 1, 3);
    otherTraitField = new QLineEdit(otherTraitTab);
    otherTraitField->setObjectName("otherTraitField");
    otherTraitLayout->addWidget(otherTraitField, 1, 0, 1, 1);
    addOtherTrait = new QToolButton(otherTraitTab);
    addOtherTrait->setObjectName("addOtherTrait");
    otherTraitLayout->addWidget(addOtherTrait, 1, 1, 1, 1);
    removeOtherTrait = new QToolButton(otherTraitTab);
    removeOtherTrait->setObjectName("removeOtherTrait");
    otherTraitLayout->addWidget(removeOtherTrait, 1, 2, 1, 1);
    gridLayout->addWidget(traitTabs, 10, 0, 1, 3);

    horizontalLayout_5->addWidget(groupBox);

    // The free-text document.
    groupBox_3 = new QGroupBox(tab);
    groupBox_3->setObjectName("groupBox_3");
    horizontalLayout_4 = new QHBoxLayout(groupBox_3);
    horizontalLayout_4->setObjectName("horizontalLayout_4");
    openFileEdit = makePane(groupBox_3, "openFileEdit");
    horizontalLayout_4->addWidget(openFileEdit);
    horizontalLayout_5->addWidget(groupBox_3);

    // The generated script.
    groupBox_2 = new QGroupBox(tab);
    groupBox_2->setObjectName("groupBox_2");
    horizontalLayout_2 = new QHBoxLayout(groupBox_2);
    horizontalLayout_2->setObjectName("horizontalLayout_2");
    sheetColumn = new QVBoxLayout();
    sheetColumn->setObjectName("sheetColumn");
    characterSheet = makePane(groupBox_2, "characterSheet");
    sheetColumn->addWidget(characterSheet);
    problemsPanel = new ProblemsPanel(groupBox_2);
    problemsPanel->setObjectName("problemsPanel");
    sheetColumn->addWidget(problemsPanel);
    horizontalLayout_2->addLayout(sheetColumn);
    horizontalLayout_5->addWidget(groupBox_2);

    tab_2 = new QWidget();
    tab_2->setObjectName("tab_2");
    tabWidget->addTab(tab_2, QString());
    horizontalLayout_3 = new QHBoxLayout(tab_2);
    horizontalLayout_3->setObjectName("horizontalLayout_3");
    familyTreeView = new QGraphicsView(tab_2);
    familyTreeView->setObjectName("familyTreeView");
    horizontalLayout_3->addWidget(familyTreeView);

    horizontalLayout->addWidget(tabWidget);
    MainWindow->setCentralWidget(centralwidget);

    menubar = new QMenuBar(MainWindow);
    menubar->setObjectName("menubar");
    menubar->setGeometry(QRect(0, 0, 1091, 21));
    menuFile = new QMenu(menubar);
    menuFile->setObjectName("menuFile");
    menuText = new QMenu(menubar);
    menuText->setObjectName("menuText");
    menuCharacters = new QMenu(menubar);
    menuCharacters->setObjectName("menuCharacters");
    MainWindow->setMenuBar(menubar);
    statusbar = new QStatusBar(MainWindow);
    statusbar->setObjectName("statusbar");
    MainWindow->setStatusBar(statusbar);

    QWidget::setTabOrder(nameField, dynField);
    QWidget::setTabOrder(dynField, houseField);
    QWidget::setTabOrder(houseField, dnaField);
    QWidget::setTabOrder(dnaField, cultureField);
    QWidget::setTabOrder(cultureField, religionField);
    QWidget::setTabOrder(religionField, bdayField);
    QWidget::setTabOrder(bdayField, deathdayField);
    QWidget::setTabOrder(deathdayField, female_checkBox);
    QWidget::setTabOrder(female_checkBox, rtraits_checkBox);
    QWidget::setTabOrder(rtraits_checkBox, addCharacter);

    menubar->addAction(menuFile->menuAction());
    menubar->addAction(menuText->menuAction());
    menubar->addAction(menuCharacters->menuAction());
    menuFile->addAction(actionOpen);
    menuFile->addAction(actionSave);
    menuFile->addAction(actionSave_As);
    menuFile->addAction(actionOpen_in_File_Explorer);
    menuFile->addAction(actionReload_File);
    menuFile->addSeparator();
    menuFile->addAction(actionClose);
    menuText->addAction(actionReload_Text_not_file);
    menuText->addSeparator();
    menuText->addAction(actionChange_character_index);
    menuText->addAction(actionToggle_DNA_field);
    menuText->addAction(actionToggle_Death_date_field);
    menuCharacters->addAction(actionOpen_Characters);
    menuCharacters->addAction(actionSave_Characters);
    menuCharacters->addAction(actionSave_Characters_As);
    menuCharacters->addSeparator();
    menuCharacters->addAction(actionImport_Characters);
    menuCharacters->addSeparator();
    menuCharacters->addAction(actionArrange_Tree);
    menuCharacters->addSeparator();
    menuCharacters->addAction(actionUndo);
    menuCharacters->addAction(actionRedo);

    retranslateUi(MainWindow);

    tabWidget->setCurrentIndex(0);

    SlotsByName::connect(MainWindow);
}

namespace {

// A trait picture, read from the resources the first time it is drawn or
// asked about: most trait buttons sit on tabs that are hidden or not open,
// and reading all 109 pictures would lengthen every start.
class PictureOnDemand : public QIconEngine
{
public:
    explicit PictureOnDemand(const QString &path)
        : path(path)
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        picture().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return picture().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return picture().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return picture().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return picture().availableSizes(mode, state);
    }
    bool isNull() override { return path.isEmpty(); }
    QString key() const override { return QStringLiteral("PictureOnDemand"); }
    QIconEngine *clone() const override
    {
        auto *copy = new PictureOnDemand(path);
        copy->loaded = loaded;
        return copy;
    }

private:
    const QIcon &picture()
    {
        if (loaded.isNull())
            loaded.addFile(path, QSize(), QIcon::Normal, QIcon::Off);
        return loaded;
    }

    QString path;
    QIcon loaded;
};

} // namespace

void Ui_MainWindow::setupTraitPages()
{
    struct Page
    {
        QWidget **widget;
        QGridLayout **layout;
        const char *widgetName;
        const char *layoutName;
    };
    const Page pages[] = {
        {&personalityTraitTab, &gridLayout_4, "personalityTraitTab", "gridLayout_4"},
        {&educationTraitTab, &gridLayout_2, "educationTraitTab", "gridLayout_2"},
        {&geneticTraitTab, &gridLayout_3, "geneticTraitTab", "gridLayout_3"},
    };
    QPushButton **buttons[] = {
#define DYNAST_TRAIT_POINTER(key, page, row, column, tip) &key,
        DYNAST_TRAIT_BUTTONS(DYNAST_TRAIT_POINTER)
#undef DYNAST_TRAIT_POINTER
    };

    // The pages go into the tabs while they are empty: moving a filled page
    // into them would give every button on it the style again.
    for (const Page &page : pages) {
        *page.widget = new QWidget();
        (*page.widget)->setObjectName(page.widgetName);
        *page.layout = new QGridLayout(*page.widget);
        (*page.layout)->setObjectName(page.layoutName);
        traitTabs->addTab(*page.widget, QString());
    }
    // Made current while it is empty: showing a page lays it out, which
    // styles every button on it.
    traitTabs->setCurrentIndex(1);
    // The tabs are hidden until the user asks for manual traits, so the
    // buttons are styled when their page is first shown rather than all
    // before the window's first paint: the tabs and their empty pages take
    // the style now, which ends the window's styling pass there, and each
    // button's own request to be styled is dropped below. Styling a button
    // parses its style sheet, which makes these 110 widgets the costliest
    // part of the window to style.
    traitTabs->ensurePolished();
    const auto styledWhenShown = [](QWidget *widget) {
        QCoreApplication::removePostedEvents(widget, QEvent::PolishRequest);
    };

    TARQ_checkBox = nullptr;
    const TraitEntry *entries = TraitCatalogue::entries();
    int next = 0;
    for (int pageIndex = 0; pageIndex < 3; ++pageIndex) {
        const Page &page = pages[pageIndex];
        const TraitPage kind = TraitPage(pageIndex);
        const QString styleSheet = TraitCatalogue::pageStyleSheet(kind);

        for (; next < TraitCatalogue::count && entries[next].page == kind; ++next) {
            const TraitEntry &entry = entries[next];
            if (kind == TraitPage::Personality && entry.row == 7 && !TARQ_checkBox) {
                TARQ_checkBox = new QCheckBox(*page.widget);
                TARQ_checkBox->setObjectName("TARQ_checkBox");
                TARQ_checkBox->setMinimumSize(QSize(25, 25));
                TARQ_checkBox->setMaximumSize(QSize(25, 25));
                TARQ_checkBox->setIconSize(QSize(25, 25));
                (*page.layout)->addWidget(TARQ_checkBox, 7, 0, 1, 1);
                styledWhenShown(TARQ_checkBox);
            }
            auto *button = new QPushButton(*page.widget);
            button->setObjectName(QString::fromLatin1(entry.key));
            button->setMinimumSize(QSize(25, 25));
            button->setMaximumSize(QSize(25, 25));
            button->setFocusPolicy(Qt::NoFocus);
            button->setStyleSheet(styleSheet);
            button->setIcon(QIcon(new PictureOnDemand(TraitCatalogue::imagePath(entry))));
            button->setIconSize(TraitCatalogue::iconSize(entry));
            button->setCheckable(true);
            (*page.layout)->addWidget(button, entry.row, entry.column, 1, 1);
            styledWhenShown(button);
            *buttons[next] = button;
        }
    }
}

QPushButton *Ui_MainWindow::traitButton(int catalogueIndex) const
{
    QPushButton *const *buttons[] = {
#define DYNAST_TRAIT_POINTER(key, page, row, column, tip) &key,
        DYNAST_TRAIT_BUTTONS(DYNAST_TRAIT_POINTER)
#undef DYNAST_TRAIT_POINTER
    };
    if (catalogueIndex < 0 || catalogueIndex >= TraitCatalogue::count)
        return nullptr;
    return *buttons[catalogueIndex];
}

void Ui_MainWindow::retranslateUi(QMainWindow *MainWindow)
{
    MainWindow->setWindowTitle(tr("MainWindow"));
    actionOpen->setText(tr("Open"));
    actionOpen->setShortcut(QKeySequence(tr("Ctrl+O")));
    actionSave->setText(tr("Save"));
    actionSave->setShortcut(QKeySequence(tr("Ctrl+S")));
    actionSave_As->setText(tr("Save As"));
    actionSave_As->setShortcut(QKeySequence(tr("Ctrl+Shift+S")));
    actionClose->setText(tr("Close"));
    actionClose->setShortcut(QKeySequence(tr("Ctrl+W")));
    actionReload_File->setText(tr("Reload File"));
    actionReload_File->setShortcut(QKeySequence(tr("Ctrl+R")));
    actionReload_Text_not_file->setText(tr("Reload Character Sheet"));
    actionReload_Text_not_file->setShortcut(QKeySequence(tr("Ctrl+Shift+R")));
    actionChange_character_index->setText(tr("Change Character Index"));
    actionChange_character_index->setShortcut(QKeySequence(tr("Ctrl+Shift+N")));
    actionToggle_DNA_field->setText(tr("Toggle DNA Field"));
    actionToggle_Death_date_field->setText(tr("Toggle Death Date Field"));
    actionOpen_in_File_Explorer->setText(tr("Open in File Explorer"));
    actionOpen_Characters->setText(tr("Open Characters\u2026"));
    actionOpen_Characters->setShortcut(QKeySequence(tr("Ctrl+Shift+O")));
    actionSave_Characters->setText(tr("Save Characters"));
    actionSave_Characters->setShortcut(QKeySequence(tr("Ctrl+Alt+S")));
    actionSave_Characters_As->setText(tr("Save Characters As\u2026"));
    actionImport_Characters->setText(tr("Import Characters\u2026"));
    actionArrange_Tree->setText(tr("Arrange Tree"));
    // The window names the step to be undone or redone.
    actionUndo->setText(tr("Undo"));
    actionUndo->setShortcut(QKeySequence(tr("Ctrl+Z")));
    actionRedo->setText(tr("Redo"));
    actionRedo->setShortcuts({QKeySequence(tr("Ctrl+Shift+Z")), QKeySequence(tr("Ctrl+Y"))});

    groupBox->setTitle(tr("Character"));
    name->setText(tr("Name:"));
    dyn->setText(tr("Dynasty:"));
    house->setText(tr("House:"));
#if QT_CONFIG(tooltip)
    dna_checkBox->setToolTip(tr("Toggle to DNA = character_id"));
#endif
    dna_checkBox->setText(tr("DNA:"));
    culture->setText(tr("Culture:"));
    religion->setText(tr("Religion:"));
    bday->setText(tr("Birth date:"));
    deathday->setText(tr("Death date:"));
    female->setText(tr("Female"));
    female_checkBox->setText(QString());
    random_traits->setText(tr("Manual Traits"));
    rtraits_checkBox->setText(QString());
    addCharacter->setText(tr("Add Character"));

    const TraitEntry *entries = TraitCatalogue::entries();
    for (int i = 0; i < TraitCatalogue::count; ++i) {
        QPushButton *button = traitButton(i);
#if QT_CONFIG(tooltip)
        if (entries[i].toolTip)
            button->setToolTip(tr(entries[i].toolTip));
#endif
        button->setText(QString());
    }
#if QT_CONFIG(tooltip)
    TARQ_checkBox->setToolTip(tr("TARQ traits"));
#endif
    TARQ_checkBox->setText(tr(":"));

    traitTabs->setTabText(traitTabs->indexOf(personalityTraitTab), tr("Personality"));
    traitTabs->setTabText(traitTabs->indexOf(educationTraitTab), tr("Education"));
    traitTabs->setTabText(traitTabs->indexOf(geneticTraitTab), tr("Congenital"));
    traitTabs->setTabText(traitTabs->indexOf(otherTraitTab), tr("Other"));
    otherTraitField->setPlaceholderText(tr("Trait name"));
    addOtherTrait->setText(tr("Add"));
    removeOtherTrait->setText(tr("Remove"));
    groupBox_3->setTitle(tr("File"));
    groupBox_2->setTitle(tr("Character Sheet"));
    tabWidget->setTabText(tabWidget->indexOf(tab), tr("Character"));
    tabWidget->setTabText(tabWidget->indexOf(tab_2), tr("Family Tree View"));
    menuFile->setTitle(tr("File"));
    menuText->setTitle(tr("Character Sheet"));
    menuCharacters->setTitle(tr("Characters"));
}
