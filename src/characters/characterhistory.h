#pragma once

#include "characters/character.h"
#include "documents/safewriter.h"
#include "scriptfile/characterfilewriter.h"
#include "scriptfile/charactersource.h"

#include <QHash>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUndoStack>

#include <algorithm>

#include <memory>
#include <optional>

// One character as the history restores it: the record, where its token
// stands, and which connector lines touch it (their route follows from
// records and places; which of a pair was dropped, and whether a line could
// be drawn at all, does not).
class CharacterState
{
public:
    // spouseLines: the keys ("first\nsecond") of the lines in the tree's store
    // that touch the character, sorted.
    CharacterState(const Character &record, QPointF place, bool parentLine,
                   const QStringList &spouseLines);

    // A record kept as its source is read from its text again: ask once.
    Character record() const;
    QStringList spouseLines() const { return spouseLines(record()); }
    // The same for a caller that holds the state's record already.
    QStringList spouseLines(const Character &record) const;
    bool sameRecordAs(const CharacterState &other) const;
    // Of two states with the same record.
    bool sameSpouseLinesAs(const CharacterState &other) const;

    QPointF place;
    bool parentLine = false;

private:
    // A record that is as its source read it keeps only the source: most
    // states are of characters opened from a file and not changed since.
    std::shared_ptr<const CharacterSource> source;
    // Any other record, whole.
    std::shared_ptr<const Character> own;
    // Spouse lines are mostly one for each of the record's spouses, the
    // character's id first or second in its key: two bits for each of the
    // first spouses (none, first, second). Other lines are kept as they are.
    std::shared_ptr<const QStringList> otherLines;
    quint32 lineEnds = 0;
};

// States are never changed once taken: the history's own copy of the
// present and every step that names the same state share one.
using SharedCharacterState = std::shared_ptr<const CharacterState>;
// By character id; null: the character does not exist.
using CharacterStates = QHash<QString, SharedCharacterState>;

bool sameRecord(const Character &one, const Character &other);
bool sameState(const CharacterState &one, const CharacterState &other);

// The character file the characters belong to.
struct CharactersFileState
{
    QString path;
    CharacterFileWriter::Layout layout;
    std::optional<FileFingerprint> fingerprint;
    // The ids its characters name that no open character has: characters
    // defined elsewhere (see ProblemChecker::setOutsideIds).
    QSet<QString> outsideIds;
};

// How the list's order is brought to one side of a step: `count` ids from
// position `at` on are replaced by `ids`. For a side that replaced
// everything, `ids` is every id in list order.
struct CharacterOrderChange
{
    qsizetype at = 0;
    qsizetype count = 0;
    QStringList ids;
};

// The part of the state one step changes, as it was before or after it.
struct CharacterSide
{
    CharacterStates states;
    std::optional<CharacterOrderChange> order; // when the order changed
    QString active;
    // Set for a step that replaced everything (open, reload): states then
    // hold every character there is.
    std::optional<CharactersFileState> file;
};

// What the history reads the current state from and restores it into.
class CharacterWorld
{
public:
    virtual ~CharacterWorld() = default;
    virtual std::optional<CharacterState> currentState(const QString &id) const = 0;
    // The state of every character there is, by id: currentState() of every
    // id in currentOrder(), unless the world knows a quicker way.
    virtual CharacterStates currentStates() const;
    virtual QStringList currentOrder() const = 0;
    // The ids from position `from` on.
    virtual QStringList currentOrder(qsizetype from) const { return currentOrder().mid(from); }
    virtual int currentCount() const = 0;
    virtual QString currentActive() const = 0;
    virtual CharactersFileState currentFileState() const = 0;
    // Brings every character side names to its state there.
    virtual void restore(const CharacterSide &side) = 0;
    // A change is about to begin (not an undo or redo): the world may settle
    // what it holds apart from the characters first, in steps of its own.
    // False: the change must not be made; whatever its caller changes all
    // the same is taken back when it ends, and no step is pushed.
    virtual bool changeBegins() { return true; }
    // A change that changeBegins() refused has ended, and its characters are
    // as they were before it.
    virtual void changeDeclined() {}
};

// The undo history of the characters. Changes are made to the characters as
// they always are, inside a Change that names the characters they touch;
// when the outermost Change ends, the history compares those characters
// with what it last knew of them and pushes one step with both states.
// Undo and redo hand a step's states back to the world.
class CharacterHistory
{
public:
    explicit CharacterHistory(CharacterWorld &world);
    CharacterHistory(const CharacterHistory &) = delete;
    CharacterHistory &operator=(const CharacterHistory &) = delete;

    QUndoStack &stack() { return undoStack; }

    // The current state becomes the known one, without a step; the steps go.
    void reset();

    class Change
    {
    public:
        // Steps with the same non-empty mergeKey, one after the other, merge
        // into one (keystrokes in one field of one character).
        Change(CharacterHistory &history, const QString &text, const QString &mergeKey = {});
        ~Change();
        Change(const Change &) = delete;
        Change &operator=(const Change &) = delete;
        void touch(const QString &id) { history.touched.insert(id); }
        void touchOrder() { touchOrderFrom(0); }
        // The order may change, but not before position `from`.
        void touchOrderFrom(qsizetype from)
        {
            history.orderFrom = history.orderTouched ? std::min(history.orderFrom, from) : from;
            history.orderTouched = true;
        }
        // Everything may have changed, the character file too.
        void touchEverything() { history.everything = true; }
        // The world refused the change: the caller should leave the
        // characters alone (what it changes is taken back anyway).
        bool declined() const { return history.declined; }

    private:
        CharacterHistory &history;
    };

    // A token moved; the next step takes it along (a drag commits its own).
    void tokenMoved(const QString &id);
    void commitMoves();
    bool restoring() const { return restoringDepth > 0; }
    bool changing() const { return depth > 0; }

    void undo();
    void redo();
    // The characters were saved: the stack is clean, and the file is theirs.
    void fileSaved();

private:
    friend class CharacterStep;
    void begin(const QString &text, const QString &mergeKey);
    void end();
    // Brings back what a declined change touched, as it was before it.
    void takeBack();
    // The end of a change that may have replaced everything (open, reload).
    void endEverything(CharacterSide before, CharacterSide after);
    void apply(const CharacterSide &side);
    // Applies a side that replaced everything and takes its states and order
    // as the known ones, leaving the side without them.
    void applyLettingGo(CharacterSide &side);
    void adopt(const CharacterSide &side);
    void adoptEverything();
    // Steps done whose after side is the known state take their own copy of
    // it, before the known state changes without a step.
    void holdKnownSides();

    CharacterWorld &world;
    QUndoStack undoStack;
    SharedCharacterState currentState(const QString &id) const;

    // The state as of the last step (or reset).
    CharacterStates known;
    QStringList knownOrder;
    CharactersFileState knownFile;

    int depth = 0;
    int restoringDepth = 0;
    QString text;
    QString mergeKey;
    QString activeAtStart;
    QSet<QString> touched;
    QSet<QString> moved;
    bool orderTouched = false;
    qsizetype orderFrom = 0;
    bool everything = false;
    bool declined = false;
};
