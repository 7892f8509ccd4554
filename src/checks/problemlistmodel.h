#pragma once

#include "characters/character.h"
#include "checks/problem.h"
#include "checks/problemchecker.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The checker's problems as rows, errors first, in the checker's order. A
// full check replaces the rows; every later step applies only what changed,
// so a view keeps its selection and scroll position while the user edits.
class ProblemListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        SeverityRole = Qt::UserRole + 1, // Problem::Severity
        CharacterIdsRole,                // QStringList: the first is the one to select
        ScriptIdsRole,                   // QStringList, as the script names them now
        MessageRole,                     // QString
    };

    // Script ids are looked up in `characters` when a row is shown, so a
    // renamed character shows its current name; the map must outlive the model.
    explicit ProblemListModel(const CharacterMap &characters, QObject *parent = nullptr);

    // All problems, sorted as ProblemChecker::problems() sorts them.
    void setProblems(const QList<Problem> &problems);
    void apply(const ProblemChecker::Changes &changes);

    const QList<Problem> &problems() const { return m_problems; }
    int errorCount() const { return m_errors; }
    int warningCount() const { return m_warnings; }

    // "Problems: 2 errors, 1 warning", or "No problems".
    QString summary() const { return summary(m_errors, m_warnings); }
    static QString summary(int errors, int warnings);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    // After every change of the rows, with the new counts.
    void countsChanged(int errors, int warnings);

private:
    QStringList scriptIds(const Problem &problem) const;
    void count(const Problem &problem, int step);

    const CharacterMap &m_characters;
    QList<Problem> m_problems;
    int m_errors = 0;
    int m_warnings = 0;
};
