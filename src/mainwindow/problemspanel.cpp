/*
 * Shows a flat list of problems in rows of one height, under a header that folds it away and a
 * line for one script error. The vertical scroll bar counts rows, not pixels, and placing, hit
 * testing, selecting and painting rows derive from its value and the measured row height. Changes
 * in the model reach the list through its own signals, which reset the scroll range and ask for a
 * repaint. The panel listens separately for changed counts to rewrite the header, and turns an
 * activated row into a signal carrying a character id.
 */
#include "mainwindow/problemspanel.h"

#include "checks/problemlistmodel.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Rows of about five lines before the list scrolls; the script pane keeps
// the rest of the height.
constexpr int visibleRows = 5;

// The style's own error and warning icons, so they follow the theme.
class SeverityDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto severity = index.data(ProblemListModel::SeverityRole).value<Problem::Severity>();
        // An option can come without a widget; the application's style then supplies the icon.
        const QStyle *style = option->widget ? option->widget->style() : QApplication::style();
        option->icon =
            style->standardIcon(severity == Problem::Severity::Error ? QStyle::SP_MessageBoxCritical
                                                                     : QStyle::SP_MessageBoxWarning,
                                nullptr, option->widget);
        // The base class sets this flag only when the model supplies a decoration. Without it the
        // style would neither leave room for the icon nor draw it.
        option->features |= QStyleOptionViewItem::HasDecoration;
    }
};

} // namespace

ProblemsList::ProblemsList(QWidget *parent)
    : QAbstractItemView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerItem);
    // The row height starts at 0 and is a divisor in the geometry methods, so it has to be
    // measured before any of them runs.
    measureRow();
}

void ProblemsList::setModel(QAbstractItemModel *model)
{
    // Drops the base class's connections as well as the two made below, so the old model can no
    // longer change the scroll range.
    if (this->model())
        disconnect(this->model(), nullptr, this, nullptr);
    QAbstractItemView::setModel(model);
    if (model) {
        // The base class's virtual hook for removal runs while the rows are still there. The range
        // needs the count afterwards, hence a connection to rowsRemoved; insertions arrive through
        // the rowsInserted() override.
        connect(model, &QAbstractItemModel::rowsRemoved, this, &ProblemsList::rowsChanged);
        connect(model, &QAbstractItemModel::layoutChanged, this, &ProblemsList::rowsChanged);
    }
    rowsChanged();
}

void ProblemsList::reset()
{
    QAbstractItemView::reset();
    rowsChanged();
}

int ProblemsList::rowCount() const
{
    // Without a model the count is 0, which the callers rely on to return before they use model().
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int ProblemsList::firstRow() const
{
    // With one scroll step per row, the bar's value is itself the number of the top row.
    return verticalScrollBar()->value();
}

int ProblemsList::rowsInView() const
{
    // Counts whole rows only: a viewport 110 high with rows of 20 gives 5, leaving out the half
    // row below. At least 1, so paging still moves in a viewport lower than one row.
    return qMax(1, viewport()->height() / m_rowHeight);
}

// The height the delegate gives a row with an icon and one line of text;
// every row shares it.
void ProblemsList::measureRow()
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.text = QStringLiteral("Xy");
    // A decoration's room is its size, whatever the icon. The icons come
    // from the desktop's icon theme, whose first look-up reads the theme's
    // index files (milliseconds on X11), so they are fetched only when a
    // row is painted.
    const QSize size = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
    // Kept above 0 because pixel positions are divided by it.
    m_rowHeight = qMax(1, size.height());
}

QRect ProblemsList::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != 0)
        return {};
    // Rows scrolled off above get a negative y and rows below one past the viewport. With row 5 on
    // top and a height of 20, row 7 lies at y 40.
    return QRect(0, (index.row() - firstRow()) * m_rowHeight, viewport()->width(), m_rowHeight);
}

void ProblemsList::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid() || index.parent() != rootIndex())
        return;
    const int row = index.row();
    const int shown = rowsInView();
    const int first = firstRow();
    // Starting from the present top row means EnsureVisible leaves the view still when the row is
    // already wholly shown.
    int top = first;
    switch (hint) {
    case EnsureVisible:
        if (row < first)
            top = row;
        else if (row >= first + shown)
            top = row - shown + 1;
        break;
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - shown + 1;
        break;
    case PositionAtCenter:
        top = row - shown / 2;
        break;
    }
    // The scroll bar clamps to its range, so the cases above need not: row 1 at the bottom of 5
    // asks for -3 and gets 0.
    verticalScrollBar()->setValue(top);
}

QModelIndex ProblemsList::indexAt(const QPoint &point) const
{
    // Division rounds towards zero, so without the test for a negative y a point just above the
    // viewport would hit the top row.
    if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    const int row = firstRow() + point.y() / m_rowHeight;
    // A point below the last row hits nothing. This also covers a missing model, whose count is 0.
    if (row >= rowCount())
        return {};
    return model()->index(row, 0, rootIndex());
}

QModelIndex ProblemsList::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int count = rowCount();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With no current row, whichever key was pressed goes to the first row.
    if (!current.isValid())
        return model()->index(0, 0, rootIndex());
    int row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= rowsInView();
        break;
    case MovePageDown:
        row += rowsInView();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    // Steps past either end stop at the end: a page of 5 down from row 8 of 10 asks for 13 and
    // gets 9. Left and right keep the row.
    return model()->index(qBound(0, row, count - 1), 0, rootIndex());
}

int ProblemsList::verticalOffset() const
{
    // In pixels, unlike the scroll bar's value.
    return firstRow() * m_rowHeight;
}

void ProblemsList::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    const int count = rowCount();
    // A drag upwards or to the left can give a rectangle with negative size, so its edges are put
    // in order first.
    const QRect area = rect.normalized();
    if (count == 0 || !selectionModel())
        return;
    // With row 5 on top and rows of 20, a rectangle from y 10 to y 50 covers rows 5 to 7.
    const int top = qMax(0, firstRow() + qMax(0, area.top()) / m_rowHeight);
    const int bottom = qMin(count - 1, firstRow() + qMax(0, area.bottom()) / m_rowHeight);
    if (top > bottom) {
        // The rectangle lies below the last row. The command is still carried out with nothing to
        // select, so one that clears first does clear the old selection.
        selectionModel()->select(QItemSelection(), command);
        return;
    }
    selectionModel()->select(
        QItemSelection(model()->index(top, 0, rootIndex()), model()->index(bottom, 0, rootIndex())),
        command);
}

QRegion ProblemsList::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const int first = firstRow();
    // One row more than fits whole, so a row cut off at the bottom edge is included.
    const int last = first + rowsInView();
    for (const QItemSelectionRange &range : selection) {
        if (range.parent() != rootIndex())
            continue;
        // Clipping to the rows in view keeps the region small however long the selected range is.
        const int top = qMax(range.top(), first);
        const int bottom = qMin(range.bottom(), last);
        if (top <= bottom)
            region += QRect(0, (top - first) * m_rowHeight, viewport()->width(),
                            (bottom - top + 1) * m_rowHeight);
    }
    return region;
}

void ProblemsList::paintEvent(QPaintEvent *event)
{
    const int count = rowCount();
    if (count == 0)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Kept as the starting state for each row, so the selected, focused or disabled flag of one
    // row does not carry over to the next.
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const QPalette::ColorGroup group =
        !enabled ? QPalette::Disabled : (isActiveWindow() ? QPalette::Normal : QPalette::Inactive);
    const QModelIndex current = currentIndex();
    const QRect area = event->rect();
    const int first = firstRow();
    // Only rows touched by the exposed area are drawn: y 30 to 70 with rows of 20 and row 5 on top
    // gives rows 6 to 8.
    const int from = first + qMax(0, area.top()) / m_rowHeight;
    const int to = qMin(count - 1, first + qMax(0, area.bottom()) / m_rowHeight);
    for (int row = from; row <= to; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = visualRect(index);
        option.state = state;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        // A row the model disables is drawn disabled even in an enabled list.
        if (enabled && (model()->flags(index) & Qt::ItemIsEnabled) == 0)
            option.state &= ~QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(group);
        if (index == current && hasFocus())
            option.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void ProblemsList::updateGeometries()
{
    // Comes first, since the count of rows in view divides by the height. Measuring again here
    // picks up a changed font, style or icon size.
    measureRow();
    const int shown = rowsInView();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(shown);
    // The largest value puts the last row at the bottom: 12 rows with 5 shown give 0 to 7, and 7
    // shows rows 7 to 11. A list that fits whole gets an empty range.
    verticalScrollBar()->setRange(0, qMax(0, rowCount() - shown));
    QAbstractItemView::updateGeometries();
}

void ProblemsList::scrollContentsBy(int, int dy)
{
    // The change arrives in rows and the viewport moves in pixels: scrolling from row 3 to row 5
    // gives -2, which shifts the picture up by two rows and leaves the uncovered strip to
    // paintEvent().
    viewport()->scroll(0, dy * m_rowHeight);
}

void ProblemsList::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    rowsChanged();
}

// Only the scroll range and the rows from the change on move.
void ProblemsList::rowsChanged()
{
    // Lowering the maximum also pulls the value back, so removing rows while scrolled to the end
    // leaves no gap below the last one.
    verticalScrollBar()->setRange(0, qMax(0, rowCount() - rowsInView()));
    // Only schedules a repaint, so a run of model signals is drawn once.
    viewport()->update();
}

ProblemsPanel::ProblemsPanel(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_header = new QToolButton(this);
    m_header->setObjectName("problemsHeader");
    m_header->setCheckable(true);
    // Set before toggled is connected below, so it does not call setExpanded() while the list does
    // not exist yet.
    m_header->setChecked(true);
    m_header->setAutoRaise(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::DownArrow);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setToolTip(tr("Show or hide the problems"));
    layout->addWidget(m_header);

    m_scriptError = new QLabel(this);
    m_scriptError->setObjectName("scriptErrorLine");
    // Shows the message literally, even if it contains something that looks like markup.
    m_scriptError->setTextFormat(Qt::PlainText);
    m_scriptError->setStyleSheet(QStringLiteral("color: #e64c4c;"));
    m_scriptError->hide();
    layout->addWidget(m_scriptError);

    m_list = new ProblemsList(this);
    m_list->setObjectName("problemsList");
    m_list->setItemDelegate(new SeverityDelegate(m_list));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setIconSize(QSize(16, 16));
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const int rowHeight = qMax(m_list->fontMetrics().height(),
                               m_list->style()->pixelMetric(QStyle::PM_SmallIconSize)) +
                          4;
    // Room for five rows plus the frame on both sides: a font 17 high and icons of 16 give rows of
    // 21, so 105 and the frame.
    m_list->setFixedHeight(rowHeight * visibleRows + 2 * m_list->frameWidth());
    layout->addWidget(m_list);

    connect(m_header, &QToolButton::toggled, this, &ProblemsPanel::setExpanded);
    // activated: a double click, or Enter on the current row.
    connect(m_list, &ProblemsList::activated, this, &ProblemsPanel::activate);
    updateHeader();
}

void ProblemsPanel::setModel(ProblemListModel *model)
{
    // The model is not owned. It has to be detached with setModel(nullptr), or replaced, before it
    // is destroyed, because this pointer is used again here and in updateHeader().
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    m_list->setModel(model);
    if (model)
        connect(model, &ProblemListModel::countsChanged, this, &ProblemsPanel::updateHeader);
    updateHeader();
}

void ProblemsPanel::setScriptError(const QString &message)
{
    m_scriptError->setText(message);
    m_scriptError->setVisible(!message.isEmpty());
    // Comes after setText(), since the header reads the label's text to decide whether to count
    // the error.
    updateHeader();
}

bool ProblemsPanel::isExpanded() const
{
    return m_header->isChecked();
}

void ProblemsPanel::setExpanded(bool expanded)
{
    // Both the slot for toggled and a public call. A real change emits toggled and enters here
    // once more with the same value, where setChecked() does nothing, so it does not loop.
    m_header->setChecked(expanded);
    m_header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_list->setVisible(expanded);
}

void ProblemsPanel::updateHeader()
{
    // Text the pane could not read is one more error.
    const int unread = m_scriptError->text().isEmpty() ? 0 : 1;
    // Two errors in the model and an unread script give three. Without a model only the script
    // error counts.
    m_header->setText(ProblemListModel::summary((m_model ? m_model->errorCount() : 0) + unread,
                                                m_model ? m_model->warningCount() : 0));
}

void ProblemsPanel::activate(const QModelIndex &index)
{
    const QStringList ids = index.data(ProblemListModel::CharacterIdsRole).toStringList();
    // A problem that names no character has nothing to select, so activating it emits nothing.
    if (!ids.isEmpty())
        emit problemActivated(ids.first());
}
