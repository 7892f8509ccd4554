#pragma once

#include <QAbstractItemView>
#include <QWidget>

class ProblemListModel;
class QModelIndex;
class QLabel;
class QToolButton;

// The rows of the problems list. Every row has the same height and the
// width of the viewport, so a row's place is its number times the height:
// inserting or removing a row only changes the scroll range, and painting
// visits only the rows in view. Selection, the keyboard, double clicks and
// the delegate's painting are the item view's own.
class ProblemsList : public QAbstractItemView
{
    Q_OBJECT

public:
    explicit ProblemsList(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void reset() override;

    int rowHeight() const { return m_rowHeight; }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;

private:
    int rowCount() const;
    int firstRow() const;
    int rowsInView() const;
    void measureRow();
    void rowsChanged();

    int m_rowHeight = 0;
};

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
    ProblemsList *list() const { return m_list; }

    // One more line above the list for text the script pane could not read,
    // counted as an error in the header; empty hides it.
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
    ProblemsList *m_list = nullptr;
    QLabel *m_scriptError = nullptr;
    ProblemListModel *m_model = nullptr;
};
