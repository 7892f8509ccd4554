/*
 * Serves a sorted list of problems to a view as rows. A full reset replaces the list and counts it
 * afresh; a step removes and inserts single rows; both end by announcing the error and warning
 * totals. The searches by halving rely on the rows being in the order of Problem's own comparison,
 * so a reset has to hand them over in that order. Row texts and script ids are put together when a
 * row is asked for and are not stored.
 */
#include "checks/problemlistmodel.h"

#include <algorithm>

ProblemListModel::ProblemListModel(const CharacterMap &characters, QObject *parent)
    : QAbstractListModel(parent)
    , m_characters(characters)
{}

void ProblemListModel::setProblems(const QList<Problem> &problems)
{
    beginResetModel();
    m_problems = problems;
    m_errors = 0;
    m_warnings = 0;
    for (const Problem &problem : std::as_const(m_problems))
        count(problem, 1);
    endResetModel();
    emit countsChanged(m_errors, m_warnings);
}

void ProblemListModel::apply(const ProblemChecker::Changes &changes)
{
    if (changes.isEmpty())
        return;
    // The rows stay sorted, so each problem is found, or its place, by halving.
    for (const Problem &gone : changes.removed) {
        // lower_bound gives the first row not less than the problem, which may be a different one,
        // so a problem that has no row is passed over.
        const auto found = std::lower_bound(m_problems.cbegin(), m_problems.cend(), gone);
        if (found == m_problems.cend() || *found != gone)
            continue;
        const int row = int(found - m_problems.cbegin());
        beginRemoveRows(QModelIndex(), row, row);
        count(m_problems.takeAt(row), -1);
        endRemoveRows();
    }
    for (const Problem &added : changes.added) {
        // Searched afresh for each problem, because the removals above and every earlier insertion
        // shift the rows.
        const auto place = std::lower_bound(m_problems.cbegin(), m_problems.cend(), added);
        const int row = int(place - m_problems.cbegin());
        beginInsertRows(QModelIndex(), row, row);
        m_problems.insert(row, added);
        count(added, 1);
        endInsertRows();
    }
    emit countsChanged(m_errors, m_warnings);
}

QString ProblemListModel::summary(int errors, int warnings)
{
    // A zero count is left out: 2 errors and 0 warnings give "Problems: 2 errors".
    if (errors == 0 && warnings == 0)
        return tr("No problems");
    QStringList parts;
    if (errors > 0)
        parts << (errors == 1 ? tr("1 error") : tr("%1 errors").arg(errors));
    if (warnings > 0)
        parts << (warnings == 1 ? tr("1 warning") : tr("%1 warnings").arg(warnings));
    return tr("Problems: %1").arg(parts.join(QStringLiteral(", ")));
}

int ProblemListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which is a row, has no children.
    return parent.isValid() ? 0 : int(m_problems.size());
}

QVariant ProblemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_problems.size())
        return {};
    const Problem &problem = m_problems.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return tr("%1: %2").arg(scriptIds(problem).join(QStringLiteral(", ")), problem.message());
    case Qt::ToolTipRole:
    case MessageRole:
        return problem.message();
    case SeverityRole:
        return QVariant::fromValue(problem.severity());
    case CharacterIdsRole:
        return problem.characterIds();
    case ScriptIdsRole:
        return scriptIds(problem);
    default:
        return {};
    }
}

QHash<int, QByteArray> ProblemListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(SeverityRole, "severity");
    names.insert(CharacterIdsRole, "characterIds");
    names.insert(ScriptIdsRole, "scriptIds");
    names.insert(MessageRole, "message");
    return names;
}

QStringList ProblemListModel::scriptIds(const Problem &problem) const
{
    QStringList ids;
    ids.reserve(problem.idCount());
    for (auto id = problem.idsBegin(); id != problem.idsEnd(); ++id) {
        // A reference to nothing names an id no record has: show it as written.
        const Character *character = m_characters.value(*id);
        ids << (character ? ::scriptId(*character) : *id);
    }
    return ids;
}

// The step is 1 for a row that comes and -1 for one that goes. Whatever is not an error counts as
// a warning.
void ProblemListModel::count(const Problem &problem, int step)
{
    (problem.severity() == Problem::Severity::Error ? m_errors : m_warnings) += step;
}
