#include "mainwindow/mainwindow.h"

#include "characters/baretokenvalidator.h"
#include "characters/characterregistry.h"
#include "characters/scriptwriter.h"
#include "characters/sheetfields.h"
#include "characters/singlelinevalidator.h"
#include "checks/problemlistmodel.h"
#include "documents/diskwatch.h"
#include "documents/openingprogress.h"
#include "familytree/tokensignals.h"
#include "familytree/treeviewcontroller.h"
#include "mainwindow/panedocument.h"
#include "mainwindow/problemspanel.h"
#include "mainwindow/quickclicks.h"
#include "mainwindow/scripthighlighter.h"
#include "mainwindow/sheetlayout.h"
#include "mainwindow/ui_mainwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <cstdlib>
#include <ctime>
#include <limits>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Large blocks (a file's text, the lists of every character, the tables of
// the pane's document) come from the system and go back to it when freed.
// glibc otherwise raises that threshold to the largest block freed so far,
// and the blocks below it stay resident in the heap of the thread that made
// them (a reading thread, the pane's filling thread) after they are freed.
void returnLargeBlocksWhenFreed()
{
#ifdef __GLIBC__
    static const bool set = mallopt(M_MMAP_THRESHOLD, 256 * 1024) == 1;
    Q_UNUSED(set);
#endif
}

// Year of up to five digits, then optionally ".month" and, only after the
// month's point, ".day"; either may still be empty while the user types. A
// day straight after the year ("1068.13") would be read as something else.
const char *const datePattern = R"(^(\d{0,5})(\.(1[0-2]|[1-9])?(\.(3[01]|[12]\d|[1-9])?)?)?$)";

// Makes a widget paint every pixel of itself: first the backdrop it stands
// on (the colour the theme gives the widget behind it), then the widget as
// before. It looks the same; the window system no longer has to paint what
// lies under it, so that a repaint inside it (a keystroke, a tick of the
// cursor) stops there instead of going up through every translucent
// ancestor to the window frame.
class OpaqueBackdrop : public QObject
{
public:
    OpaqueBackdrop(QWidget *widget, QWidget *behind)
        : QObject(widget)
        , behind(behind)
    {
        widget->setAttribute(Qt::WA_OpaquePaintEvent);
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = static_cast<QWidget *>(watched);
        // The style sheet's polish clears the attribute of some widgets. It
        // comes after the Polish event has passed here, and before the
        // widget is shown or told its style changed.
        if (event->type() == QEvent::Show || event->type() == QEvent::StyleChange ||
            event->type() == QEvent::Paint) {
            if (!widget->testAttribute(Qt::WA_OpaquePaintEvent))
                widget->setAttribute(Qt::WA_OpaquePaintEvent);
        }
        if (event->type() == QEvent::Paint) {
            QPainter painter(widget);
            painter.fillRect(static_cast<QPaintEvent *>(event)->rect(),
                             behind->palette().brush(behind->backgroundRole()));
            // What the widget's own styled background adds (an opaque
            // widget is not given it).
            if (widget->testAttribute(Qt::WA_StyledBackground)) {
                QStyleOption option;
                option.initFrom(widget);
                widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
            }
        }
        return false;
    }

private:
    QWidget *behind;
};

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui_MainWindow())
{
    returnLargeBlocksWhenFreed();
    // Inside a parent (the window frame's body) the window is a plain
    // widget from the start, before it is filled: making a filled one a
    // widget later would style every widget on it again.
    if (parent)
        setWindowFlags(Qt::Widget);
    ui->setupUi(this);
    currentFile = QString();

    auto *dateValidator =
        new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(datePattern)), this);

    std::srand(unsigned(std::time(nullptr)));

    connect(ui->actionOpen, &QAction::triggered, this, &MainWindow::openFile);
    connect(ui->actionSave, &QAction::triggered, this, &MainWindow::saveFile);
    connect(ui->actionSave_As, &QAction::triggered, this, &MainWindow::saveFileAs);
    connect(ui->actionClose, &QAction::triggered, this, &MainWindow::closeFile);
    connect(ui->actionReload_File, &QAction::triggered, this, &MainWindow::reloadFile);

    // Every field is one line of the script: line breaks and other controls
    // never reach a record. The dynasty ends up in script ids, which are never
    // quoted, so it takes only bare tokens (which have no controls either).
    auto *singleLine = new SingleLineValidator(nullptr, this);
    auto *dateLine = new SingleLineValidator(dateValidator, this);
    connect(ui->nameField, &QLineEdit::textEdited, this, &MainWindow::on_FieldEdited);
    ui->nameField->setValidator(singleLine);
    connect(ui->dnaField, &QLineEdit::textEdited, this, &MainWindow::on_FieldEdited);
    ui->dnaField->setValidator(singleLine);
    connect(ui->religionField, &QLineEdit::textEdited, this, &MainWindow::on_FieldEdited);
    ui->religionField->setValidator(singleLine);
    connect(ui->cultureField, &QLineEdit::textEdited, this, &MainWindow::on_FieldEdited);
    ui->cultureField->setValidator(singleLine);
    connect(ui->dynField, &QLineEdit::textEdited, this, &MainWindow::on_FieldEdited);
    ui->dynField->setValidator(new BareTokenValidator(this));
    connect(ui->houseField, &QLineEdit::textEdited, this, &MainWindow::on_FieldEdited);
    ui->houseField->setValidator(singleLine);
    connect(ui->bdayField, &QLineEdit::textEdited, this, &MainWindow::on_FieldEdited);
    ui->bdayField->setValidator(dateLine);
    connect(ui->deathdayField, &QLineEdit::textEdited, this, &MainWindow::on_FieldEdited);
    ui->deathdayField->setValidator(dateLine);
    // A field shows its record's value whole, however long.
    for (const SheetField &entry : sheetFields)
        (ui->*entry.edit)->setMaxLength(std::numeric_limits<int>::max());

    auto *sheetDocument = new QTextDocument(ui->characterSheet);
    auto *sheetLayout = new SheetLayout(sheetDocument);
    sheetLayout->setEditor(ui->characterSheet);
    sheetDocument->setDocumentLayout(sheetLayout);
    sheetDocument->setDefaultFont(ui->characterSheet->font());
    ui->characterSheet->setDocument(sheetDocument);
    ui->characterSheet->setTabStopDistance(25.0);
    (new ScriptHighlighter(sheetDocument))->highlightShownIn(ui->characterSheet);

    scene = new QGraphicsScene(this);
    tokenSignals = new TokenSignals(*this, scene);
    familyTree.setScene(scene);
    familyTree.showIn(ui->familyTreeView);
    // A press on a token, or a token selected by other means (Find), makes
    // its character active; so does the text cursor in a character's block.
    scene->installEventFilter(this);
    connect(scene, &QGraphicsScene::selectionChanged, this, &MainWindow::sceneSelectionChanged);
    connect(ui->characterSheet, &QPlainTextEdit::cursorPositionChanged, this,
            &MainWindow::paneCursorMoved);
    new QuickClicks(ui->characterSheet);

    documentWatch = new DiskWatch(this);
    connect(documentWatch, &DiskWatch::changed, this, &MainWindow::documentChangedOnDisk);
    charactersWatch = new DiskWatch(this);
    connect(charactersWatch, &DiskWatch::changed, this, &MainWindow::charactersChangedOnDisk);

    problemModel = new ProblemListModel(characterMap, this);
    ui->problemsPanel->setModel(problemModel);
    connect(ui->problemsPanel, &ProblemsPanel::problemActivated, this,
            &MainWindow::showCharacterBlock);

    resetCharacterSheet();
    setUpHistory();
    setUpPaneEditing();
    quietTabLayout();

    const QList<QPushButton *> traitButtons = ui->traitTabs->findChildren<QPushButton *>();
    for (QPushButton *button : traitButtons)
        connect(button, &QPushButton::clicked, this, &MainWindow::on_traitButton_clicked);

    connect(ui->addOtherTrait, &QToolButton::clicked, this, &MainWindow::addTraitByName);
    connect(ui->otherTraitField, &QLineEdit::returnPressed, this, &MainWindow::addTraitByName);
    ui->otherTraitField->setValidator(new BareTokenValidator(this));
    connect(ui->removeOtherTrait, &QToolButton::clicked, this, &MainWindow::removeChosenTrait);
    listenForTraitRemoval();

    QSizePolicy policy = ui->traitTabs->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    ui->traitTabs->setSizePolicy(policy);
    ui->traitTabs->hide();
    ui->inquisitive->hide();
    ui->authoritative->hide();
    ui->rude->hide();

    ui->familyTreeView->setDragMode(QGraphicsView::ScrollHandDrag);
    // The sheet's page, its three columns and the widgets that change as
    // the user types paint their own backdrop (see OpaqueBackdrop).
    QList<QWidget *> onPage = {ui->tab, ui->groupBox, ui->groupBox_2, ui->groupBox_3};
    for (const SheetField &entry : sheetFields)
        onPage.append(ui->*entry.edit);
    for (QWidget *widget : std::as_const(onPage))
        new OpaqueBackdrop(widget, ui->tab);
    new OpaqueBackdrop(ui->characterSheet->viewport(), ui->characterSheet);

    // Delete on a selected token, besides the token's own menu.
    auto *removeSelected = new QAction(tr("Remove character"), ui->familyTreeView);
    removeSelected->setObjectName("actionRemove_character");
    removeSelected->setShortcut(QKeySequence::Delete);
    removeSelected->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ui->familyTreeView->addAction(removeSelected);
    connect(removeSelected, &QAction::triggered, this, &MainWindow::removeSelectedCharacters);

    treeView = new TreeViewController(
        ui->familyTreeView,
        [this](const QString &text) { return familyTree.findTokens(characters, text); }, this);
    treeView->setArrangeAction(ui->actionArrange_Tree);
    treeView->setTreeBounds([this] { return familyTree.bounds(); });
    treeView->setTreeExtent([this] { return familyTree.extent(); });
    familyTree.extentGrown = [this] { treeView->extentGrew(); };
    connect(treeView, &TreeViewController::message, this,
            [this](const QString &text) { ui->statusbar->showMessage(text, 3000); });
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, [this] {
        if (!treeFitPending || !ui->familyTreeView->isVisible())
            return;
        treeFitPending = false;
        // After the page's layout, which is posted, has given the view its size.
        QMetaObject::invokeMethod(treeView, &TreeViewController::fitToView, Qt::QueuedConnection);
    });
}

MainWindow::~MainWindow()
{
    // The history goes after the form; it must not report to it on the way.
    disconnect(&history.stack(), nullptr, this, nullptr);
    clearSheet();
    delete ui;
    ui = nullptr;
}

Character *MainWindow::activeCharacter() const
{
    if (!activeId.isEmpty()) {
        if (Character *selected = CharacterRegistry::find(characterMap, activeId))
            return selected;
    }
    return characters.isEmpty() ? nullptr : characters.last();
}

void MainWindow::selectCharacter(const QString &id)
{
    if (!CharacterRegistry::find(characterMap, id))
        return;
    makeActive(id);
    scrollPaneToActive();
}

void MainWindow::makeActive(const QString &id)
{
    activeId = id;
    showActiveCharacter();
    refreshActiveMarks();
}

void MainWindow::refreshActiveMarks()
{
    const Character *active = activeCharacter();
    CharacterToken *token = active ? tokenMap.value(active->id) : nullptr;
    if (highlightedToken != token) {
        if (highlightedToken)
            highlightedToken->setHighlighted(false);
        highlightedToken = token;
        if (token)
            token->setHighlighted(true);
    }
    ui->groupBox->setTitle(active ? tr("Character: %1").arg(::scriptId(*active)) : tr("Character"));

    // The block's offsets hold only while the pane shows the generated text.
    QList<QTextEdit::ExtraSelection> marks;
    QTextDocument *document = ui->characterSheet->document();
    if (active && sheetInSync && !paneEditsPending()) {
        const QPair<int, int> span = scriptText.spanOf(active);
        if (span.first >= 0 && span.second > 0 &&
            span.first + span.second < document->characterCount()) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(document);
            mark.cursor.setPosition(span.first);
            // Up to the block's last line break, which would mark the next line too.
            mark.cursor.setPosition(span.first + span.second - 1, QTextCursor::KeepAnchor);
            mark.format.setBackground(QColor(58, 58, 58));
            mark.format.setProperty(QTextFormat::FullWidthSelection, true);
            marks.append(mark);
        }
    }
    if (paneErrorAt >= 0 && paneErrorAt < document->characterCount()) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(document);
        mark.cursor.setPosition(int(paneErrorAt));
        mark.cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        mark.format.setUnderlineColor(QColor(230, 60, 60));
        marks.append(mark);
    }
    ui->characterSheet->setExtraSelections(marks);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->characterSheet && event->type() == QEvent::FocusOut)
        readPaneEdits();
    if (watched != scene && isHistoryKey(watched, event))
        return true;
    // A drag is one step: the link the release may go on to offer takes the
    // move along, else the move is a step of its own once the release is
    // handled. So the filter hands the release to the scene itself.
    if (watched == scene && event->type() == QEvent::GraphicsSceneMouseRelease) {
        static_cast<QObject *>(scene)->event(event);
        history.commitMoves();
        // A drag that ended where it began made no step, and left nothing
        // unsaved that was not before it.
        setCharactersModified(!history.stack().isClean());
        // Reported as not taken, so that the view does not look through the
        // scene for an item's cursor under the pointer after the release: no
        // item of the tree has one, and the view's own hand stays.
        event->ignore();
        return true;
    }
    // The token that takes the press (the scene has found it already) makes
    // its character active.
    if (watched == scene && event->type() == QEvent::GraphicsSceneMousePress) {
        static_cast<QObject *>(scene)->event(event);
        QGraphicsItem *pressed = scene->mouseGrabberItem();
        if (pressed && pressed->type() == CharacterToken::Type)
            selectCharacter(static_cast<CharacterToken *>(pressed)->character->id);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::sceneSelectionChanged()
{
    const QList<QGraphicsItem *> selected = scene->selectedItems();
    if (selected.size() == 1 && selected.first()->type() == CharacterToken::Type)
        selectCharacter(static_cast<CharacterToken *>(selected.first())->character->id);
}

void MainWindow::paneCursorMoved()
{
    // After the user typed into the pane its offsets are no longer the blocks'.
    if (writingPane || !sheetInSync || paneEditsPending())
        return;
    const Character *under = scriptText.characterAt(ui->characterSheet->textCursor().position());
    // The block is where the user put the cursor: the view stays.
    if (under && under != activeCharacter())
        makeActive(under->id);
}

QString MainWindow::scriptId(const Character &character) const
{
    return ::scriptId(character);
}

QString MainWindow::buildCharacterBlock(const Character &character, int index) const
{
    return ScriptWriter::buildCharacterBlock(character, index, characterMap);
}

void MainWindow::updateAllCharacterText()
{
    // The pane always ends up with the blocks of every record in list order;
    // only the blocks that can have changed are rebuilt and rewritten.
    const QSet<const Character *> changed = std::exchange(changedRecords, {});
    writeSheetText(scriptText.update(characters, characterMap,
                                     sheetInSync ? changed : QSet<const Character *>()));
    refreshActiveMarks();
    checkProblems();
}

void MainWindow::checkAllMeanwhile()
{
    // The thread reads the records and the map, which nothing changes until
    // checkProblems() joins it, and only it touches the checker meanwhile.
    checkingAll = std::make_unique<ThreadedWork>([this] {
        problemChecker.checkAll();
        checkedProblems = problemChecker.problems();
    });
}

void MainWindow::checkProblems()
{
    const QSet<QString> touched = std::exchange(touchedIds, {});
    if (checkingAll) {
        checkingAll.reset();
        problemModel->setProblems(std::exchange(checkedProblems, {}));
        if (!touched.isEmpty())
            problemModel->apply(problemChecker.recheck(touched.values()));
        return;
    }
    if (touched.isEmpty()) {
        problemChecker.checkAll();
        problemModel->setProblems(problemChecker.problems());
        return;
    }
    problemModel->apply(problemChecker.recheck(touched.values()));
}

void MainWindow::showCharacterBlock(const QString &id)
{
    // Typing not yet read would leave the blocks' offsets behind the text.
    readPaneEdits();
    selectCharacter(id);
    const Character *character = CharacterRegistry::find(characterMap, id);
    if (!character)
        return;
    ui->tabWidget->setCurrentWidget(ui->tab);
    QPlainTextEdit *pane = ui->characterSheet;
    const qsizetype start = paneBlockStart(*character);
    if (start < 0)
        return;
    // Coming from the end, the view stops with the block at its top.
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
    QTextCursor cursor(pane->document());
    cursor.setPosition(int(start));
    pane->setTextCursor(cursor);
    // The focus stays where it was: from the problems list, the keys go on
    // to move through the list, not into the text.
    pane->ensureCursorVisible();
}

void MainWindow::writeSheetText(const ScriptText::Update &update)
{
    const QScopedValueRollback<bool> writing(writingPane, true);
    QPlainTextEdit *pane = ui->characterSheet;
    // Typing not yet read (or that does not read) leaves the pane's offsets
    // other than scriptText's: the pane keeps that text unless the user lets
    // it go, and then only a full write restores the sheet text.
    QTextDocument *document = pane->document();
    if (paneEditsPending()) {
        // Every change asks before it begins (mayChangeCharacters()), so
        // this is a change the user declined, on its way or taken back: the
        // pane keeps what was typed, and is read whole.
        if (update.full || !update.edits.isEmpty())
            paneDetached = true;
        return;
    }
    // The edits count offsets in the generated text; they fit the pane only
    // while it holds as many characters and lines (the document folds a CR LF
    // into one break, and breaks lines at a lone CR). Applied back to front,
    // an edit that brings in such a break cannot shift the ones before it;
    // the next update finds the difference here.
    const ScriptText::Shape paneShape{document->characterCount() - 1, document->blockCount() - 1};
    if (!update.full && paneShape != update.before)
        sheetInSync = false;
    if (update.full || !sheetInSync) {
        // A document filled on the way with the same text takes the place
        // of the pane's; any other text goes in here.
        const std::unique_ptr<PaneDocument> prepared = std::move(preparedPane);
        if (prepared && prepared->holds(scriptText))
            replacePaneDocument(prepared->take());
        else
            pane->setPlainText(scriptText.text());
        sheetInSync = true;
        forgetPaneEdits();
        return;
    }
    if (update.edits.isEmpty())
        return;

    // Like setPlainText: no undo step.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const ScriptText::Edit &edit : update.edits) {
        cursor.setPosition(edit.position);
        cursor.setPosition(edit.position + edit.removed, QTextCursor::KeepAnchor);
        cursor.insertText(edit.inserted);
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
    // The text cursor stays at the start unless something moved it. The view
    // is left alone: every caller of the block-wise path scrolls to the
    // active block, and jumping to the top first would repaint the whole
    // pane for nothing.
    if (applyingPane)
        return; // the user is typing there: the cursor and the view stay
    if (pane->textCursor().position() != 0 || pane->textCursor().hasSelection())
        pane->setTextCursor(QTextCursor(document));
    pane->horizontalScrollBar()->setValue(0);
}

void MainWindow::scrollPaneToActive()
{
    QPlainTextEdit *pane = ui->characterSheet;
    QScrollBar *bar = pane->verticalScrollBar();
    const Character *active = activeCharacter();
    if (!active) {
        bar->setValue(bar->maximum());
        return;
    }
    // Typed text not read yet leaves the block's offsets behind: the view
    // stays where the user typed.
    if (!sheetInSync || paneEditsPending())
        return;
    QTextDocument *document = pane->document();
    const QPair<int, int> span = scriptText.spanOf(active);
    if (span.first < 0 || span.first + span.second >= document->characterCount())
        return;
    // The last block (a character just added) keeps the view at the end,
    // as it grows.
    if (span.first + span.second >= document->characterCount() - 1) {
        bar->setValue(bar->maximum());
        return;
    }
    // The scroll bar counts visual lines, as the blocks' line numbers do.
    const QTextBlock first = document->findBlock(span.first);
    const QTextBlock last = document->findBlock(span.first + qMax(0, span.second - 1));
    const int top = first.firstLineNumber();
    const int bottom = last.firstLineNumber() + qMax(1, last.lineCount());
    if (top >= bar->value() + bar->pageStep() || bottom <= bar->value())
        bar->setValue(top);
}

// Empties the registry and the family tree. The scene's tokens and lines go
// before the records, because every token points at its record.
void MainWindow::clearSheet()
{
    const QList<Character *> records = std::exchange(characters, {});
    characterMap.clear();
    changedRecords.clear();
    touchedIds.clear();
    activeId.clear();
    // The checker lets go of the records before they are deleted.
    problemChecker.checkAll();
    problemChecker.setOutsideIds({});
    scriptText.clear();
    familyTree.clear();
    scene->clear();
    qDeleteAll(records);
}

void MainWindow::resetCharacterSheet()
{
    clearSheet();

    if (ui->female_checkBox->isChecked())
        ui->female_checkBox->setChecked(false);
    if (ui->rtraits_checkBox->isChecked())
        ui->rtraits_checkBox->setChecked(false);
    uncheckTraitButtons();
    showOtherTraits({});
    ui->traitTabs->hide();

    auto *record = new Character();
    fillExampleCharacter(record);
    characterMap.insert(record->id, record);
    addCharacterToken(record);
    updateAllCharacterText();

    // A new sheet belongs to no file and has nothing to save yet.
    charactersFile.clear();
    charactersLayout = {};
    charactersFingerprint.reset();
    watchCharacters();
    setCharactersModified(false);
    updateCharactersTitle();
}

void MainWindow::on_actionReload_Text_not_file_triggered()
{
    if (!maySetCharactersAside())
        return;
    {
        CharacterHistory::Change change(history, tr("Reload Character Sheet"));
        change.touchEverything();
        resetCharacterSheet();
    }
    // A new sheet has nothing to save.
    history.stack().setClean();
}
