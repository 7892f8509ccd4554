#include "characters/characterhistory.h"

#include "scriptfile/characterfile.h"

#include <QCoreApplication>
#include <QScopedValueRollback>

namespace {

// Every field but the source.
bool sameFields(const Character &one, const Character &other)
{
    return one.id == other.id && one.name == other.name && one.sex == other.sex &&
           one.dynasty == other.dynasty && one.house == other.house && one.dna == other.dna &&
           one.religion == other.religion && one.culture == other.culture &&
           one.disallowRandomTraits == other.disallowRandomTraits && one.traits == other.traits &&
           one.birth == other.birth && one.death == other.death && one.fatherId == other.fatherId &&
           one.motherId == other.motherId && one.spouseIds == other.spouseIds &&
           one.index == other.index && one.fixedScriptId == other.fixedScriptId;
}

} // namespace

bool sameRecord(const Character &one, const Character &other)
{
    return one.source == other.source && sameFields(one, other);
}

namespace {

// Whether the record is exactly what its source's text reads as, so that
// the source alone gives it back (CharacterFile::asRead()): its id and
// index as the file writes them, and every other field as the digest of
// the record as read says.
bool isAsRead(const Character &record)
{
    if (!record.source || record.id != record.fixedScriptId ||
        record.index != CharacterFile::indexOf(record.fixedScriptId))
        return false;
    // The reader gives these two only; the digest holds which of them.
    if (!record.sex.isEmpty() && record.sex != QLatin1String("female"))
        return false;
    return fingerprintOf(record) == record.source->fingerprint;
}

constexpr int linesWithEnds = 16;
enum LineEnd : quint32 { NoLine = 0, CharacterFirst = 1, CharacterSecond = 2 };

QString lineKey(const QString &first, const QString &second)
{
    return first + QLatin1Char('\n') + second;
}

// The two bits of each spouse that give the lines, or nothing when the lines
// do not follow from the spouses that way.
std::optional<quint32> lineEndsOf(const Character &record, const QStringList &lines)
{
    quint32 ends = 0;
    for (const QString &key : lines) {
        const qsizetype split = key.indexOf(QLatin1Char('\n'));
        if (split < 0)
            return std::nullopt;
        const QStringView first = QStringView(key).left(split);
        const QStringView second = QStringView(key).mid(split + 1);
        const bool characterFirst = first == record.id;
        if (!characterFirst && second != record.id)
            return std::nullopt;
        const QStringView partner = characterFirst ? second : first;
        qsizetype at = 0;
        while (at < record.spouseIds.size() && record.spouseIds.at(at) != partner)
            ++at;
        if (at >= std::min<qsizetype>(record.spouseIds.size(), linesWithEnds))
            return std::nullopt;
        const int shift = int(2 * at);
        if ((ends >> shift) & 3u)
            return std::nullopt;
        ends |= quint32(characterFirst ? CharacterFirst : CharacterSecond) << shift;
    }
    return ends;
}

} // namespace

CharacterState::CharacterState(const Character &record, QPointF place, bool parentLine,
                               const QStringList &spouseLines)
    : place(place)
    , parentLine(parentLine)
{
    if (isAsRead(record))
        source = record.source;
    else
        own = std::make_shared<const Character>(record);
    if (const std::optional<quint32> ends = lineEndsOf(record, spouseLines))
        lineEnds = *ends;
    else
        otherLines = std::make_shared<const QStringList>(spouseLines);
}

QStringList CharacterState::spouseLines(const Character &record) const
{
    if (otherLines)
        return *otherLines;
    QStringList lines;
    const qsizetype spouses = std::min<qsizetype>(record.spouseIds.size(), linesWithEnds);
    for (qsizetype at = 0; at < spouses; ++at) {
        const quint32 end = (lineEnds >> (2 * at)) & 3u;
        if (end == CharacterFirst)
            lines.append(lineKey(record.id, record.spouseIds.at(at)));
        else if (end == CharacterSecond)
            lines.append(lineKey(record.spouseIds.at(at), record.id));
    }
    lines.sort();
    return lines;
}

bool CharacterState::sameSpouseLinesAs(const CharacterState &other) const
{
    // With the same spouses, the same lines are kept the same way.
    if (otherLines && other.otherLines)
        return *otherLines == *other.otherLines;
    return !otherLines && !other.otherLines && lineEnds == other.lineEnds;
}

Character CharacterState::record() const
{
    if (own)
        return *own;
    Character record = CharacterFile::asRead(*source);
    record.source = source;
    return record;
}

bool CharacterState::sameRecordAs(const CharacterState &other) const
{
    // A record kept as its source is its source's read record: one kept
    // whole differs from that, so from any record kept as that source.
    if (own && other.own)
        return own == other.own || sameRecord(*own, *other.own);
    return !own && !other.own && source == other.source;
}

bool sameState(const CharacterState &one, const CharacterState &other)
{
    return one.sameRecordAs(other) && one.place == other.place &&
           one.parentLine == other.parentLine && one.sameSpouseLinesAs(other);
}

namespace {

bool sameShared(const SharedCharacterState &one, const SharedCharacterState &other)
{
    if (one == other)
        return true;
    return one && other && sameState(*one, *other);
}

// Brings an order to the other side of a step.
void applyOrder(QStringList &order, const CharacterOrderChange &change)
{
    if (change.at == order.size() && change.count == 0) {
        order.append(change.ids);
        return;
    }
    order = order.mid(0, change.at) + change.ids + order.mid(change.at + change.count);
}

// Brings states and order as of one side of a step to the other side.
void adoptInto(CharacterStates &states, QStringList &order, const CharacterSide &side)
{
    if (side.file) {
        states = side.states;
        states.detach();
        order = side.order ? side.order->ids : QStringList();
        return;
    }
    for (auto it = side.states.cbegin(); it != side.states.cend(); ++it) {
        if (it.value())
            states.insert(it.key(), it.value());
        else
            states.remove(it.key());
    }
    if (side.order)
        applyOrder(order, *side.order);
}

} // namespace

// One step: the touched characters before and after it. The first redo,
// when the step is pushed, finds the change made already.
class CharacterStep : public QUndoCommand
{
public:
    CharacterStep(CharacterHistory &history, const QString &text, const QString &mergeKey,
                  CharacterSide before, CharacterSide after, bool afterKnown = false)
        : QUndoCommand(text)
        , history(history)
        , mergeKey(mergeKey)
        , before(std::move(before))
        , after(std::move(after))
        , afterKnown(afterKnown)
    {}

    // For a step that replaced everything: its after side's states and order
    // are the ones the history knows whenever it is the last step done, and
    // the side holds them only while the step is undone.
    bool afterIsKnown() const { return afterKnown; }
    // The after side takes the states and order it is to hold from now on,
    // done or undone. (The stack hands out its steps as const.)
    void holdAfter(const CharacterStates &states, const QStringList &order) const
    {
        after.states = states;
        after.order->ids = order;
        afterKnown = false;
    }
    const CharacterSide &beforeSide() const { return before; }

    int id() const override { return mergeKey.isEmpty() ? -1 : 1; }

    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const CharacterStep *>(other);
        // Steps that change the order are never merged (no merged step
        // would need to).
        if (next->mergeKey != mergeKey || next->before.file || after.file || next->after.order ||
            after.order)
            return false;
        for (auto it = next->after.states.cbegin(); it != next->after.states.cend(); ++it) {
            if (!before.states.contains(it.key()))
                before.states.insert(it.key(), next->before.states.value(it.key()));
            after.states.insert(it.key(), it.value());
        }
        after.active = next->after.active;
        bool unchanged = true;
        for (auto it = before.states.cbegin(); unchanged && it != before.states.cend(); ++it)
            unchanged = sameShared(it.value(), after.states.value(it.key()));
        setObsolete(unchanged);
        return true;
    }

    void redo() override
    {
        if (std::exchange(pushing, false))
            return;
        if (afterKnown)
            history.applyLettingGo(after);
        else
            history.apply(after);
    }

    void undo() override
    {
        if (afterKnown) {
            after.states = history.known;
            after.order->ids = history.knownOrder;
        }
        history.apply(before);
    }

private:
    CharacterHistory &history;
    QString mergeKey;
    CharacterSide before;
    mutable CharacterSide after;
    mutable bool afterKnown;
    bool pushing = true;
};

CharacterStates CharacterWorld::currentStates() const
{
    CharacterStates states;
    const QStringList order = currentOrder();
    states.reserve(order.size());
    for (const QString &id : order) {
        if (std::optional<CharacterState> state = currentState(id))
            states.insert(id, std::make_shared<const CharacterState>(std::move(*state)));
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

SharedCharacterState CharacterHistory::currentState(const QString &id) const
{
    std::optional<CharacterState> state = world.currentState(id);
    if (!state)
        return {};
    return std::make_shared<const CharacterState>(std::move(*state));
}

void CharacterHistory::adoptEverything()
{
    holdKnownSides();
    known = world.currentStates();
    knownOrder = world.currentOrder();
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
    orderFrom = 0;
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
    bool changed = false;
    for (const QString &id : std::as_const(ids)) {
        SharedCharacterState was = known.value(id);
        SharedCharacterState now = currentState(id);
        if (sameShared(was, now))
            continue;
        changed = true;
        before.states.insert(id, std::move(was));
        after.states.insert(id, std::move(now));
    }
    if (orderTouched) {
        // Only the stretch between what stayed the same at both ends is kept.
        const qsizetype from = std::min(orderFrom, knownOrder.size());
        const QStringList now = world.currentOrder(from);
        const qsizetype wasCount = knownOrder.size() - from;
        const qsizetype nowCount = now.size();
        qsizetype head = 0;
        while (head < wasCount && head < nowCount && knownOrder.at(from + head) == now.at(head))
            ++head;
        qsizetype tail = 0;
        while (tail < wasCount - head && tail < nowCount - head &&
               knownOrder.at(knownOrder.size() - 1 - tail) == now.at(nowCount - 1 - tail))
            ++tail;
        if (head < wasCount || head < nowCount) {
            const qsizetype at = from + head;
            const qsizetype gone = wasCount - head - tail;
            const qsizetype come = nowCount - head - tail;
            before.order = CharacterOrderChange{at, come, knownOrder.mid(at, gone)};
            after.order = CharacterOrderChange{at, gone, now.mid(head, come)};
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
        SharedCharacterState was = known.value(id);
        if (sameShared(was, currentState(id)))
            continue;
        back.states.insert(id, std::move(was));
        changed = true;
    }
    if (orderTouched || everything) {
        const QStringList order = world.currentOrder();
        if (order != knownOrder) {
            back.order = CharacterOrderChange{0, order.size(), knownOrder};
            changed = true;
        }
    }
    if (everything && world.currentFileState().path != knownFile.path) {
        back.file = knownFile;
        back.states = known;
        back.order = CharacterOrderChange{0, world.currentCount(), knownOrder};
        changed = true;
    }
    if (changed || back.active != world.currentActive())
        apply(back);
    world.changeDeclined();
}

void CharacterHistory::endEverything(CharacterSide before, CharacterSide after)
{
    // Every character on both sides, taken in one pass over the world. A
    // side that replaces everything names only the characters it holds.
    CharacterStates now = world.currentStates();
    const QStringList order = world.currentOrder();
    before.file = knownFile;
    after.file = world.currentFileState();
    bool changed = before.file->path != after.file->path || now.size() != known.size() ||
                   (orderTouched && order != knownOrder);
    for (auto it = now.cbegin(); !changed && it != now.cend(); ++it) {
        const auto was = known.constFind(it.key());
        changed = was == known.cend() || !sameShared(*was, it.value());
    }
    if (!changed)
        return;

    before.order = CharacterOrderChange{0, order.size(), knownOrder};
    after.order = CharacterOrderChange{0, knownOrder.size(), {}};
    before.states = std::move(known);
    // The after side is the known state: the step takes it only if undone.
    known = std::move(now);
    knownOrder = order;
    knownFile = *after.file;
    undoStack.push(
        new CharacterStep(*this, text, mergeKey, std::move(before), std::move(after), true));
}

void CharacterHistory::holdKnownSides()
{
    // Going down the steps done, the known state is brought back to what it
    // was after each of them. (Steps undone hold their after sides.)
    const int done = undoStack.index();
    int lowest = done;
    for (int i = 0; i < done; ++i) {
        if (static_cast<const CharacterStep *>(undoStack.command(i))->afterIsKnown()) {
            lowest = i;
            break;
        }
    }
    if (lowest == done)
        return;
    CharacterStates states = known;
    QStringList order = knownOrder;
    for (int i = done - 1; i >= lowest; --i) {
        const auto *step = static_cast<const CharacterStep *>(undoStack.command(i));
        if (step->afterIsKnown())
            step->holdAfter(states, order);
        adoptInto(states, order, step->beforeSide());
    }
}

void CharacterHistory::adopt(const CharacterSide &side)
{
    adoptInto(known, knownOrder, side);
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

void CharacterHistory::applyLettingGo(CharacterSide &side)
{
    const QScopedValueRollback<int> restoringNow(restoringDepth, restoringDepth + 1);
    world.restore(side);
    known = std::exchange(side.states, CharacterStates());
    knownOrder = std::exchange(side.order->ids, QStringList());
    knownFile = *side.file;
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
