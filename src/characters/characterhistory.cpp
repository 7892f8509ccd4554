#include "characters/characterhistory.h"

#include <QCoreApplication>
#include <QScopedValueRollback>

bool sameRecord(const Character &one, const Character &other)
{
    return one.id == other.id && one.name == other.name && one.sex == other.sex &&
           one.dynasty == other.dynasty && one.dna == other.dna && one.religion == other.religion &&
           one.culture == other.culture && one.disallowRandomTraits == other.disallowRandomTraits &&
           one.traits == other.traits && one.birth == other.birth && one.death == other.death &&
           one.fatherId == other.fatherId && one.motherId == other.motherId &&
           one.spouseIds == other.spouseIds && one.index == other.index &&
           one.fixedScriptId == other.fixedScriptId && one.source == other.source;
}

bool sameState(const CharacterState &one, const CharacterState &other)
{
    return sameRecord(one.record, other.record) && one.place == other.place &&
           one.parentLine == other.parentLine && one.spouseLines == other.spouseLines;
}

namespace {

bool sameOptional(const std::optional<CharacterState> &one,
                  const std::optional<CharacterState> &other)
{
    if (one.has_value() != other.has_value())
        return false;
    return !one || sameState(*one, *other);
}

} // namespace

// One step: the touched characters before and after it. The first redo,
// when the step is pushed, finds the change made already.
class CharacterStep : public QUndoCommand
{
public:
    CharacterStep(CharacterHistory &history, const QString &text, const QString &mergeKey,
                  CharacterSide before, CharacterSide after)
        : QUndoCommand(text)
        , history(history)
        , mergeKey(mergeKey)
        , before(std::move(before))
        , after(std::move(after))
    {}

    int id() const override { return mergeKey.isEmpty() ? -1 : 1; }

    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const CharacterStep *>(other);
        if (next->mergeKey != mergeKey || next->before.file || after.file)
            return false;
        for (auto it = next->after.states.cbegin(); it != next->after.states.cend(); ++it) {
            if (!before.states.contains(it.key()))
                before.states.insert(it.key(), next->before.states.value(it.key()));
            after.states.insert(it.key(), it.value());
        }
        if (next->after.order) {
            if (!before.order)
                before.order = next->before.order;
            after.order = next->after.order;
        }
        after.active = next->after.active;
        bool unchanged = before.order == after.order;
        for (auto it = before.states.cbegin(); unchanged && it != before.states.cend(); ++it)
            unchanged = sameOptional(it.value(), after.states.value(it.key()));
        setObsolete(unchanged);
        return true;
    }

    void redo() override
    {
        if (std::exchange(pushing, false))
            return;
        history.apply(after);
    }

    void undo() override { history.apply(before); }

private:
    CharacterHistory &history;
    QString mergeKey;
    CharacterSide before;
    CharacterSide after;
    bool pushing = true;
};

QHash<QString, CharacterState> CharacterWorld::currentStates() const
{
    QHash<QString, CharacterState> states;
    const QStringList order = currentOrder();
    states.reserve(order.size());
    for (const QString &id : order) {
        if (std::optional<CharacterState> state = currentState(id))
            states.insert(id, std::move(*state));
    }
    return states;
}

CharacterHistory::CharacterHistory(CharacterWorld &world)
    : world(world)
{}

void CharacterHistory::reset()
{
    undoStack.clear();
    adoptEverything();
}

void CharacterHistory::adoptEverything()
{
    known.clear();
    knownOrder = world.currentOrder();
    known.reserve(knownOrder.size());
    for (const QString &id : std::as_const(knownOrder)) {
        if (std::optional<CharacterState> state = world.currentState(id))
            known.insert(id, std::move(*state));
    }
    knownFile = world.currentFileState();
    moved.clear();
}

CharacterHistory::Change::Change(CharacterHistory &history, const QString &text,
                                 const QString &mergeKey)
    : history(history)
{
    history.begin(text, mergeKey);
}

CharacterHistory::Change::~Change()
{
    history.end();
}

void CharacterHistory::begin(const QString &stepText, const QString &stepMergeKey)
{
    const bool refused = depth == 0 && restoringDepth == 0 && !world.changeBegins();
    if (depth++ > 0)
        return;
    declined = refused;
    text = stepText;
    mergeKey = stepMergeKey;
    activeAtStart = world.currentActive();
    touched.clear();
    orderTouched = false;
    everything = false;
    // Characters registered behind the history's back (there is no step to
    // take them out again) are taken as they are.
    if (knownOrder.size() != world.currentCount())
        adoptEverything();
}

void CharacterHistory::tokenMoved(const QString &id)
{
    if (!restoring())
        moved.insert(id);
}

void CharacterHistory::commitMoves()
{
    if (moved.isEmpty() || depth > 0)
        return;
    const int count = int(moved.size());
    Change change(*this, count == 1 ? QCoreApplication::translate("MainWindow", "Move character")
                                    : QCoreApplication::translate(
                                          "MainWindow", "Move %n characters", nullptr, count));
}

void CharacterHistory::end()
{
    if (--depth > 0)
        return;
    if (std::exchange(declined, false)) {
        takeBack();
        return;
    }
    CharacterSide before;
    CharacterSide after;
    before.active = activeAtStart;
    after.active = world.currentActive();

    if (everything) {
        moved.clear();
        endEverything(std::move(before), std::move(after));
        return;
    }
    QSet<QString> ids = touched;
    ids.unite(moved);
    moved.clear();
    const QStringList order = orderTouched ? world.currentOrder() : QStringList();
    bool changed = false;
    for (const QString &id : std::as_const(ids)) {
        const auto found = known.constFind(id);
        std::optional<CharacterState> was;
        if (found != known.cend())
            was = *found;
        std::optional<CharacterState> now = world.currentState(id);
        if (sameOptional(was, now))
            continue;
        changed = true;
        before.states.insert(id, std::move(was));
        after.states.insert(id, std::move(now));
    }
    if (orderTouched) {
        if (order != knownOrder) {
            before.order = knownOrder;
            after.order = order;
            changed = true;
        }
    }
    if (!changed)
        return;

    adopt(after);
    undoStack.push(new CharacterStep(*this, text, mergeKey, std::move(before), std::move(after)));
}

void CharacterHistory::takeBack()
{
    CharacterSide back;
    back.active = activeAtStart;
    QSet<QString> ids = touched;
    ids.unite(moved);
    moved.clear();
    bool changed = false;
    if (everything) {
        for (auto it = known.cbegin(); it != known.cend(); ++it)
            ids.insert(it.key());
        for (const QString &id : world.currentOrder())
            ids.insert(id);
    }
    for (const QString &id : std::as_const(ids)) {
        const auto found = known.constFind(id);
        std::optional<CharacterState> was;
        if (found != known.cend())
            was = *found;
        if (sameOptional(was, world.currentState(id)))
            continue;
        back.states.insert(id, std::move(was));
        changed = true;
    }
    if ((orderTouched || everything) && world.currentOrder() != knownOrder) {
        back.order = knownOrder;
        changed = true;
    }
    if (everything && world.currentFileState().path != knownFile.path) {
        back.file = knownFile;
        back.states.clear();
        for (auto it = known.cbegin(); it != known.cend(); ++it)
            back.states.insert(it.key(), *it);
        back.order = knownOrder;
        changed = true;
    }
    if (changed || back.active != world.currentActive())
        apply(back);
    world.changeDeclined();
}

void CharacterHistory::endEverything(CharacterSide before, CharacterSide after)
{
    // Every character on both sides, taken in one pass over the world; the
    // states taken become the known ones as they are, without a copy.
    QHash<QString, CharacterState> now = world.currentStates();
    const QStringList order = world.currentOrder();
    before.file = knownFile;
    after.file = world.currentFileState();
    before.order = knownOrder;
    after.order = order;
    bool changed = before.file->path != after.file->path || now.size() != known.size() ||
                   (orderTouched && order != knownOrder);
    before.states.reserve(known.size());
    after.states.reserve(now.size());
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const auto was = known.constFind(it.key());
        if (was == known.cend()) {
            changed = true;
            before.states.insert(it.key(), std::nullopt);
        } else {
            changed = changed || !sameState(*was, it.value());
            before.states.insert(it.key(), *was);
        }
        after.states.insert(it.key(), it.value());
    }
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        if (now.contains(it.key()))
            continue;
        changed = true;
        before.states.insert(it.key(), *it);
        after.states.insert(it.key(), std::nullopt);
    }
    if (!changed)
        return;

    known = std::move(now);
    knownOrder = order;
    knownFile = *after.file;
    undoStack.push(new CharacterStep(*this, text, mergeKey, std::move(before), std::move(after)));
}

void CharacterHistory::adopt(const CharacterSide &side)
{
    for (auto it = side.states.cbegin(); it != side.states.cend(); ++it) {
        if (it.value())
            known.insert(it.key(), *it.value());
        else
            known.remove(it.key());
    }
    if (side.order)
        knownOrder = *side.order;
    if (side.file)
        knownFile = *side.file;
}

void CharacterHistory::apply(const CharacterSide &side)
{
    const QScopedValueRollback<int> restoringNow(restoringDepth, restoringDepth + 1);
    world.restore(side);
    adopt(side);
    moved.clear();
}

void CharacterHistory::undo()
{
    commitMoves();
    undoStack.undo();
}

void CharacterHistory::redo()
{
    commitMoves();
    undoStack.redo();
}

void CharacterHistory::fileSaved()
{
    knownFile = world.currentFileState();
    undoStack.setClean();
}
