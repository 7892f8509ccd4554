#pragma once

#include "characters/character.h"
#include "characters/characterhistory.h"
#include "characters/scripttext.h"
#include "checks/problemchecker.h"
#include "documents/safewriter.h"
#include "documents/textencoding.h"
#include "documents/textlines.h"
#include "familytree/charactertoken.h"
#include "familytree/familytree.h"
#include "scriptfile/characterfilewriter.h"
#include "scriptfile/scriptdocument.h"
#include "scriptfile/scriptpaneedit.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>

struct CharacterFile;
namespace TreeLayout {
struct Arranged;
}
class ProblemListModel;
class QCloseEvent;
class DiskWatch;
class TreeViewController;
class QGraphicsPathItem;
class QGraphicsScene;
class QTimer;
class Ui_MainWindow;
class WindowFrame;
class PaneDocument;
class ThreadedWork;
class QTextDocument;
class TokenSignals;

// The content of the one application window. It owns the form, the character
// registry and the family-tree scene, and declares every slot; the slot bodies
// live with their subsystem (characters/, familytree/, documents/).
class MainWindow : public QMainWindow, private CharacterWorld
{
    Q_OBJECT

public:
    // With a parent (a WindowFrame's contentParent()), a plain widget in it.
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    Ui_MainWindow *ui = nullptr;
    QString currentFile;
    // The character file: the one opened or last saved (empty for a new
    // sheet), and whether the characters changed since.
    QString charactersFile;
    bool charactersModified = false;
    QGraphicsScene *scene = nullptr;
    QList<Character *> characters;
    QMap<QString, Character *> characterMap;
    // The family tree's tokens, lines and rules; the maps below are its own.
    FamilyTree familyTree{characterMap};
    QMap<QString, CharacterToken *> &tokenMap = familyTree.tokenMap;
    QMap<QString, QGraphicsPathItem *> &parentLines = familyTree.parentLines;
    QMap<QString, QGraphicsPathItem *> &spouseLines = familyTree.spouseLines;
    // Every change of the characters, to undo and redo.
    CharacterHistory history{*this};
    WindowFrame *frame = nullptr;

    // The character the sheet shows and edits: the one last selected (on the
    // tree or in the script pane) or added, else the last record; null when
    // there is none.
    Character *activeCharacter() const;
    // Makes the character active and shows it in the sheet and its block in
    // the script pane; changes no record.
    void selectCharacter(const QString &id);
    // Removes the character with its token and lines, and every father,
    // mother and spouse link to it from the others.
    void removeCharacter(const QString &characterId);
    void removeSelectedCharacters();
    QString scriptId(const Character &character) const;
    QString buildCharacterBlock(const Character &character, int index) const;

    void resetCharacterSheet();
    void refreshDna(Character *record);
    void fillExampleCharacter(Character *record);
    void addCharacterToken(Character *character);

public slots:
    // Selects the character and shows it: the Character tab, the script pane
    // scrolled to its block and the text cursor at its start.
    void showCharacterBlock(const QString &id);

private slots:
    void openFile();
    void saveFileAs();
    void saveFile();
    void closeFile();
    void reloadFile();
    void on_FieldEdited(const QString &text);
    void on_addCharacter_clicked();
    void on_female_checkBox_stateChanged(int state);
    void on_rtraits_checkBox_stateChanged(int state);
    void on_traitButton_clicked();
    void updateAllCharacterText();
    void drawSpouseLine(QString char1Id, QString char2Id);
    void drawParentLine(QString char1Id, QString char2Id);
    void updateAllLines();
    void on_dna_checkBox_checkStateChanged(Qt::CheckState state);
    void on_TARQ_checkBox_checkStateChanged(Qt::CheckState state);
    void on_actionChange_character_index_triggered();
    void on_actionToggle_DNA_field_toggled(bool checked);
    void on_actionToggle_Death_date_field_toggled(bool checked);
    void on_actionReload_Text_not_file_triggered();
    void on_openFileEdit_modificationChanged(bool arg1);
    void on_removeSpousesRequested(QString characterId);
    void on_removeParentsRequested(QString characterId);
    void on_actionOpen_in_File_Explorer_triggered();
    void on_actionOpen_Characters_triggered();
    void on_actionSave_Characters_triggered();
    void on_actionSave_Characters_As_triggered();
    void on_actionImport_Characters_triggered();
    void on_actionArrange_Tree_triggered();

private:
    // Scrolls the script pane to the active character's block unless some
    // of it is in view (to the end when there is none).
    void scrollPaneToActive();
    // As selectCharacter(), leaving the pane's view where it is.
    void makeActive(const QString &id);
    void clearSheet();

    bool eventFilter(QObject *watched, QEvent *event) override;

    // What the history reads and restores.
    std::optional<CharacterState> currentState(const QString &id) const override;
    CharacterStates currentStates() const override;
    QStringList currentOrder() const override;
    QStringList currentOrder(qsizetype from) const override;
    int currentCount() const override;
    QString currentActive() const override;
    CharactersFileState currentFileState() const override;
    void restore(const CharacterSide &side) override;
    bool changeBegins() override;
    void changeDeclined() override;
    void restoreEverything(const CharacterSide &side);
    void setUpHistory();
    // The sheet's edits repaint the window's pages only where they change.
    void quietTabLayout();
    // Takes the undo and redo keys from the sheet's fields for the character
    // history, and gives the text panes their own.
    bool isHistoryKey(QObject *watched, QEvent *event);
    // The character history, unless the focus is in a text pane, which keeps
    // its own.
    void undoCharacters();
    void redoCharacters();
    // Marks the active character on its token, in the pane and in the
    // sheet's title.
    void refreshActiveMarks();
    void paneCursorMoved();
    void sceneSelectionChanged();

    QString activeId; // empty: the last record is active
    QPointer<CharacterToken> highlightedToken;
    // Set while the sheet's widgets are being set from a record, so that
    // their slots do not write it back.
    bool showingCharacter = false;
    // Set while the pane's text is written from the records.
    bool writingPane = false;

    // The next updateAllCharacterText() need only rebuild what this record
    // touches; without any mark it rebuilds everything. Only for callers that
    // scroll the pane to the active block afterwards: the block-wise rewrite
    // does not reset the view to the top as a full rewrite does.
    void markChanged(const Character *record)
    {
        changedRecords.insert(record);
        touchedIds.insert(record->id);
    }
    void writeSheetText(const ScriptText::Update &update);
    // While a character file is opened: the pane's next document, filled on
    // a thread with the text the file's characters give. A full rewrite of
    // the pane takes it when it holds the text the records give.
    std::unique_ptr<PaneDocument> preparedPane;

    // The records whose fields or links changed since the problems were last
    // checked; none means "unknown", and the next check looks at everything.
    void noteTouched(const QString &id) { touchedIds.insert(id); }
    void checkProblems();
    // The problems of a file's characters, found on a thread while the tree
    // is drawn; the next checkProblems() takes them.
    void checkAllMeanwhile();
    std::unique_ptr<ThreadedWork> checkingAll;
    QList<Problem> checkedProblems;
    // Ids that a file's characters name but that no open character has:
    // characters defined elsewhere, not typing slips. Only files bring
    // them; a reference typed to no one is a slip. The history keeps the
    // set with the file's state.
    void addOutsideReferences(const QList<Character *> &added);

    ProblemChecker problemChecker{characterMap};
    ProblemListModel *problemModel = nullptr;
    QSet<QString> touchedIds;

    ScriptText scriptText;
    QSet<const Character *> changedRecords;
    bool sheetInSync = false; // the pane was written from scriptText, not typed into

    // characters/
    // Shows the record's text fields in the sheet's line edits.
    void showInSheet(const Character &record);
    void uncheckTraitButtons();
    // Shows the record's traits, those with a button on it and the others
    // in the list, and the trait tabs when it has any or manual traits are
    // asked for.
    void showTraitsOf(const Character &record);
    void showOtherTraits(const QStringList &traits);
    // Adds the trait named in the list's field, or removes the one chosen
    // in the list, each as one step.
    void addTraitByName();
    void removeChosenTrait();
    // Delete in the list removes the chosen trait.
    void listenForTraitRemoval();
    // False when the change was not made.
    bool changeTrait(const QString &key, bool added);
    // Rewrites the text after a change of record and scrolls to its block.
    void rewriteSheetFor(const Character *record);

    CharacterFileWriter::Layout charactersLayout;
    // The character file as last read or written, to tell a change from outside.
    std::optional<FileFingerprint> charactersFingerprint;
    // The character file, watched for changes from outside.
    DiskWatch *charactersWatch = nullptr;
    void watchCharacters();
    void unwatchCharacters();
    // Offers to reload the character file another program changed.
    void charactersChangedOnDisk(const FileFingerprint &now);
    TreeViewController *treeView = nullptr;
    // Fits the tree to the view, now or when the view is next shown.
    void fitTreeToView();
    bool treeFitPending = false;
    void setCharactersModified(bool modified);
    void updateCharactersTitle();
    // Asks whether to save changed characters first (and before that,
    // whether to drop typing in the script pane that does not read); returns
    // whether the command may go on (saved, or changes to be dropped).
    bool maySetCharactersAside();
    bool saveCharacters();
    bool saveCharactersAs();
    // False, after telling the user why, when the file was not written.
    bool writeCharacters(const QString &path);
    // Replaces the characters with the file's (or adds them, importing);
    // false, after telling the user why and with nothing changed, when the
    // file cannot be read.
    // reloading: the same file again, after it changed on disk.
    bool openCharacterFile(const QString &path, bool importing, bool reloading = false);
    // Takes the file's records and positions, leaving it without them.
    // arranged: the layout of the file's characters without a saved place,
    // when it was made ahead (see arrangedBelowTree).
    void addFileCharacters(CharacterFile &file, const TreeLayout::Arranged *arranged = nullptr);
    void showActiveCharacter();
    QHash<QString, QPointF> tokenPositions() const;
    // A token for the character, connected to the window, not yet placed.
    CharacterToken *newToken(Character *character);
    // What the tokens' signals do (see TokenSignals).
    friend class TokenSignals;
    TokenSignals *tokenSignals = nullptr;
    void tokensLinkedAsSpouses(QString char1Id, QString char2Id);
    void tokenLinkedAsChild(QString char1Id, QString char2Id);
    void tokenWasMoved(CharacterToken *token);
    void tokenSpousesRemovalAsked(QString characterId);
    void tokenParentsRemovalAsked(QString characterId);
    // Lays the whole tree out anew, in one change of positions.
    void arrangeTree();
    // The places the layout gives records (laid out among themselves alone),
    // in a block below every token placed so far; ahead, when it is a layout
    // of these records, spares making it again.
    QHash<QString, QPointF> arrangedBelowTree(const QList<Character *> &records,
                                              const TreeLayout::Arranged *ahead = nullptr) const;
    // The proportions of the tree's view, which the layout packs families to.
    qreal treeAspect() const;

    // (end of characters/)

    // mainwindow/paneediting.cpp: what the user types into the script pane
    // is read back into the characters.
    void setUpPaneEditing();
    void paneContentsChanged(int position, int removed, int added);
    // Shows the document in the pane in place of the one it shows.
    void replacePaneDocument(QTextDocument *document);
    // Reads what was typed since the last read; applies it as one step when
    // it reads, else marks the error and keeps the text.
    void readPaneEdits();
    void applyPaneEdit(const ScriptPaneEdit &edit);
    void showPaneError(const ScriptError &error);
    // Rewrites the pane from the characters, dropping what was typed.
    void discardPaneEdits();
    // The pane shows what scriptText holds again.
    void forgetPaneEdits();
    void paneContextMenu(const QPoint &position);
    // Settles the pane before the characters change: reads what was typed,
    // and when that does not read asks whether to drop it. False: the user
    // keeps the typed text, and the change must not be made.
    bool mayChangeCharacters();
    // The question: whether to drop typed text that does not read.
    bool mayWriteWithoutPaneEdits();
    bool mayOverwritePaneEdits();
    bool paneEditsPending() const { return paneChange.has_value() || paneDetached; }
    // Unread or unparsed typing: where it lies in the pane.
    std::optional<ScriptPaneEdit::Changed> paneChange;
    ScriptError paneError;
    // Where the pane's text at the error stands now; -1 once that text was
    // typed over (until the next read).
    qsizetype paneErrorAt = -1;
    // Where the character's block starts in the pane as it is now, or -1.
    qsizetype paneBlockStart(const Character &character) const;
    // scriptText was rewritten while the pane kept unparsed text (a change
    // made and taken back): the pane's offsets no longer follow it, so the
    // pane is read whole.
    bool paneDetached = false;
    // Set while a pane edit is applied: the rewrite leaves the cursor alone.
    bool applyingPane = false;
    QTimer *paneReadTimer = nullptr;

    // documents/

    // Each returns whether the document was written; after a failure the
    // user has been told why and the pane is still modified.
    bool saveDocument();
    bool saveDocumentAs();
    bool writeDocument(const QString &path);
    // Replaces the pane's text with the file's and ties the document to it;
    // false, after a warning and with nothing changed, when it cannot be
    // read or the user cancelled.
    bool loadDocument(const QString &path, bool reloading);
    // Asks whether to save unsaved changes first; returns whether the
    // command may go on (saved, or changes to be dropped).
    bool maySetDocumentAside(const QString &question);
    void updateDocumentTitle();
    // Puts the read-only view in the pane's place, showing lines (of a file
    // of bytes).
    void showLargeDocument(TextLines lines, qint64 bytes);
    void warnUndecodable(const QString &path, const QString &encoding);
    // What a save writes: the pane's text, or the view's.
    QString documentText() const;
    // Ties the document to path, whose content is now as fingerprint says.
    void tieDocument(const QString &path, const FileFingerprint &fingerprint);
    // Asks whether to reload the file another program changed.
    void documentChangedOnDisk(const FileFingerprint &now);

    // What a save writes: UTF-8, or Windows-1252 for a file read so.
    TextEncoding::Encoding documentEncoding = TextEncoding::Encoding::Utf8;
    // The document's file as it was when opened or last saved, watched.
    DiskWatch *documentWatch = nullptr;
    int documentWrapMode = -1; // the pane's QPlainTextEdit::LineWrapMode from the form

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // (end of documents/)
};
