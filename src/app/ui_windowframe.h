#pragma once

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

// The window frame's form: the title bar (icon, title, minimise, maximise and
// close buttons) above the body that receives the embedded widget.
class Ui_WindowFrame
{
public:
    QGridLayout *gridLayout_3;
    QWidget *header;
    QGridLayout *gridLayout;
    QWidget *LHeader;
    QHBoxLayout *horizontalLayout_2;
    QSpacerItem *horizontalSpacer_2;
    QLabel *icon;
    QLabel *title;
    QSpacerItem *horizontalSpacer;
    QPushButton *minimum;
    QPushButton *maximum;
    QPushButton *close;
    QFrame *bodyFrame;
    QGridLayout *gridLayout_2;
    QWidget *body;
    QVBoxLayout *verticalLayout_2;

    // Builds the widget tree on frame and connects its on_<object>_<signal>
    // slots by name.
    void setupUi(QFrame *frame);
    void retranslateUi(QFrame *frame);
};
