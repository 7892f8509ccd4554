#include "mainwindow/problemspanel.h"

#include "checks/problemlistmodel.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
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
        const QStyle *style = option->widget ? option->widget->style() : QApplication::style();
        option->icon =
            style->standardIcon(severity == Problem::Severity::Error ? QStyle::SP_MessageBoxCritical
                                                                     : QStyle::SP_MessageBoxWarning,
                                nullptr, option->widget);
        option->features |= QStyleOptionViewItem::HasDecoration;
    }
};

} // namespace

ProblemsPanel::ProblemsPanel(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_header = new QToolButton(this);
    m_header->setObjectName("problemsHeader");
    m_header->setCheckable(true);
    m_header->setChecked(true);
    m_header->setAutoRaise(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::DownArrow);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setToolTip(tr("Show or hide the problems"));
    layout->addWidget(m_header);

    m_scriptError = new QLabel(this);
    m_scriptError->setObjectName("scriptErrorLine");
    m_scriptError->setTextFormat(Qt::PlainText);
    m_scriptError->setStyleSheet(QStringLiteral("color: #e64c4c;"));
    m_scriptError->hide();
    layout->addWidget(m_scriptError);

    m_list = new QListView(this);
    m_list->setObjectName("problemsList");
    m_list->setItemDelegate(new SeverityDelegate(m_list));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setIconSize(QSize(16, 16));
    m_list->setWordWrap(false);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const int rowHeight = qMax(m_list->fontMetrics().height(),
                               m_list->style()->pixelMetric(QStyle::PM_SmallIconSize)) +
                          4;
    m_list->setFixedHeight(rowHeight * visibleRows + 2 * m_list->frameWidth());
    layout->addWidget(m_list);

    connect(m_header, &QToolButton::toggled, this, &ProblemsPanel::setExpanded);
    // activated: a double click, or Enter on the current row.
    connect(m_list, &QListView::activated, this, &ProblemsPanel::activate);
    updateHeader();
}

void ProblemsPanel::setModel(ProblemListModel *model)
{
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
}

bool ProblemsPanel::isExpanded() const
{
    return m_header->isChecked();
}

void ProblemsPanel::setExpanded(bool expanded)
{
    m_header->setChecked(expanded);
    m_header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_list->setVisible(expanded);
}

void ProblemsPanel::updateHeader()
{
    m_header->setText(m_model ? m_model->summary() : ProblemListModel::summary(0, 0));
}

void ProblemsPanel::activate(const QModelIndex &index)
{
    const QStringList ids = index.data(ProblemListModel::CharacterIdsRole).toStringList();
    if (!ids.isEmpty())
        emit problemActivated(ids.first());
}
