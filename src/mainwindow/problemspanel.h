#pragma once

#include <QWidget>

class ProblemListModel;
class QListView;
class QModelIndex;
class QLabel;
class QToolButton;

// The problems list under the script pane: a header that names the counts
// and folds the list away, and one row per problem with an error or warning
// icon. Double-clicking a row (or Enter on it) asks for its character.
class ProblemsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ProblemsPanel(QWidget *parent = nullptr);

    void setModel(ProblemListModel *model);
    ProblemListModel *model() const { return m_model; }

    QToolButton *header() const { return m_header; }
    QListView *list() const { return m_list; }

    // One more line above the list for text the script pane could not read;
    // empty hides it.
    void setScriptError(const QString &message);
    QLabel *scriptErrorLine() const { return m_scriptError; }

    bool isExpanded() const;
    void setExpanded(bool expanded);

signals:
    // The character to select: the first one the problem names.
    void problemActivated(const QString &characterId);

private:
    void updateHeader();
    void activate(const QModelIndex &index);

    QToolButton *m_header = nullptr;
    QListView *m_list = nullptr;
    QLabel *m_scriptError = nullptr;
    ProblemListModel *m_model = nullptr;
};
