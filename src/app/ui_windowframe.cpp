/*
 * Builds the frame's widget tree: a title strip in the top row of the outer grid and, below it, a
 * body whose empty layout waits for the embedded widget. The form keeps only raw pointers; Qt's
 * parents and layouts own the objects, so deleting the form destroys no widget. The pointers are
 * unset until setupUi has run, and it may run once per frame, since Qt refuses a second layout on
 * a widget. Object names matter, because slots are connected by them at the end.
 */
#include "app/ui_windowframe.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Minimise and maximise buttons.
const char *const plainButtonStyle = "QPushButton {\n"
                                     "    background-color: rgb(33, 33, 33);\n"
                                     "    border: rgb(20, 20, 20);\n"
                                     "}\n"
                                     "\n"
                                     "QPushButton:hover {\n"
                                     "    background-color: rgb(60, 60, 60);\n"
                                     "}";

// The close button: rounded like the header's top-right corner, dark red
// under the pointer.
const char *const closeButtonStyle = "QPushButton {\n"
                                     "    background-color: rgb(33, 33, 33);\n"
                                     "    color: rgb(33, 33, 33);\n"
                                     "    border-top-right-radius: 10px;\n"
                                     "    border: rgb(20, 20, 20);\n"
                                     "}\n"
                                     "\n"
                                     "QPushButton:hover {\n"
                                     "    color: rgb(33, 33, 33);\n"
                                     "    background-color: rgb(167, 13, 13);\n"
                                     "}";

// The object name decides which slot a click reaches: "close" goes to on_close_clicked. Both size
// limits are 42 by 28, so the button neither grows nor shrinks, whatever its size policy.
// WindowFrame sets the icon afterwards.
QPushButton *makeTitleButton(QWidget *parent, const char *objectName, const char *styleSheet)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    button->setSizePolicy(policy);
    button->setMinimumSize(QSize(42, 28));
    button->setMaximumSize(QSize(42, 28));
    button->setStyleSheet(QString::fromLatin1(styleSheet));
    button->setIconSize(QSize(16, 16));
    return button;
}

} // namespace

void Ui_WindowFrame::setupUi(QFrame *frame)
{
    if (frame->objectName().isEmpty())
        frame->setObjectName(QStringLiteral("WindowFrame"));
    frame->resize(857, 563);
    QSizePolicy framePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    frame->setSizePolicy(framePolicy);

    gridLayout_3 = new QGridLayout(frame);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setSpacing(0);
    gridLayout_3->setContentsMargins(0, 0, 0, 0);

    header = new QWidget(frame);
    header->setObjectName(QStringLiteral("header"));
    // Only the height is capped, at that of the buttons; the width is Qt's own maximum, so the
    // strip can span the window.
    header->setMaximumSize(QSize(16777215, 28));

    gridLayout = new QGridLayout(header);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);

    LHeader = new QWidget(header);
    LHeader->setObjectName(QStringLiteral("LHeader"));

    horizontalLayout_2 = new QHBoxLayout(LHeader);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    // WindowFrame::titleRoom counts this spacing and the items' minimum widths: in a strip 857
    // wide with all three buttons shown, 10 + 16 + 3 * 42 = 152 are taken and 705 are left for the
    // title.
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);

    horizontalSpacer_2 = new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    horizontalLayout_2->addItem(horizontalSpacer_2);

    icon = new QLabel(LHeader);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setMinimumSize(QSize(16, 16));
    icon->setMaximumSize(QSize(16, 16));
    horizontalLayout_2->addWidget(icon);

    title = new QLabel(LHeader);
    title->setObjectName(QStringLiteral("title"));
    title->setStyleSheet(QStringLiteral("color: #eee; margin-left:5px;"));
    horizontalLayout_2->addWidget(title);

    // The stretch asks for no width of its own: it takes only what the title
    // leaves, so that a long title, elided to the room there is, is not
    // squeezed further to make way for it.
    horizontalSpacer = new QSpacerItem(0, 18, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_2->addItem(horizontalSpacer);

    minimum = makeTitleButton(LHeader, "minimum", plainButtonStyle);
    horizontalLayout_2->addWidget(minimum);
    maximum = makeTitleButton(LHeader, "maximum", plainButtonStyle);
    horizontalLayout_2->addWidget(maximum);
    close = makeTitleButton(LHeader, "close", closeButtonStyle);
    horizontalLayout_2->addWidget(close);

    gridLayout->addWidget(LHeader, 0, 0, 1, 1);
    gridLayout_3->addWidget(header, 0, 0, 1, 1);

    bodyFrame = new QFrame(frame);
    bodyFrame->setObjectName(QStringLiteral("bodyFrame"));
    bodyFrame->setFrameShape(QFrame::NoFrame);
    bodyFrame->setFrameShadow(QFrame::Raised);

    gridLayout_2 = new QGridLayout(bodyFrame);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(0);
    gridLayout_2->setContentsMargins(0, 0, 0, 0);

    body = new QWidget(bodyFrame);
    body->setObjectName(QStringLiteral("body"));

    // WindowFrame::setContent adds the embedded widget through this layout, so it must exist
    // although nothing is put in it here. Without margins the content reaches the body's edges.
    verticalLayout_2 = new QVBoxLayout(body);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    gridLayout_2->addWidget(body, 0, 0, 1, 1);
    gridLayout_3->addWidget(bodyFrame, 1, 0, 1, 1);

    retranslateUi(frame);

    // Has to come last: slots such as on_maximum_clicked are matched to the children by object
    // name, so a button made or named after this would stay unconnected.
    QMetaObject::connectSlotsByName(frame);
}

// Needs the title label to exist. WindowFrame's constructor then sets its own title over this
// text; a later call would replace the title shown but leave fullTitle as it was.
void Ui_WindowFrame::retranslateUi(QFrame *)
{
    title->setText(QCoreApplication::translate("WindowFrame", "Custom Title Bar"));
}
